#pragma once
// Device object names as names on disk: a device may name an object "..", "a:b", "x\y", "CON"
// or "name.", none of which may become a path element of a backup.
#include <string>

// Illegal and control characters become "_", "." and ".." become "_" and "__", trailing dots
// and blanks become "_", a reserved device name (CON, NUL, COM1, ... with or without extension)
// gets "_" in front, an empty name is "_". A name that is already safe comes back unchanged.
std::wstring SafeFileName(const std::wstring& name);
