// Checks the ground every other test stands on: the Windows version the prefix reports,
// the display, real files, and the environment the test runner passes.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

TEST(Harness, PrefixReportsWindows10) {
    // GetVersionEx lies to programs without a manifest; the kernel's own answer does not.
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    auto rtlGetVersion =
        reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    ASSERT_NE(rtlGetVersion, nullptr);
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_EQ(rtlGetVersion(&info), 0);
    EXPECT_EQ(info.dwMajorVersion, 10u);
}

TEST(Harness, DisplayTakesAWindow) {
    HWND window = CreateWindowExW(0, L"STATIC", L"probe", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    wchar_t text[16]{};
    GetWindowTextW(window, text, 16);
    EXPECT_STREQ(text, L"probe");
    DestroyWindow(window);
}

TEST(Harness, TempDirHoldsRealFilesAndCleansUp) {
    std::wstring path;
    {
        test::TempDir dir;
        path = dir.Path();
        test::WriteFileBytes(dir.File(L"a.bin"), std::string("\xFF\xFE\x00x", 4));
        EXPECT_EQ(test::ReadFileBytes(dir.File(L"a.bin")), std::string("\xFF\xFE\x00x", 4));
    }
    EXPECT_FALSE(test::FileExists(path));
}

TEST(Harness, SourceTreeIsReachable) {
    EXPECT_TRUE(test::FileExists(test::SourceDir() + L"\\CMakeLists.txt"));
}

}  // namespace
