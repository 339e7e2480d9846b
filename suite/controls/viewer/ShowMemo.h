#pragma once
// The text and log viewer: a read-only text in a window of its own with a tool bar the caller
// chooses (open, refresh, save as zip, font, code page, print, delete, search, previous and
// next section and error), a status bar with the caret's line, the code page and navigation
// messages, detection of UTF-16 and UTF-8, and any code page of the system. Modal viewers are
// made and freed per call; the modeless one is kept and reloads its file when called again.
// Geometry, export folder, font and last search text live in the section "View" of the INI
// file named by LoadPrinterSettings.
#include <windows.h>

#include <commdlg.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "platform/runtime/text/StringList.h"
#include "platform/ui/controls/Containers.h"
#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/buttons/NxButton.h"
#include "suite/controls/lists/ListSelectDlg.h"
#include "suite/controls/viewer/PrinterSettingsIni.h"
#include "suite/controls/viewer/TextFileCodec.h"

enum TShowDlgBtn { sbOpen, sbErase, sbPrint, sbSearch, sbSection, sbError, sbFont, sbCodepage, sbExport };
using TShowDlgButtons = std::uint16_t;  // bit n stands for the button of number n
constexpr TShowDlgButtons ShowButtons(std::initializer_list<TShowDlgBtn> buttons) {
    TShowDlgButtons set = 0;
    for (const TShowDlgBtn b : buttons) set = static_cast<TShowDlgButtons>(set | (1u << b));
    return set;
}

enum TShowDlgType { stShow, stModal };

// The viewer's text: reports key releases, clicks and Escape to its form.
class TViewerMemo : public ui::Memo {
public:
    std::function<void(WORD key)> OnKeyUp;
    std::function<void()> OnMouseDown;
    std::function<void()> OnEscape;

protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
};

class TShowTextDialog : public ui::Form {
public:
    TShowTextDialog();
    ~TShowTextDialog() override;

    void Execute(const std::wstring& Title, const std::wstring& TextDatei, const std::wstring& PrevCap1,
                 const std::wstring& NextCap1, const std::wstring& SrchText1, const std::wstring& PrevCap2,
                 const std::wstring& NextCap2, const std::wstring& SrchText2, const std::wstring& Filter, POINT APos,
                 int Line, TShowDlgType DlgType, TShowDlgButtons Buttons, const TPrinterSettings& PrtSettings,
                 int CodePage);
    void Execute(const std::wstring& Title, const std::wstring& TextDatei, const std::wstring& PrevCap1,
                 const std::wstring& NextCap1, const std::wstring& SrchText1, const std::wstring& PrevCap2,
                 const std::wstring& NextCap2, const std::wstring& SrchText2, const std::wstring& Filter, POINT APos,
                 int Line, TShowDlgType DlgType, TShowDlgButtons Buttons, int CodePage);
    void LoadViewSettings(const std::wstring& AIniName);
    // Reloads the file when the window is visible.
    void ReloadText();

    // Searches `what` with the find dialog's options; `opposite` reverses its direction;
    // `twoMore` scrolls two lines after the match into view. True when found.
    bool SearchText(const std::wstring& what, bool opposite, bool twoMore);
    // Opens the find dialog (modeless) with the last search text.
    void SearchBtnClick();
    void PrevSectBtnClick();
    void NextSectBtnClick();
    void PrevErrBtnClick();
    void NextErrBtnClick();
    void DeleteBtnClick();
    void PrintBtnClick();
    // Writes TextName into the zip archive `zipName` (the second half of "Save as zip").
    void ExportToZip(const std::wstring& zipName);
    // Chooses a code page (0: automatic) and shows the text again in it.
    void SelectCodePage(unsigned codePage);

    const std::wstring& TextName() const { return TextName_; }
    const std::wstring& ExportPath() const { return ExportPath_; }
    const std::wstring& SearchString() const { return SrchText; }
    unsigned CodePage() const { return FCodePage; }
    // The memo's font as chosen and stored (the face shown may be a fixed-pitch stand-in).
    const ui::FontSpec& MemoFont() const { return memoFont_; }
    const TPrinterSettings& PrinterSettings() const { return PrinterSettings_; }
    // True while the memo holds the text that was loaded from TextName (not an error line).
    bool TextLoaded() const { return loaded_; }

    ui::ImageList imlGlyphs{32};
    ui::Panel pnTop;
    TNxButton OpenBtn, ExportBtn, UpdateBtn, FontBtn, EncBtn, PrintBtn, DeleteBtn, SearchBtn, PrevSectBtn,
        NextSectBtn, PrevErrBtn, NextErrBtn, EndeBtn;
    TViewerMemo Memo;
    ui::StatusBar StatusBar;
    // The code-page choice under the code-page button.
    TListSelectDialog ListSelectDialog;

protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    void CreateControls();
    void FormShow();
    void FormKeyDown(WORD key, bool& handled);
    void MemoKeyUp(WORD key);
    void PlaceButtons(TShowDlgButtons buttons, const std::wstring& prevCap1, const std::wstring& nextCap1,
                      const std::wstring& prevCap2, const std::wstring& nextCap2);
    void SelectPrinter();
    void ShowText(const std::wstring& name);
    bool LoadText(const std::wstring& name);
    void UpdateStatus();
    int MemoLineCount() const;
    void SetCaret(int position);
    bool HasSelection() const;
    void DeleteSelection();
    void Navigate(const std::wstring& text, bool next, bool scroll, const std::wstring& notFound);
    void OpenBtnClick();
    void UpdateBtnClick();
    void ExportBtnClick();
    void FontBtnClick();
    void EncBtnClick();
    void FindDialogFind();
    void FindDialogClose();
    void SaveViewSettings();
    void SetMemoFont(const ui::FontSpec& font);

    POINT LPos{0, 0};
    std::wstring FIniName, ExportPath_, FTitle, FFilter, SectText, ErrText, SrchText, TextName_;
    bool PosFromIni = false;
    TShowDlgType FDlgType = stModal;
    int LWidth = 0;
    unsigned FCodePage = 0;
    rtl::StringList<unsigned> CodePageList;
    TPrinterSettings PrinterSettings_;
    ui::FontSpec memoFont_{L"Courier New", 8, 0};
    bool loaded_ = false;
    TTextEncodingUsed encoding_;
    bool deleteAllowed_ = false;
    bool printing_ = false;
    // The find dialog (modeless) and its options, kept between searches.
    FINDREPLACEW find_{};
    wchar_t findText_[256]{};
    HWND findWindow_ = nullptr;
};

void ShowTextFileEx(const std::wstring& Title, const std::wstring& TextDatei, const std::wstring& PrevCap1,
                    const std::wstring& NextCap1, const std::wstring& SrchText1, const std::wstring& PrevCap2,
                    const std::wstring& NextCap2, const std::wstring& SrchText2, const std::wstring& Filter,
                    POINT APos, int Line, TShowDlgType DlgType, TShowDlgButtons Buttons,
                    const TPrinterSettings& PrtSettings, int CodePage);
void ShowTextFile(const std::wstring& Title, const std::wstring& TextDatei, POINT APos, TShowDlgType DlgType,
                  TShowDlgButtons Buttons, const TPrinterSettings& PrtSettings, bool AtEnd, int CodePage);

// "Save as zip": `textName` compressed into a new archive `zipName`, under its file name.
// Raises EZipError when the archive cannot be written.
void ExportTextFileToZip(const std::wstring& textName, const std::wstring& zipName);

// The kept modeless viewer, or nullptr; and its end with the program (its settings are saved).
TShowTextDialog* KeptTextViewer();
void FreeKeptTextViewer();
