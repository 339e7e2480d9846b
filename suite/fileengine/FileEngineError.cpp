#include "suite/fileengine/FileEngineError.h"

#include "platform/runtime/Exceptions.h"
#include "suite/fileengine/ExtFileTools.h"
#include "suite/fileengine/zip/ZipFormat.h"

namespace {

DWORD WindowsCodeOf(const std::exception& e) {
    if (auto* io = dynamic_cast<const rtl::EInOutError*>(&e)) return io->ErrorCode();
    if (auto* ours = dynamic_cast<const EWriteFileStreamError*>(&e)) return static_cast<DWORD>(ours->ErrorCode());
    return 0;
}

}  // namespace

TEngineError WriteErrorOf(const std::exception& e) {
    DWORD code = dynamic_cast<const EZipShortWrite*>(&e) ? ERROR_DISK_FULL : WindowsCodeOf(e);
    if (code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL)
        return {errLowDiskSpace, code, FormatSystemError(static_cast<std::int32_t>(code))};
    return {errFileWrite, code, ExceptionMessage(e)};
}

TEngineError ReadErrorOf(const std::exception& e) { return {errFileRead, WindowsCodeOf(e), ExceptionMessage(e)}; }
