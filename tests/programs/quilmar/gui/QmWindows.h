#pragma once
// Reading and driving the windows of a running quilmar.exe from a test process: controls of
// another process answer through messages sent with a time limit.
#include <windows.h>

#include <string>

namespace test {

HWND MainWindowOf(DWORD pid);
// The main window of process `pid` once it shows the backup folder `backupDir`, with its button
// `caption` in `button`; null when that does not happen within a minute.
HWND WaitForMainWindow(DWORD pid, const std::wstring& backupDir, const std::wstring& caption, HWND& button);
// The visible top-level window of the process with that title, or null.
HWND WindowTitled(DWORD pid, const std::wstring& title);
bool IsChecked(HWND box);
std::wstring RemoteText(HWND control);
void SetRemoteText(HWND control, const std::wstring& text);
bool HasEditWithText(HWND parent, const std::wstring& text);
// The control of class `cls` just below the label `label` of `dialog` (left edges aligned).
HWND ControlBelow(HWND dialog, const std::wstring& label, const wchar_t* cls);
// The first button right beside the edit field of `window` that shows `fieldText` (the glyph
// buttons have no caption to find them by); null when there is none.
HWND ButtonBesideField(HWND window, const std::wstring& fieldText);
// Chooses page `index` of the main window's options as a user would: a click on the first
// page's tab, then presses of the right arrow key; again when a click went to the window before
// it was ready for it. The first control of class `cls` that then shows, or null.
HWND ShowOptionsPage(HWND main, int index, const wchar_t* cls);
// Selects a combo-box item as a user would: the selection and the notification to its parent.
void SelectComboItem(HWND combo, int index);
int ComboIndex(HWND combo);

// The suite's directory chooser of process `pid` once it shows with `title`; null after 30 s.
HWND WaitForChooser(DWORD pid, const std::wstring& title);
// Types `dir` into the chooser's directory field, as a user would, and presses OK.
void ChooseFolder(HWND chooser, const std::wstring& dir);
void CancelChooser(HWND chooser);

}  // namespace test
