#include "programs/helpers/rebbo/Restart.h"

#include <windows.h>
#include <shellapi.h>

#include "programs/helpers/rebbo/RestartMessage.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/startup/CommandOptions.h"
#include "suite/core/system/WinApiUtils.h"

namespace rebbo {
namespace {

constexpr DWORD kPauseMs = 100;
constexpr int kMaxPauses = 100;

}  // namespace

std::wstring ProgramPath(const std::wstring& ownFolder, const std::wstring& name) { return JoinPath(ownFolder, name); }

std::wstring Parameters(const std::vector<std::wstring>& args) {
    std::wstring parameters;
    // Quoted as the suite's command-line splitting reads them back: a folder with a blank stays
    // one argument.
    for (std::size_t i = 1; i < args.size(); ++i) parameters += MakeQuotedStr(args[i], L" \t\"") + L' ';
    return parameters;
}

bool WaitUntilEnded(const std::wstring& programPath) {
    for (int pause = 0; pause < kMaxPauses; ++pause) {
        Sleep(kPauseMs);
        if (!IsProcessRunning(programPath, true)) return true;
    }
    return false;
}

void Run(const std::wstring& ownFolder, const std::vector<std::wstring>& args) {
    if (args.empty()) return;
    std::wstring path = ProgramPath(ownFolder, args[0]);
    if (!WaitUntilEnded(path)) {
        ShowRestartFailedMessage();
        return;
    }
    std::wstring parameters = Parameters(args);
    // The shell's result is a number above 32 on success, an error code otherwise.
    HINSTANCE started = ShellExecuteW(nullptr, L"open", path.c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL);
    if (reinterpret_cast<INT_PTR>(started) <= 32) ShowRestartFailedMessage();
}

}  // namespace rebbo
