// Hendra's main window driven as a user drives it: real key presses in the folder tree, the list
// of types that are never compressed edited in its dialog, and placeholders inserted where the
// caret stood in the destination box.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "suite/core/settings/IniFileUtils.h"
#include "tests/programs/hendra/gui/HendraWindow.h"

namespace {

using namespace hendra_test;

std::vector<std::wstring> ListBoxItems(HWND list) {
    std::vector<std::wstring> items;
    const int count = static_cast<int>(Ask(list, LB_GETCOUNT));
    for (int i = 0; i < count; ++i) {
        wchar_t text[256]{};
        if (Ask(list, LB_GETTEXTLEN, i) < 255) Ask(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

// The visible top-level window of the process other than its main window (a dialog it shows).
HWND DialogOf(DWORD pid, HWND main) {
    HWND found = nullptr;
    WaitFor(
        [&] {
            for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
                DWORD owner = 0;
                GetWindowThreadProcessId(w, &owner);
                wchar_t cls[64]{};
                GetClassNameW(w, cls, 64);
                if (owner == pid && w != main && IsWindowVisible(w) && std::wstring(cls) != L"tooltips_class32") {
                    found = w;
                    return true;
                }
            }
            return false;
        },
        30000);
    return found;
}

TEST_F(HendraWindow, TheTreeIsDrivenByTheKeyboard) {
    AddDevice(L"Phone", 3);
    const std::wstring music = devices + L"\\Phone\\Card\\Music";
    CreateDirectoryW(music.c_str(), nullptr);
    test::WriteFileBytes(music + L"\\song.mp3", "la");
    Start(L"");
    ChooseDevice(L"Phone");
    HWND files = FindWindowExW(main, nullptr, WC_LISTVIEWW, nullptr);
    ASSERT_TRUE(files);
    HTREEITEM card = Item(Item(nullptr, TVGN_ROOT), TVGN_CHILD);
    ASSERT_TRUE(card);

    // The keyboard brings the caret to Card.
    CaretToFirstStorage();
    ASSERT_TRUE(WaitFor([&] { return Item(nullptr, TVGN_CARET) == card; }, 10000));
    // Card, the storage, was selected with the device; the caret moved no selection.
    EXPECT_TRUE(IsSelected(card));
    EXPECT_FALSE(IsSelected(Item(nullptr, TVGN_ROOT)));
    test::RealKey(VK_RIGHT);  // opens Card
    test::RealKey(VK_DOWN);   // the caret moves to DCIM
    HTREEITEM dcim = Item(card, TVGN_CHILD);
    ASSERT_TRUE(WaitFor([&] { return Item(nullptr, TVGN_CARET) == dcim; }, 10000));
    // Moving the caret lists nothing and selects nothing; Space lists the folder's files.
    EXPECT_EQ(Ask(files, LVM_GETITEMCOUNT), 0);
    EXPECT_FALSE(IsSelected(dcim));
    test::RealKey(VK_SPACE);
    EXPECT_TRUE(WaitFor([&] { return Ask(files, LVM_GETITEMCOUNT) == 3; }, 10000));
    EXPECT_FALSE(IsSelected(dcim));

    // Ctrl+Space adds the folder at the caret; the folder picked first stays selected.
    test::RealKey(VK_DOWN);
    HTREEITEM musicItem = Item(dcim, TVGN_NEXT);
    ASSERT_TRUE(WaitFor([&] { return Item(nullptr, TVGN_CARET) == musicItem; }, 10000));
    test::RealKey(VK_SPACE, {VK_CONTROL});
    Flush(main);
    EXPECT_TRUE(IsSelected(card));
    EXPECT_TRUE(IsSelected(musicItem));
    EXPECT_FALSE(IsSelected(dcim));
    EXPECT_TRUE(WaitFor([&] { return Ask(files, LVM_GETITEMCOUNT) == 1; }, 10000));
    // Up and Ctrl+Space again take DCIM in; Ctrl+Space on Music takes it out.
    test::RealKey(VK_UP);
    test::RealKey(VK_SPACE, {VK_CONTROL});
    test::RealKey(VK_DOWN);
    test::RealKey(VK_SPACE, {VK_CONTROL});
    Flush(main);
    EXPECT_TRUE(IsSelected(card));
    EXPECT_TRUE(IsSelected(dcim));
    EXPECT_FALSE(IsSelected(musicItem));

    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(process->Wait(60000), 0);
}

TEST_F(HendraWindow, AnEmptyTypeNotToCompressIsKeptAsOhne) {
    Start(L"");
    HWND compress = FindWindowExW(FindWindowExW(main, nullptr, L"Button", L"File processing"), nullptr, L"Button",
                                  L"Compress files");
    ASSERT_TRUE(compress);
    Click(compress);
    HWND group = FindWindowExW(main, nullptr, L"Button", L"File processing");
    HWND types = FindWindowExW(group, nullptr, L"ListBox", nullptr);
    HWND caption = FindWindowExW(group, nullptr, L"Static", L"No compression for these types:");
    // The list and its button (beside the list's caption) are shown once the click has been handled.
    HWND edit = nullptr;
    WaitFor([&] { return types && caption && (edit = ButtonRightOf(caption, 0)) != nullptr; }, 30000);
    ASSERT_TRUE(types && edit);
    Click(edit);

    // The list editor: Add, an empty entry confirmed, then OK.
    HWND list = DialogOf(process->Id(), main);
    ASSERT_TRUE(list);
    HWND add = test::FindChild(list, L"Add");
    ASSERT_TRUE(add);
    PostMessageW(add, BM_CLICK, 0, 0);
    HWND input = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (input = DialogOf(process->Id(), main)) != list && input; }, 30000));
    PostMessageW(test::FindChild(input, L"OK"), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(input) || !IsWindowVisible(input); }, 30000));
    PostMessageW(test::FindChild(list, L"OK"), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(list) || !IsWindowVisible(list); }, 30000));
    Flush(main);

    const std::vector<std::wstring> shown = ListBoxItems(types);
    EXPECT_NE(std::find(shown.begin(), shown.end(), L"<ohne>"), shown.end());
    EXPECT_EQ(std::count(shown.begin(), shown.end(), L""), 0);
    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(process->Wait(60000), 0);
    auto ini = TUnicodeIniFile::CreateForRead(programDir + L"\\Hendra.ini");
    const std::wstring saved = L"," + ini->ReadString(L"Config", L"NoCompTypes", L"") + L",";
    EXPECT_NE(saved.find(L",<ohne>,"), std::wstring::npos) << test::Narrow(saved);
    EXPECT_NE(saved.find(L",jpg,"), std::wstring::npos) << test::Narrow(saved);
}

// The types not to compress fill six columns of a sixth of the list each.
TEST_F(HendraWindow, TheTypesNotToCompressShowInSixColumns) {
    Start(L"");
    HWND group = FindWindowExW(main, nullptr, L"Button", L"File processing");
    Click(FindWindowExW(group, nullptr, L"Button", L"Compress files"));
    HWND types = FindWindowExW(group, nullptr, L"ListBox", nullptr);
    ASSERT_TRUE(types);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(types) != FALSE; }, 30000));
    Flush(main);
    RECT client{};
    GetClientRect(types, &client);
    const int rows = client.bottom / static_cast<int>(Ask(types, LB_GETITEMHEIGHT));
    ASSERT_GT(rows, 0);
    ASSERT_GE(Ask(types, LB_GETCOUNT), 6 * rows);
    const int column = client.right / 6;
    for (int k = 0; k < 6; ++k) {
        const LRESULT hit = Ask(types, LB_ITEMFROMPOINT, 0, MAKELPARAM(k * column + column / 2, 1));
        EXPECT_EQ(HIWORD(hit), 0) << k;
        EXPECT_EQ(LOWORD(hit), k * rows) << k;
    }
    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(process->Wait(60000), 0);
}

// The destination's edit field and a screen point inside it.
HWND EditOf(HWND combo) { return FindWindowExW(combo, nullptr, L"Edit", nullptr); }

POINT Inside(HWND wnd) {
    RECT r{};
    GetWindowRect(wnd, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Picks "Device name" in the placeholder dialog the process shows.
void PickDeviceName(DWORD pid, HWND main) {
    HWND dialog = DialogOf(pid, main);
    ASSERT_TRUE(dialog);
    HWND item = test::FindChild(dialog, L"Device name");
    ASSERT_TRUE(item);
    PostMessageW(item, BM_CLICK, 0, 0);
    Flush(dialog);
    PostMessageW(test::FindChild(dialog, L"OK"), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 30000));
    Flush(main);
}

TEST_F(HendraWindow, APlaceholderGoesWhereTheCaretWas) {
    Start(L"");
    HWND edit = EditOf(destination);
    HWND placeholder = ButtonRightOf(destination, 0);
    ASSERT_TRUE(edit && placeholder);
    Ask(destination, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"C:\\Backup\\Photos"));
    // The caret is put before "Photos" with the keyboard, then the button is clicked.
    test::RealClick(Inside(edit));
    test::RealKey(VK_END);
    for (int i = 0; i < 6; ++i) test::RealKey(VK_LEFT);
    ASSERT_EQ(LOWORD(Ask(edit, EM_GETSEL)), 10);
    test::RealClick(Inside(placeholder));
    PickDeviceName(process->Id(), main);
    EXPECT_EQ(TextOf(destination), L"C:\\Backup\\%device%Photos");

    // Without a caret placed by the user the placeholder is added at the end.
    test::RealClick(Inside(placeholder));
    PickDeviceName(process->Id(), main);
    EXPECT_EQ(TextOf(destination), L"C:\\Backup\\%device%Photos%device%");
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(process->Wait(60000), 0);
}

}  // namespace
