/*
 * Rewrites paths into the form Windows accepts past its length limit, and creates temporary files
 * under new names. ExtendedLengthPath lets prefixed paths through, has NeedsFullForm decide
 * whether the system must complete the path, and only then measures it and picks a prefix.
 * CreateTempFileIn tries numbered names until one can be created.
 */
#include "platform/runtime/files/LongPath.h"

#include <atomic>
#include <cwchar>

#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/SystemString.h"

namespace rtl {
namespace {

constexpr std::size_t kLongPath = 248;  // CreateDirectory's limit: 260 less room for an 8.3 name
constexpr int kTempNameAttempts = 1000;

bool HasPrefix(const std::wstring& path) {
    return path.size() >= 4 && path[0] == L'\\' && path[1] == L'\\' && (path[2] == L'?' || path[2] == L'.') &&
           path[3] == L'\\';
}

bool IsUnc(const std::wstring& path) { return path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\'; }

// Paths the system would translate before use: "/" as delimiter, relative to the current
// folder or drive, or with "." and ".." steps.
bool NeedsFullForm(const std::wstring& path) {
    if (path.find(L'/') != std::wstring::npos) return true;
    const bool absolute = IsUnc(path) || (path.size() >= 3 && path[1] == L':' && path[2] == L'\\');
    if (!absolute) return true;
    // Looks for a whole step of one or two dots: "C:\a\..\b" matches, while "C:\a\.git" does not,
    // as a letter follows the dot.
    for (std::size_t i = path.find(L'.'); i != std::wstring::npos; i = path.find(L'.', i + 1)) {
        if (path[i - 1] != L'\\') continue;
        std::size_t end = i + 1;
        if (end < path.size() && path[end] == L'.') ++end;
        if (end == path.size() || path[end] == L'\\') return true;
    }
    return false;
}

}  // namespace

std::wstring FullPathName(const std::wstring& path) {
    if (path.empty()) return {};
    return StringFromSystem(
        [&](wchar_t* buffer, DWORD size) { return GetFullPathNameW(path.c_str(), size, buffer, nullptr); });
}

std::wstring ExtendedLengthPath(const std::wstring& path) {
    if (path.empty() || HasPrefix(path)) return path;
    std::wstring full = path;
    if (NeedsFullForm(path)) {
        full = FullPathName(path);
        // A device name such as "NUL" may expand to "\\.\NUL"; such a path, or one the system
        // refuses, goes on unchanged.
        if (full.empty() || HasPrefix(full)) return path;
    }
    // Long only before its steps were resolved: the resolved form, which the system takes as it is.
    if (full.size() < kLongPath) return path.size() < kLongPath ? path : full;
    // "\\server\share\x" becomes "\\?\UNC\server\share\x".
    if (IsUnc(full)) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::wstring CreateTempFileIn(const std::wstring& folder, std::wstring_view prefix, DWORD& error) {
    static std::atomic<unsigned> counter{GetTickCount() ^ (GetCurrentProcessId() << 16)};
    std::wstring base = folder;
    if (base.empty()) base = L".";
    if (base.back() != L'\\' && base.back() != L'/') base += L'\\';
    base += prefix;
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        wchar_t number[16];
        std::swprintf(number, 16, L"%X.tmp", (counter++) & 0xFFFFu);
        const std::wstring name = base + number;
        // CREATE_NEW fails on an existing name, so testing and claiming it are one step; the empty
        // file then stays to hold the name.
        HANDLE file = sysfile::Open(name, GENERIC_WRITE, 0, CREATE_NEW);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            error = 0;
            return name;
        }
        error = GetLastError();
        // Only a taken name is worth another number; other errors end the search. If the attempts
        // run out, error keeps the last "exists" code.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}

}  // namespace rtl
