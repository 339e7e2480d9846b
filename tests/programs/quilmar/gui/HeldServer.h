#pragma once
// A server socket on 127.0.0.1 that accepts one connection and answers only when the test
// says so, so that a client can be held at any step of a conversation.
#include <cstdint>
#include <string>

namespace test {

class HeldServer {
public:
    HeldServer();
    ~HeldServer();
    HeldServer(const HeldServer&) = delete;
    HeldServer& operator=(const HeldServer&) = delete;

    int Port() const { return port_; }
    // True when a connection is waiting within `ms`.
    bool Pending(int ms);
    bool Accept(int ms);
    void Say(const std::string& text);
    // One line from the client, without CR LF.
    std::string Hear();

private:
    std::uintptr_t listener_, client_;
    int port_ = 0;
};

}  // namespace test
