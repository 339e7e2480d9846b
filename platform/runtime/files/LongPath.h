#pragma once
// Long paths: Windows opens a path past MAX_PATH only in its "\\?\" form, and its temporary-name
// function writes into a buffer of MAX_PATH characters. The suite's file functions go through
// these instead.
#include <windows.h>

#include <string>
#include <string_view>

namespace rtl {

// Paths of 248 characters or more get "\\?\" (drive paths) or "\\?\UNC\" (network paths);
// shorter, relative and already prefixed paths stay as they are. Not normalised.
std::wstring ExtendedLengthPath(const std::wstring& path);

// Creates an empty file of a new name in `folder` (no trailing backslash needed): `prefix`, a
// number in hexadecimal and ".tmp", as the system's temporary names are, but for folders of
// any length. Returns its full name (without the long-path prefix), or an empty string with
// `error` set.
std::wstring CreateTempFileIn(const std::wstring& folder, std::wstring_view prefix, DWORD& error);

}  // namespace rtl
