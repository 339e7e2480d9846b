#pragma once
// What the uninstaller removes and starts, one step each: the setup's uninstaller in the
// program folder, the logon link, the registry key of the current user.
#include <string>

// The first file of `folder` (with trailing backslash) named "unins" + three characters +
// ".exe", as folder + name; empty when there is none. Folders do not count.
std::wstring FindUninstaller(const std::wstring& folder);

// Deletes "Corvex.lnk" from the user's Startup folder when the folder is known; failures are
// not reported.
void RemoveLogonLink();

// Deletes "Software\Corvane6" of the current user with all its sub-keys; failures are not
// reported.
void DeleteUserSettingsKey();

// Starts the uninstaller with the verb "open"; 0 on success, else the shell's result (32 or less).
int StartUninstaller(const std::wstring& path);
