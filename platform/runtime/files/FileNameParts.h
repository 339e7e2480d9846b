#pragma once
// The parts of a file name: the name after the last "\" or
// ":", the folder up to and including it, and the drive ("C:" or "\\server\share").
#include <string>
#include <string_view>

namespace rtl {

std::wstring ExtractFileName(std::wstring_view path);
// With its trailing "\" (or ":"); empty when the path has neither.
std::wstring ExtractFilePath(std::wstring_view path);
// "C:" for a drive path, "\\server\share" for a UNC path, empty otherwise.
std::wstring ExtractFileDrive(std::wstring_view path);

}  // namespace rtl
