#pragma once
// A list box with a check box before every entry: a click on the box or the space bar toggles
// the entry's check, and entries keep their check when they are exchanged or removed around.
#include <windows.h>

#include <functional>
#include <string>

#include "platform/ui/controls/StdControls.h"

struct CheckListBoxParams {
    ui::Bounds bounds{};
    unsigned anchors = ui::kDefaultAnchors;
    ui::Align align = ui::Align::None;
    std::wstring hint{};
    bool visible = true;
    bool enabled = true;
    bool tabStop = true;
    int itemHeight = 18;  // at 96 DPI
};

class TCheckListBox : public ui::ListBox {
public:
    TCheckListBox() = default;
    void Create(ui::Window& parent, const CheckListBoxParams& params);

    int AddChecked(const std::wstring& text, bool checked);
    bool IsChecked(int index) const;
    void SetChecked(int index, bool checked);
    void Delete(int index);
    // Swaps two entries with their checks.
    void Exchange(int a, int b);
    // The box's rectangle inside an entry's rectangle.
    RECT CheckRect(const RECT& item) const;

    // Colours of the selected entry's text and background; by default the system's highlight.
    COLORREF SelectedText = CLR_INVALID;
    COLORREF SelectedBack = CLR_INVALID;
    // Called after the user toggled an entry.
    std::function<void(int index)> OnClickCheck;
    // Draws an entry's content right of its box in place of its text (background and box are
    // drawn already); `textColor` is the colour the text would have.
    std::function<void(const DRAWITEMSTRUCT& item, const RECT& content, COLORREF textColor)> OnDrawContent;

protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void DpiChanged(int oldDpi, int newDpi) override;

private:
    void DrawEntry(const DRAWITEMSTRUCT& item);
    void Toggle(int index);
    int itemHeight_ = 18;
};
