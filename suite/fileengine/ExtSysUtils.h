#pragma once
// One line of text for a Windows error code or an HRESULT: the system's description followed by
// the code as eight upper-case hexadecimal digits, " (0x80070005)".
#include <cstdint>
#include <string>

std::wstring SystemErrorMessage(std::int32_t errorCode);
// The same for a given Windows major version: up to 5 the text comes from the code's facility.
std::wstring SystemErrorMessage(std::int32_t errorCode, unsigned windowsMajorVersion);

// The suite's own facilities in bits 16 and up of returned codes.
constexpr unsigned kFacilityShFileOperation = 128;
constexpr unsigned kFacilityShellExecute = 129;
