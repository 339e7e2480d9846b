/*
 * Shows a text file in a window whose tool bar is built from a bit set. ShowTextFile and
 * ShowTextFileEx pick either a local modal form or the single kept modeless one and call Execute,
 * which stores the request and shows the form. Showing it runs FormShow, which calls ShowText and
 * through it LoadText, so the file name must be stored before the window appears. LoadViewSettings
 * has to come before Execute, because it decides whether the saved place or the caller's position
 * counts. The destructor writes the view settings back while the window still exists.
 */
#include "suite/controls/viewer/ShowMemo.h"

#include <memory>

#include "platform/i18n/TextMark.h"
#include "platform/i18n/Translate.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/files/MemIniFile.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/format/Format.h"
#include "platform/ui/Application.h"
#include "platform/ui/Guard.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/controls/viewer/TextPrint.h"
#include "suite/core/system/WinShell.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/ui/WinUtils.h"

namespace {

const wchar_t* const kDomain = L"dialogs-svg";
const wchar_t* const kView = L"View";

std::wstring Tr(const wchar_t* text) { return i18n::DGettext(kDomain, text); }

// False for an empty name, a missing file and a directory, so callers need no separate test for an
// empty name.
bool IsFile(const std::wstring& name) {
    const DWORD attributes = name.empty() ? INVALID_FILE_ATTRIBUTES : sysfile::Attributes(name);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

ui::FormParams ViewerFormParams() {
    ui::FormParams params;
    params.caption = L"ShowTextDialog";
    // The same width is used again in CreateControls for the panel and the place of the close
    // button; change them together.
    params.clientWidth = 973;
    params.clientHeight = 512;
    params.border = ui::Border::Sizeable;
    params.minimizeBox = true;
    params.maximizeBox = true;
    params.keyPreview = true;
    params.position = ui::Position::Designed;
    params.textDomain = kDomain;
    return params;
}

// Glyph numbers in imlGlyphs.
enum Glyph { glClose, glOpen, glPrinter, glDelete, glView, glRefresh, glPrevSect, glNextSect, glPrevError,
             glNextError, glFont, glCodePage, glSaveZip };

// Asks GDI to enumerate the face and notes whether the callback ran at all. An empty name would
// match installed fonts in general, so ShownFontName tests for it first. Names longer than 31
// characters are cut to fit the structure.
bool FontInstalled(const std::wstring& name) {
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, name.c_str(), LF_FACESIZE);
    bool found = false;
    w32::WindowDC screen(nullptr);
    EnumFontFamiliesExW(
        screen.Get(), &lf,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM lp) -> int {
            *reinterpret_cast<bool*>(lp) = true;
            // Zero stops the enumeration: one hit is enough.
            return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

// The memo's font as chosen, or, where that face is missing (Wine ships no "Courier New"), the
// first fixed-pitch face of a short list that is installed.
std::wstring ShownFontName(const std::wstring& name) {
    if (name.empty() || FontInstalled(name)) return name;
    for (const wchar_t* fallback : {L"Courier New", L"Liberation Mono", L"DejaVu Sans Mono", L"Courier"})
        if (FontInstalled(fallback)) return fallback;
    return name;
}

// Returns the owning pointer by reference, so callers can create the viewer in it or reset it. It
// is null until the first modeless call.
std::unique_ptr<TShowTextDialog>& KeptViewer() {
    static std::unique_ptr<TShowTextDialog> viewer;
    return viewer;
}

}  // namespace

// The callbacks run before the edit control handles the message, and the message is passed on in
// every case. A callback must therefore not destroy the memo. OnMouseDown is called when the left
// button is released, not when it goes down.
bool TViewerMemo::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == WM_KEYUP && OnKeyUp) {
        const WORD key = static_cast<WORD>(wp);
        ui::Guard(L"MemoKeyUp", [&] { OnKeyUp(key); });
    } else if (msg == WM_LBUTTONUP && OnMouseDown) {
        ui::Guard(L"MemoMouseDown", [&] { OnMouseDown(); });
    }
    return ui::Memo::HandleMessage(msg, wp, lp, result);
}

TShowTextDialog::TShowTextDialog() : ui::Form(ViewerFormParams()), CodePageList(false, rtl::Duplicates::Accept) {
    // The names must stay in the order of the Glyph enumeration, because the buttons use those
    // numbers as image indexes: "printer" is the third name and glPrinter is 2.
    AddBuiltinIcons(imlGlyphs, {L"close", L"doc-open", L"printer", L"doc-delete", L"doc-view", L"refresh",
                                L"goto-prev-sect", L"goto-next-sect", L"goto-prev-error", L"goto-next-error", L"font",
                                L"codepage", L"doc-save-zip"});
    LoadZipIcons(L"dialogs", {&imlGlyphs});
    imlGlyphs.Rescale(Dpi());
    CreateControls();
    PrinterSettings_.Init();
    RECT window{};
    GetWindowRect(Handle(), &window);
    // The start value for FormShow, which sets this width each time; LoadViewSettings may replace
    // it before that.
    LWidth = window.right - window.left;
    ExportPath_ = GetShellDocumentsFolder();
    find_.lStructSize = sizeof(find_);
    // The modeless find dialog works on this structure and buffer for as long as it is open, so
    // both are members and the form must not be moved in memory.
    find_.lpstrFindWhat = findText_;
    find_.wFindWhatLen = static_cast<WORD>(std::size(findText_));
    find_.Flags = FR_DOWN;
    OnShow = [this] { FormShow(); };
    OnKeyDown = [this](WORD key, bool& handled) { FormKeyDown(key, handled); };
    // FormShow applies LWidth at each show. Without this update a kept viewer that the user had
    // resized would come back with its earlier width.
    OnClose = [this] {
        RECT r{};
        GetWindowRect(Handle(), &r);
        LWidth = r.right - r.left;
    };
    OnAfterMonitorDpiChanged = [this](int, int newDpi) { imlGlyphs.Rescale(newDpi); };
}

TShowTextDialog::~TShowTextDialog() {
    // The find dialog goes first, since it still refers to find_ and findText_, which end with
    // this object.
    if (findWindow_) {
        ui::RemoveModelessDialog(findWindow_);
        DestroyWindow(findWindow_);
    }
    // Must come before DestroyHandle: the saved geometry is read from the live window.
    ui::Guard(L"FormDestroy", [this] { SaveViewSettings(); });
    DestroyHandle();
}

// Creates the tool buttons hidden and all at the left edge; PlaceButtons later shows and lines up
// the ones asked for. The panel comes first because it is the parent of the buttons.
void TShowTextDialog::CreateControls() {
    pnTop.Create(*this, {.bounds = {0, 0, 973, 51}, .align = ui::Align::Top});
    const auto glyphButton = [this](TNxButton& button, int glyph, const wchar_t* hint) {
        button.Create(pnTop, {.bounds = {0, 2, 46, 46}, .hint = hint, .visible = false, .images = &imlGlyphs,
                              .imageIndex = glyph});
    };
    const auto textButton = [this](TNxButton& button, int glyph, const wchar_t* caption) {
        button.Create(pnTop, {.bounds = {0, 2, 101, 46}, .visible = false, .caption = caption, .layout = blGlyphLeft,
                              .images = &imlGlyphs, .imageIndex = glyph});
    };
    textButton(OpenBtn, glOpen, N_(L"&Open"));
    glyphButton(ExportBtn, glSaveZip, N_(L"Save as zip"));
    glyphButton(UpdateBtn, glRefresh, N_(L"Update"));
    glyphButton(FontBtn, glFont, N_(L"Select font"));
    glyphButton(EncBtn, glCodePage, N_(L"Select codepage"));
    textButton(PrintBtn, glPrinter, N_(L"&Print"));
    textButton(DeleteBtn, glDelete, N_(L"&Delete"));
    textButton(SearchBtn, glView, N_(L"&Search"));
    glyphButton(PrevSectBtn, glPrevSect, N_(L"Go to previous section"));
    glyphButton(NextSectBtn, glNextSect, N_(L"Go to next section"));
    NextSectBtn.SetLayout(blGlyphRight);
    glyphButton(PrevErrBtn, glPrevError, L"Go to previous error");
    glyphButton(NextErrBtn, glNextError, L"Go to next error");
    // The left edge is 973 - 131 - 2 = 840, which leaves two pixels at the right; the right anchor
    // keeps that gap when the window is resized. PlaceButtons does not touch this button, so it is
    // present for every button set.
    EndeBtn.Create(pnTop, {.bounds = {973 - 131 - 2, 2, 131, 46}, .anchors = ui::akTop | ui::akRight,
                           .caption = L"Close", .modalResult = ui::mrCancel, .isCancel = true, .layout = blGlyphLeft,
                           .spacing = 8, .images = &imlGlyphs, .imageIndex = glClose});
    SetCancelButton(&EndeBtn);
    StatusBar.Create(*this, {.panelWidths = {150, 250, 50}});
    Memo.Create(*this, {.align = ui::Align::Client, .readOnly = true, .wordWrap = false, .hideSelection = false});
    // Without this an edit takes no more than 32767 characters by typing or EM_REPLACESEL.
    SendMessageW(Memo.Handle(), EM_SETLIMITTEXT, 0, 0);
    SetMemoFont(memoFont_);
    SetActiveControl(&Memo);

    OpenBtn.OnClick = [this] { OpenBtnClick(); };
    UpdateBtn.OnClick = [this] { UpdateBtnClick(); };
    ExportBtn.OnClick = [this] { ExportBtnClick(); };
    FontBtn.OnClick = [this] { FontBtnClick(); };
    EncBtn.OnClick = [this] { EncBtnClick(); };
    PrintBtn.OnClick = [this] { PrintBtnClick(); };
    DeleteBtn.OnClick = [this] { DeleteBtnClick(); };
    SearchBtn.OnClick = [this] { SearchBtnClick(); };
    PrevSectBtn.OnClick = [this] { PrevSectBtnClick(); };
    NextSectBtn.OnClick = [this] { NextSectBtnClick(); };
    PrevErrBtn.OnClick = [this] { PrevErrBtnClick(); };
    NextErrBtn.OnClick = [this] { NextErrBtnClick(); };
    // A modal viewer ends through the button's modal result; a modeless one has to be closed here.
    EndeBtn.OnClick = [this] {
        if (!IsModal()) Close();
    };
    Memo.OnChange = [this] { UpdateStatus(); };
    Memo.OnKeyUp = [this](WORD key) { MemoKeyUp(key); };
    Memo.OnMouseDown = [this] { UpdateStatus(); };
}

void TShowTextDialog::SetMemoFont(const ui::FontSpec& font) {
    memoFont_ = font;
    ui::FontSpec shown = font;
    shown.name = ShownFontName(font.name);
    Memo.SetFont(shown);
}

void TShowTextDialog::Execute(const std::wstring& Title, const std::wstring& TextDatei, const std::wstring& PrevCap1,
                              const std::wstring& NextCap1, const std::wstring& SrchText1,
                              const std::wstring& PrevCap2, const std::wstring& NextCap2,
                              const std::wstring& SrchText2, const std::wstring& Filter, POINT APos, int Line,
                              TShowDlgType DlgType, TShowDlgButtons Buttons, const TPrinterSettings& PrtSettings,
                              int CodePage) {
    // Set before the shared Execute, because FormShow resolves the printer name from this record
    // while the form is being shown.
    PrinterSettings_ = PrtSettings;
    Execute(Title, TextDatei, PrevCap1, NextCap1, SrchText1, PrevCap2, NextCap2, SrchText2, Filter, APos, Line,
            DlgType, Buttons, CodePage);
}

void TShowTextDialog::Execute(const std::wstring& Title, const std::wstring& TextDatei, const std::wstring& PrevCap1,
                              const std::wstring& NextCap1, const std::wstring& SrchText1,
                              const std::wstring& PrevCap2, const std::wstring& NextCap2,
                              const std::wstring& SrchText2, const std::wstring& Filter, POINT APos, int Line,
                              TShowDlgType DlgType, TShowDlgButtons Buttons, int CodePage) {
    // A viewer that is already open takes only the file from the call: its caption, buttons,
    // filter and start line stay as they were. If the new file does not exist, the present text
    // remains and the window just comes to the front.
    if (Visible()) {
        if (IsFile(TextDatei)) ShowText(TextDatei);
        SetForegroundWindow(Handle());
        return;
    }
    // A place taken from the INI file wins over the caller's position.
    if (!PosFromIni) SetFormPosition(*this, APos, false);
    FTitle = Title;
    SetCaption(Title + L" [" + TextDatei + L"]");
    FFilter = Filter;
    // Line numbers start at 1 here; zero or a negative number makes ShowText go to the end of the
    // text.
    LPos.x = Line;
    SectText = SrchText1;
    ErrText = SrchText2;
    PlaceButtons(Buttons, PrevCap1, NextCap1, PrevCap2, NextCap2);
    // The list is filled once, and only when the code-page button is wanted.
    if ((Buttons & ShowButtons({sbCodepage})) && CodePageList.Count() == 0)
        GetCodePageList(CodePageList, Tr(L"Automatic"));
    // A code page that is already set outranks the argument. If 1252 was chosen in the kept
    // viewer, a later call with 850 still shows the text in 1252; with 0 the argument is taken,
    // and a negative argument counts as 0.
    if (FCodePage == 0) FCodePage = CodePage > 0 ? static_cast<unsigned>(CodePage) : 0;
    FDlgType = DlgType;
    deleteAllowed_ = (Buttons & ShowButtons({sbErase})) != 0;
    // Checked before the window is shown, so a missing file gives a message instead of an empty
    // viewer. TextName_ is set first because FormShow loads the file by that member.
    if (IsFile(TextDatei)) {
        TextName_ = TextDatei;
        if (DlgType == stModal)
            ShowModal();
        else
            Show();
    } else {
        ErrorDialog(Tr(L"File: ") + SafeFormat(Tr(L"\"%s\" not found!"), {TextDatei}));
    }
}

void TShowTextDialog::PlaceButtons(TShowDlgButtons buttons, const std::wstring& prevCap1,
                                   const std::wstring& nextCap1, const std::wstring& prevCap2,
                                   const std::wstring& nextCap2) {
    const auto has = [buttons](TShowDlgBtn b) { return (buttons & (1u << b)) != 0; };
    // Counted in the screen's pixels: neighbours overlap by one pixel at every DPI, where
    // scaling each 96 DPI place on its own would let them overlap by two.
    int left = Scale(2);
    const auto place = [&](TNxButton& button, bool shown) {
        button.SetVisible(shown);
        // A hidden button takes no room, so the visible ones close up without gaps.
        if (!shown) return;
        RECT r = button.BoundsRect();
        button.SetBounds(left, r.top, r.right - r.left, r.bottom - r.top);
        // Moves on by the width less one pixel. At 96 DPI with Open, Export and Update shown, they
        // start at 2, 2 + 100 = 102 and 102 + 45 = 147.
        left += r.right - r.left - 1;
    };
    // The order of these calls is the order of the buttons from left to right.
    place(OpenBtn, has(sbOpen));
    place(ExportBtn, has(sbExport));
    // Has no bit of its own: it comes and goes with the open button.
    place(UpdateBtn, has(sbOpen));
    place(FontBtn, has(sbFont));
    place(EncBtn, has(sbCodepage));
    place(PrintBtn, has(sbPrint));
    place(DeleteBtn, has(sbErase));
    place(SearchBtn, has(sbSearch));
    place(PrevSectBtn, has(sbSection));
    place(NextSectBtn, has(sbSection));
    // The caller's captions replace the hints given at creation, but only for a group that is
    // shown.
    if (has(sbSection)) {
        PrevSectBtn.SetHint(prevCap1);
        NextSectBtn.SetHint(nextCap1);
    }
    place(PrevErrBtn, has(sbError));
    place(NextErrBtn, has(sbError));
    if (has(sbError)) {
        PrevErrBtn.SetHint(prevCap2);
        NextErrBtn.SetHint(nextCap2);
    }
}

// Stores the resolved name back in the record; an empty result turns the print button off.
void TShowTextDialog::SelectPrinter() {
    PrinterSettings_.PrtName = ResolvePrinterName(PrinterSettings_.PrtName);
    PrintBtn.SetEnabled(!PrinterSettings_.PrtName.empty());
}

// Runs at every show, not just the first, so a kept viewer that was closed reads its file again
// when it reappears.
void TShowTextDialog::FormShow() {
    ListSelectDialog.SetSorted(false);
    RECT client{};
    GetClientRect(Handle(), &client);
    // A quarter of the client width, rounded down: 973 gives 243.
    ListSelectDialog.MinWidth = (client.right - client.left) / 4;
    ListSelectDialog.OnSelect = [this](int codePage) { SelectCodePage(static_cast<unsigned>(codePage)); };
    SelectPrinter();
    RECT r{};
    GetWindowRect(Handle(), &r);
    // Only the width changes; the position arguments are ignored because of SWP_NOMOVE. This comes
    // before the fit to the monitor, which has to see the final width.
    SetWindowPos(Handle(), nullptr, 0, 0, LWidth, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    FitFormIntoMonitorWorkArea(*this);
    // The empty name means the file that Execute stored in TextName_.
    ShowText(L"");
    SetForegroundWindow(Handle());
}

// A hidden viewer needs no reload, since FormShow loads the file at the next show.
void TShowTextDialog::ReloadText() {
    if (Visible()) ShowText(L"");
}

// Reads and decodes the file into the memo; an empty name repeats the last one. A new name is kept
// even when loading fails, so a later refresh tries that file again.
bool TShowTextDialog::LoadText(const std::wstring& name) {
    if (!name.empty()) TextName_ = name;
    // Cleared first, so that each early return leaves TextLoaded() false.
    loaded_ = false;
    if (!IsFile(TextName_)) return false;
    TLoadedText text = LoadTextFile(TextName_, FCodePage);
    if (text.status == TTextLoadStatus::Failed) return false;
    if (text.status == TTextLoadStatus::CodePageFailed) {
        ErrorDialogAt(GetScreenBottomRight(EncBtn), Tr(L"Invalid code page - Windows default is used!"));
        // The text is still shown. Replacing the unusable number keeps the next reload from asking
        // for it and reporting it again.
        FCodePage = GetACP();
    }
    Memo.SetText(text.text);
    StatusBar.SetPanelText(1, CodePageDisplayName(text.encoding.codePage));
    encoding_ = text.encoding;
    loaded_ = true;
    return true;
}

int TShowTextDialog::MemoLineCount() const {
    // The lines of the text: an empty last line (after a final line break) does not count.
    int count = static_cast<int>(SendMessageW(Memo.Handle(), EM_GETLINECOUNT, 0, 0));
    // EM_LINELENGTH expects a character position, not a line number, so the start of the last line
    // is looked up first. For "a", CR LF, "b", CR LF the control reports 3 lines, the last starts
    // at 6 with length 0, and the result is 2. An empty memo gives 0.
    const LRESULT lastStart = SendMessageW(Memo.Handle(), EM_LINEINDEX, static_cast<WPARAM>(count - 1), 0);
    if (count > 0 && SendMessageW(Memo.Handle(), EM_LINELENGTH, static_cast<WPARAM>(lastStart), 0) == 0) --count;
    return count;
}

// Equal start and end make an empty selection, so any earlier selection is dropped. This does not
// scroll; the caller sends EM_SCROLLCARET where that is needed.
void TShowTextDialog::SetCaret(int position) {
    SendMessageW(Memo.Handle(), EM_SETSEL, static_cast<WPARAM>(position), position);
}

// Loads the file and puts the caret at the requested line or at the end. On failure the memo
// itself shows the error text, while loaded_ stays false so that it is not taken for the file's
// content.
void TShowTextDialog::ShowText(const std::wstring& name) {
    if (!LoadText(name)) {
        const std::wstring tried = name.empty() ? TextName_ : name;
        Memo.SetText(L"*** " + SafeFormat(Tr(L"Error loading file: \"%s\""), {tried}));
        return;
    }
    const int lines = MemoLineCount();
    if (LPos.x > 0 && LPos.x < lines) {
        SendMessageW(Memo.Handle(), EM_SCROLLCARET, 0, 0);
        SetCaret(static_cast<int>(SendMessageW(Memo.Handle(), EM_LINEINDEX, static_cast<WPARAM>(LPos.x - 1), 0)));
        SendMessageW(Memo.Handle(), EM_SCROLLCARET, 0, 0);
    } else {
        SendMessageW(Memo.Handle(), WM_VSCROLL, SB_BOTTOM, 0);
        // Asks for the line after the last counted one. It exists when the text ends with a line
        // break; otherwise the answer is -1 and the caret is left where it is.
        const LRESULT end = SendMessageW(Memo.Handle(), EM_LINEINDEX, static_cast<WPARAM>(lines), 0);
        if (end >= 0) SetCaret(static_cast<int>(end));
    }
    UpdateStatus();
    // After each successful load the search direction is upwards, in place of the downward start
    // value from the constructor.
    find_.Flags &= ~static_cast<DWORD>(FR_DOWN);
}

void TShowTextDialog::UpdateStatus() {
    DWORD start = 0;
    // The position is fetched through a pointer because the return value holds just 16 bits of it,
    // too few for long texts. With a selection, the line shown is the one where it starts.
    SendMessageW(Memo.Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    const auto line = static_cast<unsigned>(SendMessageW(Memo.Handle(), EM_LINEFROMCHAR, start, 0));
    // The control counts from zero, hence the first + 1. The total gets one more than
    // MemoLineCount so that the empty line after a final break fits: two lines with such a break
    // read "3 of 3" there.
    StatusBar.SetPanelText(0, SafeFormat(Tr(L" Line: %u of %u"), {line + 1, static_cast<unsigned>(MemoLineCount() + 1)}));
}

// Both ends are read through pointers, since the packed return value is too small for positions
// above 65535.
bool TShowTextDialog::HasSelection() const {
    DWORD start = 0, end = 0;
    SendMessageW(Memo.Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return end > start;
}

// Call it before Execute. A missing file changes nothing: the caller's position stays in force and
// no settings are written at the end.
void TShowTextDialog::LoadViewSettings(const std::wstring& AIniName) {
    if (!IsFile(AIniName)) return;
    FIniName = AIniName;
    // Set even if the section has no place stored; the window then stays where it is and the
    // caller's position is not used.
    PosFromIni = true;
    try {
        const rtl::MemIniFile ini(AIniName);
        RECT r{};
        GetWindowRect(Handle(), &r);
        const int top = ini.ReadInteger(kView, L"Top", r.top), left = ini.ReadInteger(kView, L"Left", r.left);
        const int height = ini.ReadInteger(kView, L"Height", r.bottom - r.top);
        // Kept in LWidth as well as applied below, because FormShow sets the width from LWidth
        // again.
        LWidth = ini.ReadInteger(kView, L"Width", r.right - r.left);
        SetWindowPos(Handle(), nullptr, left, top, LWidth, height, SWP_NOZORDER | SWP_NOACTIVATE);
        ExportPath_ = ini.ReadString(kView, L"ExportPath", ExportPath_);
        // Starts from the present font, so a missing key keeps its value.
        ui::FontSpec font = memoFont_;
        font.name = ini.ReadString(kView, L"FontName", font.name);
        font.points = ini.ReadInteger(kView, L"FontSize", font.points);
        font.style = static_cast<unsigned>(ini.ReadInteger(kView, L"FontStyle", static_cast<int>(font.style))) & 0x0F;
        SetMemoFont(font);
        SrchText = ini.ReadString(kView, L"SearchString", SrchText);
    } catch (const rtl::Exception&) {
        // An unreadable settings file leaves the defaults; it is not written back either.
        FIniName.clear();
    }
}

void TShowTextDialog::SaveViewSettings() {
    // Nothing is written when no settings file was loaded or it was unreadable, and a file deleted
    // in the meantime is not created again.
    if (!IsFile(FIniName)) return;
    // Read again: the file is often another program's, changed while the viewer was open.
    rtl::MemIniFile ini(FIniName);
    RECT r{};
    GetWindowRect(Handle(), &r);
    ini.WriteInteger(kView, L"Top", r.top);
    ini.WriteInteger(kView, L"Left", r.left);
    ini.WriteInteger(kView, L"Height", r.bottom - r.top);
    ini.WriteInteger(kView, L"Width", r.right - r.left);
    ini.WriteString(kView, L"ExportPath", ExportPath_);
    // The chosen face, which may differ from the one the memo shows.
    ini.WriteString(kView, L"FontName", memoFont_.name);
    ini.WriteInteger(kView, L"FontSize", memoFont_.points);
    ini.WriteInteger(kView, L"FontStyle", static_cast<int>(memoFont_.style));
    ini.WriteString(kView, L"SearchString", SrchText);
    ini.UpdateFile();
}

void ShowTextFileEx(const std::wstring& Title, const std::wstring& TextDatei, const std::wstring& PrevCap1,
                    const std::wstring& NextCap1, const std::wstring& SrchText1, const std::wstring& PrevCap2,
                    const std::wstring& NextCap2, const std::wstring& SrchText2, const std::wstring& Filter,
                    POINT APos, int Line, TShowDlgType DlgType, TShowDlgButtons Buttons,
                    const TPrinterSettings& PrtSettings, int CodePage) {
    // The position (0, -1) is a marker for leaving the saved settings alone. As FIniName then
    // stays empty, the viewer does not write its own settings back either.
    const bool loadSettings = !(APos.x == 0 && APos.y == -1);
    // A modal call gets a form of its own, so a kept modeless viewer stays as the user left it.
    if (DlgType == stModal) {
        // Lives just for this call: Execute returns when the modal window is closed, and the
        // destructor then saves the settings.
        TShowTextDialog viewer;
        if (loadSettings) viewer.LoadViewSettings(ViewSettingsIniName());
        viewer.Execute(Title, TextDatei, PrevCap1, NextCap1, SrchText1, PrevCap2, NextCap2, SrchText2, Filter, APos,
                       Line, DlgType, Buttons, PrtSettings, CodePage);
        return;
    }
    auto& kept = KeptViewer();
    // The settings file is read only when the viewer is created. Later calls go on with the
    // geometry, font and search text in memory, so changes made to the file by others are not
    // picked up.
    if (!kept) {
        kept = std::make_unique<TShowTextDialog>();
        if (loadSettings) kept->LoadViewSettings(ViewSettingsIniName());
    }
    kept->Execute(Title, TextDatei, PrevCap1, NextCap1, SrchText1, PrevCap2, NextCap2, SrchText2, Filter, APos, Line,
                  DlgType, Buttons, PrtSettings, CodePage);
}

void ShowTextFile(const std::wstring& Title, const std::wstring& TextDatei, POINT APos, TShowDlgType DlgType,
                  TShowDlgButtons Buttons, const TPrinterSettings& PrtSettings, bool AtEnd, int CodePage) {
    // -1 sends ShowText to the end and 1 to the first line. A text of a single line takes the end
    // branch in both cases, because 1 is not less than its line count.
    ShowTextFileEx(Title, TextDatei, L"", L"", L"", L"", L"", L"", L"", APos, AtEnd ? -1 : 1, DlgType, Buttons,
                   PrtSettings, CodePage);
}

TShowTextDialog* KeptTextViewer() { return KeptViewer().get(); }

// Runs the destructor, which saves the settings. Pointers obtained from KeptTextViewer are invalid
// afterwards, and the next modeless call builds a new viewer.
void FreeKeptTextViewer() { KeptViewer().reset(); }
