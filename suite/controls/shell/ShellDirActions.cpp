// The directory chooser's commands: root, home, up and new-folder buttons, the pop-up menu
// with create, delete and refresh, and the keys.
#include "platform/i18n/Translate.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/ui/Application.h"
#include "platform/ui/Guard.h"
#include "platform/win32/Handles.h"
#include "suite/core/system/DeleteTree.h"
#include "suite/controls/MenuUtils.h"
#include "suite/controls/inputs/InpText.h"
#include "suite/controls/shell/RecycleFolder.h"
#include "suite/controls/messages/SelectDlg.h"
#include "suite/controls/shell/ShellDirDlg.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/ui/StyleUtils.h"
#include "suite/core/system/WinShell.h"
#include "suite/core/ui/WinUtils.h"

namespace {

const wchar_t* const kDomain = L"dialogs-svg";
std::wstring Tr(const wchar_t* text) { return i18n::DGettext(kDomain, text); }

// Matches "C:\" but neither "C:" nor a share root.
bool IsDriveRoot(const std::wstring& path) { return path.size() == 3 && path[1] == L':' && path[2] == L'\\'; }

}  // namespace

bool TShellDirDialog::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    // The form handles the message first, and its result is what the caller gets; the steps below
    // only add to it.
    const bool handled = Form::HandleMessage(msg, wp, lp, result);
    if (msg == WM_SIZE) ui::Guard(L"FormResize", [this] { FormResize(); });
    // Puts the keyboard back on the tree whenever the dialog becomes active. The handle test skips
    // activations that come before the tree has a window.
    if (msg == WM_ACTIVATE && LOWORD(wp) != WA_INACTIVE && ShellTreeView.Handle()) {
        ShellTreeView.MakeVisible(ShellTreeView.Selected());
        ShellTreeView.SetFocus();
    }
    return handled;
}

// From the top node, or with nothing selected, Up switches to the My Computer root. Elsewhere it
// selects the parent node, but a parent that is the top node is not selected and the selection
// stays.
void TShellDirDialog::spbUpClick() {
    HTREEITEM selected = ShellTreeView.Selected();
    if (!selected || selected == ShellTreeView.TopNode()) {
        SetRoot(L"rfMyComputer", &spbComputer);
    } else if (ShellTreeView.Root() == L"rfPersonal") {
        // Under this root the way up goes by path and not by node. The path is read before SetRoot
        // puts another root in the tree.
        const std::wstring parent = GetParentDir(ShellTreeView.Path());
        SetRoot(L"rfMyComputer", &spbComputer);
        ShellTreeView.SetPath(parent);
    } else if (HTREEITEM parent = ShellTreeView.ParentNode(selected); parent && parent != ShellTreeView.TopNode()) {
        ShellTreeView.Select(parent);
    }
    ShellTreeView.MakeVisible(ShellTreeView.Selected());
    ShellTreeView.SetFocus();
}

void TShellDirDialog::spbHomeClick() {
    // An empty default folder is treated like a missing one, without asking the file system.
    const DWORD attributes = FDefaultDir.empty() ? INVALID_FILE_ATTRIBUTES : sysfile::Attributes(FDefaultDir);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ErrorDialog(SafeFormat(Tr(L"Directory not found:\r\n%s!"), {FDefaultDir}));
        // A folder that no longer exists is also dropped from the history, so it is not offered
        // again.
        RemoveDirFromHistory(FDefaultDir);
    } else if (ShellTreeView.Root() == L"rfNetwork" || IsDriveRoot(FDefaultDir)) {
        // Coming from the network root, or for a drive root such as "D:\", the folder itself
        // becomes the root of the tree; otherwise it is selected below My Computer.
        ShellTreeView.SetRoot(FDefaultDir);
    } else {
        SetRoot(L"rfMyComputer", &spbComputer);
        ShellTreeView.SetPath(FDefaultDir);
        ShellTreeView.MakeVisible(ShellTreeView.Selected());
    }
    ShellTreeView.SetFocus();
}

void TShellDirDialog::spbNewClick() {
    const std::wstring current = ShellTreeView.Path();
    std::wstring name;
    // A selection without a path has no place for a new folder. A cancelled or empty entry creates
    // nothing, and only the focus goes back to the tree.
    if (!current.empty() && InputLine(CenterOnMainFormPos, current, Tr(L"New subdirectory:"), name) && !name.empty()) {
        const std::wstring path = AppendPathDelimiter(current) + name;
        const DWORD error = sysfile::CreateDirTree(path);
        // A folder that exists already counts as success: the user is simply taken to it.
        if (error == ERROR_SUCCESS || error == ERROR_ALREADY_EXISTS) {
            // The root is switched first so that the path can be found whichever root was shown
            // before.
            SetRoot(L"rfMyComputer", &spbComputer);
            ShellTreeView.SetPath(path);
            ShellTreeView.MakeVisible(ShellTreeView.Selected());
        } else {
            ErrorDialog(SafeFormat(Tr(L"Could not create directory:\r\n%s!"), {path}));
        }
    }
    ShellTreeView.SetFocus();
}

bool TShellDirDialog::CanDeleteSelected() const {
    HTREEITEM selected = ShellTreeView.Selected();
    // Never a drive or share root, never a virtual folder without a path.
    return selected && ShellTreeView.IsFileSystem(selected) && IsDeletablePath(ShellTreeView.PathOf(selected));
}

void TShellDirDialog::itmDeleteClick() {
    // Tested here as well as in PopupMenuPopup, so the command does not rely on the state of the
    // menu item.
    if (!CanDeleteSelected()) return;
    // Kept in a variable because spbUpClick moves the selection; the deletion and the messages
    // below must still mean this folder.
    const std::wstring path = ShellTreeView.Path();
    const DWORD attributes = sysfile::Attributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // Gone since the tree showed it: nothing was deleted, so nothing is reported as deleted.
        ErrorDialog(SafeFormat(Tr(L"Directory not found:\r\n%s!"), {path}));
        // Going up first makes the refresh act on the parent, whose list still contains the
        // vanished folder.
        spbUpClick();
        itmUpdateClick();
        return;
    }
    // The answer is the index of the choice: 0 deletes for good, 1 uses the Recycle Bin, and a
    // negative value means the user backed out.
    const int answer = ShowSelectDialog(Tr(L"Delete directory"), SafeFormat(Tr(L"Delete \"%s\""), {path}),
                                        mtConfirmation, ui::fsBold, {Tr(L"Definitely"), Tr(L"To recycle bin")}, L"",
                                        0, -1, L"");
    if (answer < 0) return;
    // The selection leaves the folder before it is deleted, so that the refresh at the end does
    // not work on a node whose folder is gone.
    spbUpClick();
    bool failed = false;
    if (answer == 1) {
        // Only S_OK counts as moved; any other code, even a success code such as S_FALSE, leads to
        // the error message.
        if (RecycleBin().RecycleFolder(ui::App().MainForm() ? ui::App().MainForm()->Handle() : Handle(), path) == S_OK)
            InfoDialog(SafeFormat(Tr(L"%s moved to Recycle Bin!"), {path}));
        else
            failed = true;
    } else {
        int dirs = 0, files = 0, errors = 0;
        // The three counters are filled by the call. A single error is enough to report failure,
        // even if part of the tree was deleted.
        DeleteDirectoryTree(path, L"", true, dirs, files, errors);
        if (errors == 0)
            InfoDialog(SafeFormat(Tr(L"%u directories with %u files deleted!"),
                                  {static_cast<unsigned>(dirs), static_cast<unsigned>(files)}));
        else
            failed = true;
    }
    if (failed) ErrorDialog(SafeFormat(Tr(L"Error deleting directory:\r\n%s!"), {path}));
    // Refreshes after a failure too, since some subfolders may be gone.
    itmUpdateClick();
}

void TShellDirDialog::itmUpdateClick() {
    if (HTREEITEM selected = ShellTreeView.Selected()) ShellTreeView.RefreshNode(selected);
}

// The order of the entries matters: PopupMenuPopup reaches "Delete folder" by its index 1.
// "Cancel" has no handler, so choosing it just closes the menu.
void TShellDirDialog::BuildPopupMenu() {
    PopupMenu.Add({.caption = Tr(L"Create folder"), .onClick = [this] { spbNewClick(); }});
    PopupMenu.Add({.caption = Tr(L"Delete folder"), .onClick = [this] { itmDeleteClick(); }});
    PopupMenu.Add({.caption = L"-"});
    PopupMenu.Add({.caption = Tr(L"Update"), .onClick = [this] { itmUpdateClick(); }});
    PopupMenu.Add({.caption = Tr(L"Cancel")});
    SetPopupMenuOwnerDraw(
        PopupMenu,
        [this](const ui::MenuItem& item, HDC dc, const RECT& rect, bool selected) { pmiDrawItem(item, dc, rect, selected); },
        [this](const ui::MenuItem& item, HDC dc, int& width, int& height) { pmiMeasureItem(item, dc, width, height); });
}

void TShellDirDialog::PopupMenuPopup(POINT at) {
    // The refresh comes first so that the delete entry is enabled according to the tree as it is
    // now.
    itmUpdateClick();
    PopupMenu.Items()[1].enabled = CanDeleteSelected();
    PopupMenu.Popup(Handle(), at.x, at.y);
}

void TShellDirDialog::pmiMeasureItem(const ui::MenuItem&, HDC, int& width, int& height) const {
    MeasureStyledMenuItem(*this, PixelsPerInchOnCreate, width, height);
}

void TShellDirDialog::pmiDrawItem(const ui::MenuItem& item, HDC dc, const RECT& rect, bool selected) const {
    DrawStyledMenuItem(*this, PixelsPerInchOnCreate, item, dc, rect, selected);
}

void TShellDirDialog::FormKeyDown(WORD key, bool& handled) {
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    // GetKeyState is negative while a key is down. F5 needs all three modifiers up, whereas the
    // Ctrl shortcuts ignore Shift and Alt.
    const bool plain = !ctrl && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_MENU) >= 0;
    if (key == VK_F5 && plain) {
        itmUpdateClick();
        handled = true;
    } else if (ctrl) {
        TNxSpeedButton* button = nullptr;
        switch (key) {
            case 'C': button = &spbComputer; break;
            case 'D': button = &spbMyFiles; break;
            case 'T': button = &spbDesktop; break;
            case 'W': button = &spbNetwork; break;
            // With the home button hidden the key stays unhandled, as if it had no shortcut.
            case 'H': button = spbHome.Visible() ? &spbHome : nullptr; break;
            case 'U': button = &spbUp; break;
            case 'N': button = &spbNew; break;
            default: break;
        }
        if (button) {
            // A button in a group stays pressed to show the current root. A mouse click is not
            // involved here, so the state is set before the handler runs.
            if (button->GroupIndex() != 0) button->SetDown(true);
            if (button->OnClick) button->OnClick();
            handled = true;
        }
    } else if (key == VK_RETURN) {
        // Enter accepts the text of the box as it stands and records it in the history before the
        // dialog closes. Ctrl+Enter does not get here, because the Ctrl branch comes first.
        AddDirToHistory(cbxSelectedDir.Text());
        SetModalResult(ui::mrOk);
        handled = true;
    }
}
