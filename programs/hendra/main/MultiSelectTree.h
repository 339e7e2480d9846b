#pragma once
// A tree view with several selected items: the native tree selects one item only, so the items
// the user picks are kept here, in the order they were picked, and shown with the selected
// state. A click selects one item, Ctrl+click adds or removes one; Ctrl+Space does the same for
// the item with the caret, Space alone reports OnSpace.
#include <vector>

#include "platform/ui/controls/CommonControls.h"

class TMultiSelectTree : public ui::TreeView {
public:
    ~TMultiSelectTree() override { DestroyHandle(); }

    // The selected items in the order they were selected.
    const std::vector<HTREEITEM>& Selection() const { return selection_; }
    void AddToSelection(HTREEITEM item);
    void ClearSelection();
    // Removes every item and the selection.
    void ClearAll();
    // The item with the caret (the focused one), or nullptr.
    HTREEITEM FocusedItem() const { return Selected(); }
    HTREEITEM FirstChild(HTREEITEM item) const;
    HTREEITEM NextSibling(HTREEITEM item) const;
    // Sorts the children of `item` (TVI_ROOT for the top level) by text, ignoring case.
    void SortChildren(HTREEITEM item);

    // A click or Ctrl+Space changed the selection (after the caret moved to the item).
    std::function<void()> OnClick;
    std::function<void()> OnSpace;

protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    void Pick(HTREEITEM item, bool toggle);
    void ApplyStates();
    void ApplyStates(HTREEITEM first);

    std::vector<HTREEITEM> selection_;
    bool applying_ = false;
};
