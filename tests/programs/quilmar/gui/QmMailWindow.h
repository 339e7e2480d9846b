#pragma once
// A running quilmar.exe of its own with its mail box and button found, for the tests of the
// mail settings dialog. They run in a Wine prefix of their own: the backup program's settings
// folder (HKCU "IniPath"), where Quilmar keeps the SMTP log, is a folder of each test's own.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/programs/quilmar/QuilmarFixture.h"

namespace test {

inline constexpr const wchar_t* kMailDialog = L"E-Mail configuration";

class QuilmarMail : public ::testing::Test {
protected:
    void SetUp() override;
    // Quits the program through its button unless the test ended it.
    void TearDown() override;

    HWND WaitForWindow(const std::wstring& title);
    bool WaitGone(const std::wstring& title);
    // Fills the fields the dialog's check asks for (server 127.0.0.1 and `port`, user "alice",
    // sender "Night backup", reply-to "admin@example.org"); `recipient` goes in through the
    // dialog's own input.
    void FillSettings(HWND dialog, const std::wstring& port, const std::wstring& recipient = L"ann@example.org");
    void AddRecipient(HWND dialog, const std::wstring& address);

    QuilmarFixture f;
    std::wstring settingsDir, smtpLog;  // the backup program's settings folder and the SMTP log in it
    std::unique_ptr<ChildProcess> p;
    HWND main = nullptr, box = nullptr, edit = nullptr;
};

}  // namespace test
