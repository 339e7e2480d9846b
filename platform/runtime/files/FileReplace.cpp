#include "platform/runtime/files/FileReplace.h"

#include <windows.h>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/files/LongPath.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/win32/Handles.h"

namespace rtl {
namespace {

[[noreturn]] void Fail(const std::wstring& path, DWORD code) {
    throw EInOutError(L"Cannot create file \"" + path + L"\"", code);
}

std::wstring FolderOf(const std::wstring& path) {
    auto slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return L".";
    // "C:\x" keeps its root backslash.
    return path.substr(0, slash == 2 && path[1] == L':' ? 3 : slash);
}

// The temporary file, deleted unless Keep() was called.
class TempFile {
public:
    explicit TempFile(std::wstring path) : path_(std::move(path)) {}
    ~TempFile() {
        if (!path_.empty()) sysfile::Delete(path_);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::wstring& Path() const { return path_; }
    void Keep() { path_.clear(); }

private:
    std::wstring path_;
};

void WriteAll(const std::wstring& path, std::string_view bytes, const std::wstring& target) {
    w32::FileHandle file(sysfile::Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS));
    if (!file) Fail(target, GetLastError());
    while (!bytes.empty()) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file.Get(), bytes.data(), chunk, &written, nullptr)) Fail(target, GetLastError());
        if (written == 0) Fail(target, ERROR_WRITE_FAULT);
        bytes.remove_prefix(written);
    }
    if (!FlushFileBuffers(file.Get())) Fail(target, GetLastError());
}

}  // namespace

void ReplaceFileContent(const std::wstring& path, std::string_view bytes) {
    const std::wstring longPath = ExtendedLengthPath(path);
    DWORD attributes = sysfile::Attributes(longPath);
    bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) Fail(path, ERROR_ACCESS_DENIED);

    DWORD error = 0;
    TempFile temp(CreateTempFileIn(FolderOf(path), L"~wr", error));
    if (temp.Path().empty()) Fail(path, error);
    WriteAll(temp.Path(), bytes, path);

    // MoveFileExW rather than ReplaceFileW: both leave the target untouched when it is in use,
    // but Wine's ReplaceFileW then leaves an empty "rf*.tmp" file of its own beside it. The
    // target's attributes (hidden, system) are put back by hand.
    if (!sysfile::Move(temp.Path(), longPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        Fail(path, GetLastError());
    }
    temp.Keep();
    if (exists) sysfile::SetAttributes(longPath, attributes);
}

}  // namespace rtl
