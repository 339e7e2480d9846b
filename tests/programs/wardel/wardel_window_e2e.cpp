// Wardel's window end to end: editing a task in the backup program's stand-in, the menus, the
// splash screen, the countdown clock and the German texts, through the real program.
#include "tests/doubles/corvex/CorvexJournal.h"
#include "tests/programs/wardel/WardelFixture.h"

namespace {

using namespace wardel_test;

class WardelWindow : public Wardel {
protected:
    // The stand-in backup program where Wardel finds it (the machine's registry entry, in this
    // test's own prefix), recording each start and waiting for `go_` before it ends.
    void InstallBackupProgram() {
        const std::wstring folder = dir_.File(L"Program Files");
        CreateDirectoryW(folder.c_str(), nullptr);
        corvexExe_ = helpers_test::CopyProgram(L"tests\\corvex\\Corvex.exe", folder, L"Corvex.exe");
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Corvane6", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, L"Program", 0, REG_SZ, reinterpret_cast<const BYTE*>(corvexExe_.c_str()),
                       static_cast<DWORD>((corvexExe_.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
        SetEnvironmentVariableW(L"CORVEX_JOURNAL", corvexJournal_.c_str());
        SetEnvironmentVariableW(L"CORVEX_SCENARIO", scenario_.c_str());
    }
    void TearDown() override {
        Wardel::TearDown();
        SetEnvironmentVariableW(L"CORVEX_JOURNAL", nullptr);
        SetEnvironmentVariableW(L"CORVEX_SCENARIO", nullptr);
    }
    void Scenario(int exitCode) {
        test::WriteFileBytes(scenario_, "work=0\nexit=" + std::to_string(exitCode) + "\nstarted=" + test::Narrow(started_) +
                                            "\nwaitfor=" + test::Narrow(go_) + "\n");
    }
    bool Enabled(const std::wstring& caption) {
        HWND control = helpers_test::ChildWithText(Window(), caption);
        return control && IsWindowEnabled(control);
    }
    bool Shows(const std::wstring& text) { return helpers_test::ChildWithText(Window(), text) != nullptr; }

    std::wstring corvexExe_;
    std::wstring corvexJournal_ = dir_.File(L"corvex-journal.txt");
    std::wstring scenario_ = dir_.File(L"corvex-scenario.txt");
    std::wstring started_ = dir_.File(L"started");
    std::wstring go_ = dir_.File(L"go");
};

TEST_F(WardelWindow, EditingATaskRunsTheBackupProgramAndTakesTheEditedTask) {
    WriteTask({.interval = -1});
    InstallBackupProgram();
    Scenario(0);
    StartWithJournal();
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return Shows(L"No compression") && Enabled(L"Edit backup task"); }, 20000))
        << Memo();

    // While the backup program edits the task, the command waits and cannot be given again.
    Click(L"Edit backup task");
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return test::FileExists(started_); }, 20000)) << Journal();
    EXPECT_FALSE(Enabled(L"Edit backup task"));
    test::WriteFileBytes(task_, Utf16File(L"[Global]\r\nDestination=" + dest_ + L"\r\nDestMode=1\r\nDirCount=1\r\nCompress=1\r\n"
                                          L"[Dir000]\r\nSource=" + src_ + L"\r\nBackupMode=1\r\n"));
    test::WriteFileBytes(go_, "");
    // The edited task is taken at once.
    EXPECT_TRUE(helpers_test::WaitUntil([&] { return Shows(L"Compress files as gz") && Enabled(L"Edit backup task"); }, 20000))
        << Memo();
    auto starts = corvex::ReadJournal(corvexJournal_);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].cmdline, L"\"" + corvexExe_ + L"\" " + task_ + L" /edit");

    // A failed edit is reported with the backup program's own text.
    Scenario(6);
    Click(L"Edit backup task");
    EXPECT_TRUE(helpers_test::WaitUntil(
        [&] { return Journal().find("Error on executing Corvane: Invalid task configuration!") != std::string::npos; }, 20000))
        << Journal();

    // A task edited into one Wardel cannot use makes its folder invalid, with the conditions.
    Scenario(0);
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return Enabled(L"Edit backup task"); }, 20000));
    test::WriteFileBytes(task_, Utf16File(L"[Global]\r\nDestination=" + dest_ + L"\r\nDestMode=2\r\nDirCount=1\r\n"
                                          L"[Dir000]\r\nSource=" + src_ + L"\r\n"));
    Click(L"Edit backup task");
    EXPECT_TRUE(helpers_test::WaitUntil(
        [&] { return Journal().find("The following conditions must be met for Wardel:") != std::string::npos; }, 20000))
        << Journal();
    EXPECT_EQ(corvex::ReadJournal(corvexJournal_).size(), 3u);
    Quit();
    EXPECT_NE(SettingsText().find(L"Enabled=0"), std::wstring::npos) << test::Narrow(SettingsText());
}

}  // namespace
