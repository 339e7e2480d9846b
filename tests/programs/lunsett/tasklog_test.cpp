// The backup program's log of a task file, read from real UTF-16 task files: the log name with
// its task-name and destination placeholders, relative names in the window's log folder or the
// default one, and no name for a missing task file.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "programs/lunsett/run/LsTaskLog.h"
#include "suite/core/settings/CvUtils.h"
#include "tests/support/TestSupport.h"

namespace {

// The task file's text as the backup program writes it: UTF-16 LE with byte-order mark.
void WriteTaskFile(const std::wstring& path, const std::wstring& text) {
    test::WriteFileBytes(path, test::Utf16File(text));
}

std::wstring JoinDefault(const std::wstring& name) {
    std::wstring dir = GetDefaultLogDir();
    return dir + (dir.empty() || dir.back() == L'\\' ? L"" : L"\\") + name;
}

TEST(LunsettTaskLog, NamesTheLogOfATaskFile) {
    test::TempDir dir;
    const std::wstring logDir = dir.Path() + L"\\Logs";
    CreateDirectoryW(logDir.c_str(), nullptr);
    const std::wstring missingDir = dir.Path() + L"\\Not there";
    const std::wstring cv = L"C:\\Program Files\\Corvane\\Corvex.exe";
    struct Case {
        const wchar_t* global;
        const std::wstring& folder;
        std::wstring expected;
    } cases[] = {
        {L"", logDir, logDir + L"\\Corvex.log"},
        {L"", missingDir, JoinDefault(L"Corvex.log")},
        {L"LogName=%TaskName%-run.log\r\n", logDir, logDir + L"\\Nightly-run.log"},
        {L"LogName=%dest%\\%taskname%.log\r\nDestination=D:\\Backups\r\n", logDir, L"D:\\Backups\\Nightly.log"},
        {L"LogName=C:\\Logs\\fixed.log\r\n", logDir, L"C:\\Logs\\fixed.log"},
    };
    for (const Case& c : cases) {
        const std::wstring task = dir.File(L"Nightly.buj");
        WriteTaskFile(task, std::wstring(L"[Global]\r\n") + c.global + L"DirCount=0\r\n");
        EXPECT_EQ(lunsett::ReadTaskLogName(task, cv, c.folder), c.expected) << c.global;
    }
    EXPECT_EQ(lunsett::ReadTaskLogName(dir.File(L"gone.buj"), cv, logDir), L"");
}

}  // namespace
