// The text viewer's commands: search and the find dialog, section and error navigation, keys,
// open, refresh, font, code page, save as zip, delete and print.
#include <windows.h>

#include <commdlg.h>

#include "platform/i18n/Translate.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/files/FileNameParts.h"
#include "platform/runtime/files/FileReplace.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/ui/Application.h"
#include "platform/ui/Guard.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/controls/viewer/ShowMemo.h"
#include "suite/controls/viewer/TextPrint.h"
#include "suite/controls/viewer/TextSearch.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/fileengine/zip/ZipWrite.h"

namespace {

const wchar_t* const kDomain = L"dialogs-svg";
std::wstring Tr(const wchar_t* text) { return i18n::DGettext(kDomain, text); }

// The find dialog reports to its owner window through this registered message, whose number is
// known only at run time.
const UINT kFindMessage = RegisterWindowMessageW(FINDMSGSTRINGW);

// An open or save dialog's filter: "|" separated pairs become NUL separated.
std::wstring DialogFilter(const std::wstring& filter) {
    // "Zip archives|*.zip" becomes the two parts with a NUL between them and two NULs at the end,
    // which close the list for the dialog. The result has to travel as a std::wstring, since
    // copying it as a C string would stop at the first NUL.
    std::wstring result = filter;
    for (wchar_t& c : result)
        if (c == L'|') c = L'\0';
    return result + std::wstring(2, L'\0');
}

}  // namespace

// Searches from the current selection with the options in find_, then selects the match and
// scrolls to it. An empty search text, an empty memo or a miss gives false and leaves the
// selection as it was.
bool TShowTextDialog::SearchText(const std::wstring& what, bool opposite, bool twoMore) {
    if (what.empty() || GetWindowTextLengthW(Memo.Handle()) == 0) return false;
    TTextSearch options;
    // `opposite` flips the dialog's direction: with FR_DOWN set and opposite true, true != true
    // gives false, so the search runs upwards.
    options.down = ((find_.Flags & FR_DOWN) != 0) != opposite;
    options.matchCase = (find_.Flags & FR_MATCHCASE) != 0;
    options.wholeWord = (find_.Flags & FR_WHOLEWORD) != 0;
    DWORD start = 0, end = 0;
    SendMessageW(Memo.Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const size_t pos = FindInText(Memo.Text(), what, start, end, options);
    if (pos == std::wstring::npos) return false;
    SendMessageW(Memo.Handle(), EM_SETSEL, pos, static_cast<LPARAM>(pos + what.size()));
    SendMessageW(Memo.Handle(), EM_SCROLLCARET, 0, 0);
    if (twoMore) {
        const LRESULT first = SendMessageW(Memo.Handle(), EM_GETFIRSTVISIBLELINE, 0, 0);
        const LRESULT line = SendMessageW(Memo.Handle(), EM_LINEFROMCHAR, pos, 0);
        if (first < line) SendMessageW(Memo.Handle(), EM_LINESCROLL, 0, 2);
    }
    return true;
}

// Puts `text` into the find buffer and the direction into the shared flags, so a later F3 in
// FormKeyDown repeats this section or error search. The buffer may hold a shortened copy; the
// search here uses the full text.
void TShowTextDialog::Navigate(const std::wstring& text, bool next, bool scroll, const std::wstring& notFound) {
    lstrcpynW(findText_, text.c_str(), static_cast<int>(std::size(findText_)));
    if (next)
        find_.Flags |= FR_DOWN;
    else
        find_.Flags &= ~static_cast<DWORD>(FR_DOWN);
    if (SearchText(text, false, next)) {
        StatusBar.SetPanelText(2, L"");
    } else {
        // After a miss the caret goes to the end of the text the search was heading for, so a
        // press of the opposite button starts from there.
        if (!next) {
            SetCaret(0);
        } else {
            // EM_LINEINDEX answers -1 for a line number beyond the last line; the caret then goes
            // to the text length instead.
            const LRESULT end = SendMessageW(Memo.Handle(), EM_LINEINDEX, static_cast<WPARAM>(MemoLineCount()), 0);
            SetCaret(end >= 0 ? static_cast<int>(end) : GetWindowTextLengthW(Memo.Handle()));
            if (scroll) SendMessageW(Memo.Handle(), EM_SCROLLCARET, 0, 0);
        }
        StatusBar.SetPanelText(2, notFound);
    }
    UpdateStatus();
}

void TShowTextDialog::PrevSectBtnClick() { Navigate(SectText, false, false, Tr(L"No further sections!")); }
// Of the four navigation commands only this one passes scroll as true, which brings the caret into
// view at the end of the text when no section is left.
void TShowTextDialog::NextSectBtnClick() { Navigate(SectText, true, true, Tr(L"No further sections!")); }
void TShowTextDialog::PrevErrBtnClick() { Navigate(ErrText, false, false, Tr(L"No further errors!")); }
void TShowTextDialog::NextErrBtnClick() { Navigate(ErrText, true, false, Tr(L"No further errors!")); }

// While findWindow_ is set, a click refreshes the open dialog and brings it to the front instead
// of creating a second one. The dialog goes on using find_ and findText_ after FindTextW returns,
// so both have to be members and not locals.
void TShowTextDialog::SearchBtnClick() {
    lstrcpynW(findText_, SrchText.c_str(), static_cast<int>(std::size(findText_)));
    find_.Flags |= FR_DOWN;
    if (findWindow_) {
        SetWindowTextW(GetDlgItem(findWindow_, 0x480), findText_);  // edt1
        SetForegroundWindow(findWindow_);
        return;
    }
    // The owner receives kFindMessage, and HandleMessage turns it into FindDialogFind or
    // FindDialogClose.
    find_.hwndOwner = Handle();
    findWindow_ = FindTextW(&find_);
    if (!findWindow_) return;
    ui::AddModelessDialog(findWindow_);
    const POINT at = GetScreenTopRight(SearchBtn);
    SetWindowPos(findWindow_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void TShowTextDialog::FindDialogFind() {
    const std::wstring what = findText_;
    if (!SearchText(what, false, false)) ErrorDialog(SafeFormat(Tr(L"\"%s\" not found!"), {what}));
    UpdateStatus();
}

// Keeps the buffer's text for the next opening and clears findWindow_, without which
// SearchBtnClick would go on addressing the closed dialog.
void TShowTextDialog::FindDialogClose() {
    SrchText = findText_;
    if (findWindow_) ui::RemoveModelessDialog(findWindow_);
    findWindow_ = nullptr;
}

bool TShowTextDialog::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    // A kFindMessage of 0, from a failed registration, would match WM_NULL; the second test rules
    // that out.
    if (msg == kFindMessage && kFindMessage != 0) {
        ui::Guard(L"FindDialog", [&] {
            // FR_DIALOGTERM is tested first, so a closing dialog starts no search. Reading find_
            // instead of lp works because lp points to the same structure.
            if (find_.Flags & FR_DIALOGTERM)
                FindDialogClose();
            else if (find_.Flags & FR_FINDNEXT)
                FindDialogFind();
        });
        result = 0;
        return true;
    }
    if (msg == WM_ACTIVATE && LOWORD(wp) != WA_INACTIVE && Memo.Handle()) {
        // The base class handles the activation first; in the reverse order its handling could
        // take the focus from the memo again. The memo's handle is tested above because the
        // message can arrive before the control exists.
        Form::HandleMessage(msg, wp, lp, result);
        Memo.SetFocus();  // the text has the focus whenever the viewer becomes active
        return true;
    }
    if (msg == WM_PAINT) UpdateStatus();
    return Form::HandleMessage(msg, wp, lp, result);
}

void TShowTextDialog::FormKeyDown(WORD key, bool& handled) {
    const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    const bool alt = GetKeyState(VK_MENU) < 0;
    if (ctrl && key == 'F') {
        SearchBtnClick();
        handled = true;
    } else if (key == VK_F3 && !ctrl && !alt) {
        // F3 repeats the last search in the direction held in find_, Shift+F3 in the opposite one.
        // With an empty search text the miss passes without a message.
        const std::wstring what = findText_;
        if (!SearchText(what, shift, false) && !what.empty()) ErrorDialog(SafeFormat(Tr(L"\"%s\" not found!"), {what}));
        UpdateStatus();
        handled = true;
    } else if (key == VK_ESCAPE) {
        if (IsModal())
            SetModalResult(ui::mrCancel);
        else
            Close();
        handled = true;
    }
}

void TShowTextDialog::MemoKeyUp(WORD key) {
    UpdateStatus();
    if (key != VK_DELETE || !deleteAllowed_ || !loaded_ || !HasSelection()) return;
    RECT r{};
    GetWindowRect(Handle(), &r);
    if (ConfirmDialogAt(POINT{r.left + 200, r.top + 100}, Tr(L"Delete selected text?"))) DeleteSelection();
}

void TShowTextDialog::DeleteSelection() {
    // Only the text that was loaded from TextName may go back over it.
    if (!loaded_) return;
    // FALSE keeps the removal out of the control's undo buffer. The memo is read back afterwards,
    // so the file receives what remains, in the code page and with the byte-order mark recorded in
    // encoding_.
    SendMessageW(Memo.Handle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
    try {
        rtl::ReplaceFileContent(TextName_, EncodeTextBytes(Memo.Text(), encoding_));
    } catch (const rtl::Exception& e) {
        ErrorDialog(PlainTextHint(mdtError, e.Message()));
    }
    UpdateStatus();
}

void TShowTextDialog::DeleteBtnClick() {
    RECT r{};
    GetWindowRect(Handle(), &r);
    const POINT at{r.left + 200, r.top + 100};
    // A selection limits the button to the selected text; the question about the whole file is not
    // reached even if the user declines.
    if (HasSelection()) {
        if (loaded_ && ConfirmDialogAt(at, Tr(L"Delete selected text?"))) DeleteSelection();
        return;
    }
    if (ConfirmDialogAt(at, SafeFormat(Tr(L"Delete file \"%s\"?"), {TextName_}))) {
        if (sysfile::Delete(TextName_)) {
            // Clearing loaded_ together with the text keeps DeleteSelection from writing the
            // deleted file anew.
            Memo.SetText(L"");
            loaded_ = false;
        }
    }
    if (IsModal()) SetModalResult(ui::mrCancel);
}

void TShowTextDialog::UpdateBtnClick() { ShowText(L""); }

void TShowTextDialog::SelectCodePage(unsigned codePage) {
    FCodePage = codePage;
    ShowText(L"");
}

void TShowTextDialog::OpenBtnClick() {
    // Zero-filled, because the dialog takes the buffer's content as the initial file name. 260 * 4
    // = 1040 characters leave room for paths beyond MAX_PATH.
    std::wstring file(MAX_PATH * 4, L'\0');
    const std::wstring folder = rtl::ExtractFilePath(TextName_);
    const std::wstring filter = FFilter.empty() ? std::wstring() : DialogFilter(FFilter);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = Handle();
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = FTitle.c_str();
    ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLESIZING | OFN_EXPLORER;
    if (!GetOpenFileNameW(&ofn)) return;
    // The string still has its full 1040 characters; cutting it at the first NUL keeps the padding
    // out of the path.
    file.resize(wcslen(file.c_str()));
    LoadText(file);
    UpdateStatus();
    SetCaption(FTitle + L" [" + TextName_ + L"]");
}

void TShowTextDialog::FontBtnClick() {
    LOGFONTW lf{};
    // Points to pixels at the window's DPI: 10 points at 96 DPI give MulDiv(10, 96, 72) = 13, so
    // -13. The minus sign asks for character height instead of cell height.
    lf.lfHeight = -MulDiv(memoFont_.points, Dpi(), 72);
    lf.lfWeight = (memoFont_.style & ui::fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (memoFont_.style & ui::fsItalic) ? TRUE : FALSE;
    lf.lfUnderline = (memoFont_.style & ui::fsUnderline) ? TRUE : FALSE;
    lf.lfStrikeOut = (memoFont_.style & ui::fsStrikeOut) ? TRUE : FALSE;
    lstrcpynW(lf.lfFaceName, memoFont_.name.c_str(), LF_FACESIZE);
    CHOOSEFONTW cf{};
    cf.lStructSize = sizeof(cf);
    cf.hwndOwner = Handle();
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_FIXEDPITCHONLY | CF_NOSIMULATIONS | CF_NOVECTORFONTS | CF_LIMITSIZE |
               CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
    cf.nSizeMin = 6;
    cf.nSizeMax = 24;
    if (!ChooseFontW(&cf)) return;
    unsigned style = 0;
    if (lf.lfWeight >= FW_BOLD) style |= ui::fsBold;
    if (lf.lfItalic) style |= ui::fsItalic;
    if (lf.lfUnderline) style |= ui::fsUnderline;
    if (lf.lfStrikeOut) style |= ui::fsStrikeOut;
    // iPointSize counts tenths of a point and the division drops the fraction: 105 becomes 10.
    SetMemoFont({lf.lfFaceName, cf.iPointSize / 10, style});
}

void TShowTextDialog::EncBtnClick() {
    ListSelectDialog.Clear();
    for (size_t i = 0; i < CodePageList.Count(); ++i)
        ListSelectDialog.AddItem(CodePageList[i], static_cast<int>(CodePageList.ObjectAt(i)));
    ListSelectDialog.ShowList(GetScreenBottomLeftXY(EncBtn, 0, 2), Memo.Height());
}

void TShowTextDialog::ExportBtnClick() {
    const std::wstring proposal = JoinPath(ExportPath_, ChangeExt(rtl::ExtractFileName(TextName_), L"zip"));
    std::wstring file = proposal;
    // The proposal stays in front as the dialog's initial name; the added NULs make room for a
    // longer path and at least the terminator.
    file.resize(std::max<size_t>(file.size() + 1, MAX_PATH * 4), L'\0');
    const std::wstring filter = DialogFilter(Tr(L"Zip archives") + SafeFormat(L"|*%s", {std::wstring(L".zip")}));
    const std::wstring title = Tr(L"Save text file as zip archive");
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = Handle();
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = ExportPath_.c_str();
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrDefExt = L"zip";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    if (!GetSaveFileNameW(&ofn)) return;
    file.resize(wcslen(file.c_str()));
    // Set after the dialog was confirmed, so a cancelled export keeps the former folder for the
    // next proposal.
    ExportPath_ = rtl::ExtractFilePath(file);
    ExportToZip(file);
}

void TShowTextDialog::ExportToZip(const std::wstring& zipName) { ExportTextFileToZip(TextName_, zipName); }

void ExportTextFileToZip(const std::wstring& textName, const std::wstring& zipName) {
    TZipWrite zip(zipName, rtl::ExtractFilePath(textName), "", 0, 524288);
    // The file on disk is packed, not the memo's text, and it is added under its bare file name.
    zip.AddFile(textName, rtl::ExtractFileName(textName), true);
    // In a zip archive the central directory follows the entries it lists, and readers find the
    // entries through it, so this call has to come last.
    zip.WriteDirectory();
}

void TShowTextDialog::PrintBtnClick() {
    // Turns away a second print request while the first one's dialogs are still handling messages.
    if (printing_) return;
    std::vector<std::wstring> lines = Memo.Lines();
    DWORD start = 0, end = 0;
    SendMessageW(Memo.Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    if (end > start && ConfirmDialog(Tr(L"Print selected lines?"))) {
        const auto first = static_cast<size_t>(SendMessageW(Memo.Handle(), EM_LINEFROMCHAR, start, 0));
        const auto last = static_cast<size_t>(SendMessageW(Memo.Handle(), EM_LINEFROMCHAR, end, 0));
        lines = std::vector<std::wstring>(lines.begin() + static_cast<std::ptrdiff_t>(std::min(first, lines.size())),
                                          lines.begin() + static_cast<std::ptrdiff_t>(std::min(last + 1, lines.size())));
    }
    printing_ = true;
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    TPrintJob job;
    job.title = FTitle;
    job.fileName = TextName_;
    job.settings = PrinterSettings_;
    const TPrintResult result = PrintTextWithDialog(Handle(), Text(), job, lines);
    SetCursor(previous);
    printing_ = false;
    if (result == TPrintResult::TooNarrow)
        ErrorDialog(Tr(L"The page is too narrow for the margins and font size set for printing!"));
    Memo.SetFocus();
}
