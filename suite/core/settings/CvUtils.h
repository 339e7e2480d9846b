#pragma once
// What the suite's tools know about the outside backup program: where "Corvex.exe" and its
// settings are, taking over settings files of older versions, the texts of its exit codes,
// help, captions and about texts.
#include <cstdint>
#include <string>

#include "platform/ui/controls/PopupMenu.h"
#include "platform/ui/windows/Window.h"
#include "platform/win32/Handles.h"
#include "suite/core/ui/StyleUtils.h"

std::wstring GetBackupProgramIniPath(const std::wstring& defaultPath);
// Full paths only: PrgPath + "Corvex.exe", else the registry value "Program"; empty when missing.
std::wstring GetBackupProgramExePath();
void GetBackupProgramFolders(std::wstring& settingsDir, std::wstring& documentsDir, std::wstring& programFilesDir);
// False also when the copy failed (the partly written copy is removed).
bool MigrateOldSettingsFile(const std::wstring& baseDir, const std::wstring& fileName);
bool MigrateUserSettingsFile(const std::wstring& fileName);
std::wstring GetDefaultLogDir();

std::wstring GetBackupResultText(int code);
// The backup program's result from a wait result marked with bit 0x20000000: the low 8 bits,
// except that a failure whose low byte is 0 (256, 0xC0000100, ...) stays a failure (the
// unmarked code, which reads as "Unexpected error") instead of becoming 0.
std::uint32_t BackupResultFromMarkedExit(std::uint32_t marked);

std::wstring GetHelpFileName();
void ShowHelpTopic(const std::wstring& topic);

std::wstring MakeWindowCaption(const std::wstring& text, const std::wstring& fileName);
std::wstring GetUserNameText();
std::wstring GetBitnessSuffix();
std::wstring GetProgramTitle(int count);
// The about text: the program's title with `count` version fields, `extra`, the copyright, and
// `otherExe`'s name and version (`count` fields) when its version information can be read.
std::wstring GetProgramInfoText(const std::wstring& otherExe, const std::wstring& extra, int count);
std::wstring GetCopyrightText();
std::wstring GetCopyrightTextEx();

std::wstring OrdinalStr(int n);
// Empty before 2000-01-01; else the date and short time in the suite's formats.
std::wstring DateTimeToDisplayStr(double value);
// -1, 0 or 1 comparing two date-time texts; a text that does not convert counts as day 0.
int CompareDateTimeStrings(const std::wstring& s1, const std::wstring& s2);

// Switches the tooltips of every control below `parent`, at every depth, on or off.
void SetShowHints(ui::Window& parent, bool show);
// Makes `menu` owner-drawn and gives every item, at every depth, the two handlers.
void SetPopupMenuOwnerDraw(ui::PopupMenu& menu, const ui::MenuDrawItemEvent& onDrawItem,
                           const ui::MenuMeasureItemEvent& onMeasureItem);
// What every owner-drawn menu item begins with: the background in the style's menu colours
// (highlighted when selected) and, for a separator, a line of `lineColor` across the middle,
// `inset` pixels from both ends. True for a separator, which needs nothing more.
bool DrawMenuItemBackground(HDC dc, const ui::MenuItem& item, const RECT& rect, bool selected, TColor lineColor, int inset);
// The system's menu font at the density of `form`, for menus measured at `baseDpi`; a
// `weight` other than 0 replaces its weight.
w32::Font CreateScaledMenuFont(int baseDpi, const ui::Window& form, LONG weight = 0);
