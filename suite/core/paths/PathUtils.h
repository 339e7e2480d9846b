#pragma once
// Path names of the whole suite: trailing delimiters, extensions, joining and splitting,
// relative and absolute forms, the nearest existing folder, shortening for display, and the
// characters Windows forbids in file names. Only FindExistingDir, ExpandRelativePath and
// ForceDirectories look at the file system or the current directory; the rest works on text.
#include <string>
#include <string_view>

std::wstring AppendPathDelimiter(std::wstring_view Path);
// Equal folders after AppendPathDelimiter, compared as file names without regard to case.
bool SameDirName(std::wstring_view DirA, std::wstring_view DirB);
// The same with the locale's case-insensitive comparison; false whenever DirA is empty.
bool IsSameDir(std::wstring_view DirA, std::wstring_view DirB);
// `Path` is `Dir` or lies below it; false for an empty `Dir`.
bool IsSameOrSubDir(std::wstring_view Dir, std::wstring_view Path);

// The text after the last "." of the last path element, without the dot.
std::wstring ExtractExt(std::wstring_view Name);
std::wstring RemoveExt(std::wstring_view Name);
// `Ext` with or without its dot; an empty `Ext` removes the extension.
std::wstring ChangeExt(std::wstring_view Name, std::wstring_view Ext);
// Mode 0: append `Ext` unless `Name` has it already (any case); 1: ChangeExt; other: append.
std::wstring AddExt(std::wstring_view Name, std::wstring_view Ext, int Mode);
std::wstring JoinPath(std::wstring_view Path, std::wstring_view Name);
// `Name` (with "." + DefExt when it has no dot at all) in `Dir`, unless `Name` is absolute.
std::wstring MakeFileName(std::wstring_view Dir, std::wstring_view Name, std::wstring_view DefExt);
// At most `MaxLen` characters: middle folders replaced by "...", or "..." and the path's end.
std::wstring ShortenPathName(std::wstring_view Path, int MaxLen);
// C:\a\b\ gives C:\a; C:\a gives C:; \a and a are returned unchanged.
std::wstring GetParentDir(std::wstring_view Path);
// Begins with "\" or holds a ":".
bool IsAbsolutePath(std::wstring_view Path);
// `Path` relative to `Base` when it lies below it; empty for `Base` itself; else `Path`.
std::wstring MakeRelativePath(std::wstring_view Base, std::wstring_view Path);
std::wstring MakeAbsolutePath(std::wstring_view Base, std::wstring_view Path);
// A relative `Path` expanded against the current directory.
std::wstring ExpandRelativePath(std::wstring_view Path);
// `Path` or its nearest existing parent folder; `Default` for an empty, relative or UNC path,
// or when no parent exists.
std::wstring FindExistingDir(std::wstring_view Path, std::wstring_view Default);
// Creates `Dir` with all its parents; true when it is a folder afterwards (also when it was one).
bool ForceDirectories(std::wstring_view Dir);

// No control character and none of " * / : < > ? \ |.
bool IsValidFileName(std::wstring_view Name);
std::wstring ReplaceIllegalChars(std::wstring_view Name, wchar_t C);
// Neither "." nor ".." and not beginning with one of `Chars`.
bool NotSpecialDirEx(std::wstring_view Name, std::wstring_view Chars);
bool NotSpecialDir(std::wstring_view Name);
