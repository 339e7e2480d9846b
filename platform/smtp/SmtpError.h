#pragma once
// The exception family of the mail client: protocol replies, socket, TLS and SASL failures.
#include "platform/runtime/Exceptions.h"

namespace smtp {

class ESmtpError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// A reply the server sent with a code that ends the step (4xx, 5xx or one not expected).
class ESmtpReplyError : public ESmtpError {
public:
    ESmtpReplyError(int code, std::wstring text) : ESmtpError(text), code_(code) {}
    int Code() const noexcept { return code_; }

private:
    int code_;
};

}  // namespace smtp
