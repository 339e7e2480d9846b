#pragma once
// Wrappers for the common controls the dialogs use: tree view, list view, progress bar.
#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/windows/Control.h"

namespace ui {

struct TreeViewParams {
    Bounds bounds{};
    unsigned anchors = kDefaultAnchors;
    Align align = Align::None;
    std::wstring hint{};
    bool visible = true;
    bool enabled = true;
    bool tabStop = true;
    bool checkBoxes = false;
    bool showLines = true;
};

class TreeView : public Control {
public:
    TreeView() = default;
    TreeView(Window& parent, const TreeViewParams& params) { Create(parent, params); }
    void Create(Window& parent, const TreeViewParams& params);
    // Adds an item under `parent` (TVI_ROOT for a top item); `data` is kept with it.
    HTREEITEM Add(HTREEITEM parent, const std::wstring& text, LPARAM data = 0, int image = -1);
    void Clear();
    HTREEITEM Selected() const;
    void Select(HTREEITEM item);
    std::wstring ItemText(HTREEITEM item) const;
    LPARAM ItemData(HTREEITEM item) const;
    void Expand(HTREEITEM item);
    void SetImageList(HIMAGELIST images);

    std::function<void()> OnChange;
    // Before an item opens (for loading children on demand).
    std::function<void(HTREEITEM item)> OnExpanding;
    std::function<void()> OnDblClick;

protected:
    bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
};

struct ListViewColumn {
    std::wstring caption{};
    int width = 100;  // at 96 DPI
};

struct ListViewParams {
    Bounds bounds{};
    unsigned anchors = kDefaultAnchors;
    Align align = Align::None;
    std::wstring hint{};
    bool visible = true;
    bool enabled = true;
    bool tabStop = true;
    std::vector<ListViewColumn> columns{};  // report view with these columns
    bool checkBoxes = false;
    bool multiSelect = false;
    bool ownerData = false;  // virtual: rows are asked for (LVN_GETDISPINFO) when shown
    bool ownerDraw = false;  // rows drawn by the control's own handler (WM_DRAWITEM reflected)
};

class ListView : public Control {
public:
    ListView() = default;
    ListView(Window& parent, const ListViewParams& params) { Create(parent, params); }
    void Create(Window& parent, const ListViewParams& params);
    int Add(const std::vector<std::wstring>& cells, LPARAM data = 0);
    void Clear();
    int Count() const;
    std::wstring Cell(int row, int column) const;
    int ItemIndex() const;
    void SetItemIndex(int index);
    bool Checked(int row) const;
    void SetChecked(int row, bool checked);

    std::function<void()> OnChange;
    std::function<void()> OnDblClick;

protected:
    bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
};

struct ProgressBarParams {
    Bounds bounds{};
    unsigned anchors = kDefaultAnchors;
    Align align = Align::None;
    std::wstring hint{};
    bool visible = true;
    bool enabled = true;
    bool tabStop = false;
    int min = 0;
    int max = 100;
    int position = 0;
};

class ProgressBar : public Control {
public:
    ProgressBar() = default;
    ProgressBar(Window& parent, const ProgressBarParams& params) { Create(parent, params); }
    void Create(Window& parent, const ProgressBarParams& params);
    void SetRange(int min, int max);
    int Position() const;
    void SetPosition(int position);
};

}  // namespace ui
