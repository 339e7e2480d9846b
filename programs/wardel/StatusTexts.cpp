/*
 * Builds status texts from plain values without keeping any state; the two line functions put a
 * prefix or suffix around CountdownText and FileCountText.
 */
#include "programs/wardel/StatusTexts.h"

#include "platform/i18n/Translate.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/fileengine/readside/CountText.h"

std::wstring MonitoredFoldersText(const std::vector<std::wstring>& dirs) {
    if (dirs.empty()) return _(L"The monitoring is not active!");
    std::wstring text = _(L"Directories to be monitored");
    int n = 0;
    for (const std::wstring& dir : dirs) text += L"\r\n" + OrdinalStr(++n) + _(L"Directory") + L": " + dir;
    return text;
}

std::wstring CountdownText(int interval, int left) {
    // The interval alone decides this; `left` is ignored without one.
    if (interval <= 0) return _(L"on demand");
    const int t = left;
    // Units get coarser as time grows: 3725 gives "1 h 2 m", 754 gives "12 m", 250 gives "4 m 10
    // s". The remainder is cut off, not rounded.
    if (t >= 3600) return std::to_wstring(t / 3600) + L" h " + std::to_wstring((t / 60) % 60) + L" m";
    if (t >= 600) return std::to_wstring(t / 60) + L" m";
    if (t >= 60) return std::to_wstring(t / 60) + L" m " + std::to_wstring(t % 60) + L" s";
    return std::to_wstring(t) + L" s";
}

std::wstring FileCountText(int count) {
    return FormatCountText(_(L"No files"), _(L"1 file"), _(L"%u files"), count, true);
}

std::wstring NextBackupLine(int interval, int left) { return _(L"Next backup: ") + CountdownText(interval, left); }

std::wstring ChangedFilesLine(int count) { return FileCountText(count) + L" " + _(L"recognized as changed"); }
