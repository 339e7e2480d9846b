#pragma once
// Errors that no other unit declares: a refused COM call (with its
// HRESULT), an interface an object does not offer, and a list index out of range.
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/runtime/Exceptions.h"

namespace rtl {

class EOleError : public Exception {
public:
    EOleError(std::wstring message, HRESULT code) : Exception(std::move(message)), code_(code) {}
    HRESULT ErrorCode() const noexcept { return code_; }

private:
    HRESULT code_;
};

class EIntfCastError : public Exception {
public:
    using Exception::Exception;
};

class EListError : public Exception {
public:
    using Exception::Exception;
};

// The message of a failed COM call: the description the object left in the thread's error
// info, else the system's text for the code.
std::wstring OleErrorMessage(HRESULT code);

// Raises EOleError for a failed HRESULT; returns it otherwise.
HRESULT OleCheck(HRESULT code);

// "List index out of bounds (%d)".
[[noreturn]] void RaiseListIndexError(std::int64_t index);

}  // namespace rtl
