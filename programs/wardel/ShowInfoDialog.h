#pragma once
// The status dialog opened from the notification-area icon: a text, two status lines that the
// caller refreshes while it is open, and buttons to close it, open the main window, list the
// changed files and start a backup at once.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Fills the list with the texts to show.
using TGetStrings = std::function<void(std::vector<std::wstring>& list)>;

// Results besides the usual ones: the "start immediate backup" button.
constexpr int kInfoResultStart = 11;

// Runs the dialog modally and returns its result. `pos` with both coordinates below 0 centres
// it on the main window; otherwise it is the top-left (or with `bottomRight` the bottom-right)
// corner, kept inside the work area. Without `getFileList` the list and start buttons are hidden.
int ShowInfoDialog(const std::wstring& titel, const std::wstring& infoText, const std::wstring& buttonText, POINT pos,
                   bool bottomRight, bool showDesktopBtn, bool showStat, const TGetStrings& getFileList);
// Shows both status lines of the open dialog; nothing without one.
void UpdateInfoDialogStatus(const std::wstring& timeStatus, const std::wstring& fileStatus);
// The open dialog is brought to the front; false when none is open.
bool ActivateInfoDialog();

// Where the dialog opened from the notification-area icon puts its bottom-right corner, near
// the end of the taskbar: `edge` is the taskbar's ABE_ edge (-1: no taskbar found), `work` the
// work area of the monitor under the mouse, `offset` the distance, already scaled to the DPI.
POINT StatusDialogAnchor(int edge, const RECT& work, int offset);
