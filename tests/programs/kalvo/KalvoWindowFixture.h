#pragma once
// What a test of Kalvo's window in this process needs: the in-memory Task Scheduler, the
// journals of the message and help seams, a task file, and Kalvo's settings file with the
// schedule "Daily" (beside a key of the backup program's that the window must keep).
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/win32/Com.h"
#include "suite/core/settings/IniFileUtils.h"
#include "tests/doubles/FakeTaskScheduler.h"
#include "tests/support/TestSupport.h"

class KalvoWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        fake::InstallTaskSchedulerDouble();
        fake::ResetTaskScheduler();
        ui::App().Initialize();
        // The seams read their journals' names once per process.
        SetEnvironmentVariableW(L"SUITE_MSG_JOURNAL", messages.c_str());
        SetEnvironmentVariableW(L"SUITE_TEST_HELP_VIEWER", helpPages.c_str());
        messagesBefore = test::FileExists(messages) ? test::ReadFileBytes(messages).size() : 0;
        test::WriteFileBytes(task, "\xFF\xFE");
        auto ini = TUnicodeIniFile::CreateForWrite(settings, true);
        ini->WriteString(L"Backup", L"Destination", L"D:\\Kept");
        ini->WriteInteger(L"Config", L"Count", 1);
        ini->WriteString(L"Sched00", L"Name", L"Daily");
        ini->WriteString(L"Sched00", L"Task", task);
        ini->WriteInteger(L"Sched00", L"Cycles", 3);
        ini->WriteInteger(L"Sched00", L"Steps", 5);
        ini->WriteInteger(L"Sched00", L"FirstDay", 0);
        ini->WriteInteger(L"Sched00", L"NextCycle", 3);
        ini->Commit();
    }

    // What the message seam recorded during this test.
    std::wstring Messages() const {
        return test::FileExists(messages) ? test::Widen(test::ReadFileBytes(messages).substr(messagesBefore)) : L"";
    }

    static inline test::TempDir journalDir;
    std::wstring messages = journalDir.File(L"messages.txt");
    std::wstring helpPages = journalDir.File(L"help.txt");
    std::size_t messagesBefore = 0;

    test::TempDir dir;
    std::wstring settings = dir.File(L"Kalvo.ini");
    std::wstring task = dir.File(L"data.buj");
    w32::ComInit com_;
};
