// The four programs under lighttpd with mod_cgi, driven by curl with a cookie jar, against the
// stand-in gateway; everything inside network and host-name namespaces of the test's own.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support.h"

namespace {

// A fixed port cannot clash with a listener on the host, because the servers run in a network
// namespace of their own. The expected serverUrl contains it too.
constexpr int webPort = 8080;

// Tries to connect every 20 ms until something accepts. Only the pauses count towards timeoutMs,
// so the real wait can be somewhat longer.
bool listening(int port, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        // Each try takes a fresh socket, since the state of a socket after a failed connect() is
        // unspecified.
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool up = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        if (up) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Everything a run needs or leaves behind, from the web root and configuration to the cookie jar
// and replies, lives under dir.
class GatewayEndToEnd : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so a missing tool is reported once
    // and no server is started.
    void SetUp() override {
        if (!std::filesystem::exists(lighttpd) || !std::filesystem::exists(curl))
            FAIL() << "lighttpd and curl are needed: scripts/setup.sh installs them";
        std::string cgi = dir.file("www/cgi-bin");
        std::filesystem::create_directories(cgi);
        std::filesystem::create_directories(dir.file("gw"));
        // One binary serves as all four programs: the others are links to it, and the name it is
        // called by selects the action. The link targets are relative and resolve inside cgi-bin.
        std::filesystem::copy_file(CGI_BINARY, cgi + "/cgi-signin.exe");
        for (const char* name : {"cgi-fetch.exe", "cgi-signout.exe", "cgi-xfer.exe"})
            std::filesystem::create_symlink("cgi-signin.exe", cgi + "/" + name);
        dir.write("conf", "LOCATION=" + dir.file("gw") + "\n");
        dir.write("lighttpd.conf", "server.document-root = \"" + dir.file("www") + "\"\n" +
                                       "server.port = " + std::to_string(webPort) + "\n" +
                                       "server.bind = \"127.0.0.1\"\n"
                                       "server.modules = (\"mod_cgi\", \"mod_setenv\")\n"
                                       "cgi.assign = (\".exe\" => \"\")\n"
                                       "setenv.add-environment = (\"BRIMORA_CONF\" => \"" +
                                       dir.file("conf") + "\")\n" + "server.errorlog = \"" +
                                       dir.file("lighttpd.err") + "\"\n");
    }

    // One curl request with the cookie jar; its body and headers land in files named after step.
    void request(const std::string& step, const std::string& url, const std::string& post = "") {
        // The jar is both read and written, so the session cookie set by signin goes along with
        // the later requests, which therefore depend on their order.
        std::vector<std::string> args{"-s", "-c", dir.file("jar"), "-b", dir.file("jar"), "-D", dir.file(step + ".head"),
                                      "-o", dir.file(step + ".body"), "--max-time", "20"};
        // With --data curl sends a POST; without it, a GET.
        if (!post.empty()) args.insert(args.end(), {"--data", post});
        args.push_back("http://127.0.0.1:" + std::to_string(webPort) + "/cgi-bin/" + url);
        gwtest::runProgram(curl, args, {"HOME=" + dir.path()}, "", "");
    }

    std::string body(const std::string& step) { return dir.read(step + ".body"); }
    std::string head(const std::string& step) { return dir.read(step + ".head"); }

    const std::string lighttpd = "/usr/sbin/lighttpd";
    const std::string curl = "/usr/bin/curl";
    gwtest::TempDir dir;
};

TEST_F(GatewayEndToEnd, SigninFetchTransferSignoutThroughLighttpd) {
    // The steps inside report only through the return value and files under dir; the expectations
    // are checked afterwards.
    int status = gwtest::runInNamespaces(CLONE_NEWNET | CLONE_NEWUTS, [this] {
        // A new network namespace starts with its loopback interface down. The host name is part
        // of the cookie name, so fixing it makes BM_SES_ID_localhost predictable; 9 is its length.
        if (!gwtest::loopbackUp() || sethostname("localhost", 9) != 0) return 125;
        int peer = gwtest::startProgram(PEER_BINARY, {"--dir", dir.file("gw"), "--ready", dir.file("ready"),
                                                      "--max-seconds", "60"});
        int web = gwtest::startProgram(lighttpd, {"-D", "-f", dir.file("lighttpd.conf")});
        // Both servers must be ready before the first request: the peer says so with a file,
        // lighttpd by accepting a connection.
        if (!gwtest::waitForFile(dir.file("ready")) || !listening(webPort, 10000)) return 3;
        request("signin", "cgi-signin.exe?BRX_userid=user1&BRX_passwd=pw");
        request("fetch", "cgi-fetch.exe", "q=hello+world&BRX_oid=7");
        // The same sc and fn in the next request, with do=c added, must return the text stored
        // here.
        request("write", "cgi-xfer.exe?BRX_sc=17&BRX_fn=note.17&BRX_content=saved+text");
        request("read", "cgi-xfer.exe?BRX_sc=17&BRX_fn=note.17&BRX_do=c");
        request("signout", "cgi-signout.exe?BRX_html=bye");
        // Repeats the signout once the session is over, to get the timeout page and a cookie reset
        // to 0.
        request("again", "cgi-signout.exe");
        gwtest::stopProgram(web);
        gwtest::stopProgram(peer);
        return 0;
    }, 60000);
    ASSERT_EQ(status, 0);

    EXPECT_EQ(body("signin"),
              "<html><body><h1>Signed in to session 17</h1>\r\n<p>SVAR serverUrl = http://127.0.0.1:8080</p>\r\n"
              "<p>SVAR clientName = 127.0.0.1</p>\r\n<p>SVAR userid = user1</p>\r\n</body></html>\r\n");
    EXPECT_NE(head("signin").find("Set-Cookie: BM_SES_ID_localhost=17; path=/\r\n"), std::string::npos);
    EXPECT_EQ(body("fetch"),
              "<html><body><h1>Fetched in session 17</h1>\r\n<p>SVAR oid = 7</p>\r\n<p>UVAR q = hello world</p>\r\n"
              "</body></html>\r\n");
    EXPECT_EQ(body("write"), "filename=" + dir.file("gw") + "/TEMP/note.17\n");
    EXPECT_EQ(body("read"), "saved text");
    EXPECT_EQ(body("signout"), "<html><body><h1>Signed out of session 17</h1>\r\n<p>SVAR html = bye</p>\r\n</body></html>\r\n");
    EXPECT_NE(body("again").find("<h2>2005 : Timeout occured.</h2>"), std::string::npos);
    EXPECT_NE(head("again").find("Set-Cookie: BM_SES_ID_localhost=0; path=/\r\n"), std::string::npos);

    // What the stand-in gateway received, connection by connection.
    std::vector<std::string> received;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("gw/received")))
        received.push_back(entry.path().filename());
    // Directory order is unspecified; the zero-padded numbers make sorting by name the order of
    // connection.
    std::sort(received.begin(), received.end());
    // Six requests leave three connections: neither the two transfers nor the second signout adds
    // one.
    ASSERT_EQ(received, (std::vector<std::string>{"001-login", "002-session-17", "003-session-17"}));
    // Values travel URL-encoded, so : becomes %3A and . becomes %2E, and a # line ends each one.
    // The password appears in the USER line and again as a variable.
    EXPECT_EQ(dir.read("gw/received/001-login"),
              "LGIN\r\nUSER user1 pw\r\nSVAR serverUrl\r\nhttp%3A%2F%2F127%2E0%2E0%2E1%3A8080\n#\r\n"
              "SVAR clientName\r\n127%2E0%2E0%2E1\n#\r\nSVAR userid\r\nuser1\n#\r\nSVAR passwd\r\npw\n#\r\nDONE\r\n");
    // The posted oid arrives as SVAR and q as UVAR, and the session number comes from the cookie
    // alone.
    EXPECT_EQ(dir.read("gw/received/002-session-17"),
              "SESS 17\r\nEXEC\r\nSVAR oid\r\n7\n#\r\nUVAR q\r\nhello+world\n#\r\nDONE\r\n");
    EXPECT_EQ(dir.read("gw/received/003-session-17"), "SESS 17\r\nLGOT bye\r\nSVAR html\r\nbye\n#\r\nDONE\r\n");
}

}  // namespace
