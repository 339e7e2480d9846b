#pragma once
// A pop-up menu that owns its HMENU; each item carries its own click handler.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace ui {

struct MenuItem {
    std::wstring caption{};  // "-" is a separator
    std::function<void()> onClick{};
    bool enabled = true;
    bool checked = false;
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

    // Shows the menu at a screen point for `owner` and runs the chosen item's handler; returns
    // the chosen index or -1.
    int Popup(HWND owner, int x, int y);

private:
    std::vector<MenuItem> items_;
};

}  // namespace ui
