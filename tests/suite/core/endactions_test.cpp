// The end actions reach Windows only through the power seam; here its journal double records
// which action was asked for with which flags. No test may call the real ones: under Wine,
// ExitWindowsEx ends the whole session.
#include <windows.h>

#include <gtest/gtest.h>

#include "suite/core/system/EndActions.h"
#include "tests/support/TestSupport.h"

namespace {

// The seam is chosen at the first call, so the journal is named before any test runs.
test::TempDir& JournalDir() {
    static test::TempDir dir;
    return dir;
}
const std::wstring& JournalPath() {
    static const std::wstring path = JournalDir().File(L"power.log");
    return path;
}
const bool journalSet = [] {
    _wputenv_s(L"SUITE_POWER_JOURNAL", JournalPath().c_str());
    return true;
}();

std::string TakeJournal() {
    std::string text = test::FileExists(JournalPath()) ? test::ReadFileBytes(JournalPath()) : std::string();
    DeleteFileW(JournalPath().c_str());
    return text;
}

TEST(EndActions, EachActionAsksForItsCallWithItsFlags) {
    ASSERT_TRUE(journalSet);
    struct Case {
        const char* name;
        std::function<bool()> action;
        const char* journal;
    };
    const Case cases[] = {
        {"log off", [] { return ExitWindowsConfirmed(L"", 0x10, 0x80000000); },
         "EnableShutdownPrivilege\nExitWindowsEx flags=0x00000010 reason=0x80000000\n"},
        {"restart", [] { return ShutdownSystemConfirmed(L"", true, 0x80000000); },
         "EnableShutdownPrivilege\nInitiateSystemShutdownEx restart=1 reason=0x80000000\n"},
        {"shut down", [] { return ShutdownSystemConfirmed(L"", false, 0x80000000); },
         "EnableShutdownPrivilege\nInitiateSystemShutdownEx restart=0 reason=0x80000000\n"},
        {"standby", [] { return SuspendSystem(false, false, false); },
         "SetSuspendState hibernate=0 force=0 disableWake=0\n"},
        {"hibernate", [] { return SuspendSystem(true, false, false); },
         "SetSuspendState hibernate=1 force=0 disableWake=0\n"},
        {"block reason", [] { return DestroyShutdownBlockReason(nullptr); }, "ShutdownBlockReasonDestroy\n"},
    };
    TakeJournal();
    for (const Case& c : cases) {
        EXPECT_TRUE(c.action()) << c.name;
        EXPECT_EQ(TakeJournal(), c.journal) << c.name;
    }
}

}  // namespace
