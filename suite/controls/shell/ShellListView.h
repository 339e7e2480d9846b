#pragma once
// A list of the items of one shell folder in report view (name, size, type, date modified):
// files only or folders and files, hidden items on request, zip archives (items the shell marks
// as streams) listed like files or left out. With folders listed, a double click opens one.
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/CommonControls.h"
#include "suite/controls/shell/ShellItems.h"

class TShellListView : public ui::ListView {
public:
    TShellListView() = default;
    ~TShellListView() override;
    void Create(ui::Window& parent, const ui::ListViewParams& params);

    // Shows the folder; false when it cannot be found.
    bool SetFolder(PCIDLIST_ABSOLUTE folder);
    bool SetFolderPath(const std::wstring& path);
    // Shows the parent of the folder shown.
    bool GoUp();
    void Refresh();
    std::wstring FolderPath() const;
    PCIDLIST_ABSOLUTE Folder() const { return folder_.get(); }
    std::wstring ItemName(int row) const { return Cell(row, 0); }

    // The list's width in characters: its pixel width over the width of "X" in its font.
    int WidthInChars() const;
    // Widths of the first columns in characters; a 0 keeps a width.
    void SetColWidths(std::initializer_list<int> widths);

    bool ShowFolders = false;
    bool ShowHidden = false;
    bool ShowZip = false;  // true: zip archives are listed like files
    // After a double click opened a folder.
    std::function<void()> OnFolderChange;

private:
    int CharWidth() const;
    std::vector<TPidl> items_;
    TPidl folder_;
};
