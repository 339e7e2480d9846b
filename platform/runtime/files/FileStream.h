#pragma once
// Streams over Windows file handles, opened or created by the modes below.
// Failures raise the input/output family with the Windows code behind them.
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/runtime/files/Stream.h"
#include "platform/win32/Handles.h"

namespace rtl {

// Modes (16 bits): fmCreate replaces or creates the file with read and write access, its low
// byte giving the sharing; any other value opens an existing file, the low two bits giving the
// access and bits 4 to 7 the sharing.
constexpr std::uint16_t fmCreate = 0xFF00;
constexpr std::uint16_t fmOpenRead = 0x0000;
constexpr std::uint16_t fmOpenWrite = 0x0001;
constexpr std::uint16_t fmOpenReadWrite = 0x0002;
constexpr std::uint16_t fmShareCompat = 0x0000;
constexpr std::uint16_t fmShareExclusive = 0x0010;
constexpr std::uint16_t fmShareDenyWrite = 0x0020;
constexpr std::uint16_t fmShareDenyRead = 0x0030;
constexpr std::uint16_t fmShareDenyNone = 0x0040;

class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// Opens or creates `fileName` as `mode` says; an invalid handle and the Windows code on failure.
w32::FileHandle OpenFileByMode(const std::wstring& fileName, std::uint16_t mode, DWORD& error);
bool IsCreateMode(std::uint16_t mode);
// The full path of a name, for messages; the name itself when it cannot be expanded.
std::wstring ExpandFileName(const std::wstring& fileName);

// A stream over a handle it does not own. Read and Write raise EReadError / EWriteError with the
// Windows code on failure; a short write returns the smaller count.
class HandleStream : public Stream {
public:
    explicit HandleStream(HANDLE handle) : handle_(handle) {}

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    void SetSize(std::int64_t size) override;
    HANDLE Handle() const { return handle_; }

    // Non-raising forms: 0 or the Windows code; `done` is what moved.
    DWORD TryRead(void* buffer, DWORD count, DWORD& done);
    DWORD TryWrite(const void* buffer, DWORD count, DWORD& done);

protected:
    void SetHandle(HANDLE handle) {
        handle_ = handle;
        position_ = -1;
    }
    // The stream keeps its position itself, so that asking for it costs no system call (Wine
    // answers each with two seeks of the file): only for a handle that nothing else moves.
    void KeepPosition() { keepPosition_ = true; }

private:
    // After a read or write through the handle: the kept position moves on, or is asked for
    // again after a failure.
    void Moved(bool ok, DWORD done);

    HANDLE handle_;
    bool keepPosition_ = false;
    std::int64_t position_ = -1;  // the kept position; -1 while unknown
};

// A file opened or created by name; the handle is closed with the object. A failure raises
// EFOpenError or EFCreateError ("Cannot open file "%s". %s") with the Windows code.
class FileStream : public HandleStream {
public:
    FileStream(const std::wstring& fileName, std::uint16_t mode);
    const std::wstring& FileName() const { return fileName_; }

private:
    std::wstring fileName_;
    w32::FileHandle file_;
};

}  // namespace rtl
