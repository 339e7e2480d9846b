#pragma once
// The exception family of the run-time layer. Callers that must not raise (window procedures,
// thread entries, SafeFormat) catch rtl::Exception and turn it into their own result.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace rtl {

class Exception : public std::exception {
public:
    explicit Exception(std::wstring message) : message_(std::move(message)) {}
    const std::wstring& Message() const noexcept { return message_; }
    // UTF-8 copy for std::exception users (test output, logs).
    const char* what() const noexcept override;

private:
    std::wstring message_;
    mutable std::string what_;
};

// A text that is not a number, a bad format, an argument of the wrong kind.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// An input/output failure that carries the Windows error code behind it.
class EInOutError : public Exception {
public:
    EInOutError(std::wstring message, std::uint32_t errorCode) : Exception(std::move(message)), errorCode_(errorCode) {}
    std::uint32_t ErrorCode() const noexcept { return errorCode_; }

private:
    std::uint32_t errorCode_;
};

}  // namespace rtl
