/*
 * Builds and runs a modal dialog around one multi-line edit. The constructor lays out the panels,
 * buttons and edit once, and Execute then fills the edit, widens the window to suit the text and
 * waits for the user. The caller's string is both input and output, and it is written only after
 * OK. In comma mode the text is split into lines on the way in and joined with the same separator
 * and quote on the way out.
 */
#include "suite/controls/inputs/MemoDlg.h"

#include <algorithm>

#include "platform/runtime/text/StringList.h"
#include "platform/ui/Application.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/ui/WinUtils.h"

namespace {

ui::FormParams MemoFormParams() {
    ui::FormParams params;
    params.caption = L"Dialog";
    params.clientWidth = 301;
    params.clientHeight = 151;
    params.border = ui::Border::Sizeable;
    params.systemMenu = false;
    params.keyPreview = true;
    params.position = ui::Position::Designed;
    params.textDomain = L"dialogs-svg";
    return params;
}

}  // namespace

TMemoDialog::TMemoDialog() : ui::Form(MemoFormParams()) {
    // The order of the names sets the image numbers the buttons use below: 0 for OK and 1 for
    // Cancel.
    AddBuiltinIcons(imlGlyphs, {L"ok", L"cancel"});
    LoadZipIcons(L"dialogs", {&imlGlyphs});
    imlGlyphs.Rescale(Dpi());
    paTop.Create(*this, {.bounds = {0, 0, 301, 21}, .align = ui::Align::Top});
    Descriptor.Create(paTop, {.bounds = {5, 5, 290, 14}, .anchors = ui::akLeft | ui::akTop | ui::akRight,
                              .wordWrap = false, .showAccelChar = false, .translate = false});
    paBottom.Create(*this, {.bounds = {0, 105, 301, 46}, .align = ui::Align::Bottom});
    const unsigned rightBottom = ui::akRight | ui::akBottom;
    OKBtn.Create(paBottom, {.bounds = {120, 5, 76, 36}, .anchors = rightBottom, .caption = L"OK",
                            .modalResult = ui::mrOk, .isDefault = true, .layout = blGlyphLeft, .images = &imlGlyphs,
                            .imageIndex = 0});
    CancelBtn.Create(paBottom, {.bounds = {200, 5, 96, 36}, .anchors = rightBottom, .caption = L"Cancel",
                                .modalResult = ui::mrCancel, .isCancel = true, .layout = blGlyphLeft,
                                .images = &imlGlyphs, .imageIndex = 1});
    SetDefaultButton(&OKBtn);
    SetCancelButton(&CancelBtn);
    // Wrapped from the start: a Win32 edit cannot switch wrapping later, and the needed width is
    // measured from the text's own lines.
    Memo.Create(*this, {.align = ui::Align::Client, .wordWrap = true});
    // A limit of 0 lifts the edit control's default cap on typed text, which would otherwise stop
    // input at about 32,000 characters.
    SendMessageW(Memo.Handle(), EM_SETLIMITTEXT, 0, 0);
    SetActiveControl(&Memo);
    OnShow = [this] { FitFormIntoMonitorWorkArea(*this); };
    OnAfterMonitorDpiChanged = [this](int, int newDpi) { imlGlyphs.Rescale(newDpi); };
}

bool TMemoDialog::Execute(POINT APos, const std::wstring& Titel, const std::wstring& Desc, std::wstring& AText,
                          bool UseCommaText) {
    SetFormPosition(*this, APos, false);
    SetCaption(Titel);
    Descriptor.SetText(Desc);
    if (UseCommaText)
        Memo.SetLines(rtl::SplitDelimited(AText, L',', L'"'));
    else
        Memo.SetText(AText);
    // The widest line plus a tenth as reserve: a line of 500 pixels asks for 550.
    const int needed = GetMaxStringsWidth(Memo.Lines(), Memo.FontHandle()) * 110 / 100;
    Memo.SetHint(Desc);
    SendMessageW(Memo.Handle(), EM_SETSEL, AText.size(), static_cast<LPARAM>(AText.size()));
    if (ClientSize().cx < needed) {
        RECT window{};
        GetWindowRect(Handle(), &window);
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        GetMonitorInfoW(MonitorFromPoint(POINT{window.left, window.top}, MONITOR_DEFAULTTONEAREST), &info);
        // Long lines may widen the dialog to at most half the work area of its monitor: with 1920
        // pixels there and 1200 needed, the client width becomes 960 and the edit wraps the rest.
        SetClientWidth(std::min(needed, static_cast<int>(info.rcWork.right - info.rcWork.left) / 2));
    }
    // Leaving here keeps AText as the caller passed it.
    if (ShowModal() != ui::mrOk) return false;
    const std::vector<std::wstring> lines = Memo.Lines();
    if (UseCommaText) {
        AText = rtl::JoinDelimited(lines, L',', L'"');
    } else {
        AText.clear();
        // The last line gets its break too, so the lines "a" and "b" come back as six characters,
        // ending in CR LF.
        for (const auto& line : lines) AText += line + L"\r\n";
    }
    return true;
}

bool EditMemoText(POINT APos, const std::wstring& Titel, const std::wstring& Desc, std::wstring& AText) {
    TMemoDialog dialog;
    return dialog.Execute(APos, Titel, Desc, AText, false);
}
