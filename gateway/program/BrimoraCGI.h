#pragma once

#include <cstdint>

#include "core/PropertyList.h"
#include "core/String.h"
#include "program/CGIProgram.h"
#include "program/RequestInfo.h"

// The CGI object: reads the request from the CGI environment and hands it to RequestInfo.
class BrimoraCGI : public CGIProgram {
public:
    explicit BrimoraCGI(const char* programName);
    BrimoraCGI(const BrimoraCGI&) = delete;
    BrimoraCGI& operator=(const BrimoraCGI&) = delete;
    ~BrimoraCGI() override;

    void run() override;

    void createRequestInfo();
    void setMethod();
    void setBrimoraId();
    void setVars();
    void setServerUrl();
    void setClientName();
    void parseArgs();
    String* parsePost();
    String* parseGet();
    void setVarsFromArgs(const String& args);
    void separateNameValueAndSetVarlist(const char* piece);
    void setVarsFromVarList();

    RequestInfo* getRequest() { return request; }

private:
    String programName;
    RequestInfo* request;
    PropertyList varList;
};

// The session number of the last cookie named "BM_SES_ID_" + computerName in a Cookie header,
// the name compared literally and only as a whole cookie name; 0 when there is none or its
// digits do not make a number from 1 to 2147483647.
std::int32_t sessionFromCookie(const char* header, const char* computerName);

// The decimal number at the start of text, as atol reads it (blanks and a sign allowed), when it
// fits 32 bits; false when it does not fit.
bool parseInt32(const char* text, std::int32_t* value);
