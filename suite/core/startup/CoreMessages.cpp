/*
 * Passes each core message to the handler the program installed, or to a plain Windows box while
 * none is set.
 */
#include "suite/core/startup/CoreMessages.h"

#include <windows.h>

namespace {

// Set at start-up on the main thread, read afterwards.
TCoreErrorBox errorBox;
TCoreRetryQuestion retryQuestion;

}  // namespace

void SetCoreMessageHandlers(TCoreErrorBox newErrorBox, TCoreRetryQuestion newRetryQuestion) {
    errorBox = std::move(newErrorBox);
    retryQuestion = std::move(newRetryQuestion);
}

void ShowCoreErrorBox(const std::wstring& text) {
    if (errorBox) {
        errorBox(text);
        return;
    }
    // A null caption makes Windows title the box "Error". It has no owner window, so the flags
    // bring it to the front.
    MessageBoxW(nullptr, text.c_str(), nullptr, MB_OK | MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND);
}

bool AskCoreRetry(const std::wstring& text) {
    if (retryQuestion) return retryQuestion(text);
    // Cancel, closing the box and a box that could not be shown (result 0) all count as no retry.
    return MessageBoxW(nullptr, text.c_str(), nullptr, MB_RETRYCANCEL | MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND) ==
           IDRETRY;
}
