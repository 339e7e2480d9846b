#pragma once
// A list to choose one or several entries from; on request the user adds, changes, removes,
// resets and reorders entries.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls/Containers.h"
#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/buttons/NxButton.h"
#include "suite/core/text/StringUtils.h"
#include "suite/core/ui/WinUtils.h"

enum TSelectOption : unsigned { soPrompt = 1, soEdit = 2, soOrder = 4, soMulti = 8, soDelAll = 16, soNoConfirm = 32 };
using TSelectOptions = unsigned;
// The caller's check of a new or changed entry: true when it is acceptable.
using TCheckEntry = std::function<bool(const std::wstring& entry)>;

class TSelectFromListDialog : public ui::Form {
public:
    TSelectFromListDialog();

    // mrOk, mrYes ("Prompt") or mrCancel. With soEdit the list comes back edited; `text` gets
    // the selected entry (with soMulti all selected, joined by "|").
    int Execute(POINT pos, const std::wstring& titel, const std::wstring& desc, const std::wstring& hint,
                TSelectOptions options, int cols, TTextChange convert, const std::wstring& defaults,
                std::vector<std::wstring>& list, std::wstring& text, bool showCancel, TCheckEntry checkEntry);
    bool Select(POINT pos, const std::wstring& titel, const std::wstring& desc, const std::wstring& hint,
                TSelectOptions options, int cols, TTextChange convert, const std::wstring& defaults,
                std::vector<std::wstring>& list, std::wstring& text, bool showCancel, TCheckEntry checkEntry);
    // The list as delimited text, sorted; written back sorted whatever the answer.
    bool Select(POINT pos, const std::wstring& titel, const std::wstring& desc, const std::wstring& hint, int cols,
                TTextChange convert, const std::wstring& defaults, std::wstring& listText, wchar_t delimiter,
                wchar_t quote);
    int Select(POINT pos, const std::wstring& titel, const std::wstring& desc, const std::wstring& hint, bool prompt,
               std::vector<std::wstring>& list, std::wstring& text);
    void Show(POINT pos, const std::wstring& titel, const std::wstring& desc, const std::wstring& hint, int cols,
              std::vector<std::wstring>& list);

    ui::ImageList imlGlyphs{24};
    ui::Panel paList, paEdit;
    ui::Label lbDesc, lbHint;
    ui::ListBox lbxStringList;
    ui::GroupBox gbxEdit, gbxMove;
    TNxButton btnInsert, btnDelete, btnEdit, btnDefault, btnDelAll, UpBtn, DownBtn, btnPrompt, OKBtn, CancelBtn;

    std::vector<std::wstring> Items() const;

private:
    void Layout(TSelectOptions options, bool hasDefault);
    // The button column as wide as its widest shown caption needs beside its glyph, never below
    // its design; the dialog widens by as much, so the list keeps its width.
    void FitColumn(TSelectOptions options, bool hasDefault);
    void AddClick();
    void ChangeClick();
    void DoubleClick();
    void DeleteClick();
    void DelAllClick();
    void DefaultClick();
    void Move(int delta);
    bool Confirm(const std::wstring& question);
    bool Accept(const std::wstring& entry);

    bool FEdit = false;
    bool FNoConfirm = false;
    bool multi_ = false;
    int dist = 5;
    int hh = 0;
    std::wstring DefDelimitedText;
    TCheckEntry FCheckEntry;
};

bool SelectFromList(POINT pos, const std::wstring& titel, const std::wstring& desc, const std::wstring& hint,
                    TSelectOptions options, int cols, TTextChange convert, const std::wstring& defaults,
                    std::vector<std::wstring>& list, std::wstring& text);
