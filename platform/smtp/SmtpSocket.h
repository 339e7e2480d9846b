#pragma once
// A TCP connection over Winsock with a connect time-out and a read time-out.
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
    // Waits until data can be read, up to the read time-out; false on time-out.
    bool WaitReadable();

private:
    static constexpr std::uintptr_t kNoSocket = ~std::uintptr_t{0};
    std::uintptr_t socket_ = kNoSocket;
    int readTimeoutMs_ = 30000;
};

}  // namespace smtp
