#pragma once
// The directory chooser: a tree of the shell's folders with four roots (Desktop, Documents,
// Computer, Network), an optional list of the chosen folder's files, buttons for the home
// folder, the parent folder and a new folder, a pop-up menu to create, delete (for good or to
// the Recycle Bin) and refresh folders, a directory field with the last fifteen folders, and
// the free space of the folder's volume. The form is made on first use and kept for the run;
// history and geometry are loaded from an INI section then and saved there at every close.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/ui/controls/Containers.h"
#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/PopupMenu.h"
#include "platform/ui/controls/Splitter.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/buttons/NxButton.h"
#include "suite/controls/buttons/NxSpeedButton.h"
#include "suite/controls/shell/ShellListView.h"
#include "suite/controls/shell/ShellTreeView.h"

class TShellDirDialog : public ui::Form {
public:
    TShellDirDialog();
    ~TShellDirDialog() override;

    bool Execute(const std::wstring& ATitle, bool Hidden, bool FileView, bool ZipAsFiles, const std::wstring& HomeDir,
                 std::wstring& Dir);
    void LoadFromIni(const std::wstring& IniName, const std::wstring& Section);
    void ResetPosition();

    void NavigateTo(const std::wstring& Dir);
    void ShowFileList(bool Show);
    void spbUpClick();
    void spbHomeClick();
    void spbNewClick();
    void itmDeleteClick();
    void itmUpdateClick();
    // The menu's items as they would open now (the delete item is disabled for drive roots and
    // for folders that are not file-system folders).
    bool CanDeleteSelected() const;
    void AddDirToHistory(const std::wstring& S);
    void RemoveDirFromHistory(const std::wstring& S);
    const std::vector<std::wstring>& History() const { return DirList; }
    std::wstring DirectoryText() const { return cbxSelectedDir.Text(); }

    ui::ImageList SVGImgLst24{24};
    ui::ImageList SVGImgLst48{48};
    ui::Panel PanelRight, PanelLeft, panRoot, Panel1;
    // Between the tree and the file list; moving it resizes the list's half.
    ui::Splitter Splitter;
    TNxSpeedButton spbDesktop, spbMyFiles, spbComputer, spbNetwork, spbHome, spbNew, spbUp;
    TShellTreeView ShellTreeView;
    TShellListView ShellListView;
    ui::Label Label1, laVolHint;
    ui::ComboBox cbxSelectedDir;
    ui::CheckBox cbxFiles;
    TNxButton btbOK, btbCancel;
    // "Create folder", "Delete folder", a separator, "Update", "Cancel"; owner-drawn.
    ui::PopupMenu PopupMenu;
    void pmiMeasureItem(const ui::MenuItem& item, HDC dc, int& width, int& height) const;
    void pmiDrawItem(const ui::MenuItem& item, HDC dc, const RECT& rect, bool selected) const;

protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    // The tree half is never saved or restored narrower than its bottom controls need.
    int UsableDirWidth() const;
    void CreateControls();
    void FormShow();
    void FormKeyDown(WORD key, bool& handled);
    void FormResize();
    void ShellTreeViewChange();
    void cbxSelectedDirChange();
    void SetRoot(const wchar_t* root, TNxSpeedButton* down);
    void BuildPopupMenu();
    void PopupMenuPopup(POINT at);
    void SaveToIni();
    void SetDirectoryField(const std::wstring& text);
    void FillHistoryItems();
    void UpdateVolumeHint();
    void UpdateOkButton();
    bool FieldHasFocus() const;

    std::wstring FDefaultDir, FIniName, FIniSection;
    std::vector<std::wstring> DirList;
    bool settingField_ = false;
    int PixelsPerInchOnCreate = 96;
};

// Remembers the INI file and section of the chooser; read when the chooser is first made.
void SetShellDirDialogIni(const std::wstring& IniName, const std::wstring& Section);
bool ExecuteShellDirDialog(const std::wstring& ATitle, bool Hidden, bool FileView, bool ZipAsFiles,
                           const std::wstring& HomeDir, std::wstring& Dir);
bool ChooseDirectory(const std::wstring& ATitle, bool Hidden, bool FileView, const std::wstring& HomeDir,
                     std::wstring& Dir);
// The kept chooser (nullptr before the first use), and its end with the program.
TShellDirDialog* ShellDirDialog();
void FreeShellDirDialog();
// "<free> free of <total>" for the volume of `Dir`; empty when the system cannot tell.
std::wstring GetVolumeHint(const std::wstring& Dir);
