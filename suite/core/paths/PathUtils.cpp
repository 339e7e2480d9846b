/*
 * Takes path texts apart and puts them together by searching for backslashes, dots and colons, and
 * keeps no state between calls. Folder comparisons first give both sides a closing backslash
 * through AppendPathDelimiter, so a folder written either way compares equal and a prefix test
 * ends at a whole element. ExtractExt, RemoveExt and what builds on them share ExtDot, which
 * settles what counts as an extension. Questions about folders on disk go through DirectoryExists,
 * and FindExistingDir climbs with GetParentDir until it says yes.
 */
#include "suite/core/paths/PathUtils.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/runtime/files/LongPath.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/TextCase.h"

namespace {

constexpr wchar_t Delimiter = L'\\';

bool EndsWithDelimiter(std::wstring_view path) { return !path.empty() && path.back() == Delimiter; }

// Position of the extension's dot, or npos when the last element has none.
size_t ExtDot(std::wstring_view name) {
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring_view::npos) return dot;
    // A dot with a backslash after it belongs to a folder: in a.b\c the dot at 1 comes before the
    // backslash at 3, so c has no extension.
    return name.find(Delimiter, dot) == std::wstring_view::npos ? dot : std::wstring_view::npos;
}

std::wstring_view WithoutLeadingDot(std::wstring_view ext) {
    if (!ext.empty() && ext.front() == L'.') ext.remove_prefix(1);
    return ext;
}

bool SameFileName(std::wstring_view a, std::wstring_view b) {
    // An empty view may hold a null pointer, which CompareStringOrdinal rejects, so empty names
    // are settled here: two are equal, one against a text is not.
    if (a.empty() || b.empty()) return a.empty() && b.empty();
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

bool DirectoryExists(const std::wstring& path) {
    const DWORD attributes = sysfile::Attributes(path);
    // INVALID_FILE_ATTRIBUTES has all bits set, the folder bit too, so without the first test a
    // missing path would pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// "C:" of a path that begins with a drive letter and a colon; empty otherwise.
std::wstring_view DriveOf(std::wstring_view path) {
    if (path.size() >= 2 && path[1] == L':' && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')))
        return path.substr(0, 2);
    return {};
}

bool IsForbidden(wchar_t c) { return c < 32 || std::wstring_view(L"\"*/:<>?\\|").find(c) != std::wstring_view::npos; }

}  // namespace

std::wstring AppendPathDelimiter(std::wstring_view Path) {
    std::wstring result(Path);
    if (!result.empty() && result.back() != Delimiter) result += Delimiter;
    return result;
}

bool SameDirName(std::wstring_view DirA, std::wstring_view DirB) {
    return SameFileName(AppendPathDelimiter(DirA), AppendPathDelimiter(DirB));
}

bool IsSameDir(std::wstring_view DirA, std::wstring_view DirB) {
    return !DirA.empty() && rtl::AnsiSameText(AppendPathDelimiter(DirA), AppendPathDelimiter(DirB));
}

bool IsSameOrSubDir(std::wstring_view Dir, std::wstring_view Path) {
    if (Dir.empty()) return false;
    const std::wstring dir = rtl::AnsiUpperCase(AppendPathDelimiter(Dir));
    return rtl::AnsiUpperCase(AppendPathDelimiter(Path)).starts_with(dir);
}

std::wstring ExtractExt(std::wstring_view Name) {
    const size_t dot = ExtDot(Name);
    return dot == std::wstring_view::npos ? std::wstring() : std::wstring(Name.substr(dot + 1));
}

// With npos as the length, substr takes the whole name, so a name without an extension comes back
// unchanged.
std::wstring RemoveExt(std::wstring_view Name) { return std::wstring(Name.substr(0, ExtDot(Name))); }

std::wstring ChangeExt(std::wstring_view Name, std::wstring_view Ext) {
    if (Name.empty()) return std::wstring();
    const std::wstring_view ext = WithoutLeadingDot(Ext);
    std::wstring result = RemoveExt(Name);
    if (!ext.empty()) result += L'.' + std::wstring(ext);
    return result;
}

std::wstring AddExt(std::wstring_view Name, std::wstring_view Ext, int Mode) {
    if (Name.empty() || Ext.empty()) return std::wstring(Name);
    // A different extension goes on to the appending below: a.txt with bak gives a.txt.bak.
    if (Mode == 0 && rtl::AnsiSameText(ExtractExt(Name), WithoutLeadingDot(Ext))) return std::wstring(Name);
    if (Mode == 1) return ChangeExt(Name, Ext);
    std::wstring result(Name);
    // Drops a dot at the end of the name, so that "a." with txt gives a.txt and not a..txt.
    if (result.back() == L'.') result.pop_back();
    if (Ext.front() != L'.') result += L'.';
    return result + std::wstring(Ext);
}

std::wstring JoinPath(std::wstring_view Path, std::wstring_view Name) {
    if (Name.empty()) return std::wstring(Path);
    if (Path.empty()) return std::wstring(Name);
    return AppendPathDelimiter(Path) + std::wstring(Name);
}

std::wstring MakeFileName(std::wstring_view Dir, std::wstring_view Name, std::wstring_view DefExt) {
    const std::wstring_view ext = WithoutLeadingDot(DefExt);
    std::wstring name(Name);
    if (name.find(L'.') == std::wstring::npos && !ext.empty()) name += L'.' + std::wstring(ext);
    // A name with its own root or drive ignores Dir, but has already got the default extension:
    // \log with txt gives \log.txt.
    if (name.find(L':') != std::wstring::npos || name.starts_with(Delimiter) || Dir.empty()) return name;
    return AppendPathDelimiter(Dir) + name;
}

std::wstring ShortenPathName(std::wstring_view Path, int MaxLen) {
    // The dots take three characters, so a limit of 3 or less leaves no room for text and the path
    // comes back whole. Past this line Path has at least five characters, which keeps the
    // subtractions below above zero.
    if (MaxLen <= 3 || Path.size() <= static_cast<size_t>(MaxLen)) return std::wstring(Path);
    const size_t max = static_cast<size_t>(MaxLen);
    const std::wstring tail = L"..." + std::wstring(Path.substr(Path.size() - (max - 3)));
    // The delimiter before the last element (a trailing one is not that).
    const size_t searchEnd = EndsWithDelimiter(Path) ? Path.size() - 2 : Path.size() - 1;
    const size_t last = Path.rfind(Delimiter, searchEnd);
    if (last == std::wstring_view::npos || last == 0) return tail;
    for (size_t p = Path.rfind(Delimiter, last - 1);; p = Path.rfind(Delimiter, p - 1)) {
        if (p == std::wstring_view::npos) break;
        if (p + 1 + 3 + (Path.size() - last) <= max)
            return std::wstring(Path.substr(0, p + 1)) + L"..." + std::wstring(Path.substr(last));
        // From 0, p - 1 would wrap round to npos and start the search again at the end of the
        // path, without ever finishing.
        if (p == 0) break;
    }
    return tail;
}

std::wstring GetParentDir(std::wstring_view Path) {
    if (EndsWithDelimiter(Path)) Path.remove_suffix(1);
    const size_t last = Path.rfind(Delimiter);
    // A backslash at 0 is the root of \a, and cutting there would leave nothing.
    if (last == std::wstring_view::npos || last == 0) return std::wstring(Path);
    return std::wstring(Path.substr(0, last));
}

bool IsAbsolutePath(std::wstring_view Path) {
    return !Path.empty() && (Path.front() == Delimiter || Path.find(L':') != std::wstring_view::npos);
}

std::wstring MakeRelativePath(std::wstring_view Base, std::wstring_view Path) {
    const std::wstring base = AppendPathDelimiter(Base);
    if (rtl::AnsiSameText(base, AppendPathDelimiter(Path))) return std::wstring();
    if (IsSameOrSubDir(Base, Path)) return std::wstring(Path.substr(base.size()));
    return std::wstring(Path);
}

std::wstring MakeAbsolutePath(std::wstring_view Base, std::wstring_view Path) {
    if (IsAbsolutePath(Path)) return std::wstring(Path);
    return AppendPathDelimiter(Base) + std::wstring(Path);
}

std::wstring ExpandRelativePath(std::wstring_view Path) {
    if (Path.empty() || IsAbsolutePath(Path)) return std::wstring(Path);
    const std::wstring path(Path);
    std::wstring full = rtl::FullPathName(path);
    return full.empty() ? path : full;
}

std::wstring FindExistingDir(std::wstring_view Path, std::wstring_view Default) {
    if (Path.empty() || !IsAbsolutePath(Path)) return std::wstring(Default);
    std::wstring candidate(Path);
    if (DirectoryExists(candidate)) return candidate;
    // Of a UNC path only the full folder was tried; its parents are not searched.
    if (candidate.starts_with(L"\\\\")) return std::wstring(Default);
    const std::wstring_view drive = DriveOf(Path);
    while (!candidate.empty() && !DirectoryExists(candidate)) {
        // C:\a\b is tried as C:\a and then as C:, and when the drive itself is missing the climb
        // ends here.
        if (candidate == drive) return std::wstring(Default);
        std::wstring parent = GetParentDir(candidate);
        // \missing, C:missing or ab: have no parent to go to.
        if (parent == candidate) return std::wstring(Default);
        candidate = std::move(parent);
    }
    // GetParentDir takes the one character of a lone backslash away, which leaves an empty
    // candidate.
    return candidate.empty() ? std::wstring(Default) : candidate;
}

bool IsValidFileName(std::wstring_view Name) {
    for (wchar_t c : Name)
        if (IsForbidden(c)) return false;
    return true;
}

std::wstring ReplaceIllegalChars(std::wstring_view Name, wchar_t C) {
    std::wstring result(Name);
    for (wchar_t& c : result)
        if (IsForbidden(c)) c = C;
    return result;
}

bool NotSpecialDirEx(std::wstring_view Name, std::wstring_view Chars) {
    if (!NotSpecialDir(Name)) return false;
    // The empty test comes first because front() is undefined for an empty view; an empty name
    // passes.
    return Name.empty() || Chars.find(Name.front()) == std::wstring_view::npos;
}

bool NotSpecialDir(std::wstring_view Name) { return Name != L"." && Name != L".."; }

bool ForceDirectories(std::wstring_view Dir) {
    std::wstring dir(Dir);
    while (dir.size() > 3 && EndsWithDelimiter(dir)) dir.pop_back();
    if (dir.empty()) return false;
    if (DirectoryExists(dir)) return true;
    if (sysfile::Attributes(dir) != INVALID_FILE_ATTRIBUTES) return false;  // a file of that name
    const DWORD rc = sysfile::CreateDirTree(dir);
    // ERROR_ALREADY_EXISTS counts as success because the folder may have appeared since the checks
    // above; the last test makes sure that the name now is a folder.
    return (rc == ERROR_SUCCESS || rc == ERROR_ALREADY_EXISTS) && DirectoryExists(dir);
}
