/*
 * Shows a message or a yes/no kind of question whose icon, title and buttons follow from its kind,
 * and returns the modal result. The short functions towards the end go through
 * ExecuteMessageDialog, which ignores an empty hint, lets the auto-answer reply if there is one,
 * and otherwise runs a form of its own for the call. The form's Execute prepares buttons, icon,
 * caption and timer interval and keeps the text, kind and timer flag in fields; FormShow, called
 * while ShowModal opens the window, reads those to start the timer and fit the window to the text.
 */
#include "suite/controls/messages/ShowMessageDlg.h"

#include <algorithm>
#include <string>

#include "platform/i18n/TextMark.h"
#include "platform/i18n/Translate.h"
#include "platform/ui/Application.h"
#include "suite/controls/buttons/ButtonRow.h"
#include "suite/controls/messages/MessageAutoAnswer.h"
#include "suite/core/startup/LangUtils.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"

namespace {

const wchar_t* const kDomain = L"dialogs-svg";

// Button captions and titles are standard texts, translated in the run-time library's domain.
std::wstring Tr(const wchar_t* text) { return i18n::DGettext(kRuntimeTextDomain, text); }

struct KindInfo {
    int icon;  // index in imlIcons; -1 none
    const wchar_t* title;
    const wchar_t* name;  // for the auto-answer journal
};

// The icon numbers follow the order in which the constructor fills imlIcons, not the enum. Kinds
// that share icon and title still have their own journal name, so a journal tells an error message
// from an error that asks something.
KindInfo InfoOf(TMsgDialogType kind) {
    switch (kind) {
        case mdtInformation:
            return {2, N_(L"Information"), L"information"};
        case mdtWarning:
            return {0, N_(L"Warning"), L"warning"};
        case mdtError:
            return {1, N_(L"Error"), L"error"};
        case mdtConfirm:
            return {3, N_(L"Confirm"), L"confirm"};
        case mdtConfirmError:
            return {1, N_(L"Error"), L"confirm-error"};
        case mdtConfirmRetry:
            return {1, N_(L"Error"), L"confirm-retry"};
        case mdtConfirmCancel:
            return {3, N_(L"Confirm"), L"confirm-cancel"};
        case mdtConfirmYesNo:
            return {3, N_(L"Confirm"), L"confirm-yes-no"};
        default:
            return {-1, L"", L"custom"};
    }
}

// A hint's title (before the first "|", empty without one) and text (after it, or all of it).
struct HintParts {
    std::wstring title;
    std::wstring text;
};

// Only the first bar splits: "A|b|c" has the title "A" and the text "b|c".
HintParts SplitHint(const std::wstring& hint) {
    HintParts parts;
    const size_t bar = hint.find(L'|');
    if (bar == std::wstring::npos) {
        parts.text = hint;
    } else {
        parts.title = hint.substr(0, bar);
        parts.text = hint.substr(bar + 1);
    }
    return parts;
}

// GetActiveWindow knows only windows of the calling thread and may return null. Then, as for the
// other monitor values, the point (0, 0) picks the primary monitor.
HMONITOR MonitorFor(TDefaultMonitor monitor) {
    HWND window = nullptr;
    if (monitor == dmActiveForm) window = GetActiveWindow();
    if (monitor == dmMainForm && ui::App().MainForm()) window = ui::App().MainForm()->Handle();
    if (window) return MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
    return MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
}

}  // namespace

namespace {

// The buttons' designed widths: a caption that needs more makes its button wider.
constexpr int kButtonWidth = 87, kCloseWidth = 112;

// Built as a named object, not a designated-initialiser temporary: GCC 12 at -O3 takes the
// temporary's font name for uninitialised on its cleanup path.
ui::FormParams MessageFormParams() {
    ui::FormParams params;
    params.clientWidth = 543;
    params.clientHeight = 131;
    params.border = ui::Border::ToolWindow;
    // The form has to see keys before the focused control does, or FormKeyDown could not close the
    // window whichever control has the focus.
    params.keyPreview = true;
    params.position = ui::Position::Designed;
    params.textDomain = kDomain;
    return params;
}

}  // namespace

TShowMsgDialog::TShowMsgDialog() : ui::Form(MessageFormParams()) {
    // The order of these names is fixed by the Glyph enum, and that of the next list by the icon
    // numbers in InfoOf; change them together.
    AddBuiltinIcons(imlGlyphs, {L"close", L"cancel", L"ok", L"error", L"arrow-rev-green"});
    AddBuiltinIcons(imlIcons, {L"warning", L"error", L"info-blue", L"query-green"});
    LoadZipIcons(L"dialogs", {&imlGlyphs, &imlIcons});
    imlGlyphs.Rescale(Dpi());
    imlIcons.Rescale(Dpi());
    imgIcon.Create(*this, {.bounds = {5, 10, 36, 36}, .images = &imlIcons});
    // Messages hold file names and other outside text: "&" is shown as it is.
    stInfo.Create(*this, {.bounds = {50, 15, 486, 66}, .anchors = ui::akLeft | ui::akTop | ui::akRight, .tabStop = true,
                          .showAccelChar = false, .translate = false});
    const unsigned rightBottom = ui::akRight | ui::akBottom;
    btLeft.Create(*this, {.bounds = {247, 90, kButtonWidth, 36}, .anchors = rightBottom, .wordWrap = true,
                          .layout = blGlyphLeft, .images = &imlGlyphs});
    btCenter.Create(*this, {.bounds = {337, 90, kButtonWidth, 36}, .anchors = rightBottom, .wordWrap = true,
                            .layout = blGlyphLeft, .images = &imlGlyphs});
    btClose.Create(*this, {.bounds = {427, 90, kCloseWidth, 36}, .anchors = rightBottom, .wordWrap = true,
                           .layout = blGlyphLeft, .images = &imlGlyphs});
    OnShow = [this] { FormShow(); };
    OnKeyDown = [this](WORD key, bool& handled) { FormKeyDown(key, handled); };
    OnAfterMonitorDpiChanged = [this](int, int newDpi) {
        imlGlyphs.Rescale(newDpi);
        imlIcons.Rescale(newDpi);
    };
    // Running out of time counts as cancelling, so an unanswered question is never taken as
    // agreed.
    Timer.OnTimer = [this] { SetModalResult(ui::mrCancel); };
}

namespace {

// Positions of the glyphs in imlGlyphs.
enum Glyph { glClose, glCancel, glOk, glError, glRetry };

// One button as its kind wants it. It becomes the default button when the caller asks for
// defaultWhen, or whatever the caller asks when alwaysDefault is set.
struct ButtonSpec {
    const wchar_t* caption = nullptr;  // nullptr: the button is hidden
    int glyph = -1;
    TMsgDlgBtn defaultWhen = mbCancel;
    bool alwaysDefault = false;
    int result = ui::mrCancel;
};

// The kind's buttons, left to right: btLeft, btCenter, btClose.
struct KindButtons {
    ButtonSpec left, center, close;
};

// In each kind that has buttons, btClose takes the closing or refusing one, which is why Execute
// can make it the cancel button for all of them. The results differ by kind: "Yes" gives mrYes,
// but mrOk for mdtConfirmError. ProposedAnswer repeats these results and must change with them.
KindButtons ButtonsOf(TMsgDialogType kind) {
    const ButtonSpec none{};
    const ButtonSpec yes{N_(L"&Yes"), glOk, mbYes, false, ui::mrYes};
    const ButtonSpec no{N_(L"&No"), glError, mbNo, false, ui::mrNo};
    const ButtonSpec cancel{N_(L"Cancel"), glCancel, mbCancel, false, ui::mrCancel};
    switch (kind) {
        case mdtInformation:
        case mdtWarning:
        case mdtError:
            return {none, none, {N_(L"&Close"), glClose, mbCancel, true, ui::mrCancel}};
        case mdtConfirm:
            return {none, yes, no};
        case mdtConfirmError:
            return {none, {N_(L"&Yes"), glOk, mbYes, false, ui::mrOk}, cancel};
        case mdtConfirmRetry:
            return {none, {N_(L"&Retry"), glRetry, mbRetry, false, ui::mrRetry}, cancel};
        case mdtConfirmCancel:
            return {none, yes, cancel};
        case mdtConfirmYesNo:
            return {yes, no, cancel};
        default:
            return {none, none, none};
    }
}

}  // namespace

void TShowMsgDialog::SetupButtons(TMsgDialogType dlgType, TMsgDlgBtn defaultButton) {
    const KindButtons kind = ButtonsOf(dlgType);
    const std::pair<TNxButton*, const ButtonSpec*> buttons[] = {
        {&btLeft, &kind.left}, {&btCenter, &kind.center}, {&btClose, &kind.close}};
    for (const auto& [button, spec] : buttons) {
        button->SetVisible(spec->caption != nullptr);
        // A hidden button keeps whatever caption and result it had, so nothing may rely on those.
        if (!spec->caption) continue;
        button->SetText(Tr(spec->caption));
        button->SetImages(&imlGlyphs, spec->glyph);
        button->SetModalResult(spec->result);
        // If no button matches the default asked for, the form is left without a default button.
        if (spec->alwaysDefault || spec->defaultWhen == defaultButton) SetDefaultButton(button);
    }
}

int TShowMsgDialog::Execute(POINT pos, const std::wstring& hint, int delay, TMsgDialogType dlgType,
                            TMsgDlgBtn defaultButton, TDefaultMonitor monitor) {
    if (hint.empty()) return 0;
    SetDefaultMonitor(MonitorFor(monitor));
    // These resets must precede SetupButtons, which sets the default button and the results for
    // the kind. The custom kind shows no button, so there the values set here remain.
    SetCancelButton(&btClose);
    SetDefaultButton(nullptr);
    btClose.SetDefault(false);
    btClose.SetModalResult(ui::mrCancel);
    SetActiveControl(&stInfo);
    SetupButtons(dlgType, defaultButton);
    const KindInfo info = InfoOf(dlgType);
    imgIcon.SetVisible(info.icon >= 0);
    imgIcon.SetImage(&imlIcons, info.icon);

    const HintParts parts = SplitHint(hint);
    const std::wstring& title = parts.title;
    const std::wstring& text = parts.text;
    // A custom message always closes by itself; the other kinds do so only with a positive delay.
    RunTimer = dlgType == mdtCustom || delay > 0;
    SetCaption(title.empty() ? DefaultDialogTitle(dlgType) : title);
    if (RunTimer) {
        // A negative delay reaches here only for the custom kind; it then gets the reading time.
        const int ms = delay > 0 ? delay * 1000 : 2000 + 120 * static_cast<int>(text.size());
        Timer.SetInterval(static_cast<UINT>(ms));
    }
    FCaption = text;
    FDlgType = dlgType;
    SetFormPosition(*this, pos, false);
    const int result = ShowModal();
    // The user may have closed the form before the time was up; a later tick must not set a modal
    // result again.
    Timer.SetEnabled(false);
    return result;
}

// A translated caption may need more than the designed width beside its glyph ("Wiederholen"):
// each shown button grows to its caption, and they keep their order from the right edge.
void TShowMsgDialog::FitButtons() {
    // The margins match the designed layout: btClose ends at 427 + 112 = 539, 4 short of the
    // client width of 543, and btCenter ends at 424, 3 before btClose.
    PlaceButtonRow({{&btLeft, Scale(kButtonWidth)}, {&btCenter, Scale(kButtonWidth)}, {&btClose, Scale(kCloseWidth)}},
                   ClientSize().cx - Scale(4), TRowEdge::Right, Scale(3));
}

void TShowMsgDialog::FormShow() {
    // The timer starts only now, so setting up the form does not use up reading time.
    if (RunTimer) Timer.SetEnabled(true);
    // Must run before the widths are read below, since translated captions can widen the buttons.
    FitButtons();
    int buttonWidth = btCenter.Width() + btClose.Width();
    if (FDlgType == mdtConfirmYesNo) buttonWidth += btLeft.Width();
    // Beside an icon the text area is at least as tall as the icon; the custom kind has none and
    // needs only a small minimum.
    const int minHeight = FDlgType == mdtCustom ? stInfo.Top() : imgIcon.Height();
    const SIZE extent = GetTextExtent(FCaption, stInfo.FontHandle());
    const int contentWidth = std::max(buttonWidth, static_cast<int>(extent.cx));
    const int textHeight = std::max(static_cast<int>(extent.cy), minHeight);
    // At the designed positions (left 50, top 15) a text 300 wide with buttons of 87 and 112 gives
    // 30 + 50 + 300 = 380. A very short text leaves the buttons to decide: 30 + 50 + 199 = 279.
    SetClientWidth(2 * stInfo.Top() + stInfo.Left() + contentWidth);
    stInfo.SetText(FCaption);
    // The label is anchored to both sides, so it has already taken its new width from
    // SetClientWidth; only the height is set here. Swapping the two steps would write back the old
    // width.
    stInfo.SetBounds(stInfo.Left(), stInfo.Top(), stInfo.Width(), textHeight);
    // The text height, a margin above and below it, and the button row: with the 36 high icon as
    // minimum, 30 + 36 + 36 = 102. The row's height is kept for the custom kind too.
    SetClientHeight(2 * stInfo.Top() + textHeight + btClose.Height());
    FitFormIntoMonitorWorkArea(*this);
}

void TShowMsgDialog::FormKeyDown(WORD key, bool& handled) {
    // While the form is on a timer, any key dismisses it; otherwise only F11 does. Marking the key
    // as handled keeps it from acting on the focused control as well.
    if (RunTimer || key == VK_F11) {
        SetModalResult(ui::mrCancel);
        handled = true;
    }
}

std::wstring DefaultDialogTitle(TMsgDialogType dlgType) {
    const wchar_t* title = InfoOf(dlgType).title;
    // An empty title skips the translation, because gettext reserves the empty message for the
    // catalogue's header.
    return *title ? Tr(title) : std::wstring();
}

std::wstring PlainTextHint(TMsgDialogType dlgType, const std::wstring& text) {
    // The leading title and bar protect a text that has bars of its own: "a|b" becomes
    // "Error|a|b", and SplitHint, cutting at the first bar, gives back "a|b" whole.
    return DefaultDialogTitle(dlgType) + L"|" + text;
}

namespace {

// The answer a user gets by pressing Enter: the default button's result (the close button
// for the plain kinds), else the cancel button's.
int ProposedAnswer(TMsgDialogType dlgType, TMsgDlgBtn defaultButton) {
    // Has to agree with ButtonsOf: for mdtConfirmError a default of mbYes proposes mrOk, the
    // result of that kind's "Yes" button.
    switch (dlgType) {
        case mdtConfirm:
            return defaultButton == mbYes ? ui::mrYes : ui::mrNo;
        case mdtConfirmError:
            return defaultButton == mbYes ? ui::mrOk : ui::mrCancel;
        case mdtConfirmRetry:
            return defaultButton == mbRetry ? ui::mrRetry : ui::mrCancel;
        case mdtConfirmCancel:
            return defaultButton == mbYes ? ui::mrYes : ui::mrCancel;
        case mdtConfirmYesNo:
            return defaultButton == mbYes ? ui::mrYes : defaultButton == mbNo ? ui::mrNo : ui::mrCancel;
        default:
            return ui::mrCancel;
    }
}

}  // namespace

int ExecuteMessageDialog(POINT pos, const std::wstring& hint, int delay, TMsgDialogType dlgType,
                         TMsgDlgBtn defaultButton, TDefaultMonitor monitor) {
    // Nothing to say: no window opens, nothing is recorded, and 0 comes back instead of a button's
    // result.
    if (hint.empty()) return 0;
    if (TMessageAutoAnswer* autoAnswer = MessageAutoAnswer()) {
        HintParts parts = SplitHint(hint);
        // A hint without a bar gets the kind's title, as it would in the window; one with a bar is
        // recorded with the title it carries.
        if (hint.find(L'|') == std::wstring::npos) parts.title = DefaultDialogTitle(dlgType);
        return autoAnswer->Answer(InfoOf(dlgType).name, parts.title, parts.text, ProposedAnswer(dlgType, defaultButton));
    }
    // Each call has its own form: a modal loop keeps running timers and other windows, so a
    // second message may open while this one shows.
    TShowMsgDialog dialog;
    return dialog.Execute(pos, hint, delay, dlgType, defaultButton, monitor);
}

int ShowMessageDialog(const std::wstring& hint, TMsgDialogType dlgType) {
    // For the plain kinds the mbYes has no effect, as their "Close" is always the default; for
    // mdtConfirm it makes "Yes" the default.
    return ExecuteMessageDialog(CenterOnMainFormPos, hint, 0, dlgType, mbYes, dmActiveForm);
}

int ErrorDialog(const std::wstring& hint, int delay) {
    return ExecuteMessageDialog(CenterOnMainFormPos, hint, delay, mdtError, mbYes, dmActiveForm);
}

int ErrorDialogAt(POINT pos, const std::wstring& hint, TDefaultMonitor monitor) {
    return ExecuteMessageDialog(pos, hint, 0, mdtError, mbCancel, monitor);
}

int InfoDialog(const std::wstring& hint, int delay) {
    return ExecuteMessageDialog(CenterOnMainFormPos, hint, delay, mdtInformation, mbYes, dmActiveForm);
}

int InfoDialogAt(POINT pos, const std::wstring& hint, TDefaultMonitor monitor) {
    return ExecuteMessageDialog(pos, hint, 0, mdtInformation, mbCancel, monitor);
}

bool ConfirmDialog(const std::wstring& hint) {
    // Only "Yes" counts as agreement; any other way of closing the box gives false.
    return ExecuteMessageDialog(CenterOnMainFormPos, hint, 0, mdtConfirm, mbYes, dmActiveForm) == ui::mrYes;
}

bool ConfirmDialogAt(POINT pos, const std::wstring& hint, TMsgDlgBtn defaultButton, TDefaultMonitor monitor) {
    // Here the caller picks the button that Enter presses: mbNo makes refusing the default.
    return ExecuteMessageDialog(pos, hint, 0, mdtConfirm, defaultButton, monitor) == ui::mrYes;
}

bool ConfirmRetryDialog(const std::wstring& hint) {
    // True only for "Retry"; cancelling gives false.
    return ExecuteMessageDialog(CenterOnMainFormPos, hint, 0, mdtConfirmRetry, mbYes, dmActiveForm) == ui::mrRetry;
}

void InstallHintDescriptions() {
    // The custom kind suits a description: it has no buttons and goes away by itself or at any
    // key. The handler captures nothing, so it can stay installed as long as the application
    // lives.
    ui::App().OnHintDescription = [](const std::wstring& hint) { ShowMessageDialog(hint, mdtCustom); };
}
