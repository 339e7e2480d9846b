/*
 * Asks for one line of text in a modal dialog, either in a combo box with a history and a button
 * for the character table, or in a plain edit field. The free functions build a dialog for a
 * single call, while a TInputTextDialog can also be kept and tied to an ini section through
 * LoadFromIni before Execute. Execute fills the controls, widens the form to fit the text, and
 * writes the caller's text back only on OK. The history lives in the combo box's list in the
 * meantime, and from there goes to the ini file or to the caller's vector.
 */
#include "suite/controls/inputs/InpText.h"

#include <algorithm>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/text/StringList.h"
#include "suite/controls/inputs/CharTableDlg.h"
#include "suite/controls/edits/ComboAutoComplete.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/controls/buttons/DialogButtons.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/history/ListUtils.h"
#include "suite/core/ui/WinUtils.h"

namespace {

// Both dialogs start from these values; each Execute may then replace the caption and the width.
ui::FormParams InputFormParams() {
    ui::FormParams params;
    params.caption = L"Edit text";
    params.clientWidth = 311;
    params.clientHeight = 106;
    params.border = ui::Border::Dialog;
    params.keyPreview = true;
    params.position = ui::Position::Designed;
    params.textDomain = L"dialogs-svg";
    return params;
}

// Client width: the design width, or the text's width plus a margin when that is wider.
int FittingWidth(int defWidth, const std::wstring& text, HFONT font, const ui::Window& form) {
    // The text is measured with the field's own font, while the margin of 20 is a design size and
    // has to be scaled to the form's DPI first.
    return std::max(defWidth, GetTextWidth(text, font) + ScaleToFormDpi(20, form));
}

}  // namespace

// --- TInputTextDialog

TInputTextDialog::TInputTextDialog() : ui::Form(InputFormParams()) {
    // The order counts: the character table button picks its picture by index 2, the third name
    // here.
    AddBuiltinIcons(imlGlyphs, {L"ok", L"cancel", L"doc-view"});
    LoadZipIcons(L"dialogs", {&imlGlyphs});
    imlGlyphs.Rescale(Dpi());
    Descriptor.Create(*this, {.bounds = {10, 10, 291, 16}, .translate = false});
    TextFeld.Create(*this, {.bounds = {10, 30, 291, 21}, .anchors = ui::akLeft | ui::akTop | ui::akRight,
                            .style = ui::ComboStyle::Simple, .dropDownCount = 15});
    TextFeld.SetShowHint(false);
    CharTabBtn.Create(*this, {.bounds = {10, 65, 121, 36}, .caption = L"Character table", .layout = blGlyphLeft,
                              .images = &imlGlyphs, .imageIndex = 2});
    const unsigned rt = ui::akRight | ui::akTop;
    CreateOkCancel(*this, OKBtn, CancelBtn, imlGlyphs, {139, 65, 66, 36}, {209, 65, 96, 36}, rt);
    CharTabBtn.OnClick = [this] { CharTabClick(); };
    // Kept as the lower limit for the width. Execute measures against this and not against the
    // current width, so a long text in one call does not leave the form wide for the next.
    defWidth = ClientSize().cx;
    OnShow = [this] { FitFormIntoMonitorWorkArea(*this); };
    OnAfterMonitorDpiChanged = [this](int, int newDpi) { imlGlyphs.Rescale(newDpi); };
}

void TInputTextDialog::SetFieldStyle() {
    // An empty list gets no drop-down arrow. The choice depends on the current count, so the list
    // must be filled before this runs.
    TextFeld.SetStyle(TextFeld.Count() > 0 ? ui::ComboStyle::DropDown : ui::ComboStyle::Simple);
    EnableComboAutoComplete(TextFeld);
}

void TInputTextDialog::LoadFromIni(const std::wstring& iniName, const std::wstring& iniSection) {
    // The names are stored even when one is empty; Execute tests the same pair before saving, so a
    // missing name turns off loading and saving alike.
    FIniName = iniName;
    FIniSection = iniSection;
    if (FIniName.empty() || FIniSection.empty()) return;
    LoadComboHistory(FIniName, FIniSection, TextFeld, -1, false);
    SetFieldStyle();
}

void TInputTextDialog::CharTabClick() {
    const int code = SelectTableChar(GetScreenTopRight(CharTabBtn), TextFeld.Font().name);
    // 0 means that no character was picked. The character is added at the end of the text,
    // wherever the caret was.
    if (code != 0) TextFeld.SetText(TextFeld.Text() + static_cast<wchar_t>(code));
    TextFeld.SetFocus();
    const int length = GetWindowTextLengthW(TextFeld.Handle());
    // Equal start and end put the caret behind the last character with nothing selected, so the
    // next key adds to the text and does not replace it.
    SendMessageW(TextFeld.Handle(), CB_SETEDITSEL, 0, MAKELPARAM(length, length));
}

bool TInputTextDialog::Execute(POINT pos, const std::wstring& titel, const std::wstring& desc, bool showTable,
                               const std::wstring& fontName, std::wstring& text) {
    SetFormPosition(*this, pos, false);
    // An empty title leaves the present caption, at first "Edit text".
    if (!titel.empty()) SetCaption(titel);
    Descriptor.SetText(desc);
    CharTabBtn.SetVisible(showTable);
    if (!fontName.empty()) {
        // Only the font name is exchanged in a copy of the field's font, so size and style stay.
        // This has to happen before the width is measured below.
        ui::FontSpec font = TextFeld.Font();
        font.name = fontName;
        TextFeld.SetFont(font);
    }
    SetFieldStyle();
    SetActiveControl(&TextFeld);
    TextFeld.SetText(text);
    TextFeld.SetHint(desc);
    SetClientWidth(FittingWidth(defWidth, text, TextFeld.FontHandle(), *this));
    // Cancelling returns before anything is stored: the caller's text, the list and the ini file
    // stay as they were.
    if (ShowModal() != ui::mrOk) return false;
    text = TextFeld.Text();
    // Added before saving so that the new entry is part of what SaveComboHistory writes.
    AddToComboHistory(TextFeld, text);
    if (!FIniName.empty() && !FIniSection.empty()) {
        // A history that can't be saved does not cost the user the input: the error is shown and
        // the call still returns true with the new text.
        try {
            SaveComboHistory(FIniName, FIniSection, true, TextFeld, -1, false);
        } catch (const rtl::Exception& e) {
            ErrorDialog(PlainTextHint(mdtError, e.Message()));
        }
    }
    return true;
}

bool InputTextWithHistory(POINT pos, const std::wstring& titel, const std::wstring& desc, bool showTable,
                          const std::wstring& fontName, std::vector<std::wstring>* history, bool sorted,
                          std::wstring& text) {
    TInputTextDialog dialog;
    if (history) {
        // Sorting works on a copy, so a cancelled dialog leaves the order of the caller's list
        // unchanged.
        std::vector<std::wstring> items = *history;
        if (sorted) std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return rtl::CompareText(a, b) < 0; });
        dialog.TextFeld.Clear();
        // The items must be in place before Execute, which chooses the field style by their
        // number.
        for (const std::wstring& item : items) dialog.TextFeld.Add(item);
    }
    if (!dialog.Execute(pos, titel, desc, showTable, fontName, text)) return false;
    // Takes over the list as the combo box holds it after OK, so a sorted order also reaches the
    // caller. No ini names are set on this dialog, so the vector is the only place the history is
    // kept.
    if (history) *history = ComboItems(dialog.TextFeld);
    return true;
}

bool InputText(POINT pos, const std::wstring& titel, const std::wstring& desc, bool showTable, std::wstring& text) {
    // With no history the list is empty and the field stays a simple one without a drop-down; the
    // empty font name keeps the field's font.
    return InputTextWithHistory(pos, titel, desc, showTable, L"", nullptr, false, text);
}

// --- TInputStringDialog

TInputStringDialog::TInputStringDialog() : ui::Form(InputFormParams()) {
    AddBuiltinIcons(imlGlyphs, {L"ok", L"cancel"});
    LoadZipIcons(L"dialogs", {&imlGlyphs});
    imlGlyphs.Rescale(Dpi());
    Descriptor.Create(*this, {.bounds = {10, 10, 291, 16}, .translate = false});
    TextFeld.Create(*this, {.bounds = {10, 30, 291, 21}, .anchors = ui::akLeft | ui::akTop | ui::akRight});
    TextFeld.SetShowHint(false);
    const unsigned rt = ui::akRight | ui::akTop;
    CreateOkCancel(*this, OKBtn, CancelBtn, imlGlyphs, {139, 65, 66, 36}, {209, 65, 96, 36}, rt);
    // Serves as the lower limit of the width, as in TInputTextDialog.
    defWidth = ClientSize().cx;
    OnShow = [this] { FitFormIntoMonitorWorkArea(*this); };
    OnAfterMonitorDpiChanged = [this](int, int newDpi) { imlGlyphs.Rescale(newDpi); };
}

// The same course as TInputTextDialog::Execute without list, font or table: `text` is both the
// initial content and the result, and keeps its old value when false is returned.
bool TInputStringDialog::Execute(POINT pos, const std::wstring& titel, const std::wstring& desc, std::wstring& text) {
    SetFormPosition(*this, pos, false);
    if (!titel.empty()) SetCaption(titel);
    Descriptor.SetText(desc);
    SetActiveControl(&TextFeld);
    TextFeld.SetText(text);
    TextFeld.SetHint(desc);
    SetClientWidth(FittingWidth(defWidth, text, TextFeld.FontHandle(), *this));
    if (ShowModal() != ui::mrOk) return false;
    text = TextFeld.Text();
    return true;
}

bool InputLine(POINT pos, const std::wstring& titel, const std::wstring& desc, std::wstring& text) {
    TInputStringDialog dialog;
    return dialog.Execute(pos, titel, desc, text);
}
