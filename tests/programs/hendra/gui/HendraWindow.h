#pragma once
// The fixture of the tests that drive the real hendra.exe on the virtual display: a program
// folder with a copy of hendra.exe (a folder on a drive named as USB keeps its settings there),
// simulated devices (SUITE_PORTABLE_DEVICES), and helpers that ask the window's controls across
// the process boundary.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/ControlMemory.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace hendra_test {

inline HWND MainWindowOf(DWORD pid) { return test::FindProcessWindow(pid, L"THendraMainForm"); }

template <typename Pred>
bool WaitFor(Pred pred, DWORD timeoutMs) {
    return test::WaitForCondition(pred, timeoutMs);
}

inline void Flush(HWND wnd) { test::FlushMessages(wnd); }

inline std::wstring TextOf(HWND wnd) {
    DWORD_PTR length = 0;
    SendMessageTimeoutW(wnd, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 30000, &length);
    std::wstring text(length + 1, L'\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutW(wnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL, 30000, &got);
    text.resize(got);
    return text;
}

inline LRESULT Ask(HWND wnd, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
    DWORD_PTR r = 0;
    SendMessageTimeoutW(wnd, msg, wp, lp, SMTO_NORMAL, 30000, &r);
    return static_cast<LRESULT>(r);
}

// Asks a control of another process for an item's text (through memory in that process).
template <typename TItem, typename Prepare>
std::wstring RemoteItemText(HWND control, UINT msg, WPARAM wp, Prepare prepare) {
    return test::ControlItemText<TItem>(control, msg, wp, prepare);
}

inline std::wstring RemoteRowText(HWND rows, int row) {
    return RemoteItemText<LVITEMW>(rows, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), [](LVITEMW& item, wchar_t* text, int n) {
        item.pszText = text;
        item.cchTextMax = n;
    });
}

inline std::wstring RemoteTreeText(HWND tree, HTREEITEM at) {
    return RemoteItemText<TVITEMW>(tree, TVM_GETITEMW, 0, [at](TVITEMW& item, wchar_t* text, int n) {
        item.mask = TVIF_TEXT;
        item.hItem = at;
        item.pszText = text;
        item.cchTextMax = n;
    });
}

// A click as a button reports it to its window. BM_CLICK goes through the button's own mouse
// handling (focus, capture), which the window's activation arriving in the middle undoes on a
// loaded machine, and the click is lost. A check box is toggled first, as a click would.
inline void Click(HWND button) {
    const LONG type = GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK;
    if (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX)
        Ask(button, BM_SETCHECK, Ask(button, BM_GETCHECK) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    PostMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

inline std::string FileBytes(int i) { return std::string(20000 + i, static_cast<char>('a' + i % 26)); }

// The n-th visible button (from the left) beside `control`, right of it in the same row.
inline HWND ButtonRightOf(HWND control, int n) {
    RECT c{};
    GetWindowRect(control, &c);
    std::vector<std::pair<LONG, HWND>> found;
    for (HWND b = FindWindowExW(GetParent(control), nullptr, L"Button", nullptr); b;
         b = FindWindowExW(GetParent(control), b, L"Button", nullptr)) {
        RECT r{};
        GetWindowRect(b, &r);
        const LONG middle = (r.top + r.bottom) / 2;
        if (IsWindowVisible(b) && r.left >= c.right - 2 && middle >= c.top && middle <= c.bottom)
            found.emplace_back(r.left, b);
    }
    std::sort(found.begin(), found.end());
    return n < static_cast<int>(found.size()) ? found[static_cast<size_t>(n)].second : nullptr;
}

// A program run from a folder of its own looks for its catalogues there: the German ones go
// beside it, for a start with /lang:de.
inline void CopyGermanCatalogues(const std::wstring& programDir) {
    const std::wstring from = test::BinaryDir() + L"\\bin\\locale\\de\\LC_MESSAGES\\";
    std::wstring to = programDir;
    for (const wchar_t* part : {L"\\locale", L"\\de", L"\\LC_MESSAGES"}) {
        to += part;
        CreateDirectoryW(to.c_str(), nullptr);
    }
    for (const wchar_t* name : {L"default.mo", L"runtime.mo", L"Units.mo", L"dialogs-svg.mo"})
        CopyFileW((from + name).c_str(), (to + L"\\" + name).c_str(), FALSE);
}

class HendraWindow : public ::testing::Test {
protected:
    HendraWindow() {
        programDir = dir.File(L"Hendra");
        devices = dir.File(L"devices");
        backup = dir.File(L"backup");
        for (const std::wstring& d : {programDir, devices}) CreateDirectoryW(d.c_str(), nullptr);
        CopyFileW((test::BinaryDir() + L"\\bin\\hendra.exe").c_str(), (programDir + L"\\hendra.exe").c_str(), FALSE);
    }

    // A device with one storage "Card" and the files of `count` below Card\DCIM.
    void AddDevice(const std::wstring& name, int count, const std::string& control = "") {
        std::wstring dcim = devices + L"\\" + name + L"\\Card\\DCIM";
        for (const std::wstring& d : {devices + L"\\" + name, devices + L"\\" + name + L"\\Card", dcim})
            CreateDirectoryW(d.c_str(), nullptr);
        for (int i = 0; i < count; ++i)
            test::WriteFileBytes(dcim + L"\\p" + std::to_wstring(1000 + i) + L".dat", FileBytes(i));
        if (!control.empty()) test::WriteFileBytes(devices + L"\\" + name + L".ini", control);
    }

    void Start(const std::wstring& args) {
        std::wstring drive(1, dir.Path()[0]);
        process = std::make_unique<test::ChildProcess>(
            L"\"" + programDir + L"\\hendra.exe\" " + args,
            std::map<std::wstring, std::wstring>{{L"SUITE_PORTABLE_DEVICES", devices},
                                                 {L"SUITE_TEST_USB_DRIVES", drive},
                                                 {L"SUITE_MSG_JOURNAL", dir.File(L"messages.txt")}},
            dir.Path());
        ASSERT_TRUE(WaitFor([&] { return (main = MainWindowOf(process->Id())) != nullptr; }, 60000));
        devicesList = FindWindowExW(main, nullptr, L"ListBox", nullptr);
        tree = FindWindowExW(main, nullptr, WC_TREEVIEWW, nullptr);
        destination = FindWindowExW(main, nullptr, L"ComboBox", nullptr);
        start = FindWindowExW(main, nullptr, L"Button", L"Start backup");
        if (!start) start = FindWindowExW(main, nullptr, L"Button", L"Sicherung starten");  // started with /lang:de
        refresh = ButtonRightOf(devicesList, 0);
        for (HWND edit = nullptr; (edit = FindWindowExW(main, edit, L"Edit", nullptr)) != nullptr;)
            if (GetWindowLongW(edit, GWL_STYLE) & ES_MULTILINE) memo = edit;
        ASSERT_TRUE(devicesList && tree && destination && start && refresh && memo)
            << devicesList << " " << tree << " " << destination << " " << start << " " << refresh << " " << memo;
    }

    void ChooseDevice(const std::wstring& name) {
        int index = -1;
        ASSERT_TRUE(WaitFor(
            [&] {
                int count = static_cast<int>(Ask(devicesList, LB_GETCOUNT));
                for (int i = 0; i < count; ++i) {
                    wchar_t text[256]{};
                    if (Ask(devicesList, LB_GETTEXTLEN, i) < 255 &&
                        Ask(devicesList, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text)) > 0 && name == text)
                        index = i;
                }
                return index >= 0;
            },
            30000));
        PostMessageW(devicesList, LB_SETCURSEL, index, 0);
        PostMessageW(main, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(devicesList), LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(devicesList));
        // The tree shows this device (the one shown before may still fill it).
        ASSERT_TRUE(WaitFor(
            [&] {
                return Ask(tree, TVM_GETCOUNT) >= 3 && RemoteTreeText(tree, Item(nullptr, TVGN_ROOT)) == name;
            },
            30000));
    }

    // A real click below the tree's items gives it the focus; Home and Down (real keys) bring
    // the caret to the device's first storage.
    void CaretToFirstStorage() {
        RECT client{};
        GetClientRect(tree, &client);
        POINT below{client.right / 2, client.bottom - 10};
        ClientToScreen(tree, &below);
        // On a loaded machine the window comes to the front late and a first click may not
        // reach it: clicked again until the tree has the focus.
        WaitFor(
            [&] {
                test::RealClick(below);
                GUITHREADINFO gui{};
                gui.cbSize = sizeof gui;
                return GetGUIThreadInfo(GetWindowThreadProcessId(tree, nullptr), &gui) && gui.hwndFocus == tree;
            },
            30000);
        test::RealKey(VK_HOME);
        test::RealKey(VK_DOWN);
        WaitFor([&] { return Item(nullptr, TVGN_CARET) == Item(Item(nullptr, TVGN_ROOT), TVGN_CHILD); }, 10000);
    }

    HTREEITEM Item(HTREEITEM from, UINT relation) {
        return reinterpret_cast<HTREEITEM>(Ask(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(from)));
    }
    bool IsSelected(HTREEITEM item) { return (Ask(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_SELECTED) & TVIS_SELECTED) != 0; }

    std::wstring Backup(int i) {
        return backup + L"\\Phone\\Card\\DCIM\\p" + std::to_wstring(1000 + i) + L".dat";
    }

    test::TempDir dir;
    std::wstring programDir, devices, backup;
    std::unique_ptr<test::ChildProcess> process;
    HWND main = nullptr, devicesList = nullptr, tree = nullptr, destination = nullptr, start = nullptr,
         refresh = nullptr, memo = nullptr;
};

}  // namespace hendra_test
