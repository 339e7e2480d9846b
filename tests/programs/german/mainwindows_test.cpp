// Every program started with /lang:de: the texts its main window shows (captions, labels, buttons,
// the items of its lists to choose from) and the texts of the messages it asks on the way are read
// from the real windows, and none of them may be an English original whose German text differs;
// and every caption of the window has the room its German text needs.
// A text the catalogues lack, or one the code never hands to the translation, shows up here as
// English, where the user would see it.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/programs/german/GermanTexts.h"
#include "tests/programs/helpers/HelperProcess.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace german_test;

class GermanMainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = dir_.Path();
        journal_ = folder_ + L"\\messages.txt";
    }

    std::wstring Install(const std::wstring& exe) { return helpers_test::InstallProgram(exe, folder_); }
    void AddMailProfile() { helpers_test::AddMailProfile(folder_); }

    // Starts the program, reads its window and the messages it asked on the way, and ends it.
    void Check(const std::wstring& exe, const std::wstring& args) {
        const auto english = EnglishWithGerman();
        ASSERT_GT(english.size(), 500u);
        const std::map<std::wstring, std::wstring> env = helpers_test::ProgramEnvironment(folder_, journal_);
        test::ChildProcess program(L"\"" + Install(exe) + L"\" " + args + L" /lang:de",
                                   env,
                                   folder_);
        ASSERT_TRUE(program.Started());
        HWND window = nullptr;
        const DWORD start = GetTickCount();
        while (!(window = helpers_test::TopWindowOf(program.Id(), nullptr, true)) && GetTickCount() - start < 60000) Sleep(50);
        ASSERT_NE(window, nullptr) << "no window of " << test::Narrow(exe);
        // The controls are in, and the texts that follow the start (status lines, lists).
        for (int i = 0; i < 200 && IsWindow(window) && ShownTexts(window).size() <= 3; ++i) Sleep(100);
        Sleep(1500);
        std::vector<std::wstring> shown = ShownTexts(window);
        for (const std::string& caption : CutCaptions(window)) ADD_FAILURE() << test::Narrow(exe) << " cuts " << caption;
        // The window was read whole: it is still there, with its controls.
        ASSERT_TRUE(IsWindow(window)) << test::Narrow(exe) << " closed its window; its messages:\n"
                                      << (test::FileExists(journal_) ? test::ReadFileBytes(journal_) : std::string());
        wchar_t cls[64]{};
        GetClassNameW(window, cls, 64);
        EXPECT_GT(shown.size(), 3u) << test::Narrow(exe) << " window " << test::Narrow(cls);
        if (test::FileExists(journal_))
            for (const std::string& line : test::Lines(test::ReadFileBytes(journal_)))
                for (const std::wstring& part : test::SplitTabs(test::Widen(line))) shown.push_back(part);
        std::set<std::wstring> reported;
        for (std::wstring text : shown) {
            for (size_t p; (p = text.find(L"\\n")) != std::wstring::npos;) text.replace(p, 2, L"\r\n");
            auto it = english.find(text);
            if (it != english.end() && reported.insert(text).second)
                ADD_FAILURE() << test::Narrow(exe) << " shows the English \"" << test::Narrow(text) << "\" (German: \""
                              << test::Narrow(it->second) << "\")";
        }
    }

    test::TempDir dir_;
    std::wstring folder_, journal_;
};

TEST_F(GermanMainWindow, Quilmar) {
    AddMailProfile();
    Check(L"quilmar.exe", L"");
}
// With a settings file of its own: a group another test added in English is that test's data.
TEST_F(GermanMainWindow, Lunsett) { Check(L"lunsett.exe", L"\"/ini:" + folder_ + L"\\Lunsett.ini\""); }
TEST_F(GermanMainWindow, Hendra) { Check(L"hendra.exe", L""); }
TEST_F(GermanMainWindow, Kalvo) { Check(L"kalvo.exe", L""); }
TEST_F(GermanMainWindow, Wardel) { Check(L"wardel.exe", L"/force"); }
TEST_F(GermanMainWindow, Ostrop) { Check(L"ostrop.exe", L""); }
TEST_F(GermanMainWindow, Fenrik) { Check(L"fenrik.exe", L""); }

}  // namespace
