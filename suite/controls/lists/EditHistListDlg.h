#pragma once
// The history editor: reorders, edits and removes the entries of a list; several entries can be
// selected and moved or removed together.
#include <windows.h>

#include <string>

#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/buttons/NxButton.h"
#include "suite/controls/lists/ListEntries.h"
#include "suite/core/ui/WinUtils.h"

class TEditHistListDialog : public ui::Form {
public:
    TEditHistListDialog();

    // `index` preselects an entry; on OK it returns the list's selected entry (with `edit`) or
    // the preselected entry's new place, -1 when it was removed.
    bool Execute(POINT pos, const std::wstring& titel, const std::wstring& desc, TObjectList& list, bool allowDelete,
                 bool allowEdit, int& index);

    ui::ImageList imlGlyphs{24};
    ui::Label lbDesc;
    ui::ListBox lbxStringList;
    TNxButton btnEdit, btnDelete;
    ui::GroupBox gbxMove;
    TNxButton UpBtn, DownBtn, OKBtn, CancelBtn;

    int ListWidth = 0;
    int MinWidth = 0;
    int MaxWidth = 0;

    // The entries as they stand in the dialog.
    const TListEntries& Entries() const noexcept { return entries_; }

private:
    void Fill(int current);
    std::vector<bool> Selection() const;
    void Select(const std::vector<bool>& selected, int current);
    void EditClick();
    void DeleteClick();
    void Move(bool up);

    TListEntries entries_;
    TListEntries deleted_;
};

bool EditHistoryList(POINT pos, const std::wstring& titel, const std::wstring& desc, TObjectList& list,
                     bool allowDelete, bool allowEdit, int& index);
bool PruneHistoryList(POINT pos, const std::wstring& titel, const std::wstring& desc, TObjectList& list);
