#pragma once
// What a desktop shortcut or a scheduled task of Quilmar starts the unattended backup with.
#include <string>

// The profile key, quoted when it holds a blank or a double quote, followed by `options`
// (which begin with a blank). Read back with the suite's command-line splitter it gives the key.
std::wstring UnattendedArguments(const std::wstring& profile, const std::wstring& options);

// The argument line of an existing task of `profile` with the key quoted as UnattendedArguments
// quotes it: a line that begins with the bare key (written before keys were quoted) gets the
// quoted key; any other line stays as it is.
std::wstring RequoteTaskArguments(const std::wstring& line, const std::wstring& profile);

// False for a key that the command line would read as an option (it begins with "/" or "-").
bool IsUnattendedProfileKey(const std::wstring& profile);

// Moves the profile folder `source` into the place of the empty folder `target` (the folder
// itself becomes `target`, nothing is merged) and creates `source` again, empty. A target that
// holds anything is refused with HRESULT_FROM_WIN32(ERROR_DIR_NOT_EMPTY) before anything moves;
// after a failed move the target exists again.
long MoveProfileFolder(void* owner, const std::wstring& source, const std::wstring& target);
