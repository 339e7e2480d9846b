/*
 * Starts quilmar.exe with one profile and drives its windows from outside, finding controls by
 * their captions or by the label above them. SetUp returns once the main window shows its
 * settings, and the helpers then open, fill and wait for dialogs by title. Each wait polls with a
 * limit, because the program runs in its own process and reacts in its own time.
 */
#include "tests/programs/quilmar/gui/QmMailWindow.h"

#include "tests/programs/quilmar/gui/QmWindows.h"
#include "tests/support/Gui.h"

namespace test {

void QuilmarMail::SetUp() {
    settingsDir = f.dir.Path() + L"\\Config\\";
    smtpLog = settingsDir + L"CvSmtp.log";
    ASSERT_TRUE(CreateDirectoryW(settingsDir.c_str(), nullptr));
    // Set before the program starts, so that it finds this test's folder from the beginning.
    ASSERT_TRUE(SetBackupProgramIniPath(settingsDir));
    f.WriteProfiles({{L"default", L"x.default"}});
    f.WriteSettings(L"default");
    p = std::make_unique<ChildProcess>(f.CommandLine(L""), f.Environment(), f.dir.Path());
    ASSERT_TRUE(WaitUntil([&] { return (main = MainWindowOf(p->Id())) != nullptr; }, 60000));
    // The window can appear before its content, so the handles are looked up again until both
    // buttons exist and the backup folder from the settings file is shown.
    ASSERT_TRUE(WaitUntil([&] {
        box = FindChild(main, L"Send mail after backup", L"Button");
        edit = FindChild(main, L"Edit", L"Button");
        return box && edit && HasEditWithText(main, f.backupDir);
    }, 10000));
}

void QuilmarMail::TearDown() {
    if (p) {
        // A test that has already closed the program leaves no button to press; the exit code must
        // be 0 either way.
        if (HWND quit = FindChild(main, L"Quit", L"Button")) ClickButton(quit);
        EXPECT_EQ(p->Wait(60000), 0);
    }
    // The path is a per-user setting that outlives the process, so it is reset even when the
    // program never started.
    SetBackupProgramIniPath(L"");
}

// Returns null after a timeout, with the failure already recorded; callers that go on using the
// handle check it themselves.
HWND QuilmarMail::WaitForWindow(const std::wstring& title) {
    HWND w = nullptr;
    EXPECT_TRUE(WaitUntil([&] { return (w = WindowTitled(p->Id(), title)) != nullptr; }, 15000)) << Narrow(title);
    return w;
}

bool QuilmarMail::WaitGone(const std::wstring& title) {
    return WaitUntil([&] { return WindowTitled(p->Id(), title) == nullptr; }, 15000);
}

void QuilmarMail::FillSettings(HWND dialog, const std::wstring& port, const std::wstring& recipient) {
    SetRemoteText(ControlBelow(dialog, L"SMTP server:", L"ComboBox"), L"127.0.0.1");
    SetRemoteText(ControlBelow(dialog, L"Port:", L"Edit"), port);
    SetRemoteText(ControlBelow(dialog, L"User name:", L"ComboBox"), L"alice");
    SetRemoteText(ControlBelow(dialog, L"Sender:", L"ComboBox"), L"Night backup");
    SetRemoteText(ControlBelow(dialog, L"Reply-to address:", L"ComboBox"), L"admin@example.org");
    AddRecipient(dialog, recipient);
}

// Returns only when the input window is gone, so a following call cannot pick up the old one by
// its title.
void QuilmarMail::AddRecipient(HWND dialog, const std::wstring& address) {
    ClickButton(FindChild(dialog, L"Add recipient", L"Button"));
    HWND input = WaitForWindow(L"New mail recipient");
    ASSERT_NE(input, nullptr);
    SetRemoteText(Children(input, L"ComboBox").at(0), address);
    ClickButton(FindChild(input, L"OK", L"Button"));
    ASSERT_TRUE(WaitGone(L"New mail recipient"));
}

}  // namespace test
