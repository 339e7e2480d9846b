// Counts in Lunsett.ini are only announcements: a one-line file that announces 2147483647 groups
// or task files still opens the window at once, with what the file really holds.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/programs/lunsett/LunsettFixture.h"
#include "tests/support/ChildProcess.h"

namespace {

TEST(LunsettCounts, HugeCountsOpenTheWindowWithWhatTheFileHolds) {
    struct Case {
        const char* name;
        std::wstring settings;  // "%task%" stands for an existing task file
        const wchar_t* group;   // the one group listed ("New group" when the file holds none)
    };
    const Case cases[] = {
        {"TaskCount", L"[Config]\r\nTaskCount=2147483647\r\n", L"New group"},
        {"group Count", L"[Config]\r\nTaskCount=1\r\n[Task00]\r\nDescription=Huge\r\nCount=2147483647\r\nTaskFile00=%task%\r\n",
         L"Huge"},
        {"both", L"[Config]\r\nTaskCount=2147483647\r\n[Task00]\r\nDescription=Huge\r\nCount=2147483647\r\n", L"Huge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LunsettFixture f;
        std::wstring settings = c.settings;
        if (const auto at = settings.find(L"%task%"); at != std::wstring::npos)
            settings.replace(at, 6, f.AddTaskFile(L"one.buj"));
        test::WriteFileBytes(f.settingsFile, test::Utf16File(settings));
        auto p = f.Start(L"");
        HWND main = nullptr;
        ASSERT_TRUE(test::WaitFor([&] { return (main = test::FindTopWindowOfClass(p->Id(), L"TLunsettMainForm")) != nullptr; },
                                  30000));
        HWND combo = FindWindowExW(main, nullptr, L"ComboBox", nullptr);
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 1);
        wchar_t text[64]{};
        SendMessageW(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, c.group);
        const std::size_t peak = test::PeakMemoryOf(p->Id());
        EXPECT_GT(peak, 0u);
        EXPECT_LT(peak, 200u << 20);
        PostMessageW(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(p->Wait(30000), 0);
    }
}

}  // namespace
