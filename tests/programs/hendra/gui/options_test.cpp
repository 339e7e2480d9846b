// The settings part of the real hendra.exe's window on the virtual display: the time slot's
// controls for each kind of slot, "Reset" (what it puts back and what it keeps) and "Copy to
// clipboard" with the progress memo.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/programs/hendra/gui/HendraWindow.h"

namespace {

using namespace hendra_test;

int VisibleCount(const std::vector<HWND>& windows) {
    int n = 0;
    for (HWND w : windows) n += IsWindowVisible(w) ? 1 : 0;
    return n;
}

std::wstring ClipboardText() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

TEST_F(HendraWindow, TimeSlotControlsResetAndCopyToClipboard) {
    AddDevice(L"Phone", 2);
    Start(L"");
    ChooseDevice(L"Phone");
    HWND slot = nullptr;
    for (HWND combo : test::Children(main, L"ComboBox", true))
        if (Ask(combo, CB_GETCOUNT) == 7) slot = combo;
    ASSERT_NE(slot, nullptr);
    HWND box = GetParent(slot);
    const std::vector<HWND> pickers = test::Children(box, DATETIMEPICK_CLASSW, true);
    const std::vector<HWND> days = test::Children(box, L"Edit", true);
    ASSERT_EQ(pickers.size(), 2u);
    ASSERT_EQ(days.size(), 1u);
    auto choose = [&](int mode) {
        Ask(slot, CB_SETCURSEL, static_cast<WPARAM>(mode));
        Ask(box, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(slot), CBN_SELCHANGE), reinterpret_cast<LPARAM>(slot));
    };
    // The kind of slot (all, newer, older, span, today, last days, before the last days): the
    // date pickers and the day count it shows.
    const struct {
        int mode, pickers;
        bool days;
    } cases[] = {{1, 1, false}, {2, 1, false}, {3, 2, false}, {4, 1, false}, {5, 0, true}, {6, 0, true}, {0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        choose(c.mode);
        EXPECT_EQ(VisibleCount(pickers), c.pickers);
        EXPECT_EQ(IsWindowVisible(days[0]) != FALSE, c.days);
    }

    // Reset puts back the time slot and compression; the destination and the archive bit stay.
    choose(3);
    HWND compress = nullptr, archive = nullptr;
    for (HWND b : test::Children(main, L"Button", true)) {
        if (TextOf(b) == L"Compress files") compress = b;
        if (TextOf(b) == L"Set archive bit") archive = b;
    }
    ASSERT_TRUE(compress && archive);
    Click(compress);
    Click(archive);
    const std::wstring kept = backup + L"\\%device%\\%yaw%";
    Ask(destination, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kept.c_str()));
    ASSERT_EQ(Ask(compress, BM_GETCHECK), BST_CHECKED);
    HWND reset = FindWindowExW(main, nullptr, L"Button", L"Reset");
    ASSERT_NE(reset, nullptr);
    Click(reset);  // the question is answered "Yes" by the journal
    Flush(main);
    ASSERT_TRUE(WaitFor([&] { return Ask(slot, CB_GETCURSEL) == 0; }, 30000));
    EXPECT_EQ(VisibleCount(pickers), 0);
    EXPECT_EQ(Ask(compress, BM_GETCHECK), BST_UNCHECKED);
    EXPECT_EQ(Ask(archive, BM_GETCHECK), BST_CHECKED);
    EXPECT_EQ(TextOf(destination), kept);

    // Copy: with nothing selected, the whole memo; the selection is taken away again.
    HWND count = nullptr;
    LONG lowest = -1;
    for (HWND edit = nullptr; (edit = FindWindowExW(main, edit, L"Edit", nullptr)) != nullptr;) {
        RECT r{};
        GetWindowRect(edit, &r);
        if (!(GetWindowLongW(edit, GWL_STYLE) & ES_MULTILINE) && (GetWindowLongW(edit, GWL_STYLE) & ES_READONLY) &&
            r.top > lowest) {
            lowest = r.top;
            count = edit;
        }
    }
    ASSERT_NE(count, nullptr);
    HWND copy = ButtonRightOf(count, 0);
    ASSERT_NE(copy, nullptr);
    ASSERT_FALSE(TextOf(memo).empty());
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
    Click(copy);
    const auto collapsed = [&] {
        const LRESULT selection = Ask(memo, EM_GETSEL);
        return LOWORD(selection) == HIWORD(selection);
    };
    ASSERT_TRUE(WaitFor([&] { return !ClipboardText().empty() && collapsed(); }, 30000));
    EXPECT_EQ(ClipboardText(), TextOf(memo));
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(process->Wait(60000), 0);
}

}  // namespace
