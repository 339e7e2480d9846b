// For the host test of the error mail set up in the dialog: shows Lunsett's main window for the
// settings folder, enters the given settings in the mail dialog through its controls (each
// recipient through the add-recipient input), confirms it and closes the window, which saves
// "Lunsett.ini". Prints "OK" when every dialog was answered.
// Usage: lunsett_mail_dialog_tool SETTINGS_FOLDER SERVER PORT SENDER REPLY_TO SUBJECT RECIPIENT...
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "programs/lunsett/main/LsMainForm.h"
#include "tests/support/Gui.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 8) {
        std::fputs("usage: lunsett_mail_dialog_tool FOLDER SERVER PORT SENDER REPLY_TO SUBJECT RECIPIENT...\n", stderr);
        return 2;
    }
    const std::vector<std::wstring> args(argv + 1, argv + argc);
    ui::App().Initialize();
    lunsett::TStarter starter({L"/ini:" + args[0] + L"\\"});
    lunsett::TMainForm form(starter);
    form.Show();
    bool done = false;
    {
        test::DialogDriver driver(60000);
        driver.Then([&](HWND) {
            lunsett::TMailDialog& d = *form.MailDialog;
            SetWindowTextW(d.cbServer.Handle(), args[1].c_str());
            d.edPort.SetValue(std::stoi(args[2]));
            SetWindowTextW(d.cbSender.Handle(), args[3].c_str());
            SetWindowTextW(d.cbReply.Handle(), args[4].c_str());
            SetWindowTextW(d.edSubject.Handle(), args[5].c_str());
            for (size_t i = 6; i < args.size(); ++i) d.btnAdd.Click();
            if (!d.cbMail.Checked()) SendMessageW(d.cbMail.Handle(), BM_CLICK, 0, 0);
            test::ClickButton(d.OKBtn.Handle());
        });
        for (size_t i = 6; i < args.size(); ++i)
            driver.Then([&, i](HWND input) {
                SetWindowTextW(test::Children(input, L"Edit").front(), args[i].c_str());
                test::ClickButton(test::FindChild(input, L"OK"));
            });
        SendMessageW(form.MailBtn.Handle(), BM_CLICK, 0, 0);
        done = driver.Done() && !driver.TimedOut() && form.cbMail.Checked();
    }
    form.Close();
    std::puts(done ? "OK" : "FAILED");
    return done ? 0 : 1;
}
