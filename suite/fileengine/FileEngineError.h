#pragma once
// The cause of a failed file-engine step, carried from where it happens (a stream, the cipher,
// a data step) to the edge of a worker or the zip writer, which makes the result code callers
// see from it, once: the error number of ExtFileTools.h, the Windows code the system gave (0
// when none) and the text, completed there with the severity and the operation.
#include <windows.h>

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "suite/fileengine/ExtFileTools.h"

struct TEngineError {
    TEngineError() = default;
    TEngineError(std::uint32_t number, DWORD winCode = 0, std::wstring text = {}, std::uint32_t severity = esError)
        : number(number), winCode(winCode), text(std::move(text)), severity(severity) {}

    std::uint32_t number = 0;  // 0: no failure
    DWORD winCode = 0;
    std::wstring text;
    std::uint32_t severity = esError;  // 0 for a user break and for the bare numbers of a range copy
    std::uint32_t operation = 0;       // eoCopy, eoGZip, eoZip...; set where the result leaves the engine

    explicit operator bool() const { return number != 0; }
    // The result code of ExtFileTools.h: operation, severity and number.
    std::uint32_t Code() const { return number == 0 ? 0 : operation | severity | number; }
};

// A failure whose text is the system's for its Windows code (an HRESULT keeps its own text).
TEngineError SystemFailure(std::uint32_t number, DWORD winCode, std::uint32_t severity = esError);
// A write that stored fewer bytes than given: the disk is full.
TEngineError DiskFull();
// A write that failed or stored less than given: a full disk (a short write, or Windows code
// 112 or 39) is errLowDiskSpace with the system's text, anything else errFileWrite with the
// failure's own text.
TEngineError WriteErrorOf(const std::exception& e);
// A failure that raised: the number given, with the failure's text and Windows code.
TEngineError FailureOf(std::uint32_t number, const std::exception& e);
// A read that failed: errFileRead with the failure's text and code.
inline TEngineError ReadErrorOf(const std::exception& e) { return FailureOf(errFileRead, e); }
// A failure no step turned into a number (a raising progress callback, a zlib fault) ends the
// job as a failed write.
inline TEngineError UnexpectedErrorOf(const std::exception& e) { return FailureOf(errFileWrite, e); }
// The result of a job from the code of its last step (severity and number, or a bare user
// break) and the cause the steps kept: no failure for 0, else the cause with the code's
// severity and number and the job's operation.
TEngineError JobResult(std::uint32_t operation, std::uint32_t stepCode, TEngineError cause);
