#include "programs/hendra/main/MultiSelectTree.h"

#include <windowsx.h>

#include <algorithm>

#include "suite/core/ui/StyleUtils.h"

void TMultiSelectTree::AddToSelection(HTREEITEM item) {
    if (item && std::find(selection_.begin(), selection_.end(), item) == selection_.end()) selection_.push_back(item);
    ApplyStates();
}

void TMultiSelectTree::ClearSelection() {
    selection_.clear();
    ApplyStates();
}

void TMultiSelectTree::ClearAll() {
    selection_.clear();
    Clear();
}

HTREEITEM TMultiSelectTree::FirstChild(HTREEITEM item) const {
    return TreeView_GetChild(Handle(), item == TVI_ROOT ? nullptr : item);
}

HTREEITEM TMultiSelectTree::NextSibling(HTREEITEM item) const { return TreeView_GetNextSibling(Handle(), item); }

void TMultiSelectTree::SortChildren(HTREEITEM item) {
    SendMessageW(Handle(), TVM_SORTCHILDREN, FALSE, reinterpret_cast<LPARAM>(item));
}

void TMultiSelectTree::Pick(HTREEITEM item, bool toggle) {
    auto found = std::find(selection_.begin(), selection_.end(), item);
    if (!toggle) {
        selection_.assign(1, item);
    } else if (found != selection_.end()) {
        selection_.erase(found);
    } else {
        selection_.push_back(item);
    }
    Select(item);
    ApplyStates();
    if (OnClick) OnClick();
}

void TMultiSelectTree::ApplyStates() {
    if (!Handle()) return;
    applying_ = true;
    ApplyStates(TreeView_GetRoot(Handle()));
    applying_ = false;
}

void TMultiSelectTree::ApplyStates(HTREEITEM first) {
    for (HTREEITEM item = first; item; item = TreeView_GetNextSibling(Handle(), item)) {
        bool selected = std::find(selection_.begin(), selection_.end(), item) != selection_.end();
        TreeView_SetItemState(Handle(), item, selected ? TVIS_SELECTED : 0, TVIS_SELECTED);
        ApplyStates(TreeView_GetChild(Handle(), item));
    }
}

bool TMultiSelectTree::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == WM_LBUTTONDOWN) {
        TVHITTESTINFO hit{};
        hit.pt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        HTREEITEM item = TreeView_HitTest(Handle(), &hit);
        // The expand button and the space beside an item keep the tree's own handling.
        if (!item || !(hit.flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON))) return false;
        ::SetFocus(Handle());
        Pick(item, (wp & MK_CONTROL) != 0);
        result = 0;
        return true;
    }
    if (msg == WM_KEYDOWN && wp == VK_SPACE) {
        bool ctrl = GetKeyState(VK_CONTROL) < 0;
        bool other = GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_MENU) < 0;
        if (!other) {
            if (ctrl && Selected()) Pick(Selected(), true);
            else if (!ctrl && OnSpace) OnSpace();
            result = 0;
            return true;
        }
    }
    // The tree would search for an item starting with a blank.
    if (msg == WM_CHAR && wp == L' ') {
        result = 0;
        return true;
    }
    return TreeView::HandleMessage(msg, wp, lp, result);
}

bool TMultiSelectTree::HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    // The tree marks the item it moves the caret to as its one selected item; the kept
    // selection is shown again instead.
    if (msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lp)->code == TVN_SELCHANGEDW && !applying_) ApplyStates();
    // Without the focus the tree draws its selected items in the face colour, barely apart from
    // the white of the others: the folders picked for the backup keep the highlight colours.
    if (msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lp)->code == NM_CUSTOMDRAW) {
        auto* draw = reinterpret_cast<NMTVCUSTOMDRAW*>(lp);
        if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
            result = CDRF_NOTIFYITEMDRAW;
            return true;
        }
        if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && GetFocus() != Handle() &&
            (TreeView_GetItemState(Handle(), reinterpret_cast<HTREEITEM>(draw->nmcd.dwItemSpec), TVIS_SELECTED) &
             TVIS_SELECTED)) {
            draw->clrText = ColorToRGB(GetStyledSystemColor(clHighlightText));
            draw->clrTextBk = ColorToRGB(GetStyledSystemColor(clHighlight));
            result = CDRF_DODEFAULT;
            return true;
        }
    }
    return TreeView::HandleReflected(msg, wp, lp, result);
}
