/*
 * Opens TCP connections and passes the connected descriptor to the inherited attach, after which
 * reading and writing are the base class's work. The two constructors that take a host end in
 * open, which resolves, connects and attaches in that order; the third attaches the socket it is
 * given. A step that fails throws, so open returns only with a descriptor attached.
 */
#include "core/SocketStream.h"

#include <arpa/inet.h>
#include <memory>
#include <netdb.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/Exception.h"

SocketStream::SocketStream(const char* hostName, const char* service, int defaultPort)
    : host(nullptr), port(0), address{} {
    servent entry{};
    servent* found = nullptr;
    char buffer[1024];
    // s_port is in network byte order; port keeps host order, and open converts it back with
    // htons.
    if (getservbyname_r(service, "tcp", &entry, buffer, sizeof buffer, &found) == 0 && found)
        port = ntohs(static_cast<uint16_t>(found->s_port));
    else if (defaultPort != 0)
        port = defaultPort;
    else
        throw CannotGetServiceException();
    open(hostName, port);
}

SocketStream::SocketStream(const char* hostName, int portNumber) : host(nullptr), port(0), address{} {
    open(hostName, portNumber);
}

SocketStream::SocketStream(int socket) : host(nullptr), port(0), address{} {
    if (!attach(socket)) throw CannotConvertSocketToFdException();
}

SocketStream::~SocketStream() { close(); }

void SocketStream::open(const char* hostName, int portNumber) {
    host.reset(new String(hostName));
    port = portNumber;

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(hostName, nullptr, &hints, &found) != 0 || !found) throw CannotGetHostInfoException();
    // Copied out because freeaddrinfo releases the list it lies in. The lookup named no service,
    // so the port is filled in separately.
    address = *reinterpret_cast<sockaddr_in*>(found->ai_addr);
    freeaddrinfo(found);
    address.sin_port = htons(static_cast<uint16_t>(port));

    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) throw CannotCreateSocketException();
    int on = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    int result;
    do {
        result = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(s);
        throw CannotConnectSocketException();
    }
    // attach has already closed s when it returns false, so s must not be closed again here.
    if (!attach(s)) throw CannotConvertSocketToFdException();
}
