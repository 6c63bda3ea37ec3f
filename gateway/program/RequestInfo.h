#pragma once

#include <cstdint>

#include "core/List.h"
#include "core/Object.h"
#include "core/PropertyList.h"
#include "core/Stream.h"
#include "core/String.h"

// One request of the program and the line protocol that carries it to the gateway server.
class RequestInfo : public Object {
public:
    enum Action { none = 0, signin = 1, fetch = 2, signout = 3, transfer = 4 };

    RequestInfo();
    RequestInfo(const RequestInfo&) = delete;
    RequestInfo& operator=(const RequestInfo&) = delete;
    ~RequestInfo() override;

    // A name set before keeps its place and takes a copy of the new value.
    void setSystemVar(const char* name, const String& value);
    // Appends a copy of value to the values of name.
    void addUserVar(const char* name, const String& value);
    const String* getSystemVar(const char* name) const;
    // The values of user variable name, or null.
    List* getUserVar(const char* name) const;

    // Carries out the request; throws the Exception tree.
    void send();

    void connect();
    int readServerResponse();
    void sendLoginRequest();
    void sendLogoutRequest();
    void sendGetRequest();
    void sendSessionRequest();
    void sendSystemVars();
    void sendUserVars();
    void sendGetError();
    void copyAnswer();

    void writeErrorPage(int code);
    void clearCookie();
    void handleLostSession();
    void doIORequest();
    String* getTransferPath(const String& name);
    // Creates or replaces the regular file name of folder with the content up to its first zero
    // byte; nothing happens when it cannot be opened.
    void writeFile(const Folder& folder, const String& name, const String& content);
    static void writeToClient(const char* data, int length);

    std::int32_t sessionId;
    int action;

private:
    void command(const char* text);
    void sendInSession(const char* request);
    void sendValue(const char* command, const char* name, const String& value);
    static void relay(Stream& source);

    PropertyList systemVars;
    PropertyList userVars;
    Stream* stream;
    Stream* publicStream;  // kept open while the session it asked for is used
};

// The text of error page code, or null for a code outside the table.
const char* errorText(int code);
