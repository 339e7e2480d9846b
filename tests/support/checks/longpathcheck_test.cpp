// The long-path check of every test program, seen from outside: this program starts itself for
// one case that lets a long path reach the system without its prefix, and that case must fail.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/files/SystemFiles.h"
#include "tests/support/ChildProcess.h"

namespace {

// Runs only as the child of the case below (the variable marks it).
TEST(LongPathCheck, ChildLetsALongPathThrough) {
    wchar_t marker[2]{};
    if (GetEnvironmentVariableW(L"SUITE_LONG_PATH_PLANT", marker, 2) == 0) GTEST_SKIP() << "runs as a child only";
    if (marker[0] == L'1') sysfile::CheckSystemPath(L"C:\\" + std::wstring(250, L'p'));
}

// The child keeps a log of its own (it is given no parent's), as a test program run alone does.
long long RunChild(const wchar_t* plant) {
    wchar_t self[MAX_PATH]{};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    test::ChildProcess child(L"\"" + std::wstring(self) + L"\" --gtest_filter=LongPathCheck.ChildLetsALongPathThrough",
                             {{L"SUITE_LONG_PATH_LOG", L""}, {L"SUITE_LONG_PATH_PLANT", plant}});
    return child.Wait(60000);
}

TEST(LongPathCheck, FailsTheTestThatLetsALongPathThrough) {
    EXPECT_EQ(RunChild(L"0"), 0);
    EXPECT_EQ(RunChild(L"1"), 1);
}

}  // namespace
