/*
 * Opens a stream over a Unix domain socket, either by connecting to a path or by taking a
 * descriptor that is already open. The path form waits while the listener is busy and turns other
 * failures into exceptions.
 */
#include "core/FifoStream.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include "core/Exception.h"

namespace {

// Connects to the socket at path; the descriptor, or throws.
int connectSession(const char* path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating zero needs a byte too, so a path that exactly fills sun_path is refused.
    if (std::strlen(path) >= sizeof address.sun_path) throw CannotOpenNamedPipeException();
    std::strcpy(address.sun_path, path);
    for (;;) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) throw CannotOpenNamedPipeException();
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
        // Saved first, since close may overwrite errno.
        int error = errno;
        ::close(fd);
        switch (error) {
        case ENOENT:
        case ENOTDIR:
        case ECONNREFUSED:
            throw CannotGetNamedPipeInstanceException();
        case EAGAIN:
        case EINTR: {
            // Every instance busy: wait for one, as long as it takes.
            timespec pause{0, 10 * 1000 * 1000};
            nanosleep(&pause, nullptr);
            break;
        }
        default:
            throw CannotOpenNamedPipeException();
        }
    }
}

}  // namespace

FifoStream::FifoStream(const char* path) : name(new String(path)) {
    // A throwing constructor never reaches the destructor, so the guard frees name until attach
    // has succeeded.
    std::unique_ptr<String> guard(name);
    if (!attach(connectSession(path))) throw CannotConvertNamedPipeToFdException();
    guard.release();
}

// Without a path name stays null, which the destructor may delete.
FifoStream::FifoStream(int descriptor) : name(nullptr) {
    if (!attach(descriptor)) throw CannotConvertNamedPipeToFdException();
}

FifoStream::~FifoStream() {
    close();
    delete name;
}
