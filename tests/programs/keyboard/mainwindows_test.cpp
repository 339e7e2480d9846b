// Each program's main window, the real program, walked as a keyboard user walks it: real key
// presses (SendInput) go to the window in front. From the control that has the focus, Tab must
// come round to it again having focused every control that takes input exactly once, and
// Shift+Tab must go the same way back; no control keeps the Tab key. Then Tab goes on to a
// button and Enter presses it: the dialog it opens appears.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "suite/core/settings/IniFileUtils.h"
#include "tests/programs/helpers/HelperProcess.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowInspector.h"

namespace {

struct Program {
    const wchar_t* exe;
    const wchar_t* args;
    const wchar_t* button;  // the caption of the button Enter presses; it opens a window
    // Puts what the program needs to show its main window at once into the folder it is
    // installed in; returns further arguments.
    std::wstring (*prepare)(const std::wstring& folder) = nullptr;
};

// Quilmar with a profile that holds mail and a backup folder chosen before: no first-start
// questions come before its window.
std::wstring PrepareQuilmar(const std::wstring& folder) {
    const std::wstring mail = folder + L"\\Profiles\\a.default\\mail";
    CreateDirectoryW(mail.c_str(), nullptr);
    CreateDirectoryW((mail + L"\\Local Folders").c_str(), nullptr);
    CreateDirectoryW((folder + L"\\Backup").c_str(), nullptr);
    const std::wstring settings = folder + L"\\Quilmar.ini";
    auto ini = TUnicodeIniFile::CreateForWrite(settings, false);
    ini->WriteString(L"Config", L"BackupDirectory", folder + L"\\Backup");
    ini->Commit();
    return L"\"/ini:" + settings + L"\"";
}

// Lunsett with a settings file of the test's own: the groups its walk adds stay there.
std::wstring PrepareLunsett(const std::wstring& folder) { return L"\"/ini:" + folder + L"\\Lunsett.ini\""; }

// The process's largest visible top-level window: its main window.
HWND LargestWindowOf(DWORD pid) {
    struct Search {
        DWORD pid;
        HWND found = nullptr;
        LONG area = 0;
    } search{pid};
    EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            RECT r{};
            GetWindowRect(hwnd, &r);
            const LONG area = (r.right - r.left) * (r.bottom - r.top);
            if (owner == s->pid && IsWindowVisible(hwnd) && area > s->area) {
                s->found = hwnd;
                s->area = area;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

class KeyboardWalk : public testing::TestWithParam<Program> {
protected:
    void SetUp() override {
        folder_ = dir_.Path();
        helpers_test::AddMailProfile(folder_);
    }
    void TearDown() override {
        if (main_) PostMessageW(main_, WM_CLOSE, 0, 0);
        if (process_) process_->Wait(10000);  // ended when it does not end by itself
    }

    // Starts the program and waits for its main window in front.
    HWND Start(const Program& p) {
        process_ = std::make_unique<test::ChildProcess>(
            L"\"" + helpers_test::InstallProgram(p.exe, folder_) + L"\" " + p.args + L" " +
                (p.prepare ? p.prepare(folder_) : std::wstring()),
            helpers_test::ProgramEnvironment(folder_, folder_ + L"\\messages.txt"), folder_);
        if (!test::WaitForCondition([&] { return helpers_test::TopWindowOf(process_->Id(), nullptr, true) != nullptr; }, 60000))
            return nullptr;
        // Its controls are filled once it has handled what it posted itself at the start; a
        // splash screen has gone by then.
        Sleep(2500);
        HWND window = LargestWindowOf(process_->Id());
        if (!window) return nullptr;
        main_ = window;
        test::FlushMessages(window);
        SetForegroundWindow(window);
        test::WaitForCondition([&] { return GetForegroundWindow() == window && test::FocusOfThread(window); }, 10000);
        return window;
    }

    test::TempDir dir_;
    std::wstring folder_;
    std::unique_ptr<test::ChildProcess> process_;
    HWND main_ = nullptr;
};

// The control of `controls` that the focused window is or belongs to (a combo box's edit).
HWND ControlOf(HWND focused, const std::vector<HWND>& controls) {
    for (HWND at = focused; at; at = GetParent(at))
        if (std::find(controls.begin(), controls.end(), at) != controls.end()) return test::RadioGroupOf(at);
    return focused;
}

std::string Name(HWND control) { return test::Narrow(test::DescribeControl(control)); }

TEST_P(KeyboardWalk, TabReachesEveryControlOnceAndEnterPressesAButton) {
    const Program& p = GetParam();
    HWND window = Start(p);
    ASSERT_NE(window, nullptr) << "no window of " << test::Narrow(p.exe);
    std::vector<HWND> controls = test::KeyboardControls(window);
    ASSERT_GT(controls.size(), 3u);

    const test::TabWalk forward = test::WalkWithRealTab(window);
    ASSERT_FALSE(forward.focused.empty()) << "nothing has the focus";
    EXPECT_FALSE(forward.stuck) << "Tab stays at " << Name(forward.focused.back());
    std::map<HWND, int> times;
    std::vector<HWND> walked;
    for (HWND focused : forward.focused) {
        walked.push_back(ControlOf(focused, controls));
        ++times[walked.back()];
    }
    for (HWND control : controls) {
        const int seen = times[test::RadioGroupOf(control)];
        EXPECT_EQ(seen, 1) << Name(control) << " was focused " << seen << " times by Tab";
    }

    const test::TabWalk backward = test::WalkWithRealTab(window, true);
    ASSERT_FALSE(backward.focused.empty());
    EXPECT_FALSE(backward.stuck) << "Shift+Tab stays at " << Name(backward.focused.back());
    // The round Shift+Tab goes is the round Tab goes, the other way: reversed, it is the same
    // round begun elsewhere.
    std::vector<HWND> round(walked.begin() + static_cast<std::ptrdiff_t>(forward.roundStart), walked.end());
    std::vector<HWND> back;
    for (size_t i = backward.roundStart; i < backward.focused.size(); ++i) back.push_back(ControlOf(backward.focused[i], controls));
    std::reverse(back.begin(), back.end());
    const auto first = back.empty() ? round.end() : std::find(round.begin(), round.end(), back.front());
    if (first != round.end()) std::rotate(round.begin(), first, round.end());
    EXPECT_EQ(back, round) << "Shift+Tab does not go back the way Tab came";

    HWND button = test::FindChild(window, p.button, L"Button");
    ASSERT_NE(button, nullptr) << test::Narrow(p.button) << " in " << test::Narrow(test::DescribeControl(window));
    for (int i = 0; i < 200 && test::FocusOfThread(window) != button; ++i) {
        const HWND before = test::FocusOfThread(window);
        test::TypeKey(VK_TAB);
        test::WaitForCondition([&] { return test::FocusOfThread(window) != before; }, 3000);
    }
    ASSERT_EQ(test::FocusOfThread(window), button) << "Tab never came to " << test::Narrow(p.button);
    test::TypeKey(VK_RETURN);
    HWND opened = nullptr;
    EXPECT_TRUE(test::WaitForCondition(
        [&] {
            opened = GetForegroundWindow();
            DWORD pid = 0;
            GetWindowThreadProcessId(opened, &pid);
            return opened != window && pid == process_->Id() && IsWindowVisible(opened);
        },
        20000))
        << "Enter on " << test::Narrow(p.button) << " opened no window";
    if (opened && opened != window) PostMessageW(opened, WM_CLOSE, 0, 0);
}

INSTANTIATE_TEST_SUITE_P(MainWindows, KeyboardWalk,
                         testing::Values(Program{L"quilmar.exe", L"", L"Files", PrepareQuilmar},
                                         Program{L"kalvo.exe", L"", L"Select backup task"},
                                         Program{L"lunsett.exe", L"", L"+", PrepareLunsett},
                                         Program{L"hendra.exe", L"", L"Settings"},
                                         Program{L"wardel.exe", L"/force", L"Add directory"}),
                         [](const testing::TestParamInfo<Program>& info) {
                             std::wstring name = info.param.exe;
                             name = name.substr(0, name.find(L'.'));
                             name[0] = static_cast<wchar_t>(towupper(name[0]));
                             return test::Narrow(name);
                         });

}  // namespace
