// The gallery of Lunsett's forms: the main window with two groups of tasks, the program to
// start, the error mail and the desktop shortcut.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "programs/lunsett/dialogs/LsAppDlg.h"
#include "programs/lunsett/dialogs/LsMailDlg.h"
#include "programs/lunsett/dialogs/LsShortcutDlg.h"
#include "programs/lunsett/main/LsMainForm.h"
#include "suite/core/settings/IniFileUtils.h"
#include "tests/gallery/forms/Gallery.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace {

class LunsettForms : public testing::Test {
protected:
    void SetUp() override {
        gallery::PrepareVariant();
        // Message boxes are answered and recorded, never shown (a journal of the process).
        SetEnvironmentVariableW(L"SUITE_MSG_JOURNAL", dir.File(L"messages.txt").c_str());
        _wputenv_s(L"SUITE_MSG_JOURNAL", dir.File(L"messages.txt").c_str());
    }
    test::TempDir dir;
};

TEST_F(LunsettForms, MainWindow) {
    // The window lists only task files that exist (the others are reported as missing).
    auto task = [&](const wchar_t* name) {
        const std::wstring file = dir.File(name);
        test::WriteFileBytes(file, "[Task]\r\n");
        return file;
    };
    lunsett::TStarterSettings settings;
    lunsett::TTaskProperties daily(L"Daily backups");
    daily.AddTask(task(L"documents.buj"), true);
    daily.AddTask(task(L"mail.buj"), true);
    daily.AddTask(task(L"pictures.buj"), false);
    lunsett::TTaskProperties admin(L"Administrator tasks");
    admin.User = L"Administrator";
    admin.AddTask(task(L"system.buj"), true);
    settings.groups = {daily, admin};
    {
        auto ini = TUnicodeIniFile::CreateForWrite(dir.File(L"Lunsett.ini"), false);
        lunsett::WriteStarterSettings(*ini, settings);
        ini->Commit();
    }
    gallery::BeginForm();
    lunsett::TStarter starter({L"/ini:" + dir.Path() + L"\\"});
    lunsett::TMainForm form(starter);
    form.Show();
    test::PumpMessages();
    gallery::Capture(form.Handle(), L"lunsett.main");
}

TEST_F(LunsettForms, ProgramToStart) {
    gallery::CaptureModal(L"lunsett.program", [] {
        lunsett::TAppDialog dialog;
        lunsett::TAppStart start{L"Administrator", L"", L"C:\\Program Files\\Corvex\\Corvex.exe", L"/auto daily.buj"};
        dialog.Execute(start);
    });
}

TEST_F(LunsettForms, ErrorMail) {
    gallery::CaptureModal(L"lunsett.error-mail", [] {
        lunsett::TMailDialog dialog;
        lunsett::TMailData data;
        data.SMTP = L"smtp.example.com";
        data.Port = 587;
        data.Username = L"ann@example.com";
        data.Sender = L"ann@example.com";
        data.Recipients = L"admin@example.com";
        data.Subject = L"Backup failed on %computername%";
        data.Enabled = true;
        dialog.Execute(L"Send a mail when a task fails", true, data);
    });
}

TEST_F(LunsettForms, DesktopShortcut) {
    gallery::CaptureModal(L"lunsett.shortcut", [] {
        lunsett::TShortcutDialog dialog;
        std::wstring name = L"Daily backups", cmdLine;
        dialog.Execute(L"Desktop shortcut", L"Name of the shortcut:", true, L"\"Daily backups\",\"Administrator tasks\"",
                       name, cmdLine, L"Create");
    });
}

}  // namespace
