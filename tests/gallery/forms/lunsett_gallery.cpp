// The gallery of Lunsett's forms: the main window with two groups of tasks and the forms its
// buttons open, and the program to start.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/i18n/Translate.h"
#include "programs/lunsett/dialogs/LsAppDlg.h"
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

// The window with two groups of tasks, as a user keeps them.
class LunsettWindow : public LunsettForms {
protected:
    void SetUp() override {
        LunsettForms::SetUp();
        // The window lists only task files that exist (the others are reported as missing).
        auto task = [&](const wchar_t* name) {
            const std::wstring file = dir.File(name);
            test::WriteFileBytes(file, "[Task]\r\n");
            return file;
        };
        lunsett::TStarterSettings settings;
        lunsett::TTaskProperties daily(L"Daily backups");
        daily.User = L"Ann";
        daily.AddTask(task(L"documents.buj"), true);
        daily.AddTask(task(L"mail.buj"), true);
        daily.AddTask(task(L"pictures.buj"), false);
        lunsett::TTaskProperties admin(L"Administrator tasks");
        admin.User = L"Administrator";
        admin.AddTask(task(L"system.buj"), true);
        settings.groups = {daily, admin};
        // Error mail set up: its dialog shows the server, the account and the recipients.
        settings.mail.SMTP = L"smtp.example.com";
        settings.mail.Port = 587;
        settings.mail.Username = settings.mail.Sender = L"ann@example.com";
        settings.mail.Recipients = L"admin@example.com";
        settings.mail.Subject = _(L"Lunsett error report");
        settings.mail.Enabled = true;
        auto ini = TUnicodeIniFile::CreateForWrite(dir.File(L"Lunsett.ini"), false);
        lunsett::WriteStarterSettings(*ini, settings);
        ini->Commit();
        gallery::BeginForm();
        starter = std::make_unique<lunsett::TStarter>(std::vector<std::wstring>{L"/ini:" + dir.Path() + L"\\"});
        form = std::make_unique<lunsett::TMainForm>(*starter);
        form->Show();
        test::PumpMessages();
    }
    std::unique_ptr<lunsett::TStarter> starter;
    std::unique_ptr<lunsett::TMainForm> form;
};

TEST_F(LunsettWindow, MainWindow) { gallery::Capture(form->Handle(), L"lunsett.main"); }

// The forms the window's buttons open, with the window's own texts and content.
TEST_F(LunsettWindow, FormsOfItsButtons) {
    using Form = lunsett::TMainForm;
    const struct {
        const wchar_t* form;
        std::function<void(Form&)> click;
    } buttons[] = {
        {L"lunsett.new-group", [](Form& f) { f.bbNewGroupClick(); }},
        {L"lunsett.group-list", [](Form& f) { f.bbEditGroupsClick(); }},
        {L"lunsett.user-password", [](Form& f) { f.btnUserPwdClick(); }},
        {L"lunsett.log-directory", [](Form& f) { f.bbLogDirClick(); }},
        {L"lunsett.error-mail", [](Form& f) { f.MailBtn.OnClick(); }},
        {L"lunsett.shortcut", [](Form& f) { f.bbDesktopClick(); }},
    };
    for (const auto& button : buttons) gallery::CaptureModal(button.form, [&] { button.click(*form); });
}

TEST_F(LunsettForms, ProgramToStart) {
    gallery::CaptureModal(L"lunsett.program", [] {
        lunsett::TAppDialog dialog;
        lunsett::TAppStart start{L"Administrator", L"", L"C:\\Program Files\\Corvex\\Corvex.exe", L"/auto daily.buj"};
        dialog.Execute(start);
    });
}

}  // namespace
