#pragma once
// A tree of the shell's folders: a root ("rfDesktop", "rfPersonal" for the documents folder,
// "rfMyComputer", "rfNetwork" or a folder path), children read when a node opens, a path to read
// and set (setting it opens the nodes on the way), hidden items on request, and zip archives
// (items the shell marks as streams) as folders or not. Nothing is read before a root is set.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/CommonControls.h"
#include "suite/controls/shell/ShellItems.h"

class TShellTreeView : public ui::TreeView {
public:
    TShellTreeView() = default;
    ~TShellTreeView() override;
    void Create(ui::Window& parent, const ui::TreeViewParams& params);

    // False (and the tree left as it was) when the root cannot be found.
    bool SetRoot(const std::wstring& root);
    const std::wstring& Root() const noexcept { return root_; }
    // The selected folder's file-system path; empty for a virtual folder or none.
    std::wstring Path() const;
    // Selects and shows the folder, opening the nodes on the way; false when it does not exist
    // or does not lie below the root.
    bool SetPath(const std::wstring& path);
    HTREEITEM TopNode() const;
    HTREEITEM ParentNode(HTREEITEM item) const;
    std::wstring PathOf(HTREEITEM item) const;
    PCIDLIST_ABSOLUTE PidlOf(HTREEITEM item) const;
    bool IsFileSystem(HTREEITEM item) const;
    bool IsLink(HTREEITEM item) const;
    // Reads the children of the node again.
    void RefreshNode(HTREEITEM item);
    void MakeVisible(HTREEITEM item);

    bool ShowHidden = false;
    bool ShowZip = true;  // false: zip archives are no nodes
    // After the selection changed.
    std::function<void()> OnFolderChange;
    // A right click selected the node under the mouse (screen point).
    std::function<void(POINT at)> OnRightClick;

protected:
    bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    struct Node {
        TPidl pidl;
        SFGAOF attributes = 0;
        bool loaded = false;
    };
    Node* NodeOf(HTREEITEM item) const;
    HTREEITEM AddNode(HTREEITEM parent, TShellChild child);
    void LoadChildren(HTREEITEM item);
    void DeleteChildren(HTREEITEM item);

    std::wstring root_;
    std::vector<std::unique_ptr<Node>> nodes_;
};
