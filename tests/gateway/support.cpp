/*
 * Implements the test helpers: objects that undo their effect when destroyed, reads and waits
 * bounded by a timeout, and child processes. The functions that wait for a child share waitFor,
 * which turns its end into one integer. Children leave through _exit or exec, so they do not run
 * the parent's exit handlers or flush its copied output buffers.
 */
#include "support.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace gwtest {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR is treated like an unset one. mkdtemp replaces the X characters in place, so
    // the name is stored in dir only after the call.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/gwtest.XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(dir, ignored);
}

void TempDir::write(const std::string& name, const std::string& content) const {
    // The temporary stream is flushed and closed at the end of the statement, so the content is in
    // the file when write returns.
    std::ofstream(file(name), std::ios::binary) << content;
}

// A file that cannot be opened reads as an empty string, with no error.
std::string TempDir::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

ScopedEnv::ScopedEnv(const char* variable, const char* value) : name(variable) {
    const char* old = std::getenv(variable);
    // Kept apart from saved, because a variable set to "" must be restored as empty and not
    // removed.
    wasSet = old != nullptr;
    if (old) saved = old;
    if (value)
        setenv(variable, value, 1);
    else
        unsetenv(variable);
}

ScopedEnv::~ScopedEnv() {
    if (wasSet)
        setenv(name.c_str(), saved.c_str(), 1);
    else
        unsetenv(name.c_str());
}

TcpListener::TcpListener() {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed address asks for port 0, which lets the kernel pick a free port; getsockname then
    // reads back which one it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0)
        throw std::runtime_error("cannot listen on loopback");
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    portNumber = ntohs(address.sin_port);
}

TcpListener::~TcpListener() { close(fd); }

int TcpListener::accept(int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) != 1) return -1;
    return ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
}

int unusedPort() {
    TcpListener listener;
    return listener.port();
}

std::string readFor(int fd, std::size_t n, int timeoutMs) {
    std::string data;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The deadline covers the whole call, so each poll gets just the time left. A read takes up to
    // 4096 bytes, so the result can be longer than n, and it is shorter after a timeout, an error
    // or a close.
    while (data.size() < n) {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) != 1) break;
        char buffer[4096];
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        data.append(buffer, static_cast<std::size_t>(got));
    }
    return data;
}

// No string reaches the largest size_t, so reading stops at the end of input, an error or the
// timeout.
std::string readAll(int fd, int timeoutMs) { return readFor(fd, static_cast<std::size_t>(-1), timeoutMs); }

// The exit status of child, or timedOut after killing it when it outlives timeoutMs.
int waitFor(pid_t child, int timeoutMs, int timedOut) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // Collects the killed child, which would otherwise remain as a zombie.
            waitpid(child, &status, 0);
            return timedOut;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A child ended by a signal gives 128 plus its number, so SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int runInNamespaces(int flags, const std::function<int()>& body, int timeoutMs) {
    pid_t child = fork();
    if (child == 0) {
        if (unshare(flags) != 0) _exit(125);
        // Remains the exit status when body throws, so body should not return 124, 125 or 126
        // itself.
        int code = 126;
        try {
            code = body();
        } catch (...) {
        }
        _exit(code);
    }
    return waitFor(child, timeoutMs, 124);
}

}  // namespace gwtest

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

namespace gwtest {

bool loopbackUp() {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq request{};
    std::strcpy(request.ifr_name, "lo");
    // The current flags are read first, so that adding IFF_UP leaves the others as they were.
    bool ok = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP;
    ok = ok && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    close(fd);
    return ok;
}

namespace {

// The pointers refer into texts, which must outlive them and stay unchanged. The closing null is
// what exec needs to find the end.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace

int runProgram(const std::string& path, const std::vector<std::string>& args, const std::vector<std::string>& env,
               const std::string& stdinFile, const std::string& stdoutFile, int timeoutMs) {
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envp = env;
    pid_t child = fork();
    if (child == 0) {
        int in = open(stdinFile.empty() ? "/dev/null" : stdinFile.c_str(), O_RDONLY);
        int out = stdoutFile.empty() ? open("/dev/null", O_WRONLY)
                                     : open(stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        auto a = pointers(argv);
        auto e = pointers(envp);
        execve(path.c_str(), a.data(), e.data());
        // Reached only when execve fails, so 127 means that the program did not start.
        _exit(127);
    }
    return waitFor(child, timeoutMs, -1);
}

// Unlike runProgram, the child inherits environment, stdin and stdout. A failed exec shows up only
// as exit status 127, and the caller has to collect the child, for instance with stopProgram.
int startProgram(const std::string& path, const std::vector<std::string>& args) {
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t child = fork();
    if (child == 0) {
        auto a = pointers(argv);
        execv(path.c_str(), a.data());
        _exit(127);
    }
    return child;
}

void stopProgram(int pid) {
    kill(pid, SIGTERM);
    // Allows about 5 seconds (500 times 10 ms) for an orderly end before SIGKILL. The pid must be
    // a child of this process, since waitpid accepts no other.
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

bool waitForFile(const std::string& path, int timeoutMs) {
    // Only the sleeps are counted, and a timeout of 0 returns false without looking.
    for (int waited = 0; waited < timeoutMs; waited += 10) {
        struct stat info;
        if (stat(path.c_str(), &info) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string manyVariables(int count, const std::string& tail) {
    std::string text;
    char piece[32];
    for (int i = 0; i < count; ++i) {
        // Five digits keep each piece at 14 bytes up to index 99999, so a count of 3 gives 42
        // bytes before the tail.
        std::snprintf(piece, sizeof piece, "v%05d=abcdef&", i);
        text += piece;
    }
    return text + tail;
}

}  // namespace gwtest
