/*
 * Splits a command line in one left-to-right pass, building each argument character by character
 * with its quotes removed. An unclosed quote runs to the end of the line.
 */
#include "platform/runtime/text/CommandLine.h"

#include <windows.h>

namespace rtl {

std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine) {
    std::vector<std::wstring> args;
    size_t i = 0;
    const size_t n = commandLine.size();
    while (true) {
        while (i < n && (commandLine[i] == L' ' || commandLine[i] == L'\t')) ++i;
        if (i >= n) break;
        std::wstring arg;
        bool quoted = false;
        for (; i < n; ++i) {
            wchar_t c = commandLine[i];
            if (c == L'"') {
                // Only inside quotes does a pair stand for one quote: "a""b" gives a"b, while a
                // lone "" opens and closes, leaving an empty argument.
                if (quoted && i + 1 < n && commandLine[i + 1] == L'"') {
                    arg += L'"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
            } else if (!quoted && (c == L' ' || c == L'\t')) {
                break;
            } else {
                arg += c;
            }
        }
        args.push_back(std::move(arg));
    }
    return args;
}

std::vector<std::wstring> ProgramArguments() {
    const wchar_t* line = GetCommandLineW();
    std::vector<std::wstring> args = SplitCommandLine(line ? line : L"");
    // The program path is split off by the same rules; erasing from an empty vector would be
    // undefined.
    if (!args.empty()) args.erase(args.begin());
    return args;
}

}  // namespace rtl
