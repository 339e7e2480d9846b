/*
 * Plays the server side of a line-based conversation over a loopback socket. The system completes
 * a client's connection as soon as the socket listens, so a client can be connected and still hear
 * nothing until the test calls Accept and then Say. Say and Hear work on the one accepted
 * connection and need a successful Accept first.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "tests/programs/quilmar/gui/HeldServer.h"

namespace test {

HeldServer::HeldServer() : listener_(INVALID_SOCKET), client_(INVALID_SOCKET) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    listen(listener_, 4);
    // The port was left at 0, so bind lets the system pick a free one; it has to be read back for
    // clients to find it.
    int len = sizeof(a);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
}

HeldServer::~HeldServer() {
    if (client_ != INVALID_SOCKET) closesocket(client_);
    closesocket(listener_);
    WSACleanup();
}

bool HeldServer::Pending(int ms) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(listener_, &set);
    // Split into seconds and microseconds: 1500 ms becomes 1 and 500000.
    timeval t{ms / 1000, (ms % 1000) * 1000};
    return select(0, &set, nullptr, nullptr, &t) == 1;
}

bool HeldServer::Accept(int ms) {
    if (!Pending(ms)) return false;
    client_ = accept(listener_, nullptr, nullptr);
    if (client_ == INVALID_SOCKET) return false;
    // A client that never speaks fails the test instead of holding it.
    DWORD timeoutMs = 45000;
    setsockopt(client_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeoutMs), sizeof(timeoutMs));
    return true;
}

void HeldServer::Say(const std::string& text) { send(client_, text.data(), static_cast<int>(text.size()), 0); }

// Reads byte by byte so that nothing after the line feed is taken from the next line. A closed
// connection or the receive timeout also ends the line, which may then be partial or empty.
std::string HeldServer::Hear() {
    std::string line;
    char c = 0;
    while (recv(client_, &c, 1, 0) == 1 && c != '\n')
        if (c != '\r') line += c;
    return line;
}

}  // namespace test
