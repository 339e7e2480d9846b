#pragma once
// A plain error box for the few core routines that report to the user before or without the
// suite's message form. In test builds, SUITE_TEST_MESSAGE_LOG names a file that records each
// box ("kind|caption|text|answer" as a UTF-8 line) and answers it, so no test waits for a person;
// a retry question is answered with the next letter of SUITE_TEST_RETRY_ANSWERS ("R" retry,
// "C" cancel; cancel when the letters run out).
#include <string>

void ShowPlainErrorBox(const std::wstring& caption, const std::wstring& text);
// A retry question; true when the user chose Retry.
bool AskRetryPlain(const std::wstring& caption, const std::wstring& text);
