/*
 * Edit fields for 64-bit integers and a pair of arrow buttons that steps one. The number edit
 * keeps the last known number in value_, filters typed characters, parses the text when asked and
 * writes it back in its format when the focus leaves. The range edit adds limits: it clamps values
 * that are read or set, and with RangeCheck on it reports a typed value outside them. The up/down
 * control places itself beside its associated edit and changes it by Increment.
 */
#include "suite/controls/edits/NumberEd.h"

#include <windowsx.h>

#include "platform/ui/look/ControlStyle.h"
#include "platform/ui/look/Palette.h"
#include "platform/ui/windows/Control.h"
#include "suite/controls/messages/ShowMessageDlg.h"

namespace {

DWORD AlignmentStyle(TNumAlignment alignment) {
    switch (alignment) {
        case TNumAlignment::Right:
            return ES_RIGHT;
        case TNumAlignment::Center:
            return ES_CENTER;
        default:
            return ES_LEFT;
    }
}

template <typename Params>
ui::EditParams EditParamsOf(const Params& p) {
    return ui::EditParams{p.bounds, p.anchors, p.align, p.hint, p.visible, p.enabled, p.tabStop, L"", p.readOnly};
}

}  // namespace

// --- TNumberEdit

void TNumberEdit::Create(ui::Window& parent, const NumberEditParams& params) {
    format_ = params.format;
    // Zero bits stands for no choice and becomes 32.
    if (format_.bits == 0) format_.bits = 32;
    // Input starts in the display mode, but a typed prefix can change it in IsValidChar without
    // touching format_.
    inputMode_ = format_.mode;
    autoSelect_ = params.autoSelect;
    DWORD style = ES_AUTOHSCROLL | AlignmentStyle(params.alignment);
    if (params.readOnly) style |= ES_READONLY;
    CreateControl(parent, L"EDIT", style, WS_EX_CLIENTEDGE, L"", ui::PlacementOf(params), false);
    value_ = params.value;
    // Written directly rather than through SetValue, which would mark a changed value as modified
    // by the user.
    SetWindowTextW(Handle(), FormatNumberText(value_, format_).c_str());
}

// Beeps just when the text turns from readable to unreadable. Reads happen at each key release, so
// a beep for each failure would go on while the user corrects the text.
std::int64_t TNumberEdit::ReadText() {
    const bool before = convertError_;
    const std::int64_t value = ReadNumberText(Text(), format_.prefix, inputMode_, convertError_);
    if (convertError_ && !before) MessageBeep(MB_OK);
    return value;
}

// Parses the text as it stands, so it can differ from value_ until the next key release or loss of
// focus.
std::int64_t TNumberEdit::Value() { return ReadText(); }

void TNumberEdit::SetValue(std::int64_t value) {
    const bool changed = value != value_;
    value_ = value;
    // Before the window exists just the number is stored.
    if (!Handle()) return;
    SetWindowTextW(Handle(), FormatNumberText(value_, format_).c_str());
    const int length = GetWindowTextLengthW(Handle());
    // Setting the text moves the caret to the start, so it is put at the end.
    SendMessageW(Handle(), EM_SETSEL, static_cast<WPARAM>(length), length);
    // Setting the text also clears the modified flag. It is set again if the number really
    // changed, not for a mere reformat.
    if (changed) SendMessageW(Handle(), EM_SETMODIFY, TRUE, 0);
}

void TNumberEdit::SetFormat(const TNumberFormat& format) {
    format_ = format;
    if (format_.bits == 0) format_.bits = 32;
    inputMode_ = format_.mode;
    // The number is the same, so this rewrites the text in the new format without marking it
    // modified.
    SetValue(value_);
}

void TNumberEdit::SetNumMode(TNumMode mode) {
    TNumberFormat f = format_;
    f.mode = mode;
    SetFormat(f);
}

bool TNumberEdit::IsValidChar(wchar_t key) {
    const std::wstring text = Text();
    size_t first = text.find_first_not_of(L" \t");
    DWORD selStart = 0, selEnd = 0;
    SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
    const bool allSelected = selStart == 0 && selEnd >= text.size();
    // The first character that is not blank decides the number base. In a field holding "12",
    // typing F leaves the decision to '1'; if the whole text is selected it is about to be
    // replaced, so F itself decides. An empty field counts as fully selected.
    const wchar_t deciding = first != std::wstring::npos && !allSelected ? text[first] : key;
    if (format_.prefix) inputMode_ = ModeOfPrefix(deciding);
    if (IsNumberChar(key, inputMode_)) return true;
    MessageBeep(MB_OK);
    return false;
}

void TNumberEdit::ExitNumberEdit() {
    // Reading and writing back puts the text into its standard form. OnExit comes last, so a
    // handler finds the settled number.
    value_ = ReadText();
    SetValue(value_);
    if (OnExit) OnExit();
}

void TNumberEdit::DoExit() { ExitNumberEdit(); }

bool TNumberEdit::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_CHAR:
            if (!IsValidChar(static_cast<wchar_t>(wp))) {
                result = 0;
                return true;
            }
            return false;
        case WM_KEYUP:
            // Keeps value_ in step with the typing; the key itself still goes on.
            value_ = ReadText();
            return false;
        case WM_SETFOCUS:
            // Focus gained by a click leaves the caret where the user clicked. Otherwise the
            // selection is posted, so that it takes effect after the focus change is done.
            if (autoSelect_ && !(GetKeyState(VK_LBUTTON) & 0x8000)) PostMessageW(Handle(), EM_SETSEL, 0, -1);
            return false;
        case WM_KILLFOCUS:
            // The field finishes its own loss of focus before DoExit rewrites the text or calls a
            // handler.
            DefSubclassProc(Handle(), msg, wp, lp);
            DoExit();
            result = 0;
            return true;
        case WM_PASTE:
        case WM_CUT:
            // The character filter does not cover the clipboard messages, so a read-only field
            // refuses them here.
            if (ReadOnly()) {
                result = 0;
                return true;
            }
            return false;
        default:
            return ui::Edit::HandleMessage(msg, wp, lp, result);
    }
}

// --- TRangeEdit

void TRangeEdit::Create(ui::Window& parent, const RangeEditParams& params) {
    // The limits have to be set before the parameters below are built, because Clamp already uses
    // them on the first value.
    min_ = params.minValue;
    max_ = params.maxValue;
    RangeCheck = params.rangeCheck;
    NumberEditParams p{params.bounds, params.anchors, params.align, params.hint, params.visible, params.enabled,
                       params.tabStop, params.readOnly, true, params.alignment, params.format, Clamp(params.value)};
    TNumberEdit::Create(parent, p);
}

std::int64_t TRangeEdit::Clamp(std::int64_t value) const {
    // Equal limits mean no limits. With 0 and 255, 300 becomes 255 and -5 becomes 0; with 0 and 0
    // both pass unchanged.
    if (min_ == max_) return value;
    return value < min_ ? min_ : value > max_ ? max_ : value;
}

// While the user types, the text may lie outside the limits, but the caller gets a number within
// them.
std::int64_t TRangeEdit::Value() { return Clamp(TNumberEdit::Value()); }

void TRangeEdit::SetValue(std::int64_t value) { TNumberEdit::SetValue(Clamp(value)); }

void TRangeEdit::SetMinValue(std::int64_t value) {
    min_ = value;
    // Setting the value again pulls it inside the new limit: with a minimum raised to 10, a value
    // of 5 becomes 10.
    SetValue(value_);
}

void TRangeEdit::SetMaxValue(std::int64_t value) {
    max_ = value;
    SetValue(value_);
}

void TRangeEdit::DoExit() {
    value_ = ReadText();
    // With RangeCheck off, a value out of range is not an error and the SetValue below clamps it
    // silently.
    rangeError_ = RangeCheck && min_ != max_ && (value_ < min_ || value_ > max_);
    if (rangeError_) {
        // The message box and the focus return wait until the focus change has finished.
        PostMessageW(Handle(), kCheckRange, 0, 0);
        // The text stays as typed and ExitNumberEdit is skipped, so OnExit is not called for a
        // rejected value.
        return;
    }
    // The clamped number has to be in the field first, as ExitNumberEdit reads the text again.
    SetValue(value_);
    ExitNumberEdit();
}

void TRangeEdit::CheckRange() {
    // The message was posted, so by now the window may have been hidden or a later exit may have
    // cleared the error.
    if (!rangeError_ || !IsWindowVisible(Handle())) return;
    MessageBeep(MB_ICONWARNING);
    SetFocus();
    const EUserRangeError error(min_, max_, format_.mode);
    // A handler takes the place of the standard dialog.
    if (OnRangeError)
        OnRangeError(error);
    else
        ErrorDialog(PlainTextHint(mdtError, error.Message()));
}

bool TRangeEdit::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == kCheckRange) {
        CheckRange();
        result = 0;
        return true;
    }
    return TNumberEdit::HandleMessage(msg, wp, lp, result);
}

// --- TNumUpDown

TNumUpDown::~TNumUpDown() { DestroyHandle(); }

void TNumUpDown::Create(ui::Window& parent, const NumUpDownParams& params) {
    Increment = params.increment;
    alignButton_ = params.alignButton;
    ui::Placement placement = ui::PlacementOf(params);
    CreateControl(parent, ui::OwnWindowClass(L"SuiteNumUpDown", CS_HREDRAW | CS_VREDRAW), 0, 0, L"", placement, false);
}

void TNumUpDown::SetAssociate(TNumberEdit* edit) {
    if (edit && Parent()) {
        // The search runs before anything changes, so the old association survives the exception.
        for (ui::Window* sibling : Parent()->Children()) {
            auto* other = dynamic_cast<TNumUpDown*>(sibling);
            if (other && other != this && other->associate_ == edit)
                throw rtl::Exception(std::wstring(L"Edit is already associated with up/down control"));
        }
    }
    // An edit with another parent leaves the control without an associate: its position would be
    // in other coordinates.
    associate_ = nullptr;
    if (edit && edit->Parent() == Parent()) {
        associate_ = edit;
        PlaceBesideAssociate();
    }
    InvalidateRect(Handle(), nullptr, TRUE);
}

void TNumUpDown::SetAlignButton(TUpDownAlign value) {
    if (value == alignButton_) return;
    alignButton_ = value;
    PlaceBesideAssociate();
}

void TNumUpDown::PlaceBesideAssociate() {
    if (!associate_) return;
    const int width = Scale(16);
    // With a width of 16, an edit at 40 that is 50 wide puts the buttons at 90 on the right or at
    // 24 on the left.
    const int left = alignButton_ == TUpDownAlign::Right ? associate_->Left() + associate_->Width()
                                                          : associate_->Left() - width;
    SetBounds(left, associate_->Top(), width, associate_->Height());
}

void TNumUpDown::UpStep() {
    // The callback below runs with or without an associated edit, so the control can also be used
    // by itself.
    if (associate_) associate_->IncrementValue(Increment);
    if (OnUpClick) OnUpClick();
}

void TNumUpDown::DownStep() {
    if (associate_) associate_->IncrementValue(-Increment);
    if (OnDownClick) OnDownClick();
}

RECT TNumUpDown::UpRect() const {
    RECT r{};
    GetClientRect(Handle(), &r);
    r.bottom = r.bottom / 2 + 1;
    return r;
}

RECT TNumUpDown::DownRect() const {
    RECT r{};
    GetClientRect(Handle(), &r);
    r.top = r.bottom / 2;
    return r;
}

void TNumUpDown::Paint(HDC dc) {
    const bool enabled = IsWindowEnabled(Handle()) != FALSE;
    const auto drawHalf = [&](RECT r, UINT arrow, bool down) {
        if (ui::IsDarkStyle()) {
            // The system's arrow buttons know only the system's colours.
            ui::DrawArrowButton(dc, r, arrow == DFCS_SCROLLUP, enabled, down);
            return;
        }
        InflateRect(&r, 1, 1);
        UINT state = arrow | DFCS_FLAT;
        if (!enabled) state |= DFCS_INACTIVE;
        if (down) state |= DFCS_PUSHED;
        DrawFrameControl(dc, &r, DFC_SCROLL, state);
        const HBRUSH frame = GetSysColorBrush(enabled ? COLOR_BTNSHADOW : COLOR_INACTIVEBORDER);
        FrameRect(dc, &r, frame);
    };
    drawHalf(UpRect(), DFCS_SCROLLUP, upDown_);
    drawHalf(DownRect(), DFCS_SCROLLDOWN, downDown_);
    // Drawn last, over both halves.
    if (focused_) {
        RECT client{};
        GetClientRect(Handle(), &client);
        DrawFocusRect(dc, &client);
    }
}

bool TNumUpDown::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(Handle(), &ps);
            Paint(dc);
            EndPaint(Handle(), &ps);
            result = 0;
            return true;
        }
        case WM_LBUTTONDOWN: {
            if (!IsWindowEnabled(Handle())) return false;
            const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            const RECT up = UpRect();
            // The press just records and shows which half is down. The step follows when the
            // button is released.
            upDown_ = PtInRect(&up, pt) != FALSE;
            downDown_ = !upDown_;
            InvalidateRect(Handle(), nullptr, TRUE);
            result = 0;
            return true;
        }
        case WM_LBUTTONUP: {
            if (!IsWindowEnabled(Handle())) return false;
            const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            const RECT up = UpRect();
            const RECT down = DownRect();
            // Both flags are cleared for the repaint, so they are saved first. A step needs the
            // release to fall on the half that was pressed; moving off it before letting go
            // cancels the step.
            const bool wasUp = upDown_, wasDown = downDown_;
            upDown_ = downDown_ = false;
            InvalidateRect(Handle(), nullptr, TRUE);
            if (PtInRect(&up, pt) && pt.y < down.top && wasUp) UpStep();
            else if (PtInRect(&down, pt) && wasDown) DownStep();
            result = 0;
            return true;
        }
        case WM_KEYDOWN:
            // The plus and minus keys step at once, and a held key repeats the step with each
            // repeated message.
            if (wp == VK_ADD || wp == VK_OEM_PLUS) UpStep();
            if (wp == VK_SUBTRACT || wp == VK_OEM_MINUS) DownStep();
            return false;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            focused_ = msg == WM_SETFOCUS;
            InvalidateRect(Handle(), nullptr, TRUE);
            return false;
        case WM_ENABLE:
        case WM_SIZE:
            InvalidateRect(Handle(), nullptr, TRUE);
            return false;
        default:
            return false;
    }
}
