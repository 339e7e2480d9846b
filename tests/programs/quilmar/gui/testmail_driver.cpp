// Drives Quilmar's test mail to the SMTP peer whose port the host test gives
// (tests/programs/quilmar/gui/testmail_peer.py checks what the peer received).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "suite/core/settings/IniFileUtils.h"
#include "tests/programs/quilmar/gui/QmMailWindow.h"
#include "tests/programs/quilmar/gui/QmWindows.h"
#include "tests/support/Gui.h"

namespace {

using test::kMailDialog;
using test::QuilmarMail;

std::wstring Env(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value ? value : L"";
}

// A click on the check mark of the recipient in `row`.
void ClickCheckMark(HWND list, int row) {
    const LPARAM at = MAKELPARAM(5, row * 20 + 10);
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(list, WM_LBUTTONUP, 0, at);
}

TEST_F(QuilmarMail, TestMailGoesToEveryRecipient) {
    const std::wstring port = Env(L"QM_PEER_PORT"), out = Env(L"QM_PEER_OUT");
    if (port.empty() || out.empty()) GTEST_SKIP() << "run by testmail_peer.py";
    test::ClickButton(edit);
    HWND dialog = WaitForWindow(kMailDialog);
    ASSERT_NE(dialog, nullptr);
    FillSettings(dialog, port);
    test::SetRemoteText(test::ControlBelow(dialog, L"Sender:", L"ComboBox"), L"N\u00e4chtliche Sicherung");
    AddRecipient(dialog, L"bob@example.org");
    // Checked, then only on errors, then never: the test mail still goes to this recipient.
    HWND list = test::ControlBelow(dialog, L"Recipients:", L"ListBox");
    ASSERT_NE(list, nullptr);
    ClickCheckMark(list, 1);
    ClickCheckMark(list, 1);
    // The subject tells when Test was pressed, not when the dialog opened: a second later.
    Sleep(1100);
    SYSTEMTIME now;
    GetLocalTime(&now);
    char pressed[32];
    snprintf(pressed, sizeof pressed, "%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
             now.wMinute, now.wSecond);
    test::WriteFileBytes(out + L".pressed", pressed);
    test::ClickButton(test::FindChild(dialog, L"Test", L"Button"));
    HWND status = WaitForWindow(L"Mail delivery status");
    ASSERT_NE(status, nullptr);
    std::wstring text;
    for (HWND s : test::Children(status, L"Static"))
        if (test::WindowText(s).find(L"@") != std::wstring::npos) text = test::WindowText(s);
    test::WriteFileBytes(out, test::Narrow(text));
    test::ClickButton(test::FindChild(status, L"OK", L"Button"));
    ASSERT_TRUE(WaitGone(L"Mail delivery status"));
    // The conversation went into the log in this test's own folder.
    ASSERT_TRUE(test::FileExists(smtpLog));
    EXPECT_NE(test::ReadFileBytes(smtpLog).find("EHLO Corvane"), std::string::npos);
    test::ClickButton(test::FindChild(dialog, L"OK", L"Button"));
    ASSERT_TRUE(WaitGone(kMailDialog));
    test::ClickButton(test::FindChild(main, L"Quit", L"Button"));
    EXPECT_EQ(p->Wait(60000), 0);
    p.reset();
    auto task = TUnicodeIniFile::CreateForRead(f.taskDir + L"\\qm-default.buj");
    EXPECT_EQ(task->ReadString(L"Mail", L"Recipients", L""), L"ann@example.org,*bob@example.org");
}

}  // namespace
