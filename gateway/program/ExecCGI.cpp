// The entry of cgi-signin.exe and its three other names: the name it was started under chooses
// the action.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <unistd.h>

#include "core/Exception.h"
#include "program/BrimoraCGI.h"

int main(int, char** argv) {
    const char* path = argv[0] ? argv[0] : "";
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;

    // A client that goes away must not kill the program halfway through an answer.
    std::signal(SIGPIPE, SIG_IGN);
    // An answer leaves in few large writes, whatever kind of file standard output is.
    static char outputBuffer[65536];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);

    auto* cgi = new BrimoraCGI(name);
    try {
        cgi->run();
    } catch (const Exception&) {
        // Ends at once: what was written stays written.
        std::fflush(stdout);
        _exit(1);
    } catch (const std::bad_alloc&) {
        std::fflush(stdout);
        _exit(1);
    }
    delete cgi;
    std::fflush(stdout);
    return 0;
}
