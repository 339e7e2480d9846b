#pragma once
// An ordered list of file names, added and replaced through the file-open dialog and stored
// relative to a base folder where they lie inside it.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/buttons/NxButton.h"
#include "suite/controls/lists/ListEntries.h"
#include "suite/core/ui/WinUtils.h"

enum TEditOption : unsigned { eoAdd = 1, eoDelete = 2, eoEdit = 4, eoOrder = 8 };
using TEditOptions = unsigned;

// What the file-open dialog is asked for, and the files chosen (full paths).
struct TOpenFileRequest {
    std::wstring title;
    std::wstring initialDir;
    std::wstring filter;  // "Text|*.txt|All|*.*"
    bool multiSelect = false;
};
using TOpenFiles = std::function<bool(HWND owner, const TOpenFileRequest& request, std::vector<std::wstring>& files)>;
// The common file-open dialog.
bool OpenFilesWithDialog(HWND owner, const TOpenFileRequest& request, std::vector<std::wstring>& files);

class TEditFileListDialog : public ui::Form {
public:
    TEditFileListDialog();

    bool Execute(POINT pos, const std::wstring& titel, const std::wstring& desc, const std::wstring& prompt,
                 const std::wstring& dir, const std::wstring& ext, TObjectList& list, TEditOptions options);

    // The file-open dialog (replaced where no one can answer one).
    TOpenFiles OpenFiles = OpenFilesWithDialog;

    ui::ImageList imlGlyphs{24};
    ui::Label lbDesc;
    ui::ListBox lbxStringList;
    TNxButton btnAdd, btnEdit, btnDelete, BitBtn1;
    ui::GroupBox gbxMove;
    TNxButton UpBtn, DownBtn, OKBtn, CancelBtn;

    const TListEntries& Entries() const noexcept { return entries_; }

private:
    std::wstring StoredName(const std::wstring& file) const;
    std::wstring StartFolder() const;
    void Fill(int selected);
    void AddClick();
    void EditClick();
    void DeleteClick();
    void Move(int delta);

    TListEntries entries_;
    std::wstring FPrompt, FPath, FExt;
};

bool EditFileList(POINT pos, const std::wstring& titel, const std::wstring& desc, const std::wstring& prompt,
                  const std::wstring& dir, const std::wstring& ext, TObjectList& list, TEditOptions options);
