// Quilmar's mail settings through its window: the real quilmar.exe on the display, its mail box
// and button, the dialog "E-Mail configuration" and a test mail against a server socket of the
// test that answers only when the test lets it. In a Wine prefix of its own (own_prefix.py):
// each test points HKCU "IniPath" at a folder of its own, where the SMTP log goes.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "suite/core/settings/IniFileUtils.h"
#include "tests/programs/quilmar/gui/HeldServer.h"
#include "tests/programs/quilmar/gui/QmMailWindow.h"
#include "tests/programs/quilmar/gui/QmWindows.h"
#include "tests/support/Gui.h"

namespace {

using test::kMailDialog;
using test::QuilmarMail;

// The button ticks the box and opens the dialog; Cancel unticks it again. OK keeps the
// entries, and "Encrypted" cancelled without a password goes back to the previous choice,
// so the task file never holds an encrypted log without its password.
TEST_F(QuilmarMail, SettingsAreEditedFromTheWindowAndStoredInTheTask) {
    EXPECT_TRUE(IsWindowEnabled(box));
    EXPECT_TRUE(IsWindowEnabled(edit));
    test::ClickButton(edit);
    HWND dialog = WaitForWindow(kMailDialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(test::IsChecked(box));
    test::ClickButton(test::FindChild(dialog, L"Cancel", L"Button"));
    ASSERT_TRUE(WaitGone(kMailDialog));
    EXPECT_FALSE(test::IsChecked(box));

    test::ClickButton(box);
    dialog = WaitForWindow(kMailDialog);
    ASSERT_NE(dialog, nullptr);
    FillSettings(dialog, L"2525");
    test::ClickButton(test::FindChild(dialog, L"Always", L"Button"));
    HWND zip = test::ControlBelow(dialog, L"Pack as zip file", L"ComboBox");
    ASSERT_NE(zip, nullptr);
    ASSERT_TRUE(test::WaitUntil([&] { return IsWindowEnabled(zip) != FALSE; }, 10000));
    test::SelectComboItem(zip, 1);
    test::SelectComboItem(zip, 2);
    HWND pwd = WaitForWindow(L"File encryption");
    ASSERT_NE(pwd, nullptr);
    PostMessageW(pwd, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitGone(L"File encryption"));
    EXPECT_EQ(test::ComboIndex(zip), 1);

    test::ClickButton(test::FindChild(dialog, L"OK", L"Button"));
    ASSERT_TRUE(WaitGone(kMailDialog));
    EXPECT_TRUE(test::IsChecked(box));
    test::ClickButton(test::FindChild(main, L"Quit", L"Button"));
    EXPECT_EQ(p->Wait(60000), 0);
    p.reset();

    auto task = TUnicodeIniFile::CreateForRead(f.taskDir + L"\\qm-default.buj");
    EXPECT_EQ(task->ReadString(L"Mail", L"SMTP", L""), L"127.0.0.1");
    EXPECT_EQ(task->ReadInteger(L"Mail", L"Port", 0), 2525);
    EXPECT_EQ(task->ReadString(L"Mail", L"Username", L""), L"alice");
    EXPECT_EQ(task->ReadString(L"Mail", L"Recipients", L""), L"ann@example.org");
    EXPECT_EQ(task->ReadString(L"Mail", L"ReplyTo", L""), L"admin@example.org");
    EXPECT_EQ(task->ReadInteger(L"Mail", L"AttachLog", -1), 1);
    EXPECT_EQ(task->ReadInteger(L"Mail", L"AsZip", -1), 1);
    EXPECT_EQ(task->ReadInteger(L"Global", L"SendMail", -1), 1);
    // The histories of the dialog went to the settings file.
    auto settings = TUnicodeIniFile::CreateForRead(f.settingsFile);
    EXPECT_EQ(settings->ReadString(L"MailTo", L"Address0", L""), L"admin@example.org");
    EXPECT_EQ(settings->ReadString(L"MailTo", L"Address1", L""), L"Night backup");
}

// While the mail goes out the dialog is disabled: a second Test, OK and a close that arrive
// meanwhile neither reach the busy mailer nor end the dialog; the outcome is shown after.
TEST_F(QuilmarMail, DialogStaysDuringTheTestMail) {
    test::HeldServer server;
    test::ClickButton(edit);
    HWND dialog = WaitForWindow(kMailDialog);
    ASSERT_NE(dialog, nullptr);
    FillSettings(dialog, std::to_wstring(server.Port()));
    test::ClickButton(test::FindChild(dialog, L"Test", L"Button"));
    ASSERT_TRUE(server.Accept(30000));
    EXPECT_FALSE(IsWindowEnabled(dialog));
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    test::ClickButton(test::FindChild(dialog, L"Test", L"Button"));
    test::ClickButton(test::FindChild(dialog, L"OK", L"Button"));
    // The mailer looks at its window messages once the server has greeted it.
    server.Say("220 test server\r\n");
    EXPECT_EQ(server.Hear().substr(0, 4), "EHLO");
    server.Say("250 test server\r\n");
    EXPECT_EQ(server.Hear().substr(0, 10), "MAIL FROM:");
    server.Say("554 no service\r\n");

    HWND status = WaitForWindow(L"Mail delivery status");
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(server.Pending(0));
    bool shown = false;
    for (HWND s : test::Children(status, L"Static"))
        if (test::WindowText(s).rfind(L"Error during mail delivery (SMTP: 127.0.0.1:" + std::to_wstring(server.Port()) + L")", 0) == 0)
            shown = true;
    EXPECT_TRUE(shown);
    EXPECT_TRUE(IsWindow(dialog));
    test::ClickButton(test::FindChild(status, L"OK", L"Button"));
    ASSERT_TRUE(WaitGone(L"Mail delivery status"));
    // The conversation went into the log in this test's own folder.
    ASSERT_TRUE(test::FileExists(smtpLog));
    EXPECT_NE(test::ReadFileBytes(smtpLog).find("554 no service"), std::string::npos);
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_TRUE(IsWindowEnabled(dialog));
    test::ClickButton(test::FindChild(dialog, L"Cancel", L"Button"));
    ASSERT_TRUE(WaitGone(kMailDialog));
    EXPECT_FALSE(test::IsChecked(box));
}

}  // namespace
