// A program that runs the suite's start-up steps for the translation and reports what they
// fixed: one line each for CfgFileName, CfgSubDir, LangCode, LangId (hex), the catalog
// language in use and the translation of "Task not found", into the file named by PROBE_OUT.
#include <windows.h>

#include <string>

#include "platform/i18n/Translate.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/startup/InitProg.h"
#include "suite/core/startup/LangUtils.h"

namespace {

std::wstring Env(const wchar_t* name) {
    wchar_t value[4096]{};
    DWORD n = GetEnvironmentVariableW(name, value, 4096);
    return n > 0 && n < 4096 ? std::wstring(value, n) : std::wstring();
}

}  // namespace

int wmain() {
    if (!Env(L"PROBE_LOCALE").empty()) i18n::SetLocaleFolder(Env(L"PROBE_LOCALE"));
    SetTranslationExclusions();
    std::wstring folder = GetBackupProgramIniPath(L"Corvex6\\");
    InitTranslation(folder, L"Corvex.cfg", {kRuntimeTextDomain, L"Units"});
    wchar_t id[16];
    swprintf(id, 16, L"%04X", static_cast<unsigned>(LangId));
    std::wstring text = CfgFileName + L"\n" + CfgSubDir + L"\n" + LangCode + L"\n" + id + L"\n" +
                        i18n::CurrentLanguage() + L"\n" + _(L"Task not found") + L"\n";
    HANDLE file = CreateFileW(Env(L"PROBE_OUT").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 2;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
    return 0;
}
