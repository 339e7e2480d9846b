#pragma once
// The few messages core routines show (a help viewer that cannot start, a missing volume, a
// drive without label). The suite's message form lives above the core, so a program hands its
// message functions in at start-up; until then a plain Windows message box is shown.
#include <functional>
#include <string>

using TCoreErrorBox = std::function<void(const std::wstring& text)>;
// True when the user chose Retry.
using TCoreRetryQuestion = std::function<bool(const std::wstring& text)>;

// Empty functions put back the plain message boxes.
void SetCoreMessageHandlers(TCoreErrorBox errorBox, TCoreRetryQuestion retryQuestion);

void ShowCoreErrorBox(const std::wstring& text);
bool AskCoreRetry(const std::wstring& text);
