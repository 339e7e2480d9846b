/*
 * Shows an error box or a retry question through MessageBoxW without an owner window. When built
 * with SUITE_TEST_SEAMS, both functions first look for the log variable and, if it is set, record
 * the message and return an answer instead of opening a box.
 */
#include "suite/core/PlainMessages.h"

#include <windows.h>

#include "platform/runtime/Unicode.h"
#include "platform/win32/Handles.h"

namespace {

#ifdef SUITE_TEST_SEAMS
// False means that no usable log path is set and the box is to be shown. With such a path the
// result is true even if the file cannot be opened, so no box opens then either.
bool AnsweredBySeam(const wchar_t* kind, const std::wstring& caption, const std::wstring& text,
                    const wchar_t* answer) {
    wchar_t path[MAX_PATH]{};
    DWORD n = GetEnvironmentVariableW(L"SUITE_TEST_MESSAGE_LOG", path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    w32::FileHandle file(CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr));
    if (!file) return true;
    std::string line = rtl::WideToUtf8(std::wstring(kind) + L"|" + caption + L"|" + text + L"|" + answer + L"\n");
    DWORD written = 0;
    WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    return true;
}
// The next answer to a retry question: true for "R"; the letter is used up.
bool NextRetryAnswer() {
    wchar_t answers[256]{};
    DWORD n = GetEnvironmentVariableW(L"SUITE_TEST_RETRY_ANSWERS", answers, 256);
    if (n == 0 || n >= 256) return false;
    bool retry = answers[0] == L'R' || answers[0] == L'r';
    // With "RC" this call returns true and leaves "C"; after the last letter the variable is
    // removed, and later calls find nothing and answer Cancel.
    SetEnvironmentVariableW(L"SUITE_TEST_RETRY_ANSWERS", n > 1 ? answers + 1 : nullptr);
    return retry;
}
#endif

}  // namespace

void ShowPlainErrorBox(const std::wstring& caption, const std::wstring& text) {
#ifdef SUITE_TEST_SEAMS
    if (AnsweredBySeam(L"error", caption, text, L"OK")) return;
#endif
    MessageBoxW(nullptr, text.c_str(), caption.c_str(),
                MB_OK | MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND | MB_DEFBUTTON1);
}

bool AskRetryPlain(const std::wstring& caption, const std::wstring& text) {
#ifdef SUITE_TEST_SEAMS
    wchar_t path[MAX_PATH]{};
    if (GetEnvironmentVariableW(L"SUITE_TEST_MESSAGE_LOG", path, MAX_PATH)) {
        bool retry = NextRetryAnswer();
        AnsweredBySeam(L"retry", caption, text, retry ? L"Retry" : L"Cancel");
        return retry;
    }
#endif
    return MessageBoxW(nullptr, text.c_str(), caption.c_str(),
                       MB_RETRYCANCEL | MB_ICONWARNING | MB_TOPMOST | MB_SETFOREGROUND) == IDRETRY;
}
