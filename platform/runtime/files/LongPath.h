#pragma once
// Long paths: Windows opens a path past MAX_PATH only in its "\\?\" form, and its temporary-name
// function writes into a buffer of MAX_PATH characters. The suite's file functions go through
// these instead.
#include <windows.h>

#include <string>
#include <string_view>

namespace rtl {

// The form of `path` to hand to the system. A path whose full form has 248 characters or more
// becomes that full form (GetFullPathName: "/" turned into "\", relative and drive-relative
// paths such as "C:x" completed, "." and ".." resolved) with "\\?\" in front, or "\\?\UNC\" in
// place of a network path's two backslashes: the prefix switches off the system's own
// translations, so they are done first. A path whose full form is shorter becomes that form
// when it was long itself, and otherwise stays as it is, as do paths that already carry "\\?\" or
// name a device ("\\.\").
std::wstring ExtendedLengthPath(const std::wstring& path);

// The full form of `path` (GetFullPathName of any length); empty when the system refuses it.
std::wstring FullPathName(const std::wstring& path);

// Creates an empty file of a new name in `folder` (no trailing backslash needed): `prefix`, a
// number in hexadecimal and ".tmp", as the system's temporary names are, but for folders of
// any length. Returns its full name (without the long-path prefix), or an empty string with
// `error` set.
std::wstring CreateTempFileIn(const std::wstring& folder, std::wstring_view prefix, DWORD& error);

}  // namespace rtl
