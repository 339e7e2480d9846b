#pragma once
// A borderless pop-up list next to a button: one click picks an entry and closes it, as does
// activating any other window. Each entry carries an integer, which is what the pick reports.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"

using TOnSelect = std::function<void(int value)>;

class TListSelectDialog : public ui::Form {
public:
    TListSelectDialog();

    void Clear();
    // Copies the texts with their integers; `index` >= 0 makes that row the current one.
    void Assign(const std::vector<std::pair<std::wstring, int>>& items, int index);
    // An entry whose integer is its row number when it is added.
    void Add(const std::wstring& item);
    void AddItem(const std::wstring& item, int value);
    void AddList(const std::vector<std::wstring>& items, const std::wstring& prefix);
    std::wstring GetItem(int index) const { return lbSelect.Item(index); }
    int Count() const { return lbSelect.Count(); }

    void SetBakColor(COLORREF color);
    void SetSorted(bool sorted);
    // The smallest client width in pixels.
    int MinWidth = 0;
    TOnSelect OnSelect;

    // Shows the list at `pos` without waiting; `height` (pixels, 0 for none) limits it.
    void ShowList(POINT pos, int height);
    // The height of a row at the form's current DPI.
    int RowHeight() const;

    ui::ListBox lbSelect;
    int PixelsPerInchOnCreate = 96;

protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    void DrawItem(const DRAWITEMSTRUCT& item);
    void SelectClick();
    std::vector<std::pair<std::wstring, int>> Items() const;

    COLORREF backColor_ = CLR_INVALID;
    bool sorted_ = true;
    w32::Brush backBrush_;
};
