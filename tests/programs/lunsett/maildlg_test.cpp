// Lunsett's mail settings dialog under real windows: the record shown and written back, the
// recipient list, the secure mode and its port, the checks on OK, the password entry, and the
// histories read from and written to a real UTF-16 "Corvex.ini".
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/runtime/files/MemIniFile.h"
#include "platform/ui/Application.h"
#include "programs/lunsett/dialogs/LsMailDlg.h"
#include "tests/programs/lunsett/LunsettTestFiles.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace {

using lunsett::TMailData;
using lunsett::TMailDialog;
using Texts = std::vector<std::wstring>;

// Plays the user's part in the mail dialog while Execute is running. Each test queues its steps on
// a DialogDriver before calling Execute, because Execute returns only once the dialog is answered;
// the steps then take the windows in the order they open, one step for each window. A step that
// opens a further box, as a click on btnAdd does, goes on only after the next queued step has
// answered that box, so the order of the Then calls must match the order of the windows. Results
// are read from the controls, the TMailData record and the ini file.
class MailDialog : public testing::Test {
protected:
    void SetUp() override { ui::App().Initialize(); }
};

void Type(HWND field, const std::wstring& text) { SetWindowTextW(field, text.c_str()); }

// The edit field of the address input (the combo box's own edit).
HWND FieldOf(HWND dialog) {
    // The expectation only records a failure and does not leave the function, so the empty case
    // needs its own result: front() on an empty vector would be undefined behaviour.
    const auto edits = test::Children(dialog, L"Edit");
    EXPECT_FALSE(edits.empty());
    return edits.empty() ? nullptr : edits.front();
}

// The address is captured by value because the step runs later, when the argument of this call may
// be gone.
std::function<void(HWND)> AnswerAddress(const std::wstring& address) {
    return [address](HWND box) {
        Type(FieldOf(box), address);
        test::ClickButton(test::FindChild(box, L"OK"));
    };
}

// A wrong text is reported but the box still gets its Escape, so one failed expectation does not
// leave a modal box open and the steps behind it waiting.
std::function<void(HWND)> ExpectMessage(const std::wstring& text) {
    return [text](HWND box) {
        EXPECT_TRUE(test::FindChild(box, text)) << test::Narrow(text);
        test::PressKey(box, VK_ESCAPE);
    };
}

void ChooseSecureMode(TMailDialog& dialog, int index) {
    HWND combo = dialog.cbSecure.Handle();
    // CB_SETCURSEL changes the selection without notifying the parent, unlike a choice made by a
    // user. The CBN_SELCHANGE is therefore sent by hand, with the control id in the low word and
    // the notification code in the high word; without it the dialog would not react to the new
    // mode.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
}

// Copies the entries in list order, so one comparison checks the texts, their number and their
// order.
Texts Items(const ui::ListBox& list) {
    Texts items;
    for (int i = 0; i < list.Count(); ++i) items.push_back(list.Item(i));
    return items;
}

// The common starting record; tests overwrite the fields they are about. Enabled is off and
// WriteLog on, so a single click on each box reverses both and shows that each is written back
// separately.
TMailData SampleData() {
    TMailData d;
    d.SMTP = L"mail.example.org";
    d.Port = 587;
    d.Username = L"night";
    d.Password = L"secret12";
    d.Sender = L"Night backup";
    d.ReplyTo = L"admin@example.org";
    d.Recipients = L"ann@example.org";
    d.Subject = L"Backup errors";
    d.SecureMode = 2;
    d.WriteLog = true;
    d.Enabled = false;
    return d;
}

TEST_F(MailDialog, ShowsTheRecordAndWritesTheEntriesBackOnOk) {
    TMailDialog dialog;
    TMailData data = SampleData();
    test::DialogDriver driver;
    driver.Then([&](HWND hwnd) {
        EXPECT_EQ(test::WindowText(hwnd), L"Mail settings");
        EXPECT_EQ(dialog.cbServer.Text(), L"mail.example.org");
        EXPECT_EQ(dialog.edPort.Text(), L"587");
        EXPECT_EQ(dialog.cbUser.Text(), L"night");
        // One mark for each of the eight characters of "secret12". The field shows only the marks,
        // yet the record must still hold the real password after OK.
        EXPECT_EQ(dialog.edSmtpPwd.Text(), std::wstring(8, L'\u25CF'));
        EXPECT_EQ(dialog.cbSecure.ItemIndex(), 2);
        EXPECT_EQ(Items(dialog.lbRecipients), Texts{L"ann@example.org"});
        EXPECT_TRUE(dialog.cbMail.Visible());
        EXPECT_EQ(dialog.cbMail.Text(), L"Send mail on errors");
        EXPECT_FALSE(dialog.cbMail.Checked());
        EXPECT_FALSE(dialog.cbShowPwd.Visible());
        EXPECT_TRUE(dialog.cbMailLog.Checked());
        // A second recipient whose text holds blanks; then the sender and the mail box changed.
        dialog.btnAdd.Click();
        // Click has returned, so the address step queued below has already answered the input: the
        // new entry is at the end of the list and selected.
        EXPECT_EQ(Items(dialog.lbRecipients), (Texts{L"ann@example.org", L"Bob Smith <bob@example.org>"}));
        EXPECT_EQ(dialog.lbRecipients.ItemIndex(), 1);
        Type(dialog.cbSender.Handle(), L"backup@example.org");
        Type(dialog.edSubject.Handle(), L"Night run");
        SendMessageW(dialog.cbMail.Handle(), BM_CLICK, 0, 0);
        SendMessageW(dialog.cbMailLog.Handle(), BM_CLICK, 0, 0);
        test::ClickButton(dialog.OKBtn.Handle());
    });
    driver.Then(AnswerAddress(L"Bob Smith <bob@example.org>"));
    ASSERT_TRUE(dialog.Execute(L"Send mail on errors", false, data));
    EXPECT_EQ(data.SMTP, L"mail.example.org");
    EXPECT_EQ(data.Port, 587);
    EXPECT_EQ(data.Password, L"secret12");
    // The recipients are joined with commas, and an entry with blanks is put in quotes so that it
    // stays one entry when the text is split again; the plain address needs none.
    EXPECT_EQ(data.Recipients, L"ann@example.org,\"Bob Smith <bob@example.org>\"");
    EXPECT_EQ(data.Sender, L"backup@example.org");
    EXPECT_EQ(data.Subject, L"Night run");
    EXPECT_EQ(data.SecureMode, 2);
    EXPECT_TRUE(data.Enabled);
    EXPECT_FALSE(data.WriteLog);
    // The reply and sender addresses lead the address history, before the recipient entered.
    EXPECT_EQ(dialog.hl, (Texts{L"admin@example.org", L"backup@example.org", L"Bob Smith <bob@example.org>"}));
}

TEST_F(MailDialog, CancelLeavesTheRecordAsItWas) {
    TMailDialog dialog;
    TMailData data = SampleData();
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        Type(dialog.cbServer.Handle(), L"other.example.org");
        test::ClickButton(dialog.CancelBtn.Handle());
    });
    EXPECT_FALSE(dialog.Execute(L"Send mail on errors", false, data));
    EXPECT_EQ(data.SMTP, L"mail.example.org");
    // The record holds a reply address and a sender, but they enter the address history on OK
    // only.
    EXPECT_TRUE(dialog.hl.empty());
}

TEST_F(MailDialog, SecureModeSetsThePortOnlyWhenTheModeChanges) {
    TMailDialog dialog;
    TMailData data = SampleData();
    // Starts in a mode other than 3, so that the first choice below is a real change and moves the
    // port from 25 to 465.
    data.SecureMode = 0;
    data.Port = 25;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        ChooseSecureMode(dialog, 3);
        EXPECT_EQ(dialog.edPort.Text(), L"465");
        // A port typed by the user must survive choosing the mode already in force: the
        // notification arrives again, but 2465 stays. Mode 2 then gives 25, and going back to 3
        // gives 465, not the earlier 2465.
        dialog.edPort.SetValue(2465);
        ChooseSecureMode(dialog, 3);
        EXPECT_EQ(dialog.edPort.Text(), L"2465");
        ChooseSecureMode(dialog, 2);
        EXPECT_EQ(dialog.edPort.Text(), L"25");
        ChooseSecureMode(dialog, 3);
        test::ClickButton(dialog.OKBtn.Handle());
    });
    ASSERT_TRUE(dialog.Execute(L"x", false, data));
    EXPECT_EQ(data.SecureMode, 3);
    EXPECT_EQ(data.Port, 465);
}

// Servers may listen on any TCP port, above 32767 too.
TEST_F(MailDialog, PortTakesTheWholeTcpRange) {
    TMailDialog dialog;
    TMailData data = SampleData();
    data.Port = 50000;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        EXPECT_EQ(dialog.edPort.Text(), L"50000");
        // Values outside 1 to 65535 are moved to the nearer end: 70000 becomes 65535 and 0 becomes
        // 1.
        dialog.edPort.SetValue(70000);
        EXPECT_EQ(dialog.edPort.Value(), 65535);
        dialog.edPort.SetValue(0);
        EXPECT_EQ(dialog.edPort.Value(), 1);
        // In a signed 16-bit number 40000 would turn into -25536, so this value shows that the
        // port is carried wider than that on its way back to the record.
        dialog.edPort.SetValue(40000);
        test::ClickButton(dialog.OKBtn.Handle());
    });
    ASSERT_TRUE(dialog.Execute(L"x", false, data));
    EXPECT_EQ(data.Port, 40000);
}

TEST_F(MailDialog, OkNeedsAServerAndAtLeastOneRecipient) {
    TMailDialog dialog;
    TMailData data = SampleData();
    // Both entries are missing, which shows the order of the checks: the server is asked for
    // first, and the recipients only once a server is given.
    data.SMTP.clear();
    data.Recipients.clear();
    test::DialogDriver driver;
    driver.Then([&](HWND) { test::ClickButton(dialog.OKBtn.Handle()); });
    driver.Then([&](HWND box) {
        // Closes the message first, then supplies the server and presses OK again; this second
        // attempt gets as far as the recipient check.
        ExpectMessage(L"Please specify an SMTP server!")(box);
        Type(dialog.cbServer.Handle(), L"smtp.example.org");
        test::ClickButton(dialog.OKBtn.Handle());
    });
    driver.Then(ExpectMessage(L"Please specify at least one recipient!"));
    // The recipient input follows the message; cancelling it leaves the dialog open.
    driver.Then([&](HWND box) {
        EXPECT_EQ(test::WindowText(box), L"New mail recipient");
        SendMessageW(test::FindChild(box, L"Cancel"), BM_CLICK, 0, 0);
        EXPECT_TRUE(IsWindowVisible(dialog.Handle()));
        // Posted, not sent: the click waits in the queue until this step is over and the input has
        // closed. A sent click would run the OK checks, with their next message, inside this step.
        PostMessageW(dialog.OKBtn.Handle(), BM_CLICK, 0, 0);
    });
    driver.Then(ExpectMessage(L"Please specify at least one recipient!"));
    // An address entered there is added, and the dialog waits for OK again.
    driver.Then([&](HWND box) {
        AnswerAddress(L"ops@example.org")(box);
        PostMessageW(dialog.OKBtn.Handle(), BM_CLICK, 0, 0);
    });
    ASSERT_TRUE(dialog.Execute(L"x", false, data));
    EXPECT_EQ(data.SMTP, L"smtp.example.org");
    EXPECT_EQ(data.Recipients, L"ops@example.org");
}

TEST_F(MailDialog, EditAndRemoveRecipients) {
    TMailDialog dialog;
    TMailData data = SampleData();
    data.Recipients = L"a@example.org,b@example.org,c@example.org";
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        dialog.lbRecipients.SetItemIndex(1);
        dialog.btnEdit.Click();
        EXPECT_EQ(Items(dialog.lbRecipients), (Texts{L"a@example.org", L"B@example.net", L"c@example.org"}));
        dialog.lbRecipients.SetItemIndex(2);
        dialog.btnRemove.Click();
        EXPECT_EQ(Items(dialog.lbRecipients), (Texts{L"a@example.org", L"B@example.net"}));
        // The last of three entries was removed, so the selection moves to the new last one, index
        // 1.
        EXPECT_EQ(dialog.lbRecipients.ItemIndex(), 1);
        test::ClickButton(dialog.OKBtn.Handle());
    });
    driver.Then([](HWND box) {
        EXPECT_EQ(test::WindowText(box), L"Edit mail recipient");
        EXPECT_EQ(test::WindowText(FieldOf(box)), L"b@example.org");
        AnswerAddress(L"B@example.net")(box);
    });
    driver.Then([](HWND box) {
        EXPECT_TRUE(test::FindChild(box, L"Remove recipient:\r\nc@example.org\r\nfrom list?"));
        // The caption is looked up with its ampersand, which marks the access key and is part of
        // the window text.
        test::ClickButton(test::FindChild(box, L"&Yes"));
    });
    ASSERT_TRUE(dialog.Execute(L"x", false, data));
    EXPECT_EQ(data.Recipients, L"a@example.org,B@example.net");
}

// Passwords that the settings file could not give back as typed are refused at entry.
TEST_F(MailDialog, PasswordEntryRefusesWhatTheSettingsFileCannotKeep) {
    TMailDialog dialog;
    TMailData data = SampleData();
    data.Enabled = true;
    // Builds a step that types the password into the box's first edit and confirms it.
    auto enter = [](const std::wstring& pwd) {
        return [pwd](HWND box) {
            Type(test::Children(box, L"Edit").front(), pwd);
            test::ClickButton(test::FindChild(box, L"OK"));
        };
    };
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        // Without a prompt the enable box is hidden; its state still goes back.
        EXPECT_FALSE(dialog.cbMail.Visible());
        // Returns only after the five steps queued below: two refused entries, each followed by
        // its message and a new prompt, and the accepted one. The 13 marks checked next are the
        // length of that last password.
        dialog.bbPassword.Click();
        EXPECT_EQ(dialog.edSmtpPwd.Text(), std::wstring(13, L'\u25CF'));
        test::ClickButton(dialog.OKBtn.Handle());
    });
    // One character more than the 64 that can be stored.
    driver.Then(enter(std::wstring(65, L'p')));
    driver.Then(ExpectMessage(L"The password is too long: at most 64 characters can be stored."));
    // Relies on a system code page such as 1252, which lacks U+65E5 but has the U+00F6 of the
    // password accepted at the end.
    driver.Then(enter(L"pass\u65E5word"));
    driver.Then(ExpectMessage(L"The password contains characters that cannot be stored in this system's code page."));
    driver.Then(enter(L"Passw\u00F6rt-1234"));
    ASSERT_TRUE(dialog.Execute(L"", false, data));
    EXPECT_EQ(data.Password, L"Passw\u00F6rt-1234");
    EXPECT_TRUE(data.Enabled);
}

TEST_F(MailDialog, HistoriesComeFromAndGoBackToCorvexIni) {
    test::TempDir dir;
    const std::wstring ini = dir.File(L"Corvex.ini");
    const std::wstring text = L"[Config]\r\nJobDir=C:\\Jobs\r\n[SmtpServer]\r\nHistory0=smtp1.example.org\r\n"
                              L"History1=smtp2.example.org\r\n[MailUser]\r\nHistory0=night\r\n[MailTo]\r\n"
                              L"Address0=old@example.org\r\n";
    test::WriteUtf16File(ini, text);
    TMailData data = SampleData();
    // Already the second entry of the server history, so the test also shows that using a known
    // server neither doubles it nor moves it to the front.
    data.SMTP = L"smtp2.example.org";
    {
        // The dialog is destroyed at the end of this block, before the file is read back, so the
        // checks hold whether the histories are written on OK or on destruction.
        TMailDialog dialog;
        dialog.LoadFromIni(ini);
        dialog.LoadFromIni(dir.File(L"other.ini"));  // only the first name counts
        test::DialogDriver driver;
        driver.Then([&](HWND) {
            EXPECT_EQ(dialog.cbServer.Count(), 2);
            EXPECT_EQ(dialog.cbServer.Text(), L"smtp2.example.org");
            EXPECT_EQ(dialog.cbSender.Count(), 1);
            // The sender box offers the addresses of the [MailTo] section.
            EXPECT_EQ(dialog.cbSender.Item(0), L"old@example.org");
            test::ClickButton(dialog.OKBtn.Handle());
        });
        ASSERT_TRUE(dialog.Execute(L"x", false, data));
    }
    const std::string bytes = test::ReadFileBytes(ini);
    ASSERT_GE(bytes.size(), 2u);
    // The byte order mark of UTF-16 little endian: the file keeps its encoding when it is written
    // back.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    rtl::MemIniFile back(ini);
    // A section the dialog has no part in must survive the rewrite.
    EXPECT_EQ(back.ReadString(L"Config", L"JobDir", L""), L"C:\\Jobs");
    EXPECT_EQ(back.ReadString(L"SmtpServer", L"History0", L""), L"smtp1.example.org");
    EXPECT_EQ(back.ReadString(L"SmtpServer", L"History1", L""), L"smtp2.example.org");
    EXPECT_EQ(back.ReadString(L"MailUser", L"History0", L""), L"night");
    EXPECT_EQ(back.ReadSection(L"MailTo"), (Texts{L"Address0", L"Address1", L"Address2"}));
    EXPECT_EQ(back.ReadString(L"MailTo", L"Address0", L""), L"admin@example.org");
    EXPECT_EQ(back.ReadString(L"MailTo", L"Address1", L""), L"Night backup");
    EXPECT_EQ(back.ReadString(L"MailTo", L"Address2", L""), L"old@example.org");
}

// A history file that cannot be read (held open by another program) is reported and never
// written over with empty histories.
TEST_F(MailDialog, UnreadableHistoryFileIsReportedAndKept) {
    test::TempDir dir;
    const std::wstring ini = dir.File(L"Corvex.ini");
    test::WriteUtf16File(ini, L"[MailTo]\r\nAddress0=old@example.org\r\n");
    const std::string before = test::ReadFileBytes(ini);
    {
        // The block ends the dialog before the bytes are compared, so a write made on destruction
        // would be noticed too.
        TMailDialog dialog;
        EXPECT_TRUE(test::RaisesWhileHeld(ini, [&] { dialog.LoadFromIni(ini); }));
    }
    EXPECT_EQ(test::ReadFileBytes(ini), before);
}

}  // namespace
