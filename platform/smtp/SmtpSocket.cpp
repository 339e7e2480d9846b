/*
 * Wraps one Winsock TCP socket so that no wait on it is open-ended. Connect tries the host's
 * addresses in turn in non-blocking mode and keeps the first that answers, switched back to
 * blocking. Recv first goes through Wait, which applies the read time-out and any deadline set for
 * the current step, and only then reads. The time-out is kept apart from the socket, so it may be
 * set before connecting and carries over to later connections.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/smtp/SmtpSocket.h"

#include <algorithm>
#include <mutex>

#include "platform/smtp/SmtpError.h"

namespace smtp {
namespace {

// A failed start throws and leaves the flag unset, so the next socket tries again.
void EnsureWinsock() {
    static std::once_flag once;
    std::call_once(once, [] {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw ESmtpError(L"Windows Sockets could not be started");
    });
}

std::wstring SocketErrorText(const wchar_t* what, int code) {
    return std::wstring(what) + L" (Windows Sockets error " + std::to_wstring(code) + L")";
}

// 1500 ms becomes 1 second and 500000 microseconds.
timeval ToTimeval(int ms) {
    timeval tv;
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    return tv;
}

// Frees the address list on every way out of Connect, throws included.
struct AddrInfoList {
    ADDRINFOW* head = nullptr;
    ~AddrInfoList() {
        if (head) FreeAddrInfoW(head);
    }
};

}  // namespace

SmtpSocket::SmtpSocket() { EnsureWinsock(); }

SmtpSocket::~SmtpSocket() { Close(); }

void SmtpSocket::Close() {
    if (socket_ != kNoSocket) closesocket(static_cast<SOCKET>(socket_));
    // Marks the socket as gone, so a second Close, such as the destructor's, does nothing.
    socket_ = kNoSocket;
}

void SmtpSocket::Connect(const std::wstring& host, int port, int timeoutMs) {
    Close();
    ADDRINFOW hints = {};
    // Asks for IPv4 and IPv6 addresses alike.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    AddrInfoList list;
    const std::wstring service = std::to_wstring(port);
    int rc = GetAddrInfoW(host.c_str(), service.c_str(), &hints, &list.head);
    if (rc != 0) throw ESmtpError(SocketErrorText((L"Host \"" + host + L"\" not found").c_str(), rc));
    int lastError = 0;
    bool timedOut = false;
    for (ADDRINFOW* a = list.head; a; a = a->ai_next) {
        SOCKET s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s == INVALID_SOCKET) {
            lastError = WSAGetLastError();
            continue;
        }
        // A blocking connect would wait as long as the system likes; in this mode it returns at
        // once and select sets the limit.
        u_long nonBlocking = 1;
        ioctlsocket(s, FIONBIO, &nonBlocking);
        // WSAEWOULDBLOCK is the normal case here: the connection is under way.
        if (connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) == SOCKET_ERROR &&
            WSAGetLastError() != WSAEWOULDBLOCK) {
            lastError = WSAGetLastError();
            closesocket(s);
            continue;
        }
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(s, &writable);
        // Winsock reports a failed connect in the third set, not as writable. Without it a refusal
        // would look like a time-out.
        FD_SET(s, &failed);
        timeval tv = ToTimeval(timeoutMs);
        // The time-out applies to each address: three silent ones at 30000 ms take 90 seconds.
        int ready = select(0, nullptr, &writable, &failed, &tv);
        if (ready > 0 && FD_ISSET(s, &writable)) {
            nonBlocking = 0;
            ioctlsocket(s, FIONBIO, &nonBlocking);
            socket_ = s;
            // The options belong to one socket, so the stored time-out must be applied to each new
            // one.
            SetReadTimeout(readTimeoutMs_);
            return;
        }
        if (ready == 0) {
            timedOut = true;
        } else {
            int error = 0, size = sizeof(error);
            // The outcome of a non-blocking connect is kept in the socket itself and has to be
            // fetched from there.
            getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
            lastError = error ? error : WSAGetLastError();
        }
        closesocket(s);
    }
    // A real error from any address takes precedence over a time-out in the message.
    if (timedOut && !lastError) throw ESmtpError(L"Connect timed out.");
    throw ESmtpError(SocketErrorText((L"Could not connect to \"" + host + L"\"").c_str(), lastError));
}

void SmtpSocket::SetReadTimeout(int timeoutMs) {
    readTimeoutMs_ = timeoutMs;
    if (socket_ == kNoSocket) return;
    // Also bounds the reads the TLS library makes on its own (a record cut short).
    DWORD ms = static_cast<DWORD>(timeoutMs);
    setsockopt(static_cast<SOCKET>(socket_), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof(ms));
    setsockopt(static_cast<SOCKET>(socket_), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&ms), sizeof(ms));
}

void SmtpSocket::Send(std::string_view data) {
    if (socket_ == kNoSocket) throw ESmtpError(L"Not connected.");
    while (!data.empty()) {
        // One call may take only part of the data, so the loop goes on with the rest. The cap
        // keeps the length within an int.
        int n = send(static_cast<SOCKET>(socket_), data.data(), static_cast<int>(std::min<std::size_t>(data.size(), 0x10000)), 0);
        if (n == SOCKET_ERROR) throw ESmtpError(SocketErrorText(L"Socket error while sending", WSAGetLastError()));
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Waits for the shorter of the read time-out and the time left to the deadline: with 30000 ms set
// and 12000 ms left, 12000 ms. Once the deadline has passed it returns false without asking the
// socket.
bool SmtpSocket::Wait(bool forWriting) {
    long long ms = readTimeoutMs_;
    if (deadline_ != std::chrono::steady_clock::time_point::max()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
        ms = std::min<long long>(ms, left.count());
        if (ms <= 0) return false;
    }
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(static_cast<SOCKET>(socket_), &ready);
    timeval tv = ToTimeval(static_cast<int>(ms));
    int n = forWriting ? select(0, nullptr, &ready, nullptr, &tv) : select(0, &ready, nullptr, nullptr, &tv);
    if (n == SOCKET_ERROR) throw ESmtpError(SocketErrorText(L"Socket error while reading", WSAGetLastError()));
    return n > 0;
}

bool SmtpSocket::WaitReadable() { return Wait(false); }

bool SmtpSocket::WaitWritable() { return Wait(true); }

void SmtpSocket::SetBlocking(bool blocking) {
    // Lets a NonBlockingScope end without harm after the socket was closed.
    if (socket_ == kNoSocket) return;
    u_long nonBlocking = blocking ? 0 : 1;
    ioctlsocket(static_cast<SOCKET>(socket_), FIONBIO, &nonBlocking);
}

std::size_t SmtpSocket::Recv(char* buffer, std::size_t size) {
    if (socket_ == kNoSocket) throw ESmtpError(L"Not connected.");
    // The socket's own receive time-out starts anew with each read and knows nothing of the
    // deadline, so the wait comes first.
    if (!WaitReadable()) throw ESmtpError(L"Read timed out.");
    int n = recv(static_cast<SOCKET>(socket_), buffer, static_cast<int>(std::min<std::size_t>(size, 0x10000)), 0);
    if (n == SOCKET_ERROR) {
        int error = WSAGetLastError();
        if (error == WSAETIMEDOUT) throw ESmtpError(L"Read timed out.");
        // A connection reset by the peer is reported like an orderly close; ReadWholeReply turns
        // the 0 into its own error.
        if (error == WSAECONNRESET || error == WSAECONNABORTED) return 0;
        throw ESmtpError(SocketErrorText(L"Socket error while reading", error));
    }
    return static_cast<std::size_t>(n);
}

}  // namespace smtp
