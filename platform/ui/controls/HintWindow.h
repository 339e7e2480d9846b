#pragma once
// A small tip window that follows the mouse: one line of text in a given font and colours,
// shown without taking the focus (it is disabled: clicks and keys are not for it) and hidden
// again by its owner.
#include <windows.h>

#include <string>

namespace ui {

class HintWindow {
public:
    HintWindow() = default;
    ~HintWindow();
    HintWindow(const HintWindow&) = delete;
    HintWindow& operator=(const HintWindow&) = delete;

    // Shows `text` with its top-left corner at the screen point `at`; `font` is not owned and
    // must live while the tip is shown.
    void Show(HWND owner, POINT at, const std::wstring& text, HFONT font, COLORREF back, COLORREF color);
    void Hide();
    bool Visible() const;
    HWND Handle() const noexcept { return hwnd_; }
    const std::wstring& Text() const noexcept { return text_; }

    static constexpr const wchar_t* kClassName = L"SuiteHintWindow";

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void Paint(HDC dc) const;

    HWND hwnd_ = nullptr;
    HWND owner_ = nullptr;
    std::wstring text_;
    HFONT font_ = nullptr;
    COLORREF back_ = 0, color_ = 0;
};

}  // namespace ui
