// Rebbo: restarts the program named on its command line once that program has ended. It has no
// window of its own and always ends with exit code 0.
#include <windows.h>

#include <string>
#include <vector>

#include "programs/helpers/rebbo/Restart.h"
#include "suite/core/InitProg.h"

namespace {

// The suite's own splitting of a command line: blanks separate, a double quote toggles quoting,
// two quotes inside quotes are one; no backslash escapes. The program's name is dropped.
std::vector<std::wstring> ProgramArguments() {
    std::vector<std::wstring> args;
    const wchar_t* p = GetCommandLineW();
    bool first = true;
    while (*p) {
        while (*p == L' ' || *p == L'\t') ++p;
        if (!*p) break;
        std::wstring arg;
        bool quoted = false;
        for (; *p && (quoted || (*p != L' ' && *p != L'\t')); ++p) {
            if (*p == L'"') {
                if (quoted && p[1] == L'"') {
                    arg += L'"';
                    ++p;
                } else {
                    quoted = !quoted;
                }
            } else {
                arg += *p;
            }
        }
        if (!first) args.push_back(arg);
        first = false;
    }
    return args;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    rebbo::Run(PrgPath, ProgramArguments());
    return 0;
}
