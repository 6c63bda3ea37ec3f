/*
 * Checks how BrimoraCGI turns the CGI environment and standard input into a RequestInfo. A test
 * puts its input into environment variables or a pipe on descriptor 0, calls createRequestInfo(),
 * and reads the variables, action or session number back through getRequest(); the cookie parser
 * is also called directly. Environment and standard input are shared by the whole process, so the
 * objects that set them must outlive the call that reads them. SCOPED_TRACE names the failing row
 * where cases come from a table.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/List.h"
#include "program/BrimoraCGI.h"
#include "support.h"

namespace {

using gwtest::ScopedEnv;

// An unknown name gives an empty vector, so {} in a table means the variable must be absent, while
// {""} means present with an empty value. The walk moves the cursor of the request's own list.
std::vector<std::string> valuesOf(RequestInfo& request, const char* name) {
    std::vector<std::string> values;
    if (List* list = request.getUserVar(name))
        for (list->first(); Object* value = list->current(); list->next())
            values.push_back(static_cast<String*>(value)->getChars());
    return values;
}

// The marker keeps a missing variable apart from one set to the empty string, which the
// BRX_USERID= case depends on.
std::string systemVar(RequestInfo& request, const char* name) {
    const String* value = request.getSystemVar(name);
    return value ? value->getChars() : "(unset)";
}

// Runs the request-building step of program with a GET query.
std::unique_ptr<BrimoraCGI> built(const char* program, const char* query) {
    // Both variables must be in place while createRequestInfo() runs. Callers look at the finished
    // request after this function has returned.
    ScopedEnv method("REQUEST_METHOD", "GET");
    ScopedEnv args("QUERY_STRING", query);
    auto cgi = std::make_unique<BrimoraCGI>(program);
    cgi->createRequestInfo();
    return cgi;
}

// Pieces are split before they are decoded, so b=x%3Dy is b with the value x=y. The last = divides
// name from value: k=v=w is stored as k=v with w. A piece without = or without a name stores
// nothing, and a line break is refused in a name but kept in a value.
TEST(GatewayCgiVars, QueryPiecesBecomeUserVariables) {
    struct Case {
        const char* query;
        std::map<std::string, std::vector<std::string>> vars;
    } cases[] = {
        {"a=1&a=2&b=x%3Dy&&c", {{"a", {"1", "2"}}, {"b", {"x=y"}}, {"c", {}}}},
        {"k=v=w", {{"k=v", {"w"}}, {"k", {}}}},
        {"=v", {{"", {}}, {"v", {}}}},
        {"k=", {{"k", {""}}}},
        {"a%26b=c%26d", {{"a&b", {"c&d"}}}},
        {"a=1&A=2", {{"a", {"1"}}, {"A", {"2"}}}},
        {"x%0Ay=1&ok=%0D%0A", {{"x\ny", {}}, {"ok", {"\r\n"}}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        auto cgi = built("cgi-fetch.exe", c.query);
        for (const auto& [name, values] : c.vars) {
            SCOPED_TRACE(name);
            EXPECT_EQ(valuesOf(*cgi->getRequest(), name.c_str()), values);
        }
    }
}

// Prefix and name match in either case, and a later value normally replaces an earlier one; env
// keeps its first. A value with a line break clears the variable instead of leaving the older one:
// good followed by bad%0D%0AEXEC ends unset. Only content may hold line breaks.
TEST(GatewayCgiVars, ReservedNamesBecomeSystemVariables) {
    struct Case {
        const char* query;
        std::map<std::string, std::string> system;
    } cases[] = {
        {"BRX_USERID=user1&brx_passwd=x+y%21", {{"userid", "user1"}, {"passwd", "x y!"}}},
        {"BRX_userid=a&brx_USERID=b", {{"userid", "b"}}},
        {"BRX_userid=good&brx_USERID=bad%0D%0AEXEC", {{"userid", "(unset)"}}},
        {"BRX_userid=bad%0D%0AEXEC&brx_USERID=good&BRX_USERID=", {{"userid", ""}}},
        {"BRX_content=a%0Ab&brx_CONTENT=c%0Dd", {{"content", "c\rd"}}},
        {"BRX_env=e1&BRX_env=e2", {{"env", "e1"}}},
        {"BRX_passwd=a%0D%0AEXEC&BRX_html=x%0A", {{"passwd", "(unset)"}, {"html", "(unset)"}}},
        {"BRX_content=line1%0Aline2", {{"content", "line1\nline2"}}},
        {"BRX_sc=17&BRX_do=c&BRX_fn=page&BRX_urlpath=/u&BRX_template=t&BRX_oid=1&BRX_ctype=c",
         {{"sc", "17"}, {"do", "c"}, {"fn", "page"}, {"urlpath", "/u"}, {"template", "t"}, {"oid", "1"}, {"ctype", "c"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        auto cgi = built("cgi-fetch.exe", c.query);
        for (const auto& [name, value] : c.system) {
            SCOPED_TRACE(name);
            EXPECT_EQ(systemVar(*cgi->getRequest(), name.c_str()), value);
        }
        // A reserved name must not turn up among the user variables too.
        EXPECT_EQ(valuesOf(*cgi->getRequest(), "BRX_userid"), std::vector<std::string>{});
    }
}

// Action 0 stands for a name that matches none of the four; a change of case or a lost .exe is
// enough for that.
TEST(GatewayCgiVars, ActionFollowsTheProgramNameExactly) {
    struct Case {
        const char* name;
        int action;
    } cases[] = {{"cgi-signin.exe", 1}, {"cgi-fetch.exe", 2}, {"cgi-signout.exe", 3},
                 {"cgi-xfer.exe", 4},   {"CGI-SIGNIN.EXE", 0}, {"cgi-signin", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(built(c.name, "")->getRequest()->action, c.action);
    }
}

// HTTP_HOST wins over SERVER_NAME and SERVER_PORT. Without it both of those are needed, and port
// 80 is left out of the URL. The client name is taken from REMOTE_HOST, then REMOTE_ADDR, then the
// fixed text.
TEST(GatewayCgiVars, ServerUrlAndClientNameForSignin) {
    struct Case {
        const char* host;
        const char* server;
        const char* port;
        const char* remoteHost;
        const char* remoteAddr;
        const char* url;
        const char* client;
    } cases[] = {
        {"web:8080", "ignored", "81", "rh", "1.2.3.4", "http://web:8080", "rh"},
        {nullptr, "web", "80", nullptr, "1.2.3.4", "http://web", "1.2.3.4"},
        {nullptr, "web", "8080", nullptr, nullptr, "http://web:8080", "host name ?"},
        {nullptr, "web", nullptr, nullptr, nullptr, "(unset)", "host name ?"},
        {nullptr, nullptr, "80", nullptr, nullptr, "(unset)", "host name ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        ScopedEnv host("HTTP_HOST", c.host), server("SERVER_NAME", c.server), port("SERVER_PORT", c.port),
            remoteHost("REMOTE_HOST", c.remoteHost), remoteAddr("REMOTE_ADDR", c.remoteAddr);
        auto signin = built("cgi-signin.exe", "");
        EXPECT_EQ(systemVar(*signin->getRequest(), "serverUrl"), c.url);
        EXPECT_EQ(systemVar(*signin->getRequest(), "clientName"), c.client);
        // The same environment with another program must give no serverUrl, so the value depends
        // on the signin action.
        auto fetch = built("cgi-fetch.exe", "");
        EXPECT_EQ(systemVar(*fetch->getRequest(), "serverUrl"), "(unset)");
    }
}

// The last cookie with the exact name and a usable number wins, so an empty one after 5 leaves 5.
// A cookie starts at the beginning or after ; or , with blanks skipped; a blank alone does not
// separate. Leading digits count, as in 12abc giving 12. The limit applies to the value, not the
// digit count: zeros before 2147483647 are fine, but 2147483648 gives 0.
TEST(GatewayCgiVars, SessionNumberFromTheCookieHeader) {
    struct Case {
        const char* header;
        int session;
    } cases[] = {
        {"BM_SES_ID_HOST=12; BM_SES_ID_HOST=34", 34},
        {"BM_SES_ID_HOST=17", 17},
        {"a=b; BM_SES_ID_HOST=17; c=d", 17},
        {"BM_SES_ID_OTHER=17", 0},
        {"XBM_SES_ID_HOST=17", 0},
        {"a=b; XBM_SES_ID_HOST=17", 0},
        {"BM_SES_ID_HOST=17; XBM_SES_ID_HOST=18", 17},
        {"BM_SES_ID_HOST=12abc", 12},
        {"BM_SES_ID_HOST=x", 0},
        {"BM_SES_ID_HOST=2147483647", 2147483647},
        {"BM_SES_ID_HOST=2147483648", 0},
        {"BM_SES_ID_HOST=99999999999999999999", 0},
        {"BM_SES_ID_HOST=5; BM_SES_ID_HOST=", 5},
        {"a=1;BM_SES_ID_HOST=5", 5},
        {"a=1;  BM_SES_ID_HOST=5", 5},
        {" BM_SES_ID_HOST=5", 5},
        {"a=1;\tBM_SES_ID_HOST=5", 5},
        {"\t BM_SES_ID_HOST=5", 5},
        {"a=1, BM_SES_ID_HOST=5", 5},
        {"BM_SES_ID_HOST=4,BM_SES_ID_HOST=5", 5},
        {"a=1 BM_SES_ID_HOST=5", 0},
        {"a=1;xBM_SES_ID_HOST=5", 0},
        {"BM_SES_ID_HOST=00000000005", 5},
        {"BM_SES_ID_HOST=000000000002147483647", 2147483647},
        {"BM_SES_ID_HOST=0002147483648", 0},
        {"BM_SES_ID_HOST=000", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(sessionFromCookie(c.header, "HOST"), c.session);
    }
    // Pattern characters in the computer name are plain characters.
    EXPECT_EQ(sessionFromCookie("BM_SES_ID_a.b(c=9", "a.b(c"), 9);
    // If the dot were a wildcard, axb would match a.b and this would give 9.
    EXPECT_EQ(sessionFromCookie("BM_SES_ID_axb(c=9", "a.b(c"), 0);
}

TEST(GatewayCgiVars, SigninIgnoresTheCookie) {
    // The zero fill and the size less one keep the name terminated even if gethostname() cuts it
    // short.
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    std::string cookie = std::string("BM_SES_ID_") + host + "=42";
    ScopedEnv header("HTTP_COOKIE", cookie.c_str());
    // With one and the same cookie present, signin starts from session 0 and fetch picks up 42.
    EXPECT_EQ(built("cgi-signin.exe", "")->getRequest()->sessionId, 0);
    EXPECT_EQ(built("cgi-fetch.exe", "")->getRequest()->sessionId, 42);
}

// Puts data on standard input through a pipe; the write end stays open while keepOpen.
class StdinFeed {
public:
    // All data is written before anything reads it, so it must fit in the pipe's buffer or the
    // write would block for good.
    StdinFeed(const std::string& data, bool keepOpen) {
        int fds[2];
        if (pipe(fds) != 0) std::abort();
        saved = dup(STDIN_FILENO);
        dup2(fds[0], STDIN_FILENO);
        // Descriptor 0 now refers to the read end, so this second one is not needed.
        close(fds[0]);
        if (::write(fds[1], data.data(), data.size()) != static_cast<ssize_t>(data.size())) std::abort();
        writer = fds[1];
        // Closing the last write end lets the reader see end of file after the data; left open,
        // the reader would wait for more.
        if (!keepOpen) {
            close(writer);
            writer = -1;
        }
    }
    ~StdinFeed() {
        if (writer >= 0) close(writer);
        // Putting the old descriptor back also closes the pipe's read end.
        dup2(saved, STDIN_FILENO);
        close(saved);
    }

private:
    int saved;
    // Holds -1 once closed, so the destructor does not close it twice.
    int writer;
};

// Reading stops at the first LF or after CONTENT_LENGTH bytes. A CR is dropped only when its LF
// was read too: four bytes of a=1 CR LF leave the CR in the value. If the input ends before either
// limit, nothing is used, so a=1 with length 100 gives no variables.
TEST(GatewayCgiVars, PostReadsOneLineWithinContentLength) {
    struct Case {
        const char* name;
        const char* method;
        const char* length;  // null: unset
        std::string body;
        std::vector<std::string> a;
    } cases[] = {
        {"line", "POST", "7", "a=1&a=2", {"1", "2"}},
        {"CR LF stripped", "POST", "9", "a=1&a=2\r\n", {"1", "2"}},
        {"first line only", "POST", "20", "a=1\r\na=2\r\n", {"1"}},
        {"bounded by the length", "POST", "5", "a=123456", {"123"}},
        {"zero length", "POST", "0", "a=1", {}},
        {"no length", "POST", nullptr, "a=1", {}},
        {"not a number", "POST", "7x", "a=1", {}},
        {"negative", "POST", "-1", "a=1", {}},
        {"lower-case method", "post", "3", "a=1", {}},
        {"body ends early", "POST", "100", "a=1", {}},
        {"body ends early on a line", "POST", "100", "a=1\r\n", {"1"}},
        {"CR without LF kept", "POST", "4", "a=1\r", {"1\r"}},
        {"LF beyond the length", "POST", "4", "a=1\r\n", {"1\r"}},
        {"CR on its own inside", "POST", "7", "a=1\r2\r\n", {"1\r2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StdinFeed feed(c.body, false);
        ScopedEnv method("REQUEST_METHOD", c.method), length("CONTENT_LENGTH", c.length);
        BrimoraCGI cgi("cgi-fetch.exe");
        cgi.createRequestInfo();
        EXPECT_EQ(valuesOf(*cgi.getRequest(), "a"), c.a);
    }
}

// A body that stops coming is given up after the deadline, and what came of it is not used.
TEST(GatewayCgiVars, PostBodyThatNeverComesDoesNotHang) {
    StdinFeed feed("a=1", true);  // promises more than it sends and never closes
    ScopedEnv method("REQUEST_METHOD", "POST"), length("CONTENT_LENGTH", "100");
    auto start = std::chrono::steady_clock::now();
    BrimoraCGI cgi("cgi-fetch.exe");
    cgi.createRequestInfo();
    // The write end is still open, so only the reader's own deadline can end the wait, and it has
    // to fall within this bound.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    EXPECT_EQ(valuesOf(*cgi.getRequest(), "a"), std::vector<std::string>{});
}

TEST(GatewayCgiVars, GetWithoutQueryStringGivesNoVariables) {
    ScopedEnv method("REQUEST_METHOD", "GET"), query("QUERY_STRING", nullptr);
    BrimoraCGI cgi("cgi-fetch.exe");
    cgi.createRequestInfo();
    // Asks for the null itself, which valuesOf() would not tell apart from an empty list.
    EXPECT_EQ(cgi.getRequest()->getUserVar("a"), nullptr);
}

}  // namespace
