/*
 * Turns a 16-bit mode into the access, sharing and disposition of a system open, and moves bytes
 * through the resulting handle. FileStream opens the file, owns the handle and lends it to its
 * HandleStream base, which does the reading, writing, seeking and resizing. Read and Write wrap
 * TryRead and TryWrite and turn a Windows code into an exception. Both paths report to Moved,
 * which keeps the stored position in step for Seek to answer from.
 */
#include "platform/runtime/files/FileStream.h"

#include <algorithm>

#include "platform/runtime/SysError.h"
#include "platform/runtime/files/LongPath.h"
#include "platform/runtime/files/SystemFiles.h"

namespace rtl {
namespace {

constexpr std::size_t kMaxChunk = 0x40000000;  // one system call moves at most 1 GiB

// The modes name what others are denied, the system flags what they are allowed: 0x20 denies
// writing and so shares reading.
DWORD ShareFlags(unsigned share) {
    switch (share) {
    case 0x20: return FILE_SHARE_READ;
    case 0x30: return FILE_SHARE_WRITE;
    case 0x40: return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default: return 0;  // compatibility and exclusive
    }
}

std::wstring OpenMessage(bool create, const std::wstring& fileName, DWORD error) {
    return std::wstring(create ? L"Cannot create file \"" : L"Cannot open file \"") + ExpandFileName(fileName) +
           L"\". " + SysErrorMessage(error);
}

}  // namespace

bool IsCreateMode(std::uint16_t mode) { return (mode & 0xFF00) == 0xFF00; }

w32::FileHandle OpenFileByMode(const std::wstring& fileName, std::uint16_t mode, DWORD& error) {
    DWORD access = 0, disposition = 0;
    DWORD share = ShareFlags(mode & 0xF0);
    // Creating ignores the access bits: 0xFF20 gives read and write access, shares reading and
    // empties a file that exists.
    if (IsCreateMode(mode)) {
        access = GENERIC_READ | GENERIC_WRITE;
        disposition = CREATE_ALWAYS;
    } else {
        switch (mode & 3) {
        case fmOpenRead: access = GENERIC_READ; break;
        case fmOpenWrite: access = GENERIC_WRITE; break;
        case fmOpenReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
        // Access bits of 3 match no mode; the code is set by hand because no system call was made.
        default: error = ERROR_INVALID_PARAMETER; return {};
        }
        disposition = OPEN_EXISTING;
    }
    w32::FileHandle file(sysfile::Open(fileName, access, share, disposition));
    error = file ? 0 : GetLastError();
    return file;
}

std::wstring ExpandFileName(const std::wstring& fileName) {
    std::wstring full = FullPathName(fileName);
    return full.empty() ? fileName : full;
}

// Does nothing while the position is unknown, which is also the lasting state of a stream without
// KeepPosition, as only Seek stores a first value.
void HandleStream::Moved(bool ok, DWORD done) {
    if (position_ < 0) return;
    if (ok) {
        position_ += done;
    } else {
        position_ = -1;
    }
}

DWORD HandleStream::TryRead(void* buffer, DWORD count, DWORD& done) {
    done = 0;
    const bool ok = ReadFile(handle_, buffer, count, &done, nullptr);
    const DWORD error = ok ? 0 : GetLastError();
    Moved(ok, done);
    return error;
}

DWORD HandleStream::TryWrite(const void* buffer, DWORD count, DWORD& done) {
    done = 0;
    const bool ok = WriteFile(handle_, buffer, count, &done, nullptr);
    const DWORD error = ok ? 0 : GetLastError();
    Moved(ok, done);
    return error;
}

std::size_t HandleStream::Read(void* buffer, std::size_t count) {
    DWORD done = 0;
    // Clamped before the cast, since a count of 0x100000000 would become 0 as a DWORD. A caller
    // moving more than 1 GiB has to loop on the returned count.
    if (DWORD error = TryRead(buffer, static_cast<DWORD>(std::min(count, kMaxChunk)), done))
        throw EReadError(L"Stream read error. " + SysErrorMessage(error), error);
    return done;
}

std::size_t HandleStream::Write(const void* buffer, std::size_t count) {
    DWORD done = 0;
    if (DWORD error = TryWrite(buffer, static_cast<DWORD>(std::min(count, kMaxChunk)), done))
        throw EWriteError(L"Stream write error. " + SysErrorMessage(error), error);
    return done;
}

std::int64_t HandleStream::Seek(std::int64_t offset, SeekOrigin origin) {
    if (position_ >= 0 && offset == 0 && origin == SeekOrigin::Current) return position_;
    LARGE_INTEGER distance, result;
    distance.QuadPart = offset;
    DWORD method = origin == SeekOrigin::Begin ? FILE_BEGIN : origin == SeekOrigin::Current ? FILE_CURRENT : FILE_END;
    if (!SetFilePointerEx(handle_, distance, &result, method)) {
        DWORD error = GetLastError();
        throw EStreamError(L"Stream seek error. " + SysErrorMessage(error), error);
    }
    if (keepPosition_) position_ = result.QuadPart;
    return result.QuadPart;
}

void HandleStream::SetSize(std::int64_t size) {
    // SetEndOfFile cuts or extends at the handle's own pointer, so the move comes first; the
    // stream is left at the new end.
    SetPosition(size);
    if (!SetEndOfFile(handle_)) {
        DWORD error = GetLastError();
        throw EStreamError(L"Stream size cannot be changed. " + SysErrorMessage(error), error);
    }
}

// The base is built before file_ is opened, so it starts with an invalid handle and gets the real
// one once opening has succeeded.
FileStream::FileStream(const std::wstring& fileName, std::uint16_t mode) : HandleStream(INVALID_HANDLE_VALUE), fileName_(fileName) {
    DWORD error = 0;
    file_ = OpenFileByMode(fileName, mode, error);
    if (!file_) {
        if (IsCreateMode(mode)) throw EFCreateError(OpenMessage(true, fileName, error), error);
        throw EFOpenError(OpenMessage(false, fileName, error), error);
    }
    SetHandle(file_.Get());
}

}  // namespace rtl
