#pragma once
// The suite's own command-line splitting. Blanks and tabs separate arguments, a double quote
// toggles quoting, two double quotes inside quotes are one double quote, and a backslash is an
// ordinary character. This is the exact inverse of the quoting the suite writes; the C run-time's
// argv and CommandLineToArgvW treat a backslash before a quote as an escape and would let a
// folder such as "D:\My Data\" swallow the next option, so never read options through them.
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

// Every argument of `commandLine`; a quoted empty argument ("") is kept as an empty one.
std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);

// The running program's arguments from GetCommandLineW, without the program's own path.
std::vector<std::wstring> ProgramArguments();

}  // namespace rtl
