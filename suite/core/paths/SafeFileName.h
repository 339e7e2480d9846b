#pragma once
// Names from outside (a device's objects, a foreign archive's entries) as names on disk: a colon
// would write into an alternate data stream, a device name (CON, NUL, COM1, ...) would open the
// device, trailing dots and blanks would be dropped by the system.
#include <string>

// Illegal and control characters become "_", "." and ".." become "_" and "__", trailing dots
// and blanks become "_", a reserved device name (CON, NUL, COM0 to COM9 and COM¹ to COM³, the
// same with LPT, ... with or without extension) gets "_" in front, an empty name is "_". A name
// that is already safe comes back unchanged.
std::wstring SafeFileName(const std::wstring& name);

// Every element of a relative path ("\"-separated) made safe by SafeFileName; empty elements
// stay empty, so a trailing "\" still marks a folder.
std::wstring SafeRelativePath(const std::wstring& path);
