/*
 * Checks the text made for a system error code: the system's message followed by the code in eight
 * hexadecimal digits, or the code alone when the system has no message.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "suite/fileengine/ExtSysUtils.h"

namespace {

// The system's own text, read here independently of the code under test.
std::wstring SystemText(std::uint32_t code) {
    wchar_t buffer[1024] = {};
    // Without FORMAT_MESSAGE_IGNORE_INSERTS a message with placeholders would fail, as no
    // arguments are given. An unknown code returns 0 characters and so an empty text.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer, 1024, nullptr);
    std::wstring text(buffer, n);
    while (!text.empty() && (text.back() <= L' ' || text.back() == L'.')) text.pop_back();
    return text;
}

std::wstring Hex(std::uint32_t code) {
    wchar_t buffer[16];
    swprintf(buffer, 16, L"0x%08X", code);
    return buffer;
}

TEST(SystemErrorMessage, SystemTextAndEightUpperCaseDigits) {
    for (std::uint32_t code : {5u, 2u, 112u, 0x80070005u, 0x80004005u, 0x8007000Eu}) {
        ASSERT_FALSE(SystemText(code).empty()) << code;
        EXPECT_EQ(SystemErrorMessage(static_cast<std::int32_t>(code)), SystemText(code) + L" (" + Hex(code) + L")");
    }
    // The tail is 13 characters long: a blank, two brackets, "0x" and eight digits.
    EXPECT_EQ(SystemErrorMessage(5).substr(SystemErrorMessage(5).size() - 13), L" (0x00000005)");
    const std::wstring hr = SystemErrorMessage(static_cast<std::int32_t>(0x80070005u));
    EXPECT_EQ(hr.find(L'-'), std::wstring::npos);
    EXPECT_EQ(hr.substr(hr.size() - 13), L" (0x80070005)");
}

TEST(SystemErrorMessage, CodeWithoutSystemText) {
    // If the system knew this code, the next check would test the wrong form.
    ASSERT_TRUE(SystemText(0x12345678u).empty());
    EXPECT_EQ(SystemErrorMessage(0x12345678), L"Error code = 0x12345678");
}

}  // namespace
