/*
 * Supplies the copy engine's error texts and its write streams. Error numbers are looked up in a
 * table and Windows codes get the system's description; EWriteFileStreamError builds its message
 * from the latter. Both write streams share WriteOrRaise, so a failed call raises while a short
 * write is left for the caller to notice.
 */
#include "suite/fileengine/ExtFileTools.h"

#include <algorithm>
#include <iterator>

#include "platform/i18n/Translate.h"
#include "platform/runtime/SysError.h"
#include "platform/runtime/files/SystemFiles.h"
#include "suite/fileengine/FileEngineText.h"

namespace {

// Indexed by error number, so the order must follow the enum in ExtFileTools.h: entry 7 is
// errLowDiskSpace. A new number needs its entry at the same place, or nullptr.
const wchar_t* const kNumberTexts[] = {
    nullptr,
    L"Could not create file",
    L"Could not open file",
    L"Could not close file",
    L"Could not read from file",
    L"Could not write to file",
    L"Attributes could not be set",
    L"Low disk space",
    L"Illegal file header",
    L"Corrupt file",
    L"Encryption failed",
    L"Decryption failed",
    L"Verification failed",
    L"Path too long",
    L"File not found",
    L"Timestamp could not be set",
    L"Error copying document summary",
    L"Timeout error on copying file",
    L"Undefined stream",
    L"Permissions could not be copied",
    L"File already exists",
    L"Size mismatch",
    L"Could not open destination file for verification",
    L"Could not create directory",
    L"Could not read from FTP",
    L"Could not write to FTP",
    L"Could not connect to FTP server",
    L"FTP connection was closed by server",
    L"Could not open FTP data connection",
    L"Timeout error on copying file via FTP",
    L"Different content",
    L"Error creating new zip segment",
    L"Illegal zip signature",
    L"Could not extract file",
    L"Unsupported file format",
    L"Could not rename temporary file",
    L"Error reading next zip segment",
    L"Error copying alternate data streams",
    L"Error deleting file",
    nullptr,  // errRenameZip has no text of its own
    L"Invalid zip format",
};

// Writes through `handle`; a failed call raises with its code, a short write returns less.
std::size_t WriteOrRaise(rtl::HandleStream& stream, const void* buffer, std::size_t count) {
    DWORD done = 0;
    // Windows takes a 32-bit length, so one call writes at most 1 GiB and a larger `count` comes
    // back short.
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count, 0x40000000));
    if (DWORD error = stream.TryWrite(buffer, chunk, done)) throw EWriteFileStreamError(static_cast<std::int32_t>(error));
    return done;
}

}  // namespace

// Expects the bare number: a full code such as 260 lies beyond the table and gives an empty text,
// while ResultNumber makes it 4. The user break, 128, is outside the table too and is tested
// first.
std::wstring CopyErrorNumberText(std::uint32_t number) {
    if (number == errUserBreak) return _(L"Terminated by user");
    if (number < std::size(kNumberTexts) && kNumberTexts[number]) return _(kNumberTexts[number]);
    return {};
}

// The code is made unsigned so that a negative HRESULT prints as its eight digits; 112 ends in
// "(0x00000070)".
std::wstring FormatSystemError(std::int32_t errorCode) {
    const auto code = static_cast<std::uint32_t>(errorCode);
    return FormatEngineText(L"System error: %s", {rtl::SysErrorMessage(code) + FormatEngineText(L" (0x%.8x)", {code})});
}

// Call it straight after the failed system call, before another one replaces the thread's last
// error.
std::wstring FormatLastSystemError() { return FormatSystemError(static_cast<std::int32_t>(GetLastError())); }

// The base starts without a handle and gets it only once the open succeeded. Without `overwrite`,
// CREATE_NEW makes an existing file a failure; the default share mode of 0 keeps others from
// opening the file meanwhile.
TWriteFileStream::TWriteFileStream(const std::wstring& fileName, bool overwrite, std::uint32_t writeMode,
                                   std::uint16_t shareMode)
    : rtl::HandleStream(INVALID_HANDLE_VALUE), fileName_(fileName) {
    file_.Reset(sysfile::Open(fileName, GENERIC_WRITE, shareMode, overwrite ? CREATE_ALWAYS : CREATE_NEW,
                              writeMode | FILE_ATTRIBUTE_NORMAL));
    if (!file_) throw EWriteFileStreamError(static_cast<std::int32_t>(GetLastError()));
    SetHandle(file_.Get());
}

// The base is initialised before the members, so it takes the handle's value before file_ takes
// over ownership.
TWriteFileStream::TWriteFileStream(w32::FileHandle file, const std::wstring& fileName)
    : rtl::HandleStream(file.Get()), fileName_(fileName), file_(std::move(file)) {}

std::size_t TWriteFileStream::Read(void*, std::size_t) {
    throw rtl::EReadError(L"Stream read error. " + rtl::SysErrorMessage(ERROR_ACCESS_DENIED), ERROR_ACCESS_DENIED);
}

std::size_t TWriteFileStream::Write(const void* buffer, std::size_t count) { return WriteOrRaise(*this, buffer, count); }

std::size_t TZipStream::Write(const void* buffer, std::size_t count) { return WriteOrRaise(*this, buffer, count); }

std::wstring ExceptionMessage(const std::exception& e) {
    if (auto* ours = dynamic_cast<const rtl::Exception*>(&e)) return ours->Message();
    std::string what = e.what();
    return std::wstring(what.begin(), what.end());
}

std::size_t ReadFull(rtl::Stream& source, std::uint8_t* buffer, std::size_t count) {
    std::size_t total = 0;
    while (total < count) {
        std::size_t got = source.Read(buffer + total, count - total);
        // A source that claims more than was asked ends the loop uncounted, so the result never
        // exceeds `count`.
        if (got == 0 || got > count - total) break;
        total += got;
    }
    return total;
}
