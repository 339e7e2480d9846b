/*
 * Copies, moves and deletes files or whole folders without the shell, and tells which paths the
 * shell can still take. RunOwnFileOperation trims both paths and hands them to one worker. A move
 * is tried as a rename first and falls back on copy plus delete when the target lies on another
 * volume. Workers return a Windows error code, so GetLastError is read right after the call that
 * failed.
 */
#include "suite/core/system/OwnFileOperation.h"

#include "platform/runtime/files/LongPath.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/SystemString.h"
#include "platform/win32/Handles.h"
#include "suite/core/system/DeleteTree.h"

namespace {

bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
bool IsFolder(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// Stops at three characters so that a drive root keeps its backslash: "C:\dir\" becomes "C:\dir",
// while "C:\" stays as it is.
std::wstring WithoutTrailingDelimiter(std::wstring path) {
    while (path.size() > 3 && path.back() == L'\\') path.pop_back();
    return path;
}

// A file, or a folder with everything below it. Links inside the tree are not followed: the
// copy stops with an error rather than copy what lies outside (or loop).
DWORD CopyTree(const std::wstring& source, const std::wstring& dest, bool replace) {
    const DWORD attributes = sysfile::Attributes(source);
    if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError();
    if (!IsFolder(attributes)) return sysfile::Copy(source, dest, !replace) ? 0 : GetLastError();
    // Tested before the target folder is made, so a refused link leaves no empty folder behind.
    if (IsLink(attributes)) return ERROR_NOT_SUPPORTED;
    const DWORD made = sysfile::CreateDirTree(dest);
    // An existing target folder is fine: the content is merged into it.
    if (made != 0 && made != ERROR_ALREADY_EXISTS) return made;
    WIN32_FIND_DATAW data{};
    w32::FindHandle find(sysfile::FindFirst(source + L"\\*", data));
    if (!find) return GetLastError();
    do {
        const std::wstring name = data.cFileName;
        // Following "." would copy the folder into itself without end, and ".." would leave the
        // tree.
        if (name == L"." || name == L"..") continue;
        // The first error ends the whole copy; what was copied before it stays in the target.
        if (const DWORD error = CopyTree(source + L"\\" + name, dest + L"\\" + name, replace)) return error;
    } while (FindNextFileW(find.Get(), &data));
    return 0;
}

DWORD DeleteEntry(const std::wstring& path) {
    const DWORD attributes = sysfile::Attributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError();
    // The tree deletion reports only success or failure, so every failure inside a folder comes
    // back as this one code.
    if (IsFolder(attributes)) return DeleteDirectoryTreeOk(path, true) ? 0 : ERROR_DIR_NOT_EMPTY;
    // Windows refuses to delete a read-only file, so that bit alone is cleared first: 0x21 becomes
    // 0x20.
    if ((attributes & FILE_ATTRIBUTE_READONLY) && !sysfile::SetAttributes(path, attributes & ~FILE_ATTRIBUTE_READONLY))
        return GetLastError();
    return sysfile::Delete(path) ? 0 : GetLastError();
}

DWORD MoveEntry(const std::wstring& source, const std::wstring& dest, bool replace) {
    if (sysfile::Move(source, dest, MOVEFILE_COPY_ALLOWED | (replace ? MOVEFILE_REPLACE_EXISTING : 0))) return 0;
    const DWORD error = GetLastError();
    // A folder cannot be renamed onto another volume: copied, then deleted.
    if (error != ERROR_NOT_SAME_DEVICE) return error;
    // The source is deleted only after a complete copy; when copying fails it stays whole, beside
    // a partial target.
    if (const DWORD copied = CopyTree(source, dest, replace)) return copied;
    return DeleteEntry(source);
}

}  // namespace

bool BeyondShellLimit(const std::wstring& path) {
    // The rfind from position 0 is a "starts with" test.
    return !path.empty() && rtl::ExtendedLengthPath(path).rfind(L"\\\\?\\", 0) == 0;
}

std::wstring ShellFormOf(const std::wstring& path) {
    if (!BeyondShellLimit(path)) return path;
    const std::wstring full = sysfile::ForSystem(path);
    std::wstring shortForm = rtl::StringFromSystem(
        [&](wchar_t* buffer, DWORD size) { return GetShortPathNameW(full.c_str(), buffer, size); }, 32768);
    // The network form must be tested first, since it also starts with the shorter prefix.
    // "\\?\UNC\server\share" loses eight characters and gets "\\" back, giving "\\server\share".
    if (shortForm.rfind(L"\\\\?\\UNC\\", 0) == 0)
        shortForm = L"\\\\" + shortForm.substr(8);
    else if (shortForm.rfind(L"\\\\?\\", 0) == 0)
        shortForm = shortForm.substr(4);
    // The short form can itself be too long, for example when the volume keeps no short names, so
    // it is measured again.
    return shortForm.empty() || BeyondShellLimit(shortForm) ? std::wstring() : shortForm;
}

DWORD RunOwnFileOperation(const std::wstring& source, const std::wstring& dest, int operation, bool replace) {
    const std::wstring from = WithoutTrailingDelimiter(source);
    const std::wstring to = WithoutTrailingDelimiter(dest);
    switch (operation) {
        case 1: return MoveEntry(from, to, replace);
        case 2: return CopyTree(from, to, replace);
        case 3: return DeleteEntry(from);
        default: return ERROR_INVALID_PARAMETER;
    }
}
