/*
 * Fills a tree control from the shell's folders, one level at a time. AddNode ties an item to a
 * Node through the item data, while nodes_ owns the Nodes, so items must never outlive that list.
 * A folder with sub-folders first gets a placeholder child; opening it runs LoadChildren, which
 * swaps the placeholder for the real folders. SetPath uses the same loading to walk from the root
 * down to a folder.
 */
#include "suite/controls/shell/ShellTreeView.h"

#include <commctrl.h>

namespace {

// Placeholder child that gives a node with sub-folders its button before they are read.
const wchar_t* const kPending = L"\x1F";

}  // namespace

// The window goes first, while nodes_ and the callbacks still exist, as its items point into
// nodes_ and its messages may still arrive here.
TShellTreeView::~TShellTreeView() { DestroyHandle(); }

void TShellTreeView::Create(ui::Window& parent, const ui::TreeViewParams& params) {
    ui::TreeView::Create(parent, params);
    SetImageList(SmallSystemImages());
    OnExpanding = [this](HTREEITEM item) { LoadChildren(item); };
    OnChange = [this] {
        if (OnFolderChange) OnFolderChange();
    };
}

TShellTreeView::Node* TShellTreeView::NodeOf(HTREEITEM item) const {
    return item ? reinterpret_cast<Node*>(ItemData(item)) : nullptr;
}

// The item keeps the raw Node pointer and nodes_ takes the ownership; the Node stays at its heap
// address when the vector grows.
HTREEITEM TShellTreeView::AddNode(HTREEITEM parent, TShellChild child) {
    auto node = std::make_unique<Node>();
    node->attributes = child.attributes;
    node->pidl = std::move(child.pidl);
    // SetRoot passes no name, so the root takes the one read from its pidl.
    const std::wstring name = child.name.empty() ? NameOfPidl(node->pidl.get()) : child.name;
    HTREEITEM item = Add(parent, name, reinterpret_cast<LPARAM>(node.get()), SmallIconOf(node->pidl.get()));
    if (child.attributes & SFGAO_HASSUBFOLDER) Add(item, kPending);
    nodes_.push_back(std::move(node));
    return item;
}

// Removes the items only: their Nodes stay in nodes_ until the next SetRoot.
void TShellTreeView::DeleteChildren(HTREEITEM item) {
    while (HTREEITEM child = TreeView_GetChild(Handle(), item)) TreeView_DeleteItem(Handle(), child);
}

void TShellTreeView::LoadChildren(HTREEITEM item) {
    Node* node = NodeOf(item);
    if (!node || node->loaded) return;
    // Set even if the folder turns out empty, so later openings do not read it again; RefreshNode
    // clears it to force a new read.
    node->loaded = true;
    DeleteChildren(item);
    TShellFilter filter;
    filter.hidden = ShowHidden;
    filter.streamsAsFolders = ShowZip;
    for (TShellChild& child : ShellChildren(node->pidl.get(), filter, Handle())) AddNode(item, std::move(child));
}

bool TShellTreeView::SetRoot(const std::wstring& root) {
    TPidl pidl = PidlOfRoot(root);
    if (!pidl) return false;
    // Items before Nodes, as the items hold pointers to them.
    Clear();
    nodes_.clear();
    root_ = root;
    TShellChild top;
    top.pidl = std::move(pidl);
    top.attributes = SFGAO_FOLDER | SFGAO_HASSUBFOLDER;
    HTREEITEM item = AddNode(TVI_ROOT, std::move(top));
    LoadChildren(item);
    Expand(item);
    return true;
}

HTREEITEM TShellTreeView::TopNode() const { return TreeView_GetRoot(Handle()); }

HTREEITEM TShellTreeView::ParentNode(HTREEITEM item) const { return item ? TreeView_GetParent(Handle(), item) : nullptr; }

PCIDLIST_ABSOLUTE TShellTreeView::PidlOf(HTREEITEM item) const {
    const Node* node = NodeOf(item);
    return node ? node->pidl.get() : nullptr;
}

std::wstring TShellTreeView::PathOf(HTREEITEM item) const { return PathOfPidl(PidlOf(item)); }

std::wstring TShellTreeView::Path() const { return PathOf(Selected()); }

bool TShellTreeView::IsFileSystem(HTREEITEM item) const {
    const Node* node = NodeOf(item);
    if (!node) return false;
    // The root's attributes are fixed in SetRoot and lack SFGAO_FILESYSTEM, so its path decides
    // instead.
    if (item == TopNode()) return !PathOfPidl(node->pidl.get()).empty();
    return (node->attributes & SFGAO_FILESYSTEM) != 0;
}

bool TShellTreeView::IsLink(HTREEITEM item) const {
    const Node* node = NodeOf(item);
    return node && (node->attributes & SFGAO_LINK) != 0;
}

bool TShellTreeView::SetPath(const std::wstring& path) {
    TPidl target = PidlOfPath(path);
    HTREEITEM item = TopNode();
    if (!target || !PidlContains(PidlOf(item), target.get())) return false;
    while (!SamePidl(PidlOf(item), target.get())) {
        LoadChildren(item);
        HTREEITEM next = nullptr;
        for (HTREEITEM child = TreeView_GetChild(Handle(), item); child; child = TreeView_GetNextSibling(Handle(), child))
            if (PidlContains(PidlOf(child), target.get())) {
                next = child;
                break;
            }
        if (!next) return false;
        Expand(item);
        item = next;
    }
    Select(item);
    MakeVisible(item);
    return true;
}

void TShellTreeView::RefreshNode(HTREEITEM item) {
    Node* node = NodeOf(item);
    if (!node) return;
    // Read before the children go, so that the node can be opened again afterwards; nodes that
    // were open below it come back closed.
    const bool expanded = (TreeView_GetItemState(Handle(), item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    node->loaded = false;
    DeleteChildren(item);
    LoadChildren(item);
    if (expanded) Expand(item);
}

void TShellTreeView::MakeVisible(HTREEITEM item) {
    if (item) TreeView_EnsureVisible(Handle(), item);
}

bool TShellTreeView::HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lp)->code == static_cast<UINT>(NM_RCLICK)) {
        TVHITTESTINFO hit{};
        GetCursorPos(&hit.pt);
        // The callback gets the screen point, the hit test needs client coordinates. A click
        // beside the items keeps the selection but still calls OnRightClick.
        const POINT screen = hit.pt;
        ScreenToClient(Handle(), &hit.pt);
        if (HTREEITEM item = TreeView_HitTest(Handle(), &hit)) Select(item);
        if (OnRightClick) OnRightClick(screen);
        // A nonzero answer to NM_RCLICK stops the control's default processing.
        result = TRUE;
        return true;
    }
    return ui::TreeView::HandleReflected(msg, wp, lp, result);
}
