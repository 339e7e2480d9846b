/*
 * Builds TEngineError values from Windows codes and exceptions, and completes them with severity
 * and operation when a job ends.
 */
#include "suite/fileengine/FileEngineError.h"

#include "platform/runtime/Exceptions.h"
#include "suite/fileengine/zip/ZipFormat.h"

namespace {

// Gives 0 for an exception that carries no Windows code.
DWORD WindowsCodeOf(const std::exception& e) {
    if (auto* io = dynamic_cast<const rtl::EInOutError*>(&e)) return io->ErrorCode();
    if (auto* ours = dynamic_cast<const EWriteFileStreamError*>(&e)) return static_cast<DWORD>(ours->ErrorCode());
    return 0;
}

}  // namespace

TEngineError SystemFailure(std::uint32_t number, DWORD winCode, std::uint32_t severity) {
    return {number, winCode, FormatSystemError(static_cast<std::int32_t>(winCode)), severity};
}

TEngineError DiskFull() { return SystemFailure(errLowDiskSpace, ERROR_DISK_FULL); }

TEngineError WriteErrorOf(const std::exception& e) {
    DWORD code = dynamic_cast<const EZipShortWrite*>(&e) ? ERROR_DISK_FULL : WindowsCodeOf(e);
    if (code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL) return SystemFailure(errLowDiskSpace, code);
    return {errFileWrite, code, ExceptionMessage(e)};
}

TEngineError FailureOf(std::uint32_t number, const std::exception& e) {
    return {number, WindowsCodeOf(e), ExceptionMessage(e)};
}

// The number and severity of `stepCode` replace those in `cause`, whose text and Windows code
// stay. Step code 263 with eoZip gives Code() 0x4107; a user break, 128, has no severity and gives
// 0x4080.
TEngineError JobResult(std::uint32_t operation, std::uint32_t stepCode, TEngineError cause) {
    if (stepCode == 0) return {};
    cause.number = stepCode & 0xFF;
    cause.severity = ResultSeverity(stepCode);
    cause.operation = operation;
    return cause;
}
