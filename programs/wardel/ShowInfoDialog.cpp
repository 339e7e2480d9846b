/*
 * Runs one modal status window whose size is worked out from its text and visible buttons each
 * time it is opened. ShowInfoDialog keeps the form on its own stack and publishes its address in
 * openDialog for as long as Execute runs. That pointer is how UpdateInfoDialogStatus and
 * ActivateInfoDialog, called from elsewhere while the modal loop is running, reach the window;
 * with no dialog they do nothing. Execute measures first, then sizes, then positions, since each
 * step uses the result of the one before.
 */
#include "programs/wardel/ShowInfoDialog.h"

#include <shellapi.h>

#include <algorithm>
#include <memory>

#include "platform/i18n/Translate.h"
#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/lists/ListSelectDlg.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/ui/WinUtils.h"

namespace {

constexpr int kDefaultWidth = 380;  // the designed client width, the least one
constexpr int kTextLeft = 60;
constexpr int kTextTop = 16;
constexpr int kButtonRow = 46;

ui::FormParams InfoFormParams() {
    ui::FormParams params;
    params.className = L"TShowInfoDialog";
    params.clientWidth = kDefaultWidth;
    params.clientHeight = 160;
    params.keyPreview = true;
    return params;
}

class TShowInfoDialog final : public ui::Form {
public:
    TShowInfoDialog() : ui::Form(InfoFormParams()) {
        AddBuiltinIcons(imlInfo, {L"info-blue"});
        LoadZipIcons(L"dialogs", {&imlInfo});
        imlInfo.Rescale(Dpi());
        imInfo.Create(*this, {.bounds = {12, kTextTop, 32, 32}, .images = &imlInfo, .imageIndex = 0});
        OnAfterMonitorDpiChanged = [this](int, int newDpi) { imlInfo.Rescale(newDpi); };
        laInfo.Create(*this, {.bounds = {kTextLeft, kTextTop, 300, 40}, .wordWrap = false, .showAccelChar = false, .translate = false});
        laStatus.Create(*this, {.bounds = {kTextLeft, 60, 300, 18}, .visible = false, .showAccelChar = false, .translate = false});
        laFiles.Create(*this, {.bounds = {kTextLeft, 80, 300, 18}, .visible = false, .showAccelChar = false, .translate = false});
        btShowList.Create(*this, {.bounds = {10, 0, 110, 28}, .hint = _(L"Show files"), .caption = _(L"Show files")});
        btStart.Create(*this, {.bounds = {126, 0, 110, 28}, .hint = _(L"Start immediate backup"), .caption = _(L"Start"),
                               .modalResult = kInfoResultStart});
        btOpen.Create(*this, {.bounds = {0, 0, 130, 28}, .modalResult = ui::mrYes});
        btClose.Create(*this, {.bounds = {0, 0, 90, 28}, .caption = _(L"Close"), .modalResult = ui::mrCancel,
                               .isDefault = true, .isCancel = true});
        SetCancelButton(&btClose);
        btShowList.OnClick = [this] { ShowFileList(); };
    }

    int Execute(const std::wstring& titel, const std::wstring& infoText, const std::wstring& buttonText, POINT pos,
                bool bottomRight, bool showDesktopBtn, bool showStat, const TGetStrings& getFileList) {
        SetCaption(titel);
        // Kept in a member because the list is fetched on each button click, during ShowModal, so
        // it shows the files of that moment.
        getFileList_ = getFileList;
        // The text decides the size: its widest line and its number of lines.
        std::vector<std::wstring> lines;
        // Splits at CR LF only. "a\r\nb" gives two lines, and a trailing break adds an empty one,
        // which counts towards the height.
        for (std::size_t start = 0;;) {
            std::size_t end = infoText.find(L"\r\n", start);
            lines.push_back(infoText.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
            if (end == std::wstring::npos) break;
            start = end + 2;
        }
        int widest = 0;
        // Stands in for the measured height if no device context is available.
        int fontHeight = 16;
        if (HDC dc = GetDC(Handle())) {
            // Text is measured with the font selected into the context, so the form's own font
            // goes in first; the old one is put back before the context is released.
            HGDIOBJ old = SelectObject(dc, FontHandle());
            TEXTMETRICW tm{};
            GetTextMetricsW(dc, &tm);
            fontHeight = tm.tmHeight;
            for (const auto& line : lines) {
                SIZE size{};
                GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
                widest = std::max<int>(widest, size.cx);
            }
            SelectObject(dc, old);
            ReleaseDC(Handle(), dc);
        }
        const int m = Scale(10);
        // Line spacing of 1.2 in whole numbers: a font height of 16 gives 19.
        const int lh = fontHeight * 12 / 10;
        const int left = Scale(kTextLeft);
        const int top = Scale(kTextTop);
        const int textHeight = m + static_cast<int>(lines.size()) * lh;
        // Wide enough for the text and for the buttons shown, the left pair apart from the right one.
        const bool listButtons = static_cast<bool>(getFileList);
        // At 96 DPI the pair takes 10 + 226 + 10 = 246, the 6 being the gap between the two
        // buttons.
        const int leftButtons = listButtons ? m + Scale(110 + 6 + 110) + m : 0;
        // The caller's caption may be longer than the designed width takes (German "Überwachung bearbeiten").
        const int openWidth = std::max(Scale(130), GetTextWidth(buttonText, FontHandle()) + Scale(24));
        // At 96 DPI with a 130 wide open button this is 20 + 130 + 90 = 240. Together with the
        // left pair that makes 486, more than the least width of 380, so the window grows.
        const int rightButtons = showDesktopBtn ? 2 * m + openWidth + Scale(90) : m + Scale(90);
        const int width = std::max({widest + left + 2 * m, Scale(kDefaultWidth), leftButtons + rightButtons});
        // Two text lines of 19 at 96 DPI need 15 + 46 + 16 + 48 = 125; room for the status lines
        // adds another 48.
        const int height = Scale(15) + Scale(kButtonRow) + top + textHeight + (showStat ? 2 * lh + m : 0);
        SetClientSize(width, height);
        laInfo.SetBounds(left, top, width - left - m, textHeight);
        laInfo.SetText(infoText);
        laStatus.SetBounds(left, top + textHeight, width - left - m, lh);
        laFiles.SetBounds(left, top + textHeight + lh, width - left - m, lh);
        // showStat only reserves the room. The lines stay hidden until ShowStatus brings the first
        // texts, so no blank or stale status appears.
        laStatus.SetVisible(false);
        laFiles.SetVisible(false);

        const int buttonTop = height - Scale(kButtonRow) + Scale(9);
        btClose.SetBounds(width - m - Scale(90), buttonTop, Scale(90), Scale(28));
        btOpen.SetBounds(width - 2 * m - Scale(90) - openWidth, buttonTop, openWidth, Scale(28));
        btOpen.SetText(buttonText);
        btOpen.SetVisible(showDesktopBtn);
        btShowList.SetBounds(m, buttonTop, Scale(110), Scale(28));
        btStart.SetBounds(m + Scale(116), buttonTop, Scale(110), Scale(28));
        btShowList.SetVisible(listButtons);
        btStart.SetVisible(listButtons);

        // Both coordinates must be negative to centre the dialog. A point with only one negative,
        // as on a monitor left of the primary one, is still taken as a position.
        if (pos.x < 0 && pos.y < 0) {
            SetPosition(ui::Position::MainFormCenter);
        } else {
            // Read after SetClientSize: the corner is that of the whole window, so the frame and
            // caption must be part of the width and height.
            RECT outer = BoundsRect();
            const int w = outer.right - outer.left;
            const int h = outer.bottom - outer.top;
            int x = bottomRight ? pos.x - w : pos.x;
            int y = bottomRight ? pos.y - h : pos.y;
            FitIntoMonitorWorkArea(x, y, w, h);
            SetPosition(ui::Position::Designed);
            SetLeftTop(x, y);
        }
        return ShowModal();
    }

    void ShowStatus(const std::wstring& timeStatus, const std::wstring& fileStatus) {
        laStatus.SetText(timeStatus);
        laFiles.SetText(fileStatus);
        laStatus.SetVisible(true);
        laFiles.SetVisible(true);
        InvalidateRect(Handle(), nullptr, TRUE);
    }

private:
    void ShowFileList() {
        if (!getFileList_) return;
        std::vector<std::wstring> files;
        getFileList_(files);
        // The list window is made on the first click and reused afterwards, so its old entries are
        // cleared before the new ones are added.
        if (!fileList_) {
            fileList_ = std::make_unique<TListSelectDialog>();
            fileList_->SetSorted(false);
            fileList_->SetBakColor(GetSysColor(COLOR_INFOBK));
        }
        fileList_->Clear();
        fileList_->AddList(files, L"");
        fileList_->ShowList(GetScreenTopRightOffset(btShowList, POINT{Scale(5), Scale(-15)}), 0);
    }

    ui::ImageList imlInfo{32};
    ui::Image imInfo;
    ui::Label laInfo, laStatus, laFiles;
    ui::Button btClose, btOpen, btShowList, btStart;
    TGetStrings getFileList_;
    std::unique_ptr<TListSelectDialog> fileList_;
};

// Not null only while a ShowInfoDialog call is inside Execute; it does not own the form.
TShowInfoDialog* openDialog = nullptr;

}  // namespace

int ShowInfoDialog(const std::wstring& titel, const std::wstring& infoText, const std::wstring& buttonText, POINT pos,
                   bool bottomRight, bool showDesktopBtn, bool showStat, const TGetStrings& getFileList) {
    TShowInfoDialog dialog;
    // Set before Execute, which returns only once the dialog has closed; status updates during
    // that time need the pointer.
    openDialog = &dialog;
    int result = ui::mrCancel;
    try {
        result = dialog.Execute(titel, infoText, buttonText, pos, bottomRight, showDesktopBtn, showStat, getFileList);
    } catch (...) {
        // The form is destroyed as the exception leaves this function, so the pointer must be
        // cleared before it is passed on.
        openDialog = nullptr;
        throw;
    }
    openDialog = nullptr;
    return result;
}

void UpdateInfoDialogStatus(const std::wstring& timeStatus, const std::wstring& fileStatus) {
    if (openDialog) openDialog->ShowStatus(timeStatus, fileStatus);
}

bool ActivateInfoDialog() {
    // The pointer is set before the window is shown, so a dialog still being laid out counts as
    // not open.
    if (!openDialog || !IsWindowVisible(openDialog->Handle())) return false;
    SetForegroundWindow(openDialog->Handle());
    return true;
}

// With a work area of 0, 0 to 1920, 1040 and an offset of 10, a taskbar on the left gives 10,
// 1030. The right edge, the bottom edge and -1 share the last return: 1910, 1030.
POINT StatusDialogAnchor(int edge, const RECT& work, int offset) {
    if (edge == ABE_LEFT) return {work.left + offset, work.bottom - offset};
    // Beyond the right edge on purpose: kept inside the work area, the dialog ends up at its
    // top-right corner.
    if (edge == ABE_TOP) return {work.right + offset, work.top + offset};
    return {work.right - offset, work.bottom - offset};
}
