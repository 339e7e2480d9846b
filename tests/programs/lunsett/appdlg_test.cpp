// The application dialog under real windows and the start under another account through the
// logon launcher's double, which records the request and starts the backup program's stand-in
// (copied to a folder with a blank in its name) as the current user.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

#include "platform/runtime/files/MemIniFile.h"
#include "platform/ui/Application.h"
#include "programs/lunsett/dialogs/LsAppDlg.h"
#include "tests/programs/lunsett/LunsettTestFiles.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace {

using lunsett::TAppDialog;
using lunsett::TAppMode;
using lunsett::TAppStart;
using Texts = std::vector<std::wstring>;

using test::LogonRecords;
using test::WaitForStarts;

test::LaunchJournals& Shared() { return test::SharedLaunchJournals(); }

class AppDialog : public testing::Test {
protected:
    void SetUp() override {
        ui::App().Initialize();
        // Called for its effect: the first call sets the journal variables before any test starts
        // a program.
        Shared();
        // Both are set again before each test, because StartFailuresNameTheSystemError changes the
        // second and the environment outlasts a test.
        _wputenv_s(L"LUNSETT_LOGON_PASSWORD", L"stored-pw");
        _wputenv_s(L"LUNSETT_LOGON_STUB", L"");
    }
};

// Replaces the whole text at once, so what the dialog filled in need not be cleared first.
void Type(ui::Window& field, const std::wstring& text) { SetWindowTextW(field.Handle(), text.c_str()); }

// The text is captured by value, since the returned function may run after the argument is gone.
// Escape closes the box, so that the dialog behind it can go on.
std::function<void(HWND)> ExpectMessage(const std::wstring& text) {
    return [text](HWND box) {
        EXPECT_TRUE(test::FindChild(box, text)) << test::Narrow(text);
        test::PressKey(box, VK_ESCAPE);
    };
}

// A file manager whose path holds a blank starts as that file, its quoted path the command line.
TEST_F(AppDialog, FileManagerStartsAsItsCheckedFileUnderTheGroupsAccount) {
    TAppDialog dialog;
    TAppStart start{.User = L"OFFICE\\backup", .Pwd = L"stored-pw", .AppName = L"", .CmdLine = L""};
    test::DialogDriver driver;
    // The step is queued before Execute, because Execute returns only when the dialog has closed.
    driver.Then([&](HWND hwnd) {
        EXPECT_EQ(test::WindowText(hwnd), L"Start an application under different user account");
        EXPECT_EQ(dialog.edAccount.Text(), L"OFFICE\\backup");
        Type(dialog.edFileMgr, Shared().program);
        test::ClickButton(dialog.bbStartFileMgr.Handle());
    });
    ASSERT_TRUE(dialog.Execute(start));
    EXPECT_EQ(dialog.Mode, TAppMode::amFileMgr);
    // The program is the bare path, while the command line quotes it: without the quotes the
    // blanks in "My Tools\File Manager.exe" would split it into several items.
    EXPECT_EQ(start.AppName, Shared().program);
    EXPECT_EQ(start.CmdLine, L"\"" + Shared().program + L"\"");

    // Both journals are shared with the other tests of the process, so only the growth from here
    // on belongs to this start.
    const size_t before = corvex::ReadJournal(Shared().corvex).size();
    const size_t records = LogonRecords().size();
    EXPECT_EQ(lunsett::StartAppAsUser(start), L"");
    const auto logon = LogonRecords();
    ASSERT_EQ(logon.size(), records + 1);
    // The account is split at the backslash: OFFICE\backup becomes user "backup" and domain
    // "OFFICE". The record says "ok" for the password, which equals the one SetUp put into the
    // environment, and does not hold its text.
    EXPECT_EQ(logon.back(), "user=backup\tdomain=OFFICE\tpassword=ok\tflags=1\tapp=" + test::Narrow(Shared().program) +
                                "\tcmdline=\"" + test::Narrow(Shared().program) + "\"\tworkdir=\tcreation=32\tshow=5");
    const auto starts = WaitForStarts(before + 1);
    ASSERT_EQ(starts.size(), before + 1);
    // The command line is the program's path alone, and `args` leaves the program out.
    EXPECT_TRUE(starts.back().args.empty());
}

// The whole entry is the command line; its first item, quoted because of the blank, the program.
// Changing only the case of the account keeps the group's password.
TEST_F(AppDialog, ApplicationEntryWithQuotedPathAndArguments) {
    TAppDialog dialog;
    TAppStart start{.User = L"OFFICE\\backup", .Pwd = L"stored-pw", .AppName = L"", .CmdLine = L""};
    const std::wstring entry = L"\"" + Shared().program + L"\" /x \"a b\"";
    test::DialogDriver driver;
    // One step is enough: with the account differing only in case no password box comes up, and
    // the click ends the dialog.
    driver.Then([&](HWND) {
        Type(dialog.edAccount, L"office\\BACKUP");
        Type(dialog.cbApp, entry);
        test::ClickButton(dialog.bbStartApp.Handle());
    });
    ASSERT_TRUE(dialog.Execute(start));
    // The account is passed on as typed, even though it was compared without regard to case.
    EXPECT_EQ(start.User, L"office\\BACKUP");
    EXPECT_EQ(start.Pwd, L"stored-pw");
    EXPECT_EQ(start.AppName, Shared().program);
    EXPECT_EQ(start.CmdLine, entry);

    const size_t before = corvex::ReadJournal(Shared().corvex).size();
    EXPECT_EQ(lunsett::StartAppAsUser(start), L"");
    const auto starts = WaitForStarts(before + 1);
    ASSERT_EQ(starts.size(), before + 1);
    EXPECT_EQ(starts.back().args, (Texts{L"/x", L"a b"}));
}

// Another account, or a group without a stored password, needs the password first.
TEST_F(AppDialog, AsksForThePasswordOfAnotherAccountOrWhenNoneIsStored) {
    struct Case {
        std::wstring pwd, typedAccount;
        bool answer;
    };
    // In turn: another account although a password is stored, the group's account with none
    // stored, and the same again with the password box cancelled.
    for (const Case& c : {Case{L"stored-pw", L"OFFICE\\admin", true}, Case{L"", L"OFFICE\\backup", true},
                          Case{L"", L"OFFICE\\backup", false}}) {
        TAppDialog dialog;
        TAppStart start{.User = L"OFFICE\\backup", .Pwd = c.pwd, .AppName = L"", .CmdLine = L""};
        test::DialogDriver driver;
        driver.Then([&](HWND) {
            Type(dialog.edAccount, c.typedAccount);
            Type(dialog.edFileMgr, Shared().program);
            test::ClickButton(dialog.bbStartFileMgr.Handle());
        });
        // This step gets the password box, which the click of the first step brings up before
        // Execute can return.
        driver.Then([&](HWND box) {
            EXPECT_EQ(test::WindowText(box), L"Password for user: " + c.typedAccount);
            // Cancelling the password box ends the whole dialog: Execute returns false without a
            // further step that closes it.
            if (!c.answer) {
                test::PressKey(box, VK_ESCAPE);
                return;
            }
            SetWindowTextW(test::Children(box, L"Edit").front(), L"typed-password");
            test::ClickButton(test::FindChild(box, L"OK"));
        });
        EXPECT_EQ(dialog.Execute(start), c.answer);
        // `start` changes only on success. After a cancel, account and password are still those
        // the dialog was given.
        EXPECT_EQ(start.Pwd, c.answer ? L"typed-password" : c.pwd);
        EXPECT_EQ(start.User, c.answer ? c.typedAccount : L"OFFICE\\backup");
    }
}

TEST_F(AppDialog, MissingProgramsAreRefusedAndTheDialogStaysOpen) {
    TAppDialog dialog;
    TAppStart start{.User = L"u", .Pwd = L"p", .AppName = L"", .CmdLine = L""};
    test::DialogDriver driver;
    // The steps form a chain: each one ends with a click, and the first two clicks bring up the
    // message box that the next step receives.
    driver.Then([&](HWND) {
        Type(dialog.edFileMgr, Shared().dir.File(L"missing.exe"));
        test::ClickButton(dialog.bbStartFileMgr.Handle());
    });
    driver.Then([&](HWND box) {
        // The box is closed first; the rest of the step then works in the dialog behind it, which
        // is still open after the refusal.
        ExpectMessage(L"Please specify a file manager!")(box);
        // Only the first item is the program: a folder there is refused, whatever follows it.
        Type(dialog.cbApp, L"\"" + Shared().dir.File(L"My Tools") + L"\" \"" + Shared().program + L"\"");
        test::ClickButton(dialog.bbStartApp.Handle());
    });
    driver.Then([&](HWND box) {
        ExpectMessage(L"Please specify an application!")(box);
        test::ClickButton(dialog.CloseBtn.Handle());
    });
    // Closing by the button starts nothing, so the result is false.
    EXPECT_FALSE(dialog.Execute(start));
}

TEST_F(AppDialog, StartFailuresNameTheSystemError) {
    struct Case {
        const wchar_t* stub;
        const wchar_t* password;
        const char* code;
    };
    // The first case fails by its password, which differs from the one set in SetUp. The second
    // has the right password and fails by the stub variable alone, so the two codes show that the
    // cause is passed through.
    for (const Case& c : {Case{L"", L"wrong", "(0x0000052E)"}, Case{L"1", L"stored-pw", "(0x00000078)"}}) {
        _wputenv_s(L"LUNSETT_LOGON_STUB", c.stub);
        TAppStart start{.User = L"backup", .Pwd = c.password, .AppName = Shared().program,
                        .CmdLine = L"\"" + Shared().program + L"\""};
        const std::string error = test::Narrow(lunsett::StartAppAsUser(start));
        // Searching backwards from position 0 can match only at the start, so 0 means that the
        // text begins with these words.
        EXPECT_EQ(error.rfind("Error starting application: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.code), std::string::npos) << error;
    }
}

TEST_F(AppDialog, SelectButtonsOpenTheFileDialogAndTakeTheChoice) {
    TAppDialog dialog;
    dialog.ProgPath = L"C:\\Program Files\\";
    std::vector<TOpenFileRequest> requests;
    dialog.OpenFiles = [&](HWND, const TOpenFileRequest& request, std::vector<std::wstring>& files) {
        requests.push_back(request);
        files = {Shared().program};
        return true;
    };
    TAppStart start{.User = L"u", .Pwd = L"p", .AppName = L"", .CmdLine = L""};
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        dialog.bbSelApp.Click();
        // The application field holds a command line, so the chosen path is quoted there and also
        // becomes the first entry of the list. The file manager field below holds nothing but a
        // path and takes it unquoted.
        EXPECT_EQ(dialog.cbApp.Text(), L"\"" + Shared().program + L"\"");
        EXPECT_EQ(dialog.cbApp.Item(0), L"\"" + Shared().program + L"\"");
        dialog.bbSelFileMgr.Click();
        EXPECT_EQ(dialog.edFileMgr.Text(), Shared().program);
        test::ClickButton(dialog.CloseBtn.Handle());
    });
    EXPECT_FALSE(dialog.Execute(start));
    // Has to stop the test on a wrong count, because the lines below index both requests.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].title, L"Select application");
    EXPECT_EQ(requests[0].initialDir, L"C:\\Program Files\\");
    EXPECT_EQ(requests[0].filter, L"Programs|*.exe|all|*.*");
    EXPECT_EQ(requests[1].title, L"Select file manager");
    EXPECT_EQ(requests[1].initialDir, L"C:\\Program Files\\");
}

// The section "Applications" of a real UTF-16 "Lunsett.ini": read when loaded, written back when
// the dialog goes, the other sections kept.
TEST_F(AppDialog, SettingsSectionIsReadAndWrittenBack) {
    test::TempDir dir;
    const std::wstring ini = dir.File(L"Lunsett.ini");
    // The height of 5 is too small on purpose; the other values can be applied as they stand.
    const std::wstring text = L"[Config]\r\nTaskCount=0\r\n[Applications]\r\nFileManager=C:\\fm.exe\r\n"
                              L"Application=C:\\tool.exe /a\r\nApp0=C:\\tool.exe /a\r\nApp1=C:\\other.exe\r\n"
                              L"Height=5\r\nWidth=700\r\nLeft=120\r\nTop=80\r\n";
    test::WriteUtf16File(ini, text);
    int height = 0;
    {
        TAppDialog dialog;
        // Taken before loading, so it is the design height that the stored 5 is compared with.
        height = dialog.Height();
        dialog.LoadFromIni(ini, L"Applications");
        EXPECT_EQ(dialog.edFileMgr.Text(), L"C:\\fm.exe");
        EXPECT_EQ(dialog.cbApp.Text(), L"C:\\tool.exe /a");
        EXPECT_EQ(dialog.cbApp.Count(), 2);
        // A stored height below the design height is not applied; the width is.
        EXPECT_EQ(dialog.Height(), height);
        EXPECT_EQ(dialog.Width(), 700);
        EXPECT_EQ(dialog.Left(), 120);
        EXPECT_EQ(dialog.Top(), 80);
        // The one value changed by hand: it tells a real write-back from a file left untouched.
        Type(dialog.edFileMgr, L"D:\\Tools\\fm2.exe");
    }
    // The dialog writes its section when it is destroyed at the end of the block above, so the
    // file may be read only from here on.
    const std::string bytes = test::ReadFileBytes(ini);
    // The byte-order mark shows that the file is still UTF-16 LE after the write.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    rtl::MemIniFile back(ini);
    // The default of -1 tells a lost key from the stored 0.
    EXPECT_EQ(back.ReadInteger(L"Config", L"TaskCount", -1), 0);
    EXPECT_EQ(back.ReadString(L"Applications", L"FileManager", L""), L"D:\\Tools\\fm2.exe");
    EXPECT_EQ(back.ReadString(L"Applications", L"Application", L""), L"C:\\tool.exe /a");
    EXPECT_EQ(back.ReadString(L"Applications", L"App0", L""), L"C:\\tool.exe /a");
    EXPECT_EQ(back.ReadString(L"Applications", L"App1", L""), L"C:\\other.exe");
    // The height in use replaces the stored 5.
    EXPECT_EQ(back.ReadInteger(L"Applications", L"Height", 0), height);
    EXPECT_EQ(back.ReadInteger(L"Applications", L"Width", 0), 700);
    EXPECT_EQ(back.ReadInteger(L"Applications", L"Left", 0), 120);
    EXPECT_EQ(back.ReadInteger(L"Applications", L"Top", 0), 80);
}

TEST_F(AppDialog, UnreadableSettingsFileIsReportedAndKept) {
    test::TempDir dir;
    const std::wstring ini = dir.File(L"Lunsett.ini");
    test::WriteUtf16File(ini, L"[Applications]\r\nApp0=C:\\tool.exe\r\n");
    const std::string before = test::ReadFileBytes(ini);
    {
        TAppDialog dialog;
        // The exception leaves LoadFromIni, and the file is released again before the dialog goes.
        EXPECT_TRUE(test::RaisesWhileHeld(ini, [&] { dialog.LoadFromIni(ini, L"Applications"); }));
    }
    // The dialog was destroyed while the file could be written again. Equal bytes show that a
    // failed load also keeps it from writing back, which would otherwise replace App0 with the
    // empty list of a dialog that never read it.
    EXPECT_EQ(test::ReadFileBytes(ini), before);
}

}  // namespace
