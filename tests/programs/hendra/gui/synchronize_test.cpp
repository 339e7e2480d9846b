// Synchronise through the real hendra.exe on the virtual display: the start question answered
// by the journal (direct deletion), the confirmation dialog shown for real and read from here,
// the window busy while it is open, and the memo and the backup folder after the deletion.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/programs/hendra/gui/HendraWindow.h"

namespace {

using namespace hendra_test;

TEST_F(HendraWindow, SynchronizeListsTheOrphansAndDeletesThemOnceConfirmed) {
    AddDevice(L"Phone", 3);
    // The backup of the storage "Card": the three device files, two files the device no longer
    // has beside DCIM and one inside it.
    const std::wstring card = backup + L"\\Phone\\Card";
    for (const std::wstring& d : {backup, backup + L"\\Phone", card, card + L"\\DCIM"})
        CreateDirectoryW(d.c_str(), nullptr);
    for (int i = 0; i < 3; ++i) test::WriteFileBytes(Backup(i), FileBytes(i));
    for (const wchar_t* orphan : {L"\\gone1.dat", L"\\gone2.dat", L"\\DCIM\\old.dat"})
        test::WriteFileBytes(card + orphan, "orphan");
    // The start question's first button (synchronise) without the Recycle Bin.
    SetEnvironmentVariableW(L"SUITE_MSG_ANSWER", L"0");
    Start(L"");
    SetEnvironmentVariableW(L"SUITE_MSG_ANSWER", nullptr);
    ChooseDevice(L"Phone");
    Ask(destination, WM_SETTEXT, 0, reinterpret_cast<LPARAM>((backup + L"\\%device%").c_str()));
    HWND synchronize = FindWindowExW(main, nullptr, L"Button", L"Synchronize");
    ASSERT_NE(synchronize, nullptr);
    Click(synchronize);

    HWND confirm = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (confirm = test::FindProcessWindow(process->Id(), L"SuiteForm")) != nullptr; },
                        60000));
    EXPECT_EQ(TextOf(confirm), L"Delete files");
    HWND rows = FindWindowExW(confirm, nullptr, WC_LISTVIEWW, nullptr);
    for (HWND child = nullptr; !rows && (child = FindWindowExW(confirm, child, nullptr, nullptr)) != nullptr;)
        rows = FindWindowExW(child, nullptr, WC_LISTVIEWW, nullptr);
    ASSERT_NE(rows, nullptr);
    std::vector<std::wstring> shown;
    ASSERT_TRUE(WaitFor([&] { return Ask(rows, LVM_GETITEMCOUNT) >= 2; }, 30000));
    for (int i = 0; i < static_cast<int>(Ask(rows, LVM_GETITEMCOUNT)); ++i) shown.push_back(RemoteRowText(rows, i));
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"gone1.dat", L"gone2.dat"}));
    // Busy while the question is open: no run, no other device, no tree change.
    EXPECT_FALSE(IsWindowEnabled(start));
    EXPECT_FALSE(IsWindowEnabled(devicesList));
    EXPECT_FALSE(IsWindowEnabled(refresh));
    EXPECT_FALSE(IsWindowEnabled(tree));
    EXPECT_TRUE(test::FileExists(card + L"\\gone1.dat"));

    HWND yes = test::FindChild(confirm, L"Yes");
    ASSERT_NE(yes, nullptr);
    PostMessageW(yes, BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return TextOf(memo).find(L"directories deleted") != std::wstring::npos ||
                                     TextOf(memo).find(L"directory deleted") != std::wstring::npos; },
                        60000))
        << test::Narrow(TextOf(memo));
    Flush(main);
    const std::wstring lines = TextOf(memo);
    for (const wchar_t* line : {L"File was deleted: \"Card\\gone1.dat\"", L"File was deleted: \"Card\\gone2.dat\"",
                                L"File was deleted: \"Card\\DCIM\\old.dat\"", L"3 files deleted",
                                L"No directory deleted"})
        EXPECT_NE(lines.find(line), std::wstring::npos) << test::Narrow(line) << "\n" << test::Narrow(lines);
    for (const wchar_t* orphan : {L"\\gone1.dat", L"\\gone2.dat", L"\\DCIM\\old.dat"})
        EXPECT_FALSE(test::FileExists(card + orphan)) << test::Narrow(orphan);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(test::ReadFileBytes(Backup(i)), FileBytes(i)) << i;
    // The window is free again.
    EXPECT_TRUE(IsWindowEnabled(start));
    EXPECT_TRUE(IsWindowEnabled(devicesList));
    EXPECT_EQ(TextOf(start), L"Start backup");
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(process->Wait(60000), 0);
}

}  // namespace
