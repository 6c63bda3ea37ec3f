// Runs cgi-signin.exe under its four names against the stand-in gateway, each run inside network
// and host-name namespaces of its own: ports 9999 and 8876 are free there, the computer name is
// one that /etc/hosts knows, and no lookup can leave the machine.
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "program/RequestInfo.h"
#include "support.h"

namespace {

using Received = std::vector<std::pair<std::string, std::string>>;  // connection kind, bytes

struct Scenario {
    std::string program = "cgi-signin.exe";
    std::string query;
    std::vector<std::string> env;  // besides BRIMORA_CONF, REQUEST_METHOD and QUERY_STRING
    std::vector<std::string> peer;
    bool withPeer = true;
    std::string hostname = "localhost";
    std::string location;  // LOCATION: the run's own folder when empty, relative to the run's dir
    // A POST: the body on standard input with its length in CONTENT_LENGTH, unless the length
    // is given; with a pause, the body arrives in two halves that far apart.
    std::optional<std::string> body;
    // Used only together with body. When empty, the body's own size is sent; "100" with a shorter
    // body announces bytes that never arrive.
    std::string contentLength;
    // Zero puts the body in an ordinary file, where the reader meets the end at once. Any other
    // value sends it through a FIFO.
    int pauseMs = 0;
};

struct Outcome {
    std::string out;
    int exitCode = -1;
    Received received;
};

// Runs one Scenario in a temporary folder. The constructor lays out the install folder, so a test
// can add files to it before it calls run(). inside() does the work in the namespaces and hands
// its results back through the files "out", "exit" and "gw/received"; its return value tells only
// whether the set-up worked.
class GatewayProgramRun {
public:
    explicit GatewayProgramRun(const Scenario& s) : scenario(s) {
        gw = dir.file("gw");
        // mkdir makes one level at a time, so each parent has to come before its children.
        mkdir(gw.c_str(), 0755);
        mkdir((gw + "/TEMP").c_str(), 0755);
        mkdir((gw + "/PIPE").c_str(), 0755);
        mkdir((gw + "/PIPE/BRIMORA").c_str(), 0755);
        // Three cases: an empty location means gw, "/tmp/x" is taken as it stands, and "linked"
        // becomes a path inside dir. The test for empty comes first because the next one looks at
        // the first character. The folder is only named here, not created, so a test may build it
        // later or leave it out.
        std::string location = s.location.empty() ? gw : s.location[0] == '/' ? s.location : dir.file(s.location);
        dir.write("conf", "LOCATION=" + location + "\n");
        mkdir(dir.file("bin").c_str(), 0755);
        // The same binary is started through a link that bears the wanted name, since that name
        // selects what it does. Even the case of the letters matters: CGI-SIGNIN.EXE is expected
        // to send nothing.
        std::filesystem::create_symlink(CGI_BINARY, dir.file("bin/" + s.program));
    }

    Outcome run() {
        int status = gwtest::runInNamespaces(CLONE_NEWNET | CLONE_NEWUTS, [this] { return inside(); });
        Outcome outcome;
        outcome.out = dir.read("out");
        // If the file is missing, the extraction fails before it stores anything and exitCode
        // keeps its -1.
        std::ifstream(dir.file("exit")) >> outcome.exitCode;
        // Moves a set-up failure out of the range of real exit codes: 3 from inside() becomes
        // 1003, which the protocol test reports as a run that could not be set up.
        if (status != 0) outcome.exitCode = 1000 + status;
        std::vector<std::string> names;
        if (std::filesystem::exists(gw + "/received"))
            for (const auto& entry : std::filesystem::directory_iterator(gw + "/received"))
                names.push_back(entry.path().filename());
        // A directory is listed in no fixed order. Sorting by full name, prefix included, makes
        // the order of received repeatable, so it can be compared with a case's list.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            outcome.received.emplace_back(name.substr(4), dir.read("gw/received/" + name));
        return outcome;
    }

    const std::string& folder() const { return gw; }
    // Public so that tests can put files in place before run() and look at them afterwards.
    gwtest::TempDir dir;

private:
    int inside() {
        // A new network namespace starts with its loopback interface down, so no local connection
        // would work until it is brought up.
        if (!gwtest::loopbackUp() || sethostname(scenario.hostname.c_str(), scenario.hostname.size()) != 0) return 125;
        int peer = -1;
        if (scenario.withPeer) {
            std::vector<std::string> args{"--dir", gw, "--ready", dir.file("ready"), "--max-seconds", "30"};
            args.insert(args.end(), scenario.peer.begin(), scenario.peer.end());
            peer = gwtest::startProgram(PEER_BINARY, args);
            if (!gwtest::waitForFile(dir.file("ready"))) return 3;
        }
        // QUERY_STRING is set for a POST too; the posted cases leave it empty, so their variables
        // can come only from the body.
        std::vector<std::string> env{"BRIMORA_CONF=" + dir.file("conf"), "QUERY_STRING=" + scenario.query};
        std::string in;
        std::thread feeder;
        // Tests whether a body was given, not whether it has any bytes: an empty string would
        // still be a POST, with length 0.
        if (scenario.body) {
            const std::string& body = *scenario.body;
            env.push_back("REQUEST_METHOD=POST");
            env.push_back("CONTENT_LENGTH=" +
                          (scenario.contentLength.empty() ? std::to_string(body.size()) : scenario.contentLength));
            in = dir.file("in");
            if (scenario.pauseMs == 0) {
                dir.write("in", body);
            } else {
                // The FIFO must exist before either the feeder or the program opens it.
                mkfifo(in.c_str(), 0600);
                // Opening a FIFO for writing waits until a reader opens it, and the reader is
                // started further down, so the writing needs its own thread. The path and the body
                // are captured as copies.
                feeder = std::thread([in, body, pause = scenario.pauseMs] {
                    std::ofstream fifo(in, std::ios::binary);
                    // Without the flush the stream would hold the first half in its buffer and
                    // both halves would arrive together after the pause. For the 28 bytes of
                    // "BRX_fn=page&BRX_content=late" the first half is "BRX_fn=page&BR".
                    fifo << body.substr(0, body.size() / 2) << std::flush;
                    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
                    fifo << body.substr(body.size() / 2) << std::flush;
                });
            }
        } else {
            env.push_back("REQUEST_METHOD=GET");
        }
        env.insert(env.end(), scenario.env.begin(), scenario.env.end());
        // With the signal ignored, a late write to the closed FIFO just fails in the feeder's
        // stream; by default it would end this process before the exit code is saved.
        signal(SIGPIPE, SIG_IGN);  // the program may stop reading before the body's end
        int code = gwtest::runProgram(dir.file("bin/" + scenario.program), {}, env, in, dir.file("out"));
        // A std::thread that is destroyed while still joinable terminates the process. Only a run
        // with a pause has started one.
        if (feeder.joinable()) feeder.join();
        // The temporary stream is closed at the end of this statement, so the code is on disk
        // before inside() returns.
        std::ofstream(dir.file("exit")) << code;
        if (peer > 0) gwtest::stopProgram(peer);
        return 0;
    }

    Scenario scenario;
    std::string gw;
};

// The error page as the program writes it, with the Last-Modified time taken from out after its
// form is checked.
std::string errorPage(int code, const std::string& out, const std::string& before = "") {
    std::smatch found;
    // Accepts a stamp such as "Thu, 01 Dec 1994 16:00:00 GMT". The time itself changes with each
    // run, so only its form can be checked.
    static const std::regex stamp("Last-Modified: ([A-Z][a-z]{2}, [0-9]{2} [A-Z][a-z]{2} [0-9]{4} [0-9:]{8} GMT)\r\n");
    // When no stamp of that form is found, the substitute text goes into the expected page, so the
    // comparison fails and shows the reason.
    std::string time = std::regex_search(out, found, stamp) ? found[1].str() : "(no Last-Modified line)";
    return before +
           "Content-type: text/html\r\nCache-Control: no-cache\r\nPragma: no-cache\r\nAge: 0\r\n"
           "Expires: Thu, 01 Dec 1994 16:00:00 GMT\r\nLast-Modified: " +
           time +
           "\r\n\r\n<html><head><title>Brimora: Error Information</title></head><body><h1>Brimora error "
           "(CGI)</h1>\r\n<h2>" +
           std::to_string(code) + " : " + errorText(code) + "</h2></body></html>\r\n";
}

std::string peerPage(const std::string& title, const std::vector<std::string>& vars, const std::string& headers = "") {
    std::string page = "Content-type: text/html\r\n" + headers + "\r\n<html><body><h1>" + title + "</h1>\r\n";
    for (const std::string& var : vars) page += "<p>" + var + "</p>\r\n";
    return page + "</body></html>\r\n";
}

const std::string signedIn17Cookie = "Set-Cookie: BM_SES_ID_localhost=17; path=/\r\n";
// Clearing the session means setting the same cookie to 0; it carries no expiry attribute.
const std::string cleared = "Set-Cookie: BM_SES_ID_localhost=0; path=/\r\n";

// A test name made of a case's name.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.name;
    // GoogleTest allows only letters, digits and underscores in these names: "user, empty
    // password" becomes "user__empty_password". Names within one table must still differ after
    // this. The cast is needed because isalnum is undefined for negative char values.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

struct ProtocolCase {
    const char* name;
    Scenario scenario;
    // The connections in sorted order, each with the exact bytes the program sent. An empty string
    // means that it connected and sent nothing, while an empty list means that it never connected.
    Received received;
    std::string out;  // "page NNNN" (with the cleared cookie first when "cleared page NNNN") or the bytes
    int exitCode;
};

// Makes GoogleTest describe a parameter by its name; otherwise it would print the raw bytes of the
// struct.
void PrintTo(const ProtocolCase& c, std::ostream* os) { *os << c.name; }

class GatewayProgram : public ::testing::TestWithParam<ProtocolCase> {};

// Runs a case and compares output, exit code and sent bytes exactly. The error page needs the real
// output first, because its time stamp is taken from there.
TEST_P(GatewayProgram, SpeaksTheLineProtocol) {
    const ProtocolCase& c = GetParam();
    GatewayProgramRun run(c.scenario);
    Outcome outcome = run.run();
    // Stops here when the set-up failed, since the comparisons below would only add misleading
    // failures.
    ASSERT_LT(outcome.exitCode, 1000) << "the run could not be set up: " << outcome.exitCode;
    std::string expected = c.out;
    // "page 2006" becomes the error page for 2006. That page begins with "Content-type", so the
    // check for "cleared page " below cannot match it a second time.
    if (expected.rfind("page ", 0) == 0) expected = errorPage(std::stoi(expected.substr(5)), outcome.out);
    if (expected.rfind("cleared page ", 0) == 0)
        expected = errorPage(std::stoi(expected.substr(13)), outcome.out, cleared);
    EXPECT_EQ(outcome.out, expected);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_EQ(outcome.received, c.received);
}

Scenario signin(std::string query, std::vector<std::string> peer = {}, std::vector<std::string> env = {}) {
    Scenario s;
    s.query = std::move(query);
    s.peer = std::move(peer);
    s.env = std::move(env);
    return s;
}

Scenario named(std::string program, std::string query, std::vector<std::string> peer, std::vector<std::string> env) {
    Scenario s = signin(std::move(query), std::move(peer), std::move(env));
    s.program = std::move(program);
    return s;
}

// The variable sent when the environment has no REMOTE_ADDR. Values travel encoded, so "host name
// ?" is sent as "host+name+%3F". A bare line feed ends the value and a "#" line closes the
// variable.
const std::string clientVar = "SVAR clientName\r\nhost+name+%3F\n#\r\n";

// A sign-in sends LGIN, then USER with "-" for a missing or empty part, then the variables and
// DONE. An empty password still goes out as a variable with an empty value, and the expected page
// never lists the password. When LGIN or USER is refused, the program asks for the message with
// GMSG, copies the page and still exits with 0. Among greetings, 400 is accepted while 401 ends
// the run with exit code 1.
INSTANTIATE_TEST_SUITE_P(
    Signin, GatewayProgram,
    ::testing::Values(
        ProtocolCase{"no user or password", signin("a=1"),
                     {{"login", "LGIN\r\nUSER - -\r\n" + clientVar + "DONE\r\n"}},
                     peerPage("Signed in to session 17", {"SVAR clientName = host name ?"}, signedIn17Cookie), 0},
        ProtocolCase{"user, empty password and empty env",
                     signin("BRX_userid=user1&BRX_passwd=&BRX_env=", {}, {"HTTP_HOST=web:8080", "REMOTE_ADDR=10.0.0.9"}),
                     {{"login",
                       "LGIN\r\nUSER user1 -\r\nSVAR serverUrl\r\nhttp%3A%2F%2Fweb%3A8080\n#\r\n"
                       "SVAR clientName\r\n10%2E0%2E0%2E9\n#\r\nSVAR userid\r\nuser1\n#\r\nSVAR passwd\r\n\n#\r\n"
                       "SVAR env\r\n\n#\r\nDONE\r\n"}},
                     peerPage("Signed in to session 17",
                              {"SVAR serverUrl = http://web:8080", "SVAR clientName = 10.0.0.9", "SVAR userid = user1",
                               "SVAR env = "},
                              signedIn17Cookie),
                     0},
        ProtocolCase{"password only and an environment", signin("BRX_passwd=x+y%21&BRX_ENV=prod", {"--junk"}),
                     {{"login", "LGIN prod\r\nUSER - x y!\r\n" + clientVar +
                                    "SVAR passwd\r\nx+y%21\n#\r\nSVAR env\r\nprod\n#\r\nDONE\r\n"}},
                     peerPage("Signed in to session 17", {"SVAR clientName = host name ?", "SVAR env = prod"},
                              signedIn17Cookie),
                     0},
        ProtocolCase{"a later spelling with a line break leaves the user unset",
                     signin("BRX_userid=good&brx_USERID=bad%0D%0AEXEC"),
                     {{"login", "LGIN\r\nUSER - -\r\n" + clientVar + "DONE\r\n"}},
                     peerPage("Signed in to session 17", {"SVAR clientName = host name ?"}, signedIn17Cookie), 0},
        ProtocolCase{"the later spelling gives the user", signin("BRX_userid=bad%0D%0AEXEC&brx_USERID=good"),
                     {{"login", "LGIN\r\nUSER good -\r\n" + clientVar + "SVAR userid\r\ngood\n#\r\nDONE\r\n"}},
                     peerPage("Signed in to session 17", {"SVAR clientName = host name ?", "SVAR userid = good"},
                              signedIn17Cookie),
                     0},
        ProtocolCase{"environment refused", signin("BRX_userid=u&BRX_passwd=p", {"--refuse-login"}),
                     {{"login", "LGIN\r\nGMSG\r\n"}}, peerPage("Login refused", {}), 0},
        ProtocolCase{"user refused", signin("BRX_userid=u&BRX_passwd=p", {"--refuse-user"}),
                     {{"login", "LGIN\r\nUSER u p\r\nGMSG\r\n"}}, peerPage("Login refused", {}), 0},
        ProtocolCase{"greeting 400 accepted", signin("", {"--greeting", "400 ok"}),
                     {{"login", "LGIN\r\nUSER - -\r\n" + clientVar + "DONE\r\n"}},
                     peerPage("Signed in to session 17", {"SVAR clientName = host name ?"}, signedIn17Cookie), 0},
        ProtocolCase{"greeting 401 refuses and is copied through", signin("", {"--greeting", "401 busy"}),
                     {{"login", ""}}, "<html><body>The gateway is busy.</body></html>\r\n", 1},
        ProtocolCase{"no greeting", signin("", {"--silent"}), {{"login", ""}}, "page 2006", 1},
        ProtocolCase{"closed after the greeting", signin("", {"--close-after-greeting"}), {{"login", "LGIN\r\n"}}, "",
                     1},
        ProtocolCase{"no gateway server", [] {
                         // The lambda is called on the spot, because signin() has no argument for
                         // this field. The name can be looked up but nothing listens, which gives
                         // 2003.
                         Scenario s = signin("");
                         s.withPeer = false;
                         return s;
                     }(),
                     {}, "page 2003", 1},
        ProtocolCase{"unknown computer name", [] {
                         Scenario s = signin("");
                         s.hostname = "no-such-computer";
                         return s;
                     }(),
                     {}, "page 2000", 1}),
    caseName<ProtocolCase>);

const std::string cookie17 = "HTTP_COOKIE=BM_SES_ID_localhost=12; BM_SES_ID_localhost=17";

// For cases that differ only in how the cookie header is written; each spelling must lead to
// session 17.
Scenario fetchIn17(const std::string& cookie) {
    return named("cgi-fetch.exe", "", {"--session", "17"}, {"HTTP_COOKIE=" + cookie});
}

// What a fetch without variables sends: the session, the action and the end, with nothing between
// them.
const Received fetched17 = {{"session-17", "SESS 17\r\nEXEC\r\nDONE\r\n"}};

// A fetch in session 17 whose answer carries bytes extra bytes of the stand-in's filler.
Scenario fetchIn17WithAnswer(long bytes) {
    return named("cgi-fetch.exe", "", {"--session", "17", "--answer-bytes", std::to_string(bytes)},
                 {"HTTP_COOKIE=BM_SES_ID_localhost=17"});
}

std::string filler(long bytes) {
    std::string text;
    for (long i = 0; i < bytes; ++i) text.push_back(static_cast<char>('a' + i % 26));
    return text;
}

// Variables of one name are sent together and case counts: a=1&A=2&a=3 goes out as a 1, a 3, A 2.
// A BRX_ name becomes an SVAR without its prefix, others become UVAR. Fetch without a session
// first asks for one on the public connection, while signout fails with 2004. A session that
// cannot be reached clears the cookie along with error 2005. The number 4294967313 is 2^32 + 17,
// so a parser that cut it to 32 bits would wrongly accept it as 17.
INSTANTIATE_TEST_SUITE_P(
    FetchAndSignout, GatewayProgram,
    ::testing::Values(
        ProtocolCase{"fetch in the session of the last cookie",
                     named("cgi-fetch.exe", "a=1&A=2&a=3&BRX_oid=9", {"--session", "17"}, {cookie17}),
                     {{"session-17", "SESS 17\r\nEXEC\r\nSVAR oid\r\n9\n#\r\nUVAR a\r\n1\n#\r\nUVAR a\r\n3\n#\r\n"
                                     "UVAR A\r\n2\n#\r\nDONE\r\n"}},
                     peerPage("Fetched in session 17", {"SVAR oid = 9", "UVAR a = 1", "UVAR a = 3", "UVAR A = 2"}), 0},
        ProtocolCase{"a long answer is copied whole", fetchIn17WithAnswer(300000), fetched17,
                     peerPage("Fetched in session 17", {}) + filler(300000), 0},
        ProtocolCase{"fetch without a session asks for one", named("cgi-fetch.exe", "q=x", {}, {}),
                     {{"public", "REQUESTSESSION\r\n"}, {"session-17", "SESS 17\r\nEXEC\r\nUVAR q\r\nx\n#\r\nDONE\r\n"}},
                     peerPage("Fetched in session 17", {"UVAR q = x"}), 0},
        ProtocolCase{"another computer's cookie is no session",
                     named("cgi-fetch.exe", "", {}, {"HTTP_COOKIE=BM_SES_ID_other=5; XBM_SES_ID_localhost=6"}),
                     {{"public", "REQUESTSESSION\r\n"}, {"session-17", "SESS 17\r\nEXEC\r\nDONE\r\n"}},
                     peerPage("Fetched in session 17", {}), 0},
        ProtocolCase{"cookie after a semicolon without a blank", fetchIn17("a=1;BM_SES_ID_localhost=17"),
                     fetched17, peerPage("Fetched in session 17", {}), 0},
        ProtocolCase{"cookie after two blanks", fetchIn17("a=1;  BM_SES_ID_localhost=17"), fetched17,
                     peerPage("Fetched in session 17", {}), 0},
        ProtocolCase{"cookie after a leading blank", fetchIn17(" BM_SES_ID_localhost=17"), fetched17,
                     peerPage("Fetched in session 17", {}), 0},
        ProtocolCase{"cookie after a tab", fetchIn17("a=1;\tBM_SES_ID_localhost=17"), fetched17,
                     peerPage("Fetched in session 17", {}), 0},
        ProtocolCase{"cookie of a second header joined with a comma",
                     fetchIn17("a=1, BM_SES_ID_localhost=17; b=2"), fetched17, peerPage("Fetched in session 17", {}), 0},
        ProtocolCase{"cookie with leading zeros", fetchIn17("BM_SES_ID_localhost=00000000017"), fetched17,
                     peerPage("Fetched in session 17", {}), 0},
        ProtocolCase{"signout with a cookie after a bare semicolon",
                     named("cgi-signout.exe", "", {"--session", "17"}, {"HTTP_COOKIE=a=1;BM_SES_ID_localhost=17"}),
                     {{"session-17", "SESS 17\r\nLGOT\r\nDONE\r\n"}}, peerPage("Signed out of session 17", {}), 0},
        ProtocolCase{"session request cancelled", named("cgi-fetch.exe", "", {"--cancel"}, {}),
                     {{"public", "REQUESTSESSION\r\n"}}, "page 2003", 1},
        ProtocolCase{"session number too large", named("cgi-fetch.exe", "", {"--use-line", "USE 4294967313"}, {}),
                     {{"public", "REQUESTSESSION\r\n"}}, "page 2003", 1},
        ProtocolCase{"session socket gone", named("cgi-fetch.exe", "", {}, {cookie17}), {}, "cleared page 2005", 1},
        ProtocolCase{"session socket stale", named("cgi-fetch.exe", "", {"--stale", "17"}, {cookie17}), {},
                     "cleared page 2005", 1},
        ProtocolCase{"signout", named("cgi-signout.exe", "BRX_html=bye&u=1", {"--session", "17"}, {cookie17}),
                     {{"session-17", "SESS 17\r\nLGOT bye\r\nSVAR html\r\nbye\n#\r\nUVAR u\r\n1\n#\r\nDONE\r\n"}},
                     peerPage("Signed out of session 17", {"SVAR html = bye", "UVAR u = 1"}), 0},
        ProtocolCase{"signout without a session", named("cgi-signout.exe", "", {}, {}), {}, "page 2004", 1},
        ProtocolCase{"no action connects and sends nothing",
                     named("CGI-SIGNIN.EXE", "a=1", {"--session", "17"}, {cookie17}), {{"session-17", ""}}, "", 0},
        ProtocolCase{"session socket path too long", [] {
                         // The location alone is 125 characters, more than the 108 bytes that a
                         // Unix socket address holds on Linux. The expected error is 2007 without
                         // a cleared cookie, unlike a session whose socket is merely gone.
                         Scenario s = named("cgi-fetch.exe", "", {}, {cookie17});
                         s.withPeer = false;
                         s.location = "/tmp/" + std::string(120, 'x');
                         return s;
                     }(),
                     {}, "page 2007", 1}),
    caseName<ProtocolCase>);

// A transfer's expected answer: DIR stands for the transfer folder, "cleared page NNNN" for the
// cleared cookie and that error page.
std::string transferAnswer(std::string expected, const std::string& temp, const std::string& out) {
    // Each search starts again from the front, so temp must not itself contain "DIR", or the loop
    // would never end.
    for (std::size_t at; (at = expected.find("DIR")) != std::string::npos;) expected.replace(at, 3, temp);
    if (expected.rfind("cleared page ", 0) == 0) return errorPage(std::stoi(expected.substr(13)), out, cleared);
    return expected;
}

// One call of cgi-xfer.exe with the state of the transfer folder before and after. The fields from
// body on have defaults, so cases that use GET can leave them out.
struct TransferCase {
    const char* name;
    std::string query;
    std::string existing;  // content of file "page" before the run, "" for none
    std::string out;       // DIR stands for the transfer folder
    // Since "" stands for an absent file, a case cannot expect a file that exists but is empty.
    std::vector<std::pair<std::string, std::string>> files;  // name and content after the run ("" = absent)
    std::optional<std::string> body = {};  // a POST body (see Scenario)
    std::string contentLength = "";
    int pauseMs = 0;
};

void PrintTo(const TransferCase& c, std::ostream* os) { *os << c.name; }

class GatewayTransfer : public ::testing::TestWithParam<TransferCase> {};

TEST_P(GatewayTransfer, WritesDeletesAndReadsBack) {
    const TransferCase& c = GetParam();
    Scenario s = named("cgi-xfer.exe", c.query, {}, {});
    s.withPeer = false;
    s.body = c.body;
    s.contentLength = c.contentLength;
    s.pauseMs = c.pauseMs;
    GatewayProgramRun run(s);
    std::string temp = run.folder() + "/TEMP";
    // Has to come after the constructor, which makes TEMP, and before run().
    if (!c.existing.empty()) run.dir.write("gw/TEMP/page", c.existing);
    Outcome outcome = run.run();
    EXPECT_EQ(outcome.out, transferAnswer(c.out, temp, outcome.out));
    // Refusals and error pages end with 0 here too, so the exit code does not tell them from
    // success.
    EXPECT_EQ(outcome.exitCode, 0);
    for (const auto& [name, content] : c.files) {
        SCOPED_TRACE(name);
        bool exists = std::filesystem::exists(temp + "/" + name);
        // The file is read only if it exists; the next check then tells an absent file from an
        // empty one.
        EXPECT_EQ(exists ? run.dir.read("gw/TEMP/" + name) : std::string(), content);
        EXPECT_EQ(exists, !content.empty());
    }
}

const std::string html = "Content-type: text/html\r\n\r\n";
const std::string cookie17Line = "Set-Cookie: BM_SES_ID_localhost=17; path=/\r\n";

const std::string eightMegabytes(8 << 20, 'a');
// The answer when a posted body is dropped: its BRX_fn does not count either, so the default file
// is written as if no variables had come. The name ends in a dot because the session number that
// would follow is missing.
const std::string noBody = "filename=DIR/brimora-homepage.\n";

// Without BRX_do the action is a write; "d" deletes, "c" reads back, and "W" or "a" does nothing.
// Refused names and session values give no output at all. A body shorter than its announced length
// is dropped, unless it ends in CR LF: that ending marks it as whole and is removed, so "line\r\n"
// with length 100 stores "line". A lone CR is kept as data. The 0x1a byte in the read-back case
// must not end the copy early.
INSTANTIATE_TEST_SUITE_P(
    Table, GatewayTransfer,
    ::testing::Values(
        TransferCase{"defaults with a session", "BRX_sc=17", "",
                     cookie17Line + html + "filename=DIR/brimora-homepage.17\n",
                     {{"brimora-homepage.17", "Content not set."}}},
        TransferCase{"defaults without a session", "", "", html + "filename=DIR/brimora-homepage.\n",
                     {{"brimora-homepage.", "Content not set."}}},
        TransferCase{"write replaces", "BRX_fn=page&BRX_content=new+%26+%3Cb%3E", "old text",
                     html + "filename=DIR/page\n", {{"page", "new & <b>"}}},
        TransferCase{"name shown escaped", "BRX_fn=%3Cb%3E%26.html&BRX_content=x", "",
                     html + "filename=DIR/&lt;b&gt;&amp;.html\n", {{"<b>&.html", "x"}}},
        TransferCase{"case counts", "BRX_do=W&BRX_fn=page", "", "", {{"page", ""}}},
        TransferCase{"other actions do nothing", "BRX_do=a&BRX_fn=page", "kept", "", {{"page", "kept"}}},
        TransferCase{"delete without a session", "BRX_do=d&BRX_fn=page", "gone", "", {{"page", ""}}},
        TransferCase{"delete with a session", "BRX_do=d&BRX_fn=page&BRX_sc=17", "gone", cookie17Line, {{"page", ""}}},
        TransferCase{"read back", "BRX_do=c&BRX_fn=page&BRX_sc=17", "line 1\r\nline 2\x1a tail", 
                     cookie17Line + html + "line 1\r\nline 2\x1a tail", {{"page", "line 1\r\nline 2\x1a tail"}}},
        TransferCase{"read back a missing file", "BRX_do=c&BRX_fn=page", "", "cleared page 2005", {{"page", ""}}},
        TransferCase{"backslash refused", "BRX_fn=..%5Cboot.ini", "", "", {}},
        TransferCase{"slash refused", "BRX_fn=sub/x&BRX_do=d", "", "", {}},
        TransferCase{"parent refused", "BRX_fn=..&BRX_do=d", "", "", {}},
        TransferCase{"empty name refused", "BRX_fn=&BRX_content=x", "", "", {}},
        TransferCase{"cookie attribute refused", "BRX_sc=17%3B+Secure&BRX_fn=page", "", "", {{"page", ""}}},
        TransferCase{"line break in the session refused", "BRX_sc=17%0D%0AX-A:+b&BRX_fn=page", "", "", {{"page", ""}}},
        TransferCase{"empty session refused", "BRX_sc=&BRX_fn=page", "", "", {{"page", ""}}},
        TransferCase{"a posted body", "", "", html + "filename=DIR/page\n", {{"page", "posted"}},
                     "BRX_fn=page&BRX_content=posted"},
        TransferCase{"80,000 variables in one megabyte", "", "", html + "filename=DIR/page\n", {{"page", "last"}},
                     gwtest::manyVariables(80000, "BRX_fn=page&BRX_content=last")},
        TransferCase{"eight megabytes on standard input", "", "", html + "filename=DIR/big\n",
                     {{"big", eightMegabytes}}, "BRX_fn=big&BRX_content=" + eightMegabytes},
        TransferCase{"a body cut short is not acted on", "", "", html + noBody,
                     {{"page", ""}, {"brimora-homepage.", "Content not set."}}, "BRX_fn=page&BRX_content=short", "100"},
        TransferCase{"a body whose second half comes too late is not acted on", "", "", html + noBody,
                     {{"page", ""}, {"brimora-homepage.", "Content not set."}}, "BRX_fn=page&BRX_content=late", "", 6000},
        TransferCase{"a body that ends on a line is whole", "", "", html + "filename=DIR/page\n", {{"page", "line"}},
                     "BRX_fn=page&BRX_content=line\r\n", "100"},
        TransferCase{"a CR without LF stays", "", "", html + "filename=DIR/page\n", {{"page", "line\r"}},
                     "BRX_fn=page&BRX_content=line\r"}),
    caseName<TransferCase>);

// The transfer folder of every case holds a link to a file outside it, a dangling link, a FIFO,
// a folder and a plain file; a second install location has a link in place of its TEMP folder.
// Links and special files are refused, and nothing outside the folder is read, written or made.
struct SpecialFileCase {
    const char* name;
    std::string location;  // "" for the run's own folder, "linked" for the one whose TEMP is a link
    std::string query;
    std::string out;  // DIR stands for the transfer folder; "cleared page NNNN" for an error page
};

void PrintTo(const SpecialFileCase& c, std::ostream* os) { *os << c.name; }

class GatewayTransferSpecialFiles : public ::testing::TestWithParam<SpecialFileCase> {};

// Builds the same folder for each case, runs one request and then checks every special entry,
// whichever one the request named. Damage to a neighbouring entry is therefore noticed too.
TEST_P(GatewayTransferSpecialFiles, NeverFollowsALinkNorWaitsOnASpecialFile) {
    namespace fs = std::filesystem;
    const SpecialFileCase& c = GetParam();
    Scenario s = named("cgi-xfer.exe", c.query, {}, {});
    s.withPeer = false;
    s.location = c.location;
    GatewayProgramRun run(s);
    const std::string outside = run.dir.file("outside"), temp = run.folder() + "/TEMP";
    fs::create_directories(outside);
    // The target of lnk. The file "page" below is what a request for "page" would reach through
    // the linked TEMP folder.
    run.dir.write("outside/victim", "kept");
    run.dir.write("outside/page", "kept too");
    fs::create_symlink(outside + "/victim", temp + "/lnk");
    // The target does not exist, so a write that followed this link would create it; the check
    // after the run looks for just that.
    fs::create_symlink(outside + "/created", temp + "/dangling");
    // Opening a FIFO can wait without end for the other side, so a FIFO case also shows that the
    // program does not hang. It would prove nothing if the FIFO were missing, hence the ASSERT.
    ASSERT_EQ(mkfifo((temp + "/fifo").c_str(), 0644), 0);
    fs::create_directories(temp + "/folder");
    run.dir.write("gw/TEMP/plain", "inside");
    fs::create_directories(run.dir.file("linked"));
    // The whole TEMP folder is a link here, so checking just the last part of a path would not be
    // enough.
    fs::create_symlink(outside, run.dir.file("linked/TEMP"));

    Outcome outcome = run.run();
    EXPECT_EQ(outcome.out, transferAnswer(c.out, temp, outcome.out));
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(run.dir.read("outside/victim"), "kept");
    EXPECT_EQ(run.dir.read("outside/page"), "kept too");
    // exists() follows links, so the target is asked for by its own path rather than through the
    // dangling link.
    EXPECT_FALSE(fs::exists(outside + "/created"));
    // is_symlink looks at the entry itself. It shows that the link was neither deleted nor
    // replaced by a plain file.
    EXPECT_TRUE(fs::is_symlink(temp + "/lnk"));
    EXPECT_TRUE(fs::is_symlink(temp + "/dangling"));
    EXPECT_TRUE(fs::is_fifo(temp + "/fifo"));
    EXPECT_TRUE(fs::is_directory(temp + "/folder"));
    EXPECT_TRUE(fs::is_symlink(run.dir.file("linked/TEMP")));
}

// Refused writes and deletes answer with nothing, refused reads with error 2005 and a cleared
// cookie, even when the request names session 17. The last two cases show that ordinary files in
// the same folder still work.
INSTANTIATE_TEST_SUITE_P(
    Table, GatewayTransferSpecialFiles,
    ::testing::Values(
        SpecialFileCase{"write through a link", "", "BRX_fn=lnk&BRX_content=x", ""},
        SpecialFileCase{"read through a link", "", "BRX_do=c&BRX_fn=lnk&BRX_sc=17", "cleared page 2005"},
        SpecialFileCase{"delete a link", "", "BRX_do=d&BRX_fn=lnk&BRX_sc=17", ""},
        SpecialFileCase{"write through a dangling link", "", "BRX_fn=dangling&BRX_content=x", ""},
        SpecialFileCase{"write to a FIFO", "", "BRX_fn=fifo&BRX_content=x", ""},
        SpecialFileCase{"read a FIFO", "", "BRX_do=c&BRX_fn=fifo", "cleared page 2005"},
        SpecialFileCase{"delete a FIFO", "", "BRX_do=d&BRX_fn=fifo", ""},
        SpecialFileCase{"write onto a folder", "", "BRX_fn=folder&BRX_content=x", ""},
        SpecialFileCase{"read a folder", "", "BRX_do=c&BRX_fn=folder", "cleared page 2005"},
        SpecialFileCase{"write in a linked folder", "linked", "BRX_fn=page&BRX_content=x", ""},
        SpecialFileCase{"read in a linked folder", "linked", "BRX_do=c&BRX_fn=page", "cleared page 2005"},
        SpecialFileCase{"delete in a linked folder", "linked", "BRX_do=d&BRX_fn=page", ""},
        SpecialFileCase{"a plain file beside them is read", "", "BRX_do=c&BRX_fn=plain", html + "inside"},
        SpecialFileCase{"a new file beside them is written", "", "BRX_fn=new&BRX_content=x",
                        html + "filename=DIR/new\n"}),
    caseName<SpecialFileCase>);

TEST(GatewayProgramSecrets, PasswordGoesOnlyToTheGatewayServer) {
    Scenario s = signin("BRX_userid=u&BRX_passwd=s3cr3tPW", {"--refuse-user"});
    GatewayProgramRun run(s);
    Outcome outcome = run.run();
    EXPECT_EQ(outcome.out.find("s3cr3tPW"), std::string::npos);
    Scenario failing = signin("BRX_userid=u&BRX_passwd=s3cr3tPW", {"--silent"});
    GatewayProgramRun failed(failing);
    EXPECT_EQ(failed.run().out.find("s3cr3tPW"), std::string::npos);
}

}  // namespace
