#pragma once
// Rebbo's work: wait until the program named by the first argument (in Rebbo's own folder) has
// ended, then start it again with the remaining arguments.
#include <string>
#include <vector>

namespace rebbo {

// The program path: Rebbo's folder joined with the first argument.
std::wstring ProgramPath(const std::wstring& ownFolder, const std::wstring& name);
// Arguments 2 and following, each followed by one blank; one that holds a blank, a tab or a
// double quote is put in double quotes (inner ones doubled).
std::wstring Parameters(const std::vector<std::wstring>& args);
// Waits in 100 ms pauses, at most 100 of them; true as soon as no process runs from the path.
bool WaitUntilEnded(const std::wstring& programPath);
// The whole run for the arguments after Rebbo's own name; the failure message when the program
// does not end in time or cannot be started again.
void Run(const std::wstring& ownFolder, const std::vector<std::wstring>& args);

}  // namespace rebbo
