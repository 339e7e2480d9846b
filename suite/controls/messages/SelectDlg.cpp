/*
 * Asks a question with buttons that are built anew for each showing. ShowSelectDialogAt first
 * offers the question to the auto-answer and only without one creates a form and calls Execute.
 * Execute puts its arguments into fields, because FormShow, which runs from OnShow inside
 * ShowModal, takes no parameters and reads them there to measure, place and create the buttons. A
 * click leaves the button's tag in Selection, and Execute turns that into the result once the
 * modal loop has ended.
 */
#include "suite/controls/messages/SelectDlg.h"

#include <algorithm>

#include "platform/i18n/Translate.h"
#include "suite/controls/messages/MessageAutoAnswer.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"

namespace {

const wchar_t* const kDomain = L"dialogs-svg";

std::wstring KindTitle(TMsgDlgType dlgType) {
    switch (dlgType) {
        case mtWarning:
            return i18n::DGettext(kDomain, L"Warning");
        case mtError:
            return i18n::DGettext(kDomain, L"Error");
        case mtInformation:
            return i18n::DGettext(kDomain, L"Information");
        case mtConfirmation:
            return i18n::DGettext(kDomain, L"Confirm");
        default:
            return {};
    }
}

// The given window title, else the kind's.
std::wstring TitleOf(const std::wstring& title, TMsgDlgType dlgType) {
    if (!title.empty()) return title;
    return KindTitle(dlgType);
}

// GDI gives a negative lfHeight for a character height and a positive one for a cell height; the
// layout needs only the size.
int AbsFontHeight(HFONT font) {
    LOGFONTW lf{};
    GetObjectW(font, sizeof(lf), &lf);
    return lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
}

// A failed query counts as no screen reader.
bool ScreenReaderRunning() {
    BOOL running = FALSE;
    return SystemParametersInfoW(SPI_GETSCREENREADER, 0, &running, 0) && running;
}

// Built as a named object, not a designated-initialiser temporary: GCC 12 at -O3 takes the
// temporary's font name for uninitialised on its cleanup path.
ui::FormParams SelectFormParams() {
    ui::FormParams params;
    params.caption = L"Dialog";
    params.clientWidth = 385;
    params.clientHeight = 120;
    params.border = ui::Border::Dialog;
    params.stayOnTop = true;
    params.position = ui::Position::Designed;
    params.textDomain = kDomain;
    return params;
}

}  // namespace

TSelectDialog::TSelectDialog() : ui::Form(SelectFormParams()) {
    // Indexed by the kind: mtWarning, mtError, mtInformation, mtConfirmation.
    AddBuiltinIcons(imlIcons, {L"warning", L"error", L"info-blue", L"query-green"});
    LoadZipIcons(L"dialogs", {&imlIcons});
    imlIcons.Rescale(Dpi());
    imgIcon.Create(*this, {.bounds = {0, 0, 48, 48}, .images = &imlIcons});
    // Questions name folders and files: "&" is shown as it is.
    stCaption.Create(*this, {.bounds = {50, 10, 300, 20}, .showAccelChar = false, .translate = false});
    cbOption.Create(*this, {.bounds = {50, 50, 300, 17}, .wordWrap = true});
    ActiveScreenReader = ScreenReaderRunning();
    OnShow = [this] { FormShow(); };
    OnAfterMonitorDpiChanged = [this](int, int newDpi) { imlIcons.Rescale(newDpi); };
}

int TSelectDialog::Execute(POINT pos, const std::wstring& title, const std::wstring& caption, TMsgDlgType dlgType,
                           unsigned captionFormat, const TButtonArray& buttons, const std::wstring& option,
                           int buttonWidth, int preSelection, const std::wstring& defaultButton) {
    SetCaption(TitleOf(title, dlgType));
    FCaption = caption;
    FOption = option;
    FDefault = defaultButton;
    FButtons = buttons;
    FBw = buttonWidth;
    FPreSel = preSelection;
    ui::FontSpec font = stCaption.Font();
    font.style = captionFormat;
    stCaption.SetFont(font);
    imgIcon.SetVisible(dlgType != mtCustom);
    // The kind itself is the image index, so the order of the icon names in the constructor must
    // follow the enum's values.
    imgIcon.SetImage(&imlIcons, dlgType == mtCustom ? -1 : static_cast<int>(dlgType));
    SetFormPosition(*this, pos, false);
    ShowModal();
    int result = Selection;
    // A cancelled dialog stays at -1 even with the box ticked, as adding 256 would turn it into
    // 255. Button 2 with the box ticked gives 258.
    if (result >= 0 && cbOption.Checked()) result += 256;
    // The form must let go of its buttons before Buttons.clear() destroys them, or it would keep
    // pointers to dead controls.
    SetDefaultButton(nullptr);
    SetCancelButton(nullptr);
    SetActiveControl(nullptr);
    Buttons.clear();
    return result;
}

void TSelectDialog::MakeButton(int index, int left, int top, int height, const std::wstring& caption, int tag,
                               bool isCancel) {
    auto button = std::make_unique<ui::Button>();
    // Every button closes the form with mrOk, the cancelling one too, so the modal result says
    // nothing about the choice; the tag does.
    button->Create(*this, {.bounds = {0, 0, 0, 0}, .caption = caption, .modalResult = ui::mrOk, .isCancel = isCancel});
    button->SetBounds(left, top, FBw, height);
    button->OnClick = [this, tag] { Selection = tag; };
    (void)index;
    Buttons.push_back(std::move(button));
}

void TSelectDialog::FormShow() {
    auto s = [this](int x) { return MulDiv(x, Dpi(), 96); };
    // FBw changes here from 96-DPI units to pixels: 105 becomes 158 at 144 DPI. This holds only
    // because Execute sets it afresh before each showing.
    FBw = s(FBw != 0 ? FBw : 105);
    // A caption, translated, may need more than the given width: every button grows to the widest.
    const std::wstring lastCaption = FDefault.empty() ? i18n::DGettext(kDomain, L"Cancel") : FDefault;
    int widestCaption = GetMaxLineWidth(lastCaption, FontHandle());
    for (const std::wstring& caption : FButtons) widestCaption = std::max(widestCaption, GetMaxLineWidth(caption, FontHandle()));
    FBw = std::max(FBw, widestCaption + s(16));
    // The least width, room for three buttons: 70 + 3 * 105 = 385 at 96 DPI.
    int width = s(70) + 3 * FBw;
    const int left = s(50), gap = s(10);

    const bool bold = (stCaption.Font().style & ui::fsBold) != 0;
    int textWidth = GetMaxLineWidth(FCaption, FontHandle());
    // The text was measured with the form's font, not the bold one, so a quarter is added: 200
    // becomes 250.
    if (bold) textWidth = textWidth * 5 / 4;
    const int lines = CountTextLines(FCaption);
    const int fontHeight = AbsFontHeight(stCaption.FontHandle());
    stCaption.SetText(FCaption);
    // A short question is stretched to the space available, a long one widens the dialog. With a
    // width of 385 there is room for 325: a text of 300 gets 325, while one of 400 makes the
    // dialog 460 wide.
    if (textWidth < width - left - gap)
        textWidth = width - left - gap;
    else
        width = left + textWidth + gap;
    stCaption.SetBounds(left, stCaption.Top(), textWidth, lines * MulDiv(fontHeight, 12, 10) + gap);

    int y = stCaption.Top() + stCaption.Height() + 2 * gap;
    const int height = MulDiv(fontHeight, 24, 10);
    // With a screen reader running, the question becomes a tab stop so that it can be reached by
    // keyboard; otherwise the style bit is taken off.
    SetWindowLongW(stCaption.Handle(), GWL_STYLE,
                   ActiveScreenReader ? GetWindowLongW(stCaption.Handle(), GWL_STYLE) | WS_TABSTOP
                                      : GetWindowLongW(stCaption.Handle(), GWL_STYLE) & ~WS_TABSTOP);
    SetClientWidth(width);

    cbOption.SetChecked(false);
    if (!FOption.empty()) {
        cbOption.SetBounds(left, y - gap / 2, width - left - gap, cbOption.Height());
        cbOption.SetText(FOption);
        // The sign test matters: -1 has all bits set, so the mask alone would tick the box when
        // there is no preselection.
        cbOption.SetChecked(FPreSel > 0 && (FPreSel & 256) != 0);
        cbOption.SetVisible(true);
        y += cbOption.Height();
    } else {
        cbOption.SetVisible(false);
    }

    const int spacing = s(5);
    const int answers = static_cast<int>(FButtons.size());
    const int count = answers + 1;
    // The last row always holds the cancelling button, after the answers that do not fill a row.
    // Five answers give one full row, then two answers and the cancelling button; three answers
    // leave that button a row of its own.
    const int fullRows = answers / 3;
    const int lastRow = count - 3 * fullRows;
    const int x0 = ClientSize().cx - 3 * (FBw + spacing) - spacing;
    const int rowStep = MulDiv(height, 30, 26);
    for (int row = 0; row < fullRows; ++row) {
        for (int i = 0; i < 3; ++i) {
            const int index = row * 3 + i;
            MakeButton(index, x0 + i * (FBw + 5), y, height, FButtons[static_cast<size_t>(index)], index, false);
        }
        y += rowStep;
    }
    for (int i = 0; i < lastRow; ++i) {
        const int index = fullRows * 3 + i;
        // Right-aligns the last row: a single button lands in column 2, two in columns 1 and 2.
        const int bx = x0 + (i - lastRow + 3) * (FBw + 5);
        if (index < answers) {
            MakeButton(index, bx, y, height, FButtons[static_cast<size_t>(index)], index, false);
        } else {
            // As the only button it reports 0, like a first answer; beside other answers it
            // reports -1.
            MakeButton(index, bx, y, height, lastCaption, answers == 0 ? 0 : -1, true);
        }
    }
    SetClientHeight(y + rowStep + spacing);
    // Closing the form without pressing a button leaves this value, so it reads as cancelled.
    Selection = -1;

    // The check box bit goes off, leaving the button index: 257 becomes 1. Negative values are
    // left alone, since -1 & 0xFF would be 255.
    if (FPreSel > 0) FPreSel &= 0xFF;
    // An index equal to the number of answers is still valid, because Buttons has one more entry
    // for the cancelling button. This keeps the lookup below in range.
    if (FPreSel > answers) FPreSel = -1;
    if (ActiveScreenReader) {
        SetActiveControl(nullptr);
    } else {
        // Tab order follows the z-order: the check box goes after the buttons.
        SetWindowPos(cbOption.Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SetActiveControl(FPreSel >= 0 ? Buttons[static_cast<size_t>(FPreSel)].get() : Buttons.back().get());
    }
    // Comes last because it needs the final width and height.
    FitFormIntoMonitorWorkArea(*this);
}

int ShowSelectDialog(const std::wstring& title, const std::wstring& caption, TMsgDlgType dlgType,
                     unsigned captionFormat, const TButtonArray& buttons, const std::wstring& option, int buttonWidth,
                     int preSelection, const std::wstring& defaultButton) {
    return ShowSelectDialogAt(CenterOnMainFormPos, title, caption, dlgType, captionFormat, buttons, option, buttonWidth,
                              preSelection, defaultButton);
}

int ShowSelectDialogAt(POINT pos, const std::wstring& title, const std::wstring& caption, TMsgDlgType dlgType,
                       unsigned captionFormat, const TButtonArray& buttons, const std::wstring& option, int buttonWidth,
                       int preSelection, const std::wstring& defaultButton) {
    // The proposed answer is -1, the cancelled result; the preselection and the check box play no
    // part here.
    if (TMessageAutoAnswer* autoAnswer = MessageAutoAnswer())
        return autoAnswer->Answer(L"select", TitleOf(title, dlgType), caption, -1);
    // Each call has its own form (see ExecuteMessageDialog).
    TSelectDialog dialog;
    return dialog.Execute(pos, title, caption, dlgType, captionFormat, buttons, option, buttonWidth, preSelection,
                          defaultButton);
}
