// Where the real quilmar.exe opens its boxes on a first start (no place saved): at the point
// below its top panel, inside the window, not where the window was before it was centred.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/programs/quilmar/QuilmarFixture.h"
#include "tests/programs/quilmar/gui/QmWindows.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Gui.h"

namespace {

// The visible top-level window of the process other than `main`.
HWND BoxOf(DWORD pid, HWND main) {
    for (HWND w : test::VisibleWindowsOf(pid))
        if (w != main && test::ClassOf(w) != L"tooltips_class32") return w;
    return nullptr;
}

TEST(QuilmarPlacement, OnAFirstStartTheBoxesOpenBelowTheTopPanel) {
    test::QuilmarFixture f;
    f.WriteProfiles({{L"default", L"x.default"}});
    f.WriteSettings(L"default");  // no place saved
    auto env = f.Environment();
    env.erase(L"SUITE_MSG_JOURNAL");  // the boxes show
    test::ChildProcess p(f.CommandLine(L""), env, f.dir.Path());
    HWND move = nullptr;
    HWND main = test::WaitForMainWindow(p.Id(), f.backupDir, L"Move mail data", move);
    ASSERT_NE(main, nullptr);
    test::ClickButton(move);
    HWND box = nullptr;
    ASSERT_TRUE(test::WaitUntil([&] { return (box = BoxOf(p.Id(), main)) != nullptr; }, 20000));
    RECT b{}, m{};
    GetWindowRect(box, &b);
    GetWindowRect(main, &m);
    POINT client{0, 0};
    ClientToScreen(main, &client);
    // 20 pixels right of the top panel's bottom-left corner, 5 above it.
    EXPECT_EQ(b.left, client.x + 20) << b.left << "," << b.top << " window " << m.left << "," << m.top;
    EXPECT_GT(b.top, client.y);
    EXPECT_LT(b.top, m.bottom);
    PostMessageW(box, WM_CLOSE, 0, 0);
    ASSERT_TRUE(test::WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 20000));
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(p.Wait(60000), 0);
}

}  // namespace
