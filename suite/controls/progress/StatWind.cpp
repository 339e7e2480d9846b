/*
 * Runs the status window of a long operation. The caller opens it with ShowStatus, feeds it
 * through SetStatus, SetInfo and SetProgress, and reads Stopped between its steps; Cancel only
 * sets that flag and neither ends the work nor closes the window. The click arrives only when the
 * thread dispatches messages. Texts for the two labels pass through MinimizePathName, measured in
 * the label's own font.
 */
#include "suite/controls/progress/StatWind.h"

#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"

namespace {

ui::FormParams StatusFormParams() {
    ui::FormParams params;
    params.caption = L"Status";
    params.clientWidth = 441;
    params.clientHeight = 111;
    params.border = ui::Border::Dialog;
    params.systemMenu = false;
    params.keyPreview = true;
    params.position = ui::Position::Designed;
    params.textDomain = L"dialogs-svg";
    return params;
}

// The first folder of `folder` replaced by "...\" (a leading "\" kept).
std::wstring CutFirstFolder(std::wstring folder) {
    const bool lead = !folder.empty() && folder[0] == L'\\';
    if (lead) folder.erase(0, 1);
    // An earlier marker is removed first; otherwise the cut would replace the marker with itself
    // and the caller's loop would not end. "\...\b\c\" becomes "\...\c\".
    if (folder.rfind(L"...\\", 0) == 0) folder.erase(0, 4);
    const size_t pos = folder.find(L'\\');
    // With no folder left the result is empty, which lets the caller's loop finish.
    folder = pos == std::wstring::npos ? std::wstring() : L"...\\" + folder.substr(pos + 1);
    return lead && !folder.empty() ? L"\\" + folder : folder;
}

}  // namespace

std::wstring MinimizePathName(const std::wstring& text, int maxWidth,
                              const std::function<int(const std::wstring&)>& measure) {
    std::wstring drive, folder, name = text;
    if (text.size() >= 2 && text[1] == L':') {
        drive = text.substr(0, 2);
        name = text.substr(2);
    }
    const size_t last = name.rfind(L'\\');
    if (last != std::wstring::npos) {
        folder = name.substr(0, last + 1);
        name = name.substr(last + 1);
    }
    std::wstring result = drive + folder + name;
    // "C:\a\b\x.txt" is tried as "C:\...\b\x.txt", "C:\...\x.txt", "...\x.txt" and "x.txt",
    // stopping at the first that fits. The name itself is not cut, so the result can still be
    // wider than maxWidth.
    while ((!drive.empty() || !folder.empty()) && measure(result) > maxWidth) {
        if (folder == L"\\...\\") {
            drive.clear();
            folder = L"...\\";
        } else if (folder.empty()) {
            drive.clear();
        } else {
            folder = CutFirstFolder(folder);
        }
        result = drive + folder + name;
    }
    return result;
}

TStatusWindow::TStatusWindow() : ui::Form(StatusFormParams()) {
    // The order fixes the image indexes: the Cancel button below uses 1.
    AddBuiltinIcons(imlGlyphs, {L"ok", L"cancel"});
    LoadZipIcons(L"dialogs", {&imlGlyphs});
    imlGlyphs.Rescale(Dpi());
    const unsigned ltr = ui::akLeft | ui::akTop | ui::akRight;
    StatusLabel.Create(*this, {.bounds = {10, 10, 421, 16}, .anchors = ltr, .showAccelChar = false, .translate = false});
    ProgLabel.Create(*this, {.bounds = {10, 28, 421, 16}, .anchors = ltr, .showAccelChar = false, .translate = false});
    ProgressBar.Create(*this, {.bounds = {10, 45, 421, 11}, .anchors = ltr});
    ProgressBar.SetBackColor(clBtnHighlight);
    ProgressBar.SetBorder(0);
    // Needed for the back colour set above to show; a transparent bar paints the button face
    // instead.
    ProgressBar.SetTransparent(false);
    btnCancel.Create(*this, {.bounds = {165, 70, 96, 36}, .caption = L"Cancel", .isCancel = true,
                             .layout = blGlyphLeft, .images = &imlGlyphs, .imageIndex = 1});
    btnCancel.OnClick = [this] { Stopped = true; };
    OnShow = [this] { FitFormIntoMonitorWorkArea(*this); };
    OnAfterMonitorDpiChanged = [this](int, int newDpi) { imlGlyphs.Rescale(newDpi); };
}

void TStatusWindow::CenterCancel() {
    btnCancel.SetBounds((ClientSize().cx - btnCancel.Width()) / 2, btnCancel.Top(), btnCancel.Width(),
                        btnCancel.Height());
}

void TStatusWindow::ShowStatus(POINT pos, const std::wstring& titel, const std::wstring& stat, bool allowBreak,
                               int interval) {
    // Read once at the start, because Show further down changes it and the steps between depend on
    // it.
    const bool wasVisible = IsWindowVisible(Handle()) != FALSE;
    // A Cancel pressed before the caller's next update must not be forgotten.
    if (!wasVisible) Stopped = false;
    if (allowBreak) {
        // At 96 DPI this is 70 + 36 + 5 = 111, the designed height. Without Cancel the window ends
        // where the button would begin.
        SetClientHeight(btnCancel.Top() + btnCancel.Height() + Scale(5));
        btnCancel.SetVisible(true);
    } else {
        SetClientHeight(btnCancel.Top());
        btnCancel.SetVisible(false);
    }
    // An empty title keeps the caption of a window that is already shown.
    if (!wasVisible || !titel.empty()) SetCaption(titel);
    ProgLabel.SetText(L"");
    StatusLabel.SetText(stat);
    if (!wasVisible) {
        if (interval > 0) {
            ProgressBar.SetStyle(npsContinuous);
            ProgressBar.SetVisible(true);
            ProgressBar.SetInterval(interval);
        } else if (interval < 0) {
            ProgressBar.SetStyle(npsNormal);
            ProgressBar.SetVisible(true);
            // SetStyle returns early when the style is already npsNormal, so a position left from
            // the previous run must be cleared here.
            ProgressBar.SetPosition(0);
        } else {
            ProgressBar.SetVisible(false);
        }
        SetFormPosition(*this, pos, false);
        CenterCancel();
        Show();
    } else {
        // Paints the pending changes at once instead of waiting for the message queue, which a
        // busy caller may not reach soon.
        UpdateWindow(Handle());
    }
}

std::wstring TStatusWindow::Shortened(const std::wstring& text, const ui::Label& label) const {
    const HFONT font = label.FontHandle();
    // The bar's width serves for both labels, as all three are created with the same width and
    // anchors.
    return MinimizePathName(text, ProgressBar.Width(), [font](const std::wstring& t) { return GetTextWidth(t, font); });
}

void TStatusWindow::SetStatus(const std::wstring& text) { StatusLabel.SetText(Shortened(text, StatusLabel)); }

void TStatusWindow::SetInfo(const std::wstring& text) { ProgLabel.SetText(Shortened(text, ProgLabel)); }

void TStatusWindow::SetProgress(int value) {
    // SetPosition does not limit its value, and one beyond the range would make the bar overrun
    // its frame: 120 of 0 to 100 is stored as 100.
    if (value < ProgressBar.Min()) value = ProgressBar.Min();
    if (value > ProgressBar.Max()) value = ProgressBar.Max();
    ProgressBar.SetPosition(value);
}
