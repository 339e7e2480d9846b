// The copy engine's shell path: TCopyThread::ShellCopyFile.
#include "platform/ui/Application.h"
#include "platform/ui/windows/Form.h"
#include "suite/core/system/WinApiUtils.h"
#include "suite/core/system/WinShell.h"
#include "suite/fileengine/copy/CopyThread.h"
#include "suite/fileengine/XlFileUtils.h"

#include <zlib.h>

namespace {

// The window the shell's dialogs belong to: the program's main form, none without one.
HWND ShellOwner() {
    ui::Form* main = ui::App().MainForm();
    return main ? main->Handle() : nullptr;
}

// The shell's copy of one file, quiet or with the shell's own dialogs; 0 or the failure's code.
// Where the file-operation object is a stub (Wine), FileOperationCopy falls back to the older call.
std::uint32_t RunShellCopy(const std::wstring& source, const std::wstring& dest, bool quiet) {
    return static_cast<std::uint32_t>(FileOperationCopy(ShellOwner(), source, dest, quiet));
}

}  // namespace

std::uint32_t TCopyThread::ShellCopyFile() {
    if (!GetFileData(SourceName, SourceFileData)) return esError | errFileNotFound;
    if (DestName.empty()) return esError | errFileCreate;
    const bool quiet = (shellCopy_ & scmQuiet) || SourceFileData.FileSize < 0x100000;
    // The quiet shell copy replaces a file without asking: without Overwrite an existing
    // destination ends the job here, as it does in the stream copy.
    if (quiet && !overwrite_ && FileExistsXL(DestNameXL, false)) {
        return Fail(SystemFailure(errFileCreate, ERROR_FILE_EXISTS));
    }
    DoProgress(acCopy, -1, false);
    if (SetSysError(RunShellCopy(SourceName, DestName, quiet))) return esError | errFileWrite;
    if (verify_) {
        uTotal_ = 0;
        crc_ = 0;
        std::unique_ptr<rtl::FileStream> source;
        try {
            source = std::make_unique<rtl::FileStream>(SourceNameXL, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        } catch (const std::exception& e) {
            return Fail(FailureOf(errVerify, e));
        }
        DoProgress(acVerify, -SourceFileData.FileSize, false);
        std::size_t got = 0;
        do {
            WaitWhilePaused();
            try {
                got = source->Read(buffer_.data(), buffer_.size());
            } catch (const std::exception& e) {
                return Fail(FailureOf(errVerify, e));
            }
            uTotal_ += static_cast<std::int64_t>(got);
            DoProgress(acVerify, uTotal_, true);
            crc_ = static_cast<std::uint32_t>(crc32(crc_, buffer_.data(), static_cast<uInt>(got)));
            if (UserBreak()) return errUserBreak;
        } while (got == buffer_.size());
    }
    if (copyTimeStamp_ && copyCrTm_ &&
        SetSysError(SetFileTimestamps(DestNameXL, SourceFileData.TimeStamps, checkTime_, true, false)))
        return esError2 | errSetTimestamp;
    return 0;
}
