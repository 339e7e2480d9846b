#pragma once
// A plain error box for the few core routines that report to the user before or without the
// suite's message form. In test builds, SUITE_TEST_MESSAGE_LOG names a file that records each
// box ("kind|caption|text|answer" as a UTF-8 line) and answers it, so no test waits for a person.
#include <string>

void ShowPlainErrorBox(const std::wstring& caption, const std::wstring& text);
