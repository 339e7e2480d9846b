// What the main window shows on request: the pending files under "Show files", and the log
// memo's commands (copy to the clipboard, clear).
#include <windows.h>

#include "platform/i18n/Translate.h"
#include "programs/wardel/WardelMain.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/ui/WinUtils.h"

void TfrmWardel::CreateViewControls(int logTop) {
    AddBuiltinIcons(logIcons_, {L"clip-copy-l", L"doc-delete"});
    LoadDefaultZipIcons({&logIcons_});
    logIcons_.Rescale(Dpi());
    bbCopyLog.Create(*this, {.bounds = {350, logTop, 30, 28}, .anchors = ui::akTop | ui::akRight,
                             .hint = _(L"Copy log to clipboard"), .layout = blGlyphTop, .images = &logIcons_, .imageIndex = 0});
    bbClearLog.Create(*this, {.bounds = {384, logTop, 30, 28}, .anchors = ui::akTop | ui::akRight, .hint = _(L"Clear log"),
                              .layout = blGlyphTop, .images = &logIcons_, .imageIndex = 1});
    bbCopyLog.OnClick = [this] { CopyLogToClipboard(); };
    bbClearLog.OnClick = [this] { ClearLog(); };
    ChangedFiles.SetSorted(false);
    ChangedFiles.SetBakColor(GetSysColor(COLOR_INFOBK));
    sbViewFiles.OnClick = [this] { sbViewFilesClick(); };
}

void TfrmWardel::UpdateFileControls() {
    sbViewFiles.SetVisible(Monitoring && FileCount > 0);
    // Both share one place: the empty countdown would paint over "Not scheduled".
    laCountdown.SetVisible(Monitoring);
    laNotScheduled.SetVisible(!Monitoring);
}

void TfrmWardel::sbViewFilesClick() {
    std::vector<std::wstring> files;
    GetChangedFileList(files, true);
    ChangedFiles.Clear();
    for (const auto& file : files) ChangedFiles.Add(file);
    ChangedFiles.ShowList(GetScreenBottomLeftOffset(sbViewFiles, POINT{0, Scale(2)}), 0);
}

// The selection, or the whole log when nothing is selected; the selection is cleared after.
void TfrmWardel::CopyLogToClipboard() {
    HWND memo = mmLog.Handle();
    DWORD start = 0, end = 0;
    SendMessageW(memo, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    if (start == end) SendMessageW(memo, EM_SETSEL, 0, -1);
    SendMessageW(memo, WM_COPY, 0, 0);
    const int length = GetWindowTextLengthW(memo);
    SendMessageW(memo, EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(length));
}

// The memo only: the daily log file keeps its lines.
void TfrmWardel::ClearLog() { mmLog.SetText(L""); }
