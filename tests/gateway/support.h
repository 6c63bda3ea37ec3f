#pragma once

// Helpers shared by the gateway tests: temporary folders, environment overrides, loopback
// listeners and children in namespaces of their own.

#include <netinet/in.h>

#include <functional>
#include <string>
#include <vector>

namespace gwtest {

// A fresh folder under $TMPDIR, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return dir; }
    std::string file(const std::string& name) const { return dir + "/" + name; }
    void write(const std::string& name, const std::string& content) const;
    std::string read(const std::string& name) const;

private:
    std::string dir;
};

// Sets (or with a null value unsets) one environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name;
    std::string saved;
    bool wasSet;
};

// A TCP listener on 127.0.0.1 with a port of its own.
class TcpListener {
public:
    TcpListener();
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;
    int port() const { return portNumber; }
    // Waits up to timeoutMs for one connection; its descriptor, or -1.
    int accept(int timeoutMs = 5000);

private:
    int fd;
    int portNumber;
};

// A loopback port that nothing listens on (bound once, then released).
int unusedPort();

// Reads from fd until n bytes arrived, the peer closed or timeoutMs passed.
std::string readFor(int fd, std::size_t n, int timeoutMs = 5000);
std::string readAll(int fd, int timeoutMs = 5000);

// Runs body in a child process inside new namespaces (CLONE_NEWNET, CLONE_NEWUTS...); the child's
// exit status: body's return value, 125 when the namespaces could not be made, 124 on timeout.
int runInNamespaces(int flags, const std::function<int()>& body, int timeoutMs = 20000);

}  // namespace gwtest

namespace gwtest {

// Brings the loopback interface of the current network namespace up.
bool loopbackUp();

// Starts path with args and env (exact, nothing inherited), stdin from stdinFile and stdout to
// stdoutFile (either may be empty: /dev/null); waits up to timeoutMs. Its exit status, or -1
// when it had to be killed.
int runProgram(const std::string& path, const std::vector<std::string>& args, const std::vector<std::string>& env,
               const std::string& stdinFile, const std::string& stdoutFile, int timeoutMs = 20000);

// Starts path in the background; its pid.
int startProgram(const std::string& path, const std::vector<std::string>& args);
void stopProgram(int pid);

// Waits up to timeoutMs for a file to exist.
bool waitForFile(const std::string& path, int timeoutMs = 5000);

// A form text of count short variables ("v00000=abcdef&", 14 bytes each), then tail.
std::string manyVariables(int count, const std::string& tail);

}  // namespace gwtest
