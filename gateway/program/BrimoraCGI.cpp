/*
 * Turns one CGI call into a request and sends it. The program name gives the action, the cookie
 * gives the session, and the environment and the form arguments give the variables. Arguments are
 * first gathered in varList, which maps a decoded name to the list of its values, and then copied
 * into the request as system or user variables. A failure while reading the arguments leaves the
 * request without them, whereas a failure while sending reaches the caller of run.
 */
#include "program/BrimoraCGI.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <poll.h>
#include <string>
#include <unistd.h>

#include "core/Exception.h"
#include "core/List.h"
#include "core/Regexp.h"
#include "core/System.h"
#include "core/UrlEncodeStream.h"

namespace {

using Owned = std::unique_ptr<String>;

// How long a POST body may take to arrive; a web server gives up on its CGI before this.
constexpr int bodyTimeoutMs = 5000;

struct ActionName {
    const char* programName;
    int action;
};

constexpr ActionName actionNames[] = {
    {"cgi-signin.exe", RequestInfo::signin},
    {"cgi-fetch.exe", RequestInfo::fetch},
    {"cgi-signout.exe", RequestInfo::signout},
    {"cgi-xfer.exe", RequestInfo::transfer},
};

// Ties a form field to the system variable it sets. Form names are compared without regard to
// case.
struct ReservedName {
    const char* formName;
    const char* systemName;
    bool onCommandLine;  // sent raw on a command line, so a line break in it is refused
};

constexpr ReservedName reservedNames[] = {
    {"BRX_env", "env", true},         {"BRX_userid", "userid", true},    {"BRX_passwd", "passwd", true},
    {"BRX_html", "html", true},       {"BRX_urlpath", "urlpath", false}, {"BRX_template", "template", false},
    {"BRX_oid", "oid", false},        {"BRX_ctype", "ctype", false},     {"BRX_sc", "sc", false},
    {"BRX_do", "do", false},          {"BRX_fn", "fn", false},           {"BRX_content", "content", false},
};

bool holdsLineBreak(const char* text) { return std::strpbrk(text, "\r\n") != nullptr; }

// The answer points into the table, so setVarsFromVarList can subtract the start of the table to
// get an index for its own arrays.
const ReservedName* reservedName(const char* name) {
    for (const ReservedName& reserved : reservedNames)
        if (strcasecmp(reserved.formName, name) == 0) return &reserved;
    return nullptr;
}

// The first line of the body as the web server announced it: limit bytes, or fewer up to a line
// feed, without that line feed and a carriage return right before it. A body that the end of
// input or the deadline cuts short throws, so that no part of it is acted on.
String* readBodyLine(long limit) {
    std::unique_ptr<String> line(new String());
    // One deadline for the whole body: input that trickles in does not extend it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(bodyTimeoutMs);
    char buffer[65536];
    for (long left = limit; left > 0;) {
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{STDIN_FILENO, POLLIN, 0};
        // Tested before poll, which would take a negative time as a wait without end.
        if (wait.count() <= 0) throw Exception();
        int ready = poll(&p, 1, static_cast<int>(wait.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready != 1) throw Exception();
        // Asks for no more than is left of the announced length, since the web server may keep the
        // input open after the body and a further read would wait.
        ssize_t n = read(STDIN_FILENO, buffer, static_cast<std::size_t>(std::min<long>(left, sizeof buffer)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw Exception();
        left -= n;
        const char* end = static_cast<const char*>(std::memchr(buffer, '\n', static_cast<std::size_t>(n)));
        line->append(buffer, end ? static_cast<int>(end - buffer) : static_cast<int>(n));
        if (end) {
            // Looks at the gathered line and not at the buffer, because the carriage return may
            // have come with an earlier read than the line feed.
            if (line->length() > 0 && line->charAt(line->length() - 1) == '\r')
                line.reset(new String(line->getChars(), line->length() - 1));
            return line.release();
        }
    }
    return line.release();
}

}  // namespace

bool parseInt32(const char* text, std::int32_t* value) {
    // strtol sets errno on overflow but does not clear it, so an old ERANGE would refuse a good
    // number. On false, value is left untouched; a text without digits counts as 0.
    errno = 0;
    long number = std::strtol(text, nullptr, 10);
    if (errno == ERANGE || number < INT32_MIN || number > INT32_MAX) return false;
    *value = static_cast<std::int32_t>(number);
    return true;
}

// The answer 0 stands for no session. When the cookie occurs more than once, the last one whose
// value starts with a digit counts.
std::int32_t sessionFromCookie(const char* header, const char* computerName) {
    std::string name = std::string("BM_SES_ID_") + computerName + "=";
    const char* digits = nullptr;
    for (const char* at = std::strstr(header, name.c_str()); at; at = std::strstr(at + 1, name.c_str())) {
        // A whole cookie name starts the header or follows the ';' or ',' that ends the cookie
        // before it, with any blanks between.
        const char* before = at;
        while (before > header && (before[-1] == ' ' || before[-1] == '\t')) --before;
        // Keeps a longer name that merely ends in this one, such as XBM_SES_ID_box, from being
        // taken for it.
        bool wholeName = before == header || before[-1] == ';' || before[-1] == ',';
        const char* value = at + name.size();
        if (wholeName && *value >= '0' && *value <= '9') digits = value;
    }
    if (!digits) return 0;
    while (*digits == '0') ++digits;  // leading zeros make no number too big
    std::int32_t number = 0;
    std::size_t count = std::strspn(digits, "0123456789");
    // The largest value, 2147483647, has ten digits, so longer runs are refused unread. 3000000000
    // passes the count but fails in parseInt32. A value of zeros only leaves no digits and gives
    // 0.
    if (count > 10 || !parseInt32(std::string(digits, count).c_str(), &number)) return 0;
    return number;
}

BrimoraCGI::BrimoraCGI(const char* name) : programName(name), request(nullptr) {
    if (!std::getenv("LANG")) setenv("LANG", "C", 1);
}

// varList holds bare pointers, so the lists and the strings in them are freed here.
BrimoraCGI::~BrimoraCGI() {
    delete request;
    varList.forEach([](const char*, Object* values) {
        List* list = static_cast<List*>(values);
        for (list->first(); Object* value = list->current(); list->next()) delete value;
        delete list;
    });
}

// The request is freed whether send succeeds or throws, and the pointer is cleared so that the
// destructor does not free it again.
void BrimoraCGI::run() {
    createRequestInfo();
    try {
        request->send();
    } catch (const Exception&) {
        delete request;
        request = nullptr;
        throw;
    }
    delete request;
    request = nullptr;
}

// The order matters: setBrimoraId needs the action that setMethod finds.
void BrimoraCGI::createRequestInfo() {
    delete request;
    request = new RequestInfo();
    setMethod();
    setBrimoraId();
    setVars();
}

void BrimoraCGI::setMethod() {
    // A program name that is not in the table leaves the action as the new RequestInfo has it.
    for (const ActionName& entry : actionNames) {
        if (programName.equals(entry.programName)) {
            request->action = entry.action;
            return;
        }
    }
}

void BrimoraCGI::setBrimoraId() {
    request->sessionId = 0;
    const char* cookie = std::getenv("HTTP_COOKIE");
    // A sign-in starts without a session, so a cookie from an earlier one is ignored.
    if (request->action == RequestInfo::signin || !cookie) return;
    Owned computer(System::getComputerName());
    request->sessionId = sessionFromCookie(cookie, computer->getChars());
}

void BrimoraCGI::setVars() {
    if (programName.equals("cgi-signin.exe")) {
        setServerUrl();
        setClientName();
    }
    parseArgs();
    setVarsFromVarList();
}

void BrimoraCGI::setServerUrl() {
    String url("http://");
    const char* host = std::getenv("HTTP_HOST");
    if (host) {
        url.append(host);
    } else {
        const char* server = std::getenv("SERVER_NAME");
        const char* port = std::getenv("SERVER_PORT");
        if (!server || !port) return;
        url.append(server);
        if (std::strcmp(port, "80") != 0) {
            url.appendChar(':');
            url.append(port);
        }
    }
    request->setSystemVar("serverUrl", url);
}

void BrimoraCGI::setClientName() {
    const char* client = std::getenv("REMOTE_HOST");
    if (!client) client = std::getenv("REMOTE_ADDR");
    request->setSystemVar("clientName", String(client ? client : "host name ?"));
}

void BrimoraCGI::parseArgs() {
    const char* method = std::getenv("REQUEST_METHOD");
    if (!method) return;
    Owned args;
    try {
        if (std::strcmp(method, "POST") == 0)
            args.reset(parsePost());
        else if (std::strcmp(method, "GET") == 0)
            args.reset(parseGet());
        else
            return;
    } catch (const Exception&) {
        return;  // no arguments, and the run goes on
    }
    setVarsFromArgs(*args);
}

// A missing length throws and an unusable one gives an empty text; in both cases parseArgs ends up
// setting no variables.
String* BrimoraCGI::parsePost() {
    const char* length = std::getenv("CONTENT_LENGTH");
    if (!length) throw Exception();
    char* end = nullptr;
    errno = 0;
    long limit = std::strtol(length, &end, 10);
    // Only a plain count of bytes is read; anything else reads no body at all.
    if (end == length || *end != '\0' || errno == ERANGE || limit <= 0) return new String();
    return readBodyLine(limit);
}

String* BrimoraCGI::parseGet() {
    const char* query = std::getenv("QUERY_STRING");
    if (!query) throw Exception();
    return new String(query);
}

// Splits before anything is decoded, so a %26 inside a value does not divide it. In a=1&&b=2 the
// middle piece is empty and is dropped by the pattern.
void BrimoraCGI::setVarsFromArgs(const String& args) {
    if (args.length() == 0) return;
    const char* text = args.getChars();
    for (;;) {
        const char* amp = std::strchr(text, '&');
        String piece(text, amp ? static_cast<int>(amp - text) : static_cast<int>(std::strlen(text)));
        separateNameValueAndSetVarlist(piece.getChars());
        if (!amp) break;
        text = amp + 1;
    }
}

// The name needs at least one character, the value may be empty, and a piece without '=' is
// ignored. Decoding comes after the split, so %3D stays data.
void BrimoraCGI::separateNameValueAndSetVarlist(const char* piece) {
    static Regexp nameValue("^(.+)=(.*)$");  // compiled once per process
    std::unique_ptr<RegexpMatch> match(nameValue.match(piece));
    if (!match) return;
    Owned name(urlDecode(String(match->group(0))));
    Owned value(urlDecode(String(match->group(1))));
    List* values = static_cast<List*>(varList.get(name->getChars()));
    if (!values) {
        values = new List;
        varList.put(name->getChars(), values);
    }
    // A repeated name adds to its list, so the values keep their order. The list now holds the
    // string, which the destructor frees.
    values->append(value.release());
}

void BrimoraCGI::setVarsFromVarList() {
    // Spellings of one reserved name that differ in case land on one system variable: the later
    // spelling gives the value and the earlier keeps the place.
    constexpr std::size_t reservedCount = std::size(reservedNames);
    const String* lastValue[reservedCount] = {};
    // The first pass only finds the value for each reserved name, and a later spelling overwrites
    // the slot. With BRX_sc=1 and brx_sc=2 the variable sc is set once, to 2. Of several values
    // under one spelling the first counts.
    varList.forEach([&](const char* name, Object* entry) {
        if (const ReservedName* reserved = reservedName(name)) {
            List* values = static_cast<List*>(entry);
            values->first();
            lastValue[reserved - reservedNames] = static_cast<const String*>(values->current());
        }
    });
    bool placed[reservedCount] = {};
    varList.forEach([&](const char* name, Object* entry) {
        List* values = static_cast<List*>(entry);
        if (const ReservedName* reserved = reservedName(name)) {
            std::size_t at = static_cast<std::size_t>(reserved - reservedNames);
            if (placed[at]) return;
            // Marked before the line break test, so a refused value drops the variable altogether
            // and no other spelling is tried.
            placed[at] = true;
            const String* value = lastValue[at];
            if (reserved->onCommandLine && holdsLineBreak(value->getChars())) return;
            request->setSystemVar(reserved->systemName, *value);
            return;
        }
        // Only the name is tested here: one with a line break is dropped with all its values,
        // while a value may hold line breaks.
        if (holdsLineBreak(name)) return;
        // Unlike a reserved name, a user name passes on all its values, in the order they came.
        for (values->first(); Object* value = values->current(); values->next())
            request->addUserVar(name, *static_cast<String*>(value));
    });
}
