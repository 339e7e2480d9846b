// Lunsett's main window with its mail box, mail button and application button, shown in the test
// process on the virtual display: the mail dialog's answer reaches the box and "Lunsett.ini", its
// histories "Corvex.ini", and the application starts under the shown group's account.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/runtime/files/MemIniFile.h"
#include "platform/ui/Application.h"
#include "programs/lunsett/main/LsMainForm.h"
#include "suite/core/settings/IniFileUtils.h"
#include "tests/programs/lunsett/LunsettTestFiles.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace {

using lunsett::TMainForm;
using lunsett::TStarter;

void Type(HWND field, const std::wstring& text) { SetWindowTextW(field, text.c_str()); }

void Click(ui::Window& control) { SendMessageW(control.Handle(), BM_CLICK, 0, 0); }

HWND FieldOf(HWND dialog) { return test::Children(dialog, L"Edit").front(); }

void WriteGroup(const std::wstring& settingsFile) {
    lunsett::TStarterSettings s;
    lunsett::TTaskProperties g(L"Daily");
    g.User = L"OFFICE\\backup";
    g.Pwd = L"stored-pw";
    g.PwdPrompt = false;
    s.groups.push_back(g);
    auto ini = TUnicodeIniFile::CreateForWrite(settingsFile, false);
    lunsett::WriteStarterSettings(*ini, s);
    ini->Commit();
}

TEST(LunsettDialogsWindow, MailBoxMailButtonAndApplicationButton) {
    ui::App().Initialize();
    const test::LaunchJournals& journals = test::SharedLaunchJournals();
    _wputenv_s(L"LUNSETT_LOGON_PASSWORD", L"stored-pw");
    test::TempDir dir;
    WriteGroup(dir.File(L"Lunsett.ini"));
    {
        TStarter starter({L"/ini:" + dir.Path() + L"\\"});
        TMainForm form(starter);
        form.Show();
        ASSERT_FALSE(form.cbMail.Checked());

        // Ticking the box while mail is off opens the dialog; its OK decides the box.
        test::DialogDriver driver;
        driver.Then([](HWND dialog) {
            EXPECT_EQ(test::WindowText(dialog), L"Mail settings");
            EXPECT_TRUE(IsWindowVisible(test::FindChild(dialog, L"Send mail on errors")));
            EXPECT_FALSE(IsWindowVisible(test::FindChild(dialog, L"Show password")));
            Type(test::Children(dialog, L"Edit").front(), L"smtp.example.org");
            SendMessageW(test::FindChild(dialog, L"Add recipient"), BM_CLICK, 0, 0);
            SendMessageW(test::FindChild(dialog, L"Send mail on errors"), BM_CLICK, 0, 0);
            test::ClickButton(test::FindChild(dialog, L"OK"));
        });
        driver.Then([](HWND input) {
            Type(FieldOf(input), L"ops@example.org");
            test::ClickButton(test::FindChild(input, L"OK"));
        });
        Click(form.cbMail);
        EXPECT_TRUE(driver.Done());
        EXPECT_TRUE(form.cbMail.Checked());
        EXPECT_TRUE(starter.Settings.mail.Enabled);

        // Unticking needs no dialog; ticking again opens it, and Cancel unticks the box.
        Click(form.cbMail);
        EXPECT_FALSE(starter.Settings.mail.Enabled);
        test::DialogDriver cancel;
        cancel.Then([](HWND dialog) { test::ClickButton(test::FindChild(dialog, L"Cancel")); });
        Click(form.cbMail);
        EXPECT_TRUE(cancel.Done());
        EXPECT_FALSE(form.cbMail.Checked());

        // The mail button opens the same dialog; OK sets the box to the dialog's enable box.
        test::DialogDriver button;
        button.Then([](HWND dialog) {
            EXPECT_EQ(test::WindowText(test::Children(dialog, L"Edit").front()), L"smtp.example.org");
            SendMessageW(test::FindChild(dialog, L"Send mail on errors"), BM_CLICK, 0, 0);
            test::ClickButton(test::FindChild(dialog, L"OK"));
        });
        Click(form.MailBtn);
        EXPECT_TRUE(button.Done());
        EXPECT_TRUE(form.cbMail.Checked());

        // The application dialog gets the shown group's account and stored password.
        const size_t records = test::LogonRecords().size();
        test::DialogDriver app;
        app.Then([&](HWND) {
            EXPECT_EQ(form.AppDialog->edAccount.Text(), L"OFFICE\\backup");
            Type(form.AppDialog->edFileMgr.Handle(), journals.program);
            test::ClickButton(form.AppDialog->bbStartFileMgr.Handle());
        });
        Click(form.bbStartApp);
        EXPECT_TRUE(app.Done());
        const auto logon = test::LogonRecords();
        ASSERT_EQ(logon.size(), records + 1);
        EXPECT_EQ(logon.back().rfind("user=backup\tdomain=OFFICE\tpassword=ok\tflags=1\tapp=", 0), 0u) << logon.back();

        form.Close();
    }
    rtl::MemIniFile settings(dir.File(L"Lunsett.ini"));
    EXPECT_EQ(settings.ReadString(L"Mail", L"SMTP", L""), L"smtp.example.org");
    EXPECT_EQ(settings.ReadString(L"Mail", L"Recipients", L""), L"ops@example.org");
    EXPECT_TRUE(settings.ReadBool(L"Mail", L"Enabled", false));
    EXPECT_EQ(settings.ReadString(L"Applications", L"FileManager", L""), journals.program);
    EXPECT_TRUE(settings.ValueExists(L"Applications", L"Top"));  // shown once: its place is kept
    EXPECT_EQ(settings.ReadString(L"Task00", L"Username", L""), L"OFFICE\\backup");
    rtl::MemIniFile corvex(dir.File(L"Corvex.ini"));
    EXPECT_EQ(corvex.ReadString(L"MailTo", L"Address0", L""), L"ops@example.org");
}

}  // namespace
