#pragma once
// A pop-up menu that owns its HMENU; each item carries its own click handler and may hold
// sub-items. Captions are shown as given: hot keys are always chosen by hand with "&".
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace ui {

struct MenuItem;

// Draws an owner-drawn item into `rect` of `dc`; `selected` when it is highlighted.
using MenuDrawItemEvent = std::function<void(const MenuItem& item, HDC dc, const RECT& rect, bool selected)>;
// Sets the size of an owner-drawn item; `dc` holds the menu font for measuring text.
using MenuMeasureItemEvent = std::function<void(const MenuItem& item, HDC dc, int& width, int& height)>;

struct MenuItem {
    std::wstring caption{};  // "-" is a separator (drawn by its handler when it has one)
    std::function<void()> onClick{};
    bool enabled = true;
    bool checked = false;
    std::vector<MenuItem> items{};  // a sub-menu when not empty
    // Used while the menu is owner-drawn; an item without a draw handler is drawn by Windows.
    MenuDrawItemEvent onDrawItem{};
    MenuMeasureItemEvent onMeasureItem{};
};

class PopupMenu {
public:
    PopupMenu() = default;
    explicit PopupMenu(std::vector<MenuItem> items) : items_(std::move(items)) {}
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    void Add(MenuItem item) { items_.push_back(std::move(item)); }
    void Clear() { items_.clear(); }
    std::vector<MenuItem>& Items() noexcept { return items_; }

    // Owner-drawn: items with a draw handler, separators included, are measured and drawn by
    // their handlers; a separator without one is drawn by Windows.
    bool OwnerDraw() const noexcept { return ownerDraw_; }
    void SetOwnerDraw(bool on) noexcept { ownerDraw_ = on; }

    // Shows the menu at a screen point for `owner` and runs the chosen item's handler; returns
    // the chosen top-level index (the index of the sub-menu's item for a sub-item) or -1.
    int Popup(HWND owner, int x, int y);

private:
    bool ownerDraw_ = false;
    std::vector<MenuItem> items_;
};

}  // namespace ui
