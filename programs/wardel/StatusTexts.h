#pragma once
// The texts of Wardel's status: the watched folders the status dialog lists, the countdown to
// the next backup and the count of changed files, as the main window, the tray tip and the
// status dialog show them.
#include <string>
#include <vector>

// "Directories to be monitored" and one numbered line per folder; that monitoring is not
// active when there is none.
std::wstring MonitoredFoldersText(const std::vector<std::wstring>& dirs);
// The time left of `interval` seconds ("4 m 10 s"); "on demand" without an interval.
std::wstring CountdownText(int interval, int left);
// "No files", "1 file", "%u files".
std::wstring FileCountText(int count);
// The status dialog's two lines: the countdown and the changed files.
std::wstring NextBackupLine(int interval, int left);
std::wstring ChangedFilesLine(int count);
