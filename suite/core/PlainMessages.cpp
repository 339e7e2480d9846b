#include "suite/core/PlainMessages.h"

#include <windows.h>

#include "platform/runtime/Unicode.h"
#include "platform/win32/Handles.h"

namespace {

#ifdef SUITE_TEST_SEAMS
bool AnsweredBySeam(const std::wstring& caption, const std::wstring& text) {
    wchar_t path[MAX_PATH]{};
    DWORD n = GetEnvironmentVariableW(L"SUITE_TEST_MESSAGE_LOG", path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    w32::FileHandle file(CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr));
    if (!file) return true;
    std::string line = rtl::WideToUtf8(L"error|" + caption + L"|" + text + L"|OK\n");
    DWORD written = 0;
    WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    return true;
}
#endif

}  // namespace

void ShowPlainErrorBox(const std::wstring& caption, const std::wstring& text) {
#ifdef SUITE_TEST_SEAMS
    if (AnsweredBySeam(caption, text)) return;
#endif
    MessageBoxW(nullptr, text.c_str(), caption.c_str(),
                MB_OK | MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND | MB_DEFBUTTON1);
}
