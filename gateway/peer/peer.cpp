// brimora-peer: a stand-in for the gateway server. It speaks the server side of the line
// protocol on loopback TCP (login and public-session ports) and on the session sockets under
// DIR/PIPE/BRIMORA/, answers by a fixed script, records every byte it receives in
// DIR/received/<sequence>-<connection kind>, and can be told to misbehave.
//
// Written on its own, with nothing from the program's classes, so the two cannot share a fault.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// The script of one run. main fills it from the command line and Peer takes it over before the
// first connection, so it stays the same for all clients.
struct Options {
    std::string dir;
    int port = 9999;
    int publicPort = 8876;
    int firstSession = 17;
    // greet reads the first three characters as the reply code, so another greeting should keep
    // the form of a code, a blank and a text.
    std::string greeting = "200 Brimora gateway ready";
    bool junk = false;               // lines that are not replies before the greeting
    bool refuseLogin = false;        // 401 after LGIN
    bool refuseUser = false;         // 402 after USER
    bool cancel = false;             // public socket answers CANCEL instead of USE n
    bool closeAfterGreeting = false; // stop early
    std::string useLine;             // public socket answers this line instead of USE n
    std::vector<int> stale;          // session sockets left behind without a listener
    std::vector<int> open;           // sessions open from the start
    bool silent = false;             // close every connection before the greeting
    long answerBytes = 0;            // extra bytes in every answer page
    int maxSeconds = 60;
    std::string ready;
};

// Of a type that a signal handler may write. The loop in run looks at it between connections, and
// at least every 200 ms while no client comes.
volatile sig_atomic_t stopping = 0;
// Counts the finished connections of all kinds together. Clients are served one after the other on
// one thread, so it needs no lock and follows the order of serving.
int sequence = 0;

void onSignal(int) { stopping = 1; }

// Prints the text of errno, so it belongs directly after the system call that failed. The exit
// status 2 is the one main gives for a bad command line.
[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "brimora-peer: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(2);
}

std::string hostName() {
    char name[256] = {};
    // One byte is held back because a host name that is cut short may come without its closing
    // zero.
    gethostname(name, sizeof name - 1);
    return name;
}

// A send may take only part of the data, hence the loop. When the client is gone it returns
// quietly without a signal, and the caller notices at its next readLine.
void sendAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// Reads CR LF or LF ended lines from one connection and keeps every byte it read.
class Connection {
public:
    // Takes over the descriptor. With the receive timeout a client that falls silent for five
    // seconds makes readLine answer false, so it cannot hold up the only thread for good.
    Connection(int descriptor, std::string kind) : fd(descriptor), label(std::move(kind)) {
        timeval timeout{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    ~Connection() {
        // Ending the sending side first tells the client that the answer is complete. Otherwise a
        // client that reads to the end and the drain below would wait for each other until the
        // timeout.
        shutdown(fd, SHUT_WR);
        // Drain what the client still sends, so that it never sees a reset.
        char buffer[4096];
        timeval timeout{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ssize_t n;
        while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) received.append(buffer, static_cast<std::size_t>(n));
        close(fd);
        char name[64];
        // The first login connection of a run gives 001-login. The number is taken when the
        // connection ends, not when it is accepted.
        std::snprintf(name, sizeof name, "%03d-", ++sequence);
        std::ofstream(recordDir + "/" + name + label, std::ios::binary) << received;
    }
    // One recv may bring half a line or several lines, so the rest waits in pending for the next
    // call. A last piece without a line feed is never handed out as a line, though the record
    // still holds it.
    bool readLine(std::string& line) {
        for (;;) {
            std::size_t lf = pending.find('\n');
            if (lf != std::string::npos) {
                line = pending.substr(0, lf);
                pending.erase(0, lf + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return true;
            }
            char buffer[4096];
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            received.append(buffer, static_cast<std::size_t>(n));
            pending.append(buffer, static_cast<std::size_t>(n));
        }
    }
    void say(const std::string& line) { sendAll(fd, line + "\r\n"); }
    void sendRaw(const std::string& data) { sendAll(fd, data); }

    // Shared by all connections and set by run, which also makes the directory, before the first
    // one is accepted.
    static std::string recordDir;

private:
    int fd;
    std::string label;
    std::string received;
    std::string pending;
};

std::string Connection::recordDir;

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// The encoded value lines up to "#", decoded.
std::string readValue(Connection& connection) {
    std::string value, line;
    // Line ends only wrap the encoded text and add nothing to the value. If the client leaves
    // before the '#', what came so far is returned and the caller's next readLine reports the end.
    while (connection.readLine(line) && line != "#") {
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '+')
                value.push_back(' ');
            else if (line[i] == '%' && i + 2 < line.size()) {
                // %41 gives 4 * 16 + 1 = 65, the letter A. A '%' with fewer than two characters
                // after it on its line is kept as it is.
                value.push_back(static_cast<char>(hexValue(line[i + 1]) * 16 + hexValue(line[i + 2])));
                i += 2;
            } else
                value.push_back(line[i]);
        }
    }
    return value;
}

// Covers text between tags, which is where page uses it; quotation marks stay as they are, so the
// result does not fit inside an attribute.
std::string htmlText(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else out.push_back(c);
    }
    return out;
}

// Serves one client at a time from a single poll loop. A login or a public request opens a session
// socket, later connections arrive on that socket, and a sign-out closes it again.
class Peer {
public:
    // nextSession reads the member options, not the parameter that was moved from. This works
    // because options is declared first and so is initialised first.
    explicit Peer(Options o) : options(std::move(o)), nextSession(options.firstSession) {
        // The letters a to z over and over: 30 bytes end in abcd.
        for (long i = 0; i < options.answerBytes; ++i) filler.push_back(static_cast<char>('a' + i % 26));
    }

    void run() {
        Connection::recordDir = options.dir + "/received";
        // mkdir makes one level only, so PIPE has to come before PIPE/BRIMORA, and options.dir has
        // to exist already. Directories left from an earlier run are used again.
        mkdir(Connection::recordDir.c_str(), 0755);
        mkdir((options.dir + "/PIPE").c_str(), 0755);
        mkdir((options.dir + "/PIPE/BRIMORA").c_str(), 0755);
        mkdir((options.dir + "/TEMP").c_str(), 0755);
        loginFd = listenTcp(options.port);
        publicFd = listenTcp(options.publicPort);
        // Closing the descriptor leaves the socket file in place, so a client finds the path but
        // its connect is refused.
        for (int n : options.stale) close(listenSession(n));
        for (int n : options.open) sessions[n] = listenSession(n);
        // Written after all the listeners are set up, so whoever waits for this file can connect
        // at once.
        if (!options.ready.empty()) std::ofstream(options.ready) << "ready\n";

        // A steady clock keeps the run at its length when the system time is changed. The limit is
        // tested between connections, so a client being served is not cut off.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.maxSeconds);
        while (!stopping && std::chrono::steady_clock::now() < deadline) {
            std::vector<pollfd> fds{{loginFd, POLLIN, 0}, {publicFd, POLLIN, 0}};
            // Runs parallel to fds, so that an index gives both the descriptor and its session
            // number. The two zeros only fill the places of the TCP listeners.
            std::vector<int> numbers{0, 0};
            for (auto& [number, fd] : sessions) {
                fds.push_back({fd, POLLIN, 0});
                numbers.push_back(number);
            }
            // A timeout and an interrupting signal both lead back to the loop condition, where the
            // stop flag and the deadline are tested.
            if (poll(fds.data(), fds.size(), 200) <= 0) continue;
            // One client is served for each poll; others stay in the listen queues and are found
            // by the next round. The login port is looked at first.
            for (std::size_t i = 0; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN)) continue;
                int client = accept(fds[i].fd, nullptr, nullptr);
                if (client < 0) continue;
                if (i == 0)
                    serveLogin(client);
                else if (i == 1)
                    servePublic(client);
                else
                    serveSession(numbers[i], client);
                break;  // the session table may have changed
            }
        }
        // Removes the sockets that are still listed. Those made for options.stale never entered
        // the table, so their files remain.
        for (auto& [number, fd] : sessions) {
            close(fd);
            unlink(sessionPath(number).c_str());
        }
    }

private:
    int listenTcp(int port) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        // Lets a new run bind the port while connections of the one before are still in TIME_WAIT.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0)
            die("cannot listen on port " + std::to_string(port));
        return fd;
    }

    // Has to agree with System::getSessionSocketPath for a LOCATION of options.dir, or the program
    // looks for its sessions elsewhere.
    std::string sessionPath(int number) const { return options.dir + "/PIPE/BRIMORA/" + std::to_string(number); }

    int listenSession(int number) {
        std::string path = sessionPath(number);
        // bind fails on a path that exists, even when nobody listens there any more.
        unlink(path.c_str());
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0)
            die("cannot listen at " + path);
        return fd;
    }

    // The socket listens before the number is returned, so a client that is told the number can
    // connect immediately.
    int openSession() {
        int number = nextSession++;
        sessions[number] = listenSession(number);
        return number;
    }

    // Does nothing for a number that is not in the table. Only the listener goes; a client already
    // accepted has its own descriptor and keeps its connection.
    void closeSession(int number) {
        auto found = sessions.find(number);
        if (found == sessions.end()) return;
        close(found->second);
        unlink(sessionPath(number).c_str());
        sessions.erase(found);
    }

    // False means that the conversation is over: the caller returns and the destructor of its
    // Connection closes the socket.
    bool greet(Connection& connection) {
        if (options.silent) return false;
        // Three near misses of a reply: no code at all, a code without a text, and a code with a
        // letter in it.
        if (options.junk) connection.sendRaw("hello\r\n200 \r\n20x\r\n");
        connection.say(options.greeting);
        // Three digits compare as text in the same order as numbers. With "503 busy" the refusal
        // page follows and the client is dismissed; with "200 ready" the conversation goes on.
        if (options.greeting.size() > 4 && options.greeting[3] == ' ' && options.greeting.compare(0, 3, "400") > 0) {
            connection.sendRaw("<html><body>The gateway is busy.</body></html>\r\n");
            return false;
        }
        return !options.closeAfterGreeting;
    }

    std::string page(const std::string& title, const std::string& headers,
                     const std::vector<std::pair<std::string, std::string>>& vars) const {
        // headers is empty or made of whole lines with their CR LF, because the CR LF added after
        // it has to form the blank line that ends the header block.
        std::string body = "Content-type: text/html\r\n" + headers + "\r\n<html><body><h1>" + title + "</h1>\r\n";
        // The names are whole command lines such as "SVAR userid", which is why the password is
        // recognised by its prefix too. It is kept off the page.
        for (const auto& [name, value] : vars)
            if (name != "SVAR passwd") body += "<p>" + htmlText(name) + " = " + htmlText(value) + "</p>\r\n";
        return body + "</body></html>\r\n" + filler;
    }

    // SVAR, UVAR and the final DONE, common to every command sequence; false when the client
    // went away first.
    bool variablesAndDone(Connection& connection, const std::string& first,
                          std::vector<std::pair<std::string, std::string>>& vars) {
        // The caller has already read one line to see that it was none of its own commands, so the
        // loop starts with that one before reading more.
        std::string line = first;
        for (;;) {
            if (line.compare(0, 5, "SVAR ") == 0 || line.compare(0, 5, "UVAR ") == 0) {
                // A variable takes two replies, one before its value and one after the closing
                // '#'. A client that expects a single reply would fall out of step.
                connection.say("200 send the value");
                std::string value = readValue(connection);
                vars.emplace_back(line, value);
                connection.say("200 value stored");
            } else if (line == "DONE") {
                // DONE also has two replies, and the page follows them directly; the caller sends
                // it when this returns true.
                connection.say("200 done");
                connection.say("200 answer follows");
                return true;
            } else {
                connection.say("500 unknown command");
            }
            if (!connection.readLine(line)) return false;
        }
    }

    void serveLogin(int fd) {
        Connection connection(fd, "login");
        if (!greet(connection)) return;
        std::string line;
        std::vector<std::pair<std::string, std::string>> vars;
        while (connection.readLine(line)) {
            // LGIN and USER may come in any order and number. A refusal does not end the
            // connection, so the client can still ask for the message page with GMSG.
            if (line.compare(0, 4, "LGIN") == 0) {
                connection.say(options.refuseLogin ? "401 environment refused" : "200 environment accepted");
            } else if (line.compare(0, 5, "USER ") == 0) {
                connection.say(options.refuseUser ? "402 user refused" : "200 user accepted");
            } else if (line == "GMSG") {
                connection.say("200 message follows");
                connection.sendRaw(page("Login refused", "", {}));
                return;
            } else {
                if (!variablesAndDone(connection, line, vars)) return;
                // Opened before the page is sent, because the cookie in that page names the
                // session. For host box and session 17 it reads BM_SES_ID_box=17, the form
                // sessionFromCookie looks for.
                int number = openSession();
                connection.sendRaw(page("Signed in to session " + std::to_string(number),
                                        "Set-Cookie: BM_SES_ID_" + hostName() + "=" + std::to_string(number) +
                                            "; path=/\r\n",
                                        vars));
                return;
            }
        }
    }

    // The client speaks first here and no greeting is sent. Any first line other than the request
    // closes the connection without an answer.
    void servePublic(int fd) {
        Connection connection(fd, "public");
        std::string line;
        if (!connection.readLine(line) || line != "REQUESTSESSION") return;
        connection.say("QUEUED 1");
        // Cancelling goes before a scripted line, and only the last case opens a session, so the
        // scripted answers leave no socket behind.
        if (options.cancel)
            connection.say("CANCEL");
        else if (!options.useLine.empty())
            connection.say(options.useLine);
        else
            connection.say("USE " + std::to_string(openSession()));
    }

    void serveSession(int number, int fd) {
        Connection connection(fd, "session-" + std::to_string(number));
        if (!greet(connection)) return;
        std::string line, title = "Fetched in session " + std::to_string(number);
        bool logout = false;
        std::vector<std::pair<std::string, std::string>> vars;
        while (connection.readLine(line)) {
            // These commands are acknowledged by their first four characters and the loop goes on;
            // the first line of another kind starts the variables.
            if (line.compare(0, 5, "SESS ") == 0 || line == "EXEC" || line.compare(0, 4, "LGOT") == 0) {
                if (line.compare(0, 4, "LGOT") == 0) {
                    logout = true;
                    title = "Signed out of session " + std::to_string(number);
                }
                connection.say("200 " + line.substr(0, 4) + " accepted");
                continue;
            }
            if (!variablesAndDone(connection, line, vars)) return;
            connection.sendRaw(page(title, "", vars));
            // Waits until the page is sent. A client that leaves before DONE returns above, so its
            // session stays open even after LGOT.
            if (logout) closeSession(number);
            return;
        }
    }

    Options options;
    std::string filler;  // the extra answer bytes, made once
    int nextSession;
    int loginFd = -1;
    int publicFd = -1;
    // Session number to listening descriptor. An entry stands for an open descriptor and its
    // socket file, so all three have to be removed together.
    std::map<int, int> sessions;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Moves i forward, so the main loop does not take the value for an option. Whatever
        // follows counts as the value, even when it starts with two dashes.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "brimora-peer: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--dir") options.dir = value();
        else if (arg == "--port") options.port = std::atoi(value().c_str());
        else if (arg == "--public-port") options.publicPort = std::atoi(value().c_str());
        else if (arg == "--first-session") options.firstSession = std::atoi(value().c_str());
        else if (arg == "--greeting") options.greeting = value();
        else if (arg == "--junk") options.junk = true;
        else if (arg == "--refuse-login") options.refuseLogin = true;
        else if (arg == "--refuse-user") options.refuseUser = true;
        else if (arg == "--cancel") options.cancel = true;
        else if (arg == "--use-line") options.useLine = value();
        else if (arg == "--close-after-greeting") options.closeAfterGreeting = true;
        else if (arg == "--session") options.open.push_back(std::atoi(value().c_str()));
        else if (arg == "--silent") options.silent = true;
        else if (arg == "--stale") options.stale.push_back(std::atoi(value().c_str()));
        else if (arg == "--answer-bytes") options.answerBytes = std::atol(value().c_str());
        else if (arg == "--max-seconds") options.maxSeconds = std::atoi(value().c_str());
        else if (arg == "--ready") options.ready = value();
        else {
            std::fprintf(stderr, "brimora-peer: unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    // Every path is built by appending to this directory; an empty one would put them at the root
    // of the file system.
    if (options.dir.empty()) {
        std::fprintf(stderr, "usage: brimora-peer --dir DIR [options]\n");
        return 2;
    }
    // Both signals only set the flag, so run leaves its loop in the normal way and removes the
    // session sockets.
    signal(SIGTERM, onSignal);
    signal(SIGINT, onSignal);
    signal(SIGPIPE, SIG_IGN);
    Peer(options).run();
    return 0;
}
