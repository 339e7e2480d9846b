// The notification-area icon, its tip and clicks, and the hint window for destination problems.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include "platform/i18n/Translate.h"
#include "platform/win32/Handles.h"
#include "programs/wardel/DirWatch.h"
#include "programs/wardel/ShowInfoDialog.h"
#include "programs/wardel/StatusTexts.h"
#include "programs/wardel/WardelMain.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/ui/WinUtils.h"

namespace {

// The shell tells icons apart by window handle plus this id, so adding, changing and deleting must
// all pass the same pair.
constexpr UINT kTrayId = 2;
constexpr UINT kTrayMessage = WM_USER + 1;

// Cuts the text to fit and ends it with a zero: a 200-character text in a 128-character field
// keeps 127 characters, with the zero at index 127. The size must be at least 1, because size - 1
// is unsigned and would wrap at 0.
void CopyText(wchar_t* field, std::size_t size, const std::wstring& text) {
    std::size_t n = std::min(text.size(), size - 1);
    text.copy(field, n);
    field[n] = 0;
}

}  // namespace

void TfrmWardel::LoadTrayIcons() {
    // The order matters: StateIcon uses the numeric value of the state as the index into this
    // list.
    AddBuiltinIcons(trayIcons_, {L"MICOFF", L"MICWAIT", L"MICRUN"});
    LoadDefaultZipIcons({&trayIcons_});
    trayIcons_.Rescale(Dpi());
}

// The picture of the icon state, drawn for the window's DPI; the shell keeps its own copy.
HICON TfrmWardel::StateIcon(TTaskBarStatus state) const {
    // Each call creates a new icon that the caller must destroy, which is why callers wrap the
    // result in w32::Icon.
    return ImageList_GetIcon(trayIcons_.Handle(), static_cast<int>(state), ILD_NORMAL);
}

void TfrmWardel::TrayAdd() {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = Handle();
    data.uID = kTrayId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_STATE;
    data.uCallbackMessage = kTrayMessage;
    const w32::Icon icon(StateIcon(IconState));
    data.hIcon = icon.Get();
    // The state mask names the hidden bit while dwState stays zero, so the icon is added as
    // visible.
    data.dwStateMask = NIS_HIDDEN;
    CopyText(data.szTip, std::size(data.szTip), tip_.empty() ? ProgVersName : tip_);
    if (WNotes) {
        data.uFlags |= NIF_INFO;
        CopyText(data.szInfoTitle, std::size(data.szInfoTitle), ProgVersName);
        CopyText(data.szInfo, std::size(data.szInfo),
                 _(L"monitors selected directories and backs up changed files automatically!"));
        data.dwInfoFlags = NIIF_INFO | NIIF_NOSOUND;
    }
    // The other tray methods test this flag, so after a failed add they send nothing to the shell.
    trayShown_ = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
    trayIcon_ = IconState;
}

void TfrmWardel::TrayDelete() {
    if (!trayShown_) return;
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = Handle();
    data.uID = kTrayId;
    Shell_NotifyIconW(NIM_DELETE, &data);
    trayShown_ = false;
}

void TfrmWardel::TraySetIcon(bool redraw) {
    // An unchanged state is skipped to spare the shell a call; `redraw` forces the update when the
    // state is the same but its picture is not.
    if (!trayShown_ || (trayIcon_ == IconState && !redraw)) return;
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = Handle();
    data.uID = kTrayId;
    data.uFlags = NIF_ICON;
    const w32::Icon icon(StateIcon(IconState));
    data.hIcon = icon.Get();
    Shell_NotifyIconW(NIM_MODIFY, &data);
    trayIcon_ = IconState;
}

void TfrmWardel::TraySetTip(const std::wstring& tip) {
    // Stored before the check, so a tip set while no icon is shown is used by the next TrayAdd. An
    // empty tip leaves a shown icon's text as it is.
    tip_ = tip;
    if (!trayShown_ || tip.empty()) return;
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = Handle();
    data.uID = kTrayId;
    data.uFlags = NIF_TIP;
    CopyText(data.szTip, std::size(data.szTip), tip);
    Shell_NotifyIconW(NIM_MODIFY, &data);
}

void TfrmWardel::TrayClick(LPARAM what) {
    if (LOWORD(what) == WM_RBUTTONDOWN) {
        PopupTrayMenu();
        return;
    }
    // Acting on the press means a double click runs this once: its second press arrives as
    // WM_LBUTTONDBLCLK and is ignored.
    if (LOWORD(what) != WM_LBUTTONDOWN) return;
    if (IsWindowVisible(Handle())) {
        // A minimised window still counts as visible, so it has to be restored before it is
        // brought forward.
        if (IsIconic(Handle())) ShowWindow(Handle(), SW_RESTORE);
        SetForegroundWindow(Handle());
    } else {
        ShowTrayInfo();
    }
}

// The status dialog beside the taskbar's end, with its bottom-right corner at the anchor.
void TfrmWardel::ShowTrayInfo() {
    if (ActivateInfoDialog()) return;
    APPBARDATA bar{};
    bar.cbSize = sizeof(bar);
    // Real edges are numbered 0 to 3, so -1 can stand for no taskbar or a failed query.
    const int edge = FindWindowW(L"Shell_TrayWnd", nullptr) && SHAppBarMessage(ABM_GETTASKBARPOS, &bar)
                         ? static_cast<int>(bar.uEdge)
                         : -1;
    POINT cursor{};
    GetCursorPos(&cursor);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &info);
    const RECT& work = info.rcWork;
    const int d = Scale(50);
    const POINT anchor = StatusDialogAnchor(edge, work, d);
    std::vector<std::wstring> watched;
    for (const auto& mt : Tasks)
        if (mt->MonStatus == mtEnabled && mt->DirWatch) watched.push_back(mt->Dir);
    const std::wstring text = MonitoredFoldersText(watched);
    const int result = ShowInfoDialog(ProgVersName, text, _(L"Edit monitoring"), anchor, true, true, true,
                                      [this](std::vector<std::wstring>& list) { GetChangedFileList(list); });
    if (result == ui::mrCancel) return;
    // Set before the main window is shown; any result other than cancel opens that window, but
    // only this one requests the backup.
    if (result == kInfoResultStart) InstantBackup = true;
    ShowMainWindow();
}

void TfrmWardel::GetChangedFileList(std::vector<std::wstring>& list, bool enabledOnly) const {
    list.clear();
    if (FileCount != 0) {
        for (std::size_t p = 0; p < Tasks.size(); ++p) {
            if (enabledOnly && Tasks[p]->MonStatus != mtEnabled) continue;
            wchar_t number[8];
            // The number is the task's position in the whole list, skipped tasks included: if task
            // 1 is disabled and left out, files of task 2 still read "02: ". Eight characters hold
            // five digits, the colon, the space and the final zero.
            swprintf(number, 8, L"%02u: ", static_cast<unsigned>(p + 1));
            for (const auto& item : Tasks[p]->FileList.Items()) list.push_back(number + item.text);
        }
    }
    // The result is never empty, so a caller cannot use emptiness to tell that no files are
    // pending.
    if (list.empty()) list.push_back(_(L"No files"));
}

void TfrmWardel::ShowHint(const std::wstring& title, const std::wstring& text) {
    ShowHintWindow(hintWindow_, CenterOnMainFormPos, htError, title, text, 0);
}

// The only writer of log lines: the open daily log first, then the memo.
void TfrmWardel::AddLogLine(const std::wstring& text) {
    if (log_.IsOpen()) log_.Write(text);
    HWND memo = mmLog.Handle();
    int end = GetWindowTextLengthW(memo);
    // An empty selection at the end turns the replacement below into an append; it also drops
    // whatever the user had selected.
    SendMessageW(memo, EM_SETSEL, static_cast<WPARAM>(end), static_cast<LPARAM>(end));
    // The line break goes before the text, and only when the memo has content, so the log neither
    // starts nor ends with a blank line.
    std::wstring line = (end > 0 ? L"\r\n" : L"") + text;
    SendMessageW(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
}
