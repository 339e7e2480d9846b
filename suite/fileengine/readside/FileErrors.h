#pragma once
// One line of text for a result code of the copy engine (ExtFileTools.h): severity, the error
// number's text and the operation, with a file name and extra information when given, e.g.
//   Warning - Attributes could not be set: "C:\a.txt" (abc) (-> Copy)
#include <cstdint>
#include <string>

// FileName and Info may be empty; Info shows only with a FileName.
std::wstring GetCopyErrorText(std::uint32_t ErrorCode, const std::wstring& FileName = {},
                              const std::wstring& Info = {});
