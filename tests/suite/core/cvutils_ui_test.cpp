// Tooltips switched for a whole tree of controls, and pop-up menus drawn by their owner down to
// the items of nested sub-menus, with real windows and a real menu loop.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/controls/Containers.h"
#include "platform/ui/controls/PopupMenu.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "suite/core/settings/CvUtils.h"

namespace {

class HintForm : public ui::Form {
public:
    HintForm() : ui::Form({.className = L"SuiteHintForm", .caption = L"Hints", .clientWidth = 300, .clientHeight = 200}) {
        name.Create(*this, {.bounds = {10, 10, 200, 22}, .hint = L"Name|The name of the task."});
        outer.Create(*this, {.bounds = {10, 40, 280, 150}});
        inner.Create(outer, {.bounds = {10, 10, 260, 130}, .hint = L"Inner"});
        deep.Create(inner, {.bounds = {10, 10, 100, 28}, .hint = L"Deep|Starts the copy.", .caption = L"Go"});
    }
    ui::Edit name;
    ui::Panel outer;
    ui::Panel inner;
    ui::Button deep;
};

HWND ToolTipOf(HWND form) {
    struct Search {
        HWND form;
        HWND found;
    } search{form, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            wchar_t cls[64] = {};
            GetClassNameW(hwnd, cls, 64);
            if (std::wstring(cls) == TOOLTIPS_CLASSW && GetWindow(hwnd, GW_OWNER) == s->form) s->found = hwnd;
            return s->found == nullptr;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The tooltip the form's tooltip window holds for `control`; empty when it holds none.
std::wstring TipOf(const ui::Form& form, const ui::Window& control) {
    HWND tooltip = ToolTipOf(form.Handle());
    if (!tooltip) return {};
    wchar_t text[256] = {};
    TTTOOLINFOW info{};
    info.cbSize = sizeof(info);
    info.uFlags = TTF_IDISHWND;
    info.hwnd = form.Handle();
    info.uId = reinterpret_cast<UINT_PTR>(control.Handle());
    info.lpszText = text;
    if (!SendMessageW(tooltip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info))) return {};
    SendMessageW(tooltip, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&info));
    return text;
}

TEST(ShowHints, SwitchesTooltipsOfNestedChildrenAndKeepsTheDescription) {
    ui::App().Initialize();
    HintForm form;
    EXPECT_EQ(TipOf(form, form.name), L"Name");
    EXPECT_EQ(TipOf(form, form.deep), L"Deep");

    SetShowHints(form, false);
    for (const ui::Window* control : {static_cast<ui::Window*>(&form.name), static_cast<ui::Window*>(&form.inner),
                                      static_cast<ui::Window*>(&form.deep)})
        EXPECT_EQ(TipOf(form, *control), L"");

    // F11 still describes a control whose tooltip is off.
    std::wstring described;
    ui::App().OnHintDescription = [&](const std::wstring& hint) { described = hint; };
    form.Show();
    form.deep.SetFocus();
    ASSERT_TRUE(form.deep.Focused());
    MSG key{form.deep.Handle(), WM_KEYDOWN, VK_F11, 0, 0, {}};
    EXPECT_TRUE(form.PreTranslateMessage(key));
    EXPECT_EQ(described, L"Deep|Starts the copy.");
    ui::App().OnHintDescription = nullptr;

    // Switching on below the outer panel reaches the button two levels down and nothing beside.
    SetShowHints(form.outer, true);
    EXPECT_EQ(TipOf(form, form.deep), L"Deep");
    EXPECT_EQ(TipOf(form, form.inner), L"Inner");
    EXPECT_EQ(TipOf(form, form.name), L"");
    // A hint set while the tooltip is off stays off.
    form.name.SetHint(L"Other");
    EXPECT_EQ(TipOf(form, form.name), L"");
    form.Hide();
}

// Drives the shown menu with one key per timer tick, so each sub-menu is painted before the
// next key; the watchdog ends the menu when the keys did not.
struct MenuDriver {
    static inline std::vector<UINT> keys;
    static inline size_t next = 0;
    static inline int ticks = 0;
    static inline HWND owner = nullptr;
    static inline bool allOwnerDrawn = true;
    static inline int openMenus = 0;

    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (++ticks > 100) {
            EndMenu();
            return;
        }
        if (next >= keys.size()) return;
        if (keys[next] == VK_RETURN) CheckOwnerDrawn();
        PostMessageW(owner, WM_KEYDOWN, keys[next], 0);
        PostMessageW(owner, WM_KEYUP, keys[next], 0xC0000000);
        ++next;
    }

    // Every item of every menu window this process has open is owner-drawn (other tests' programs
    // share the display and may have menus of their own open).
    static void CheckOwnerDrawn() {
        EnumWindows(
            [](HWND hwnd, LPARAM) -> BOOL {
                DWORD pid = 0;
                GetWindowThreadProcessId(hwnd, &pid);
                if (pid != GetCurrentProcessId()) return TRUE;
                wchar_t cls[16] = {};
                GetClassNameW(hwnd, cls, 16);
                if (std::wstring(cls) != L"#32768" || !IsWindowVisible(hwnd)) return TRUE;
                HMENU menu = reinterpret_cast<HMENU>(SendMessageW(hwnd, MN_GETHMENU, 0, 0));
                if (!menu) return TRUE;
                ++openMenus;
                for (int i = 0; i < GetMenuItemCount(menu); ++i) {
                    MENUITEMINFOW info{};
                    info.cbSize = sizeof(info);
                    info.fMask = MIIM_FTYPE;
                    if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info) || !(info.fType & MFT_OWNERDRAW))
                        allOwnerDrawn = false;
                }
                return TRUE;
            },
            0);
    }
};

// Owner-draw handlers that note the captions of the items measured, drawn and drawn selected.
struct MenuJournal {
    std::vector<std::wstring> measured, drawn, selected;

    // `width` and `height`: the size every item is measured at; 0 keeps the one offered.
    void Attach(ui::PopupMenu& menu, int width = 0, int height = 0) {
        SetPopupMenuOwnerDraw(
            menu,
            [this](const ui::MenuItem& item, HDC dc, const RECT& rect, bool isSelected) {
                drawn.push_back(item.caption);
                if (isSelected) selected.push_back(item.caption);
                FillRect(dc, &rect, GetSysColorBrush(isSelected ? COLOR_HIGHLIGHT : COLOR_MENU));
            },
            [this, width, height](const ui::MenuItem& item, HDC, int& w, int& h) {
                measured.push_back(item.caption);
                if (width) w = width;
                if (height) h = height;
            });
    }
};

TEST(PopupMenuOwnerDraw, SubSubItemsAreMeasuredDrawnAndChosenThroughTheHandlers) {
    ui::App().Initialize();
    HintForm form;
    form.Show();
    bool clicked = false;
    ui::PopupMenu menu({
        {.caption = L"Sub", .items = {{.caption = L"Sub2", .items = {{.caption = L"Deepest", .onClick = [&] { clicked = true; }}}},
                                      {.caption = L"Beside"}}},
        {.caption = L"Top"},
    });
    MenuJournal journal;
    journal.Attach(menu, 120, 30);
    const auto& [measured, drawn, selected] = journal;

    MenuDriver::keys = {VK_DOWN, VK_RIGHT, VK_RIGHT, VK_RETURN};
    MenuDriver::owner = form.Handle();
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, MenuDriver::Tick);
    const int result = menu.Popup(form.Handle(), 50, 50);
    KillTimer(nullptr, timer);

    EXPECT_LE(MenuDriver::ticks, 100) << "the menu was ended by the watchdog";
    EXPECT_EQ(MenuDriver::openMenus, 3);  // the menu and both sub-menus were open before Enter
    EXPECT_TRUE(MenuDriver::allOwnerDrawn);
    for (const wchar_t* caption : {L"Sub", L"Top", L"Sub2", L"Beside", L"Deepest"}) {
        EXPECT_NE(std::find(measured.begin(), measured.end(), caption), measured.end()) << caption;
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), caption), drawn.end()) << caption;
    }
    EXPECT_NE(std::find(selected.begin(), selected.end(), L"Deepest"), selected.end());
    EXPECT_TRUE(clicked);
    EXPECT_EQ(result, 0);
    form.Hide();
}

}  // namespace

TEST(PopupMenuOwnerDraw, ASeparatorIsDrawnByItsHandlerOrByWindowsAndNeverChosen) {
    ui::App().Initialize();
    HintForm form;
    form.Show();
    for (const bool separatorDrawn : {true, false}) {
        ui::PopupMenu menu({{.caption = L"First"}, {.caption = L"-"}, {.caption = L"Second"}});
        MenuJournal journal;
        journal.Attach(menu);
        const auto& [measured, drawn, selected] = journal;
        // A caller that leaves the separator to Windows gives it no handlers.
        if (!separatorDrawn) menu.Items()[1].onDrawItem = nullptr;
        MenuDriver::keys = {VK_DOWN, VK_DOWN, VK_RETURN};
        MenuDriver::next = 0;
        MenuDriver::ticks = 0;
        MenuDriver::allOwnerDrawn = true;
        MenuDriver::owner = form.Handle();
        const UINT_PTR timer = SetTimer(nullptr, 0, 100, MenuDriver::Tick);
        const int result = menu.Popup(form.Handle(), 50, 50);
        KillTimer(nullptr, timer);

        EXPECT_LE(MenuDriver::ticks, 100) << "the menu was ended by the watchdog";
        EXPECT_EQ(MenuDriver::allOwnerDrawn, separatorDrawn);
        const bool separatorPainted = std::find(drawn.begin(), drawn.end(), L"-") != drawn.end();
        EXPECT_EQ(separatorPainted, separatorDrawn);
        EXPECT_EQ(std::find(measured.begin(), measured.end(), L"-") != measured.end(), separatorDrawn);
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), L"Second"), drawn.end());
        // The second key went past the separator.
        EXPECT_EQ(std::find(selected.begin(), selected.end(), L"-"), selected.end());
        EXPECT_EQ(result, 2) << separatorDrawn;
    }
    form.Hide();
}
