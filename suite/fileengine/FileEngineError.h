#pragma once
// The cause of a failed file-engine step, carried from where it happens (a stream, the cipher,
// a data step) to where a worker or the zip writer makes its result code from it, once: the
// error number of ExtFileTools.h, the Windows code the system gave (0 when none) and the text.
#include <windows.h>

#include <cstdint>
#include <exception>
#include <string>

struct TEngineError {
    std::uint32_t number = 0;  // 0: no failure
    DWORD winCode = 0;
    std::wstring text;

    explicit operator bool() const { return number != 0; }
};

// A write that failed or stored less than given: a full disk (a short write, or Windows code
// 112 or 39) is errLowDiskSpace with the system's text, anything else errFileWrite with the
// failure's own text.
TEngineError WriteErrorOf(const std::exception& e);
// A read that failed: errFileRead with the failure's text and code.
TEngineError ReadErrorOf(const std::exception& e);
