#pragma once
// A TCP connection over Winsock with a connect time-out and a read time-out.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace smtp {

class SmtpSocket {
public:
    SmtpSocket();
    ~SmtpSocket();
    SmtpSocket(const SmtpSocket&) = delete;
    SmtpSocket& operator=(const SmtpSocket&) = delete;

    // Tries each address of `host` until one answers within `timeoutMs`; raises ESmtpError.
    void Connect(const std::wstring& host, int port, int timeoutMs);
    void SetReadTimeout(int timeoutMs);
    int ReadTimeout() const { return readTimeoutMs_; }
    void Close();
    bool Connected() const { return socket_ != kNoSocket; }
    // The Winsock SOCKET (kept as an integer so that this header needs no Winsock header).
    std::uintptr_t Handle() const { return socket_; }

    // Raise ESmtpError on failure; Recv returns 0 when the peer closed the connection and
    // raises "Read timed out." when nothing arrived within the read time-out.
    void Send(std::string_view data);
    std::size_t Recv(char* buffer, std::size_t size);
    // Waits until data can be read, up to the read time-out and the deadline; false on time-out.
    bool WaitReadable();
    // The same for writing (a TLS read may have to write first).
    bool WaitWritable();

    // A point in time after which every wait fails at once, whatever the read time-out: one
    // limit for a whole reply that a server trickles in. Cleared by ClearDeadline.
    void SetDeadline(std::chrono::steady_clock::time_point deadline) { deadline_ = deadline; }
    void ClearDeadline() { deadline_ = std::chrono::steady_clock::time_point::max(); }
    // Non-blocking mode: reads of the TLS library return at once instead of waiting.
    void SetBlocking(bool blocking);

private:
    bool Wait(bool forWriting);

    static constexpr std::uintptr_t kNoSocket = ~std::uintptr_t{0};
    std::uintptr_t socket_ = kNoSocket;
    int readTimeoutMs_ = 30000;
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
};

// One time-out for a whole step of the conversation (a reply, a TLS handshake), however slowly
// the server sends it: the socket's read time-out from now on.
class StepDeadline {
public:
    explicit StepDeadline(SmtpSocket& socket) : socket_(socket) {
        socket_.SetDeadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(socket_.ReadTimeout()));
    }
    ~StepDeadline() { socket_.ClearDeadline(); }
    StepDeadline(const StepDeadline&) = delete;
    StepDeadline& operator=(const StepDeadline&) = delete;

private:
    SmtpSocket& socket_;
};

// The socket does not block while the TLS library reads or writes: a record trickled in byte
// by byte then ends at the socket's deadline, rather than wait for each byte anew.
class NonBlockingScope {
public:
    explicit NonBlockingScope(SmtpSocket& socket) : socket_(socket) { socket_.SetBlocking(false); }
    ~NonBlockingScope() { socket_.SetBlocking(true); }
    NonBlockingScope(const NonBlockingScope&) = delete;
    NonBlockingScope& operator=(const NonBlockingScope&) = delete;

private:
    SmtpSocket& socket_;
};

}  // namespace smtp
