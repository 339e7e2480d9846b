#pragma once
// One line of text for a Windows error code or an HRESULT: the system's description followed by
// the code as eight upper-case hexadecimal digits, " (0x80070005)".
#include <cstdint>
#include <string>

std::wstring SystemErrorMessage(std::int32_t errorCode);
