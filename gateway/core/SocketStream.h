#pragma once

#include <netinet/in.h>

#include <memory>

#include "core/Stream.h"

// A TCP connection over IPv4 with TCP_NODELAY set; no time limits.
class SocketStream : public DescriptorStream {
public:
    // The port of service in the services database, else defaultPort; neither gives
    // CannotGetServiceException.
    SocketStream(const char* host, const char* service, int defaultPort);
    SocketStream(const char* host, int port);
    // Wraps a connected socket.
    explicit SocketStream(int socket);
    ~SocketStream() override;

    int getOutputFd() override { return fd; }

private:
    void open(const char* host, int port);

    std::unique_ptr<String> host;
    int port;  // host byte order
    sockaddr_in address;
};
