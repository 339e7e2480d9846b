// Rebbo end to end: real processes in a folder of their own.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

std::vector<std::wstring> ReadLog(const std::wstring& path) {
    std::vector<std::wstring> lines;
    if (!test::FileExists(path)) return lines;
    std::string bytes = test::ReadFileBytes(path);
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    std::size_t start = 0, end;
    while ((end = text.find(L'\n', start)) != std::wstring::npos) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::wstring> WaitForLines(const std::wstring& path, std::size_t count, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    std::vector<std::wstring> lines;
    while ((lines = ReadLog(path)).size() < count && GetTickCount() - start < timeoutMs) Sleep(50);
    return lines;
}

class Process {
public:
    Process(const std::wstring& commandLine, const wchar_t* holdEvent = nullptr) {
        std::wstring line = commandLine;
        STARTUPINFOW si{};
        si.cb = sizeof si;
        if (holdEvent) SetEnvironmentVariableW(L"REBBO_TARGET_HOLD", holdEvent);
        ok_ = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_);
        if (holdEvent) SetEnvironmentVariableW(L"REBBO_TARGET_HOLD", nullptr);
        if (ok_) CloseHandle(pi_.hThread);
    }
    ~Process() {
        if (ok_) CloseHandle(pi_.hProcess);
    }
    bool Started() const { return ok_ != FALSE; }
    // The exit code, or -1 when the process did not end in time.
    long Wait(DWORD timeoutMs) {
        if (WaitForSingleObject(pi_.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        GetExitCodeProcess(pi_.hProcess, &code);
        return static_cast<long>(code);
    }

private:
    PROCESS_INFORMATION pi_{};
    BOOL ok_ = FALSE;
};

class Rebbo : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CopyFileW((test::BinaryDir() + L"\\bin\\rebbo.exe").c_str(), dir_.File(L"rebbo.exe").c_str(),
                              FALSE));
        ASSERT_TRUE(CopyFileW((test::BinaryDir() + L"\\tests\\rebbo_target.exe").c_str(),
                              dir_.File(L"rebbo_target.exe").c_str(), FALSE));
        SetEnvironmentVariableW(L"SUITE_MSG_JOURNAL", messages_.c_str());
        event_ = CreateEventW(nullptr, TRUE, FALSE, eventName_.c_str());
        ASSERT_NE(event_, nullptr);
    }
    void TearDown() override {
        SetEvent(event_);
        CloseHandle(event_);
        SetEnvironmentVariableW(L"SUITE_MSG_JOURNAL", nullptr);
    }
    std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }
    std::string Messages() { return test::FileExists(messages_) ? test::ReadFileBytes(messages_) : std::string(); }

    test::TempDir dir_;
    std::wstring log_ = dir_.File(L"target.log");
    std::wstring messages_ = dir_.File(L"messages.log");
    std::wstring eventName_ = L"RebboTestHold-" + std::to_wstring(GetCurrentProcessId());
    HANDLE event_ = nullptr;
};

TEST_F(Rebbo, WaitsForTheProgramToEndAndStartsItAgain) {
    Process target(Quoted(dir_.File(L"rebbo_target.exe")) + L" " + log_ + L" /first", eventName_.c_str());
    ASSERT_TRUE(target.Started());
    ASSERT_EQ(WaitForLines(log_, 1, 10000).size(), 1u);
    Process rebbo(Quoted(dir_.File(L"rebbo.exe")) + L" rebbo_target.exe " + log_ + L" /force \"/close\"");
    ASSERT_TRUE(rebbo.Started());
    // Rebbo must still be waiting while the program runs.
    EXPECT_EQ(rebbo.Wait(500), -1);
    SetEvent(event_);
    EXPECT_EQ(target.Wait(10000), 0);
    EXPECT_EQ(rebbo.Wait(15000), 0);
    std::vector<std::wstring> lines = WaitForLines(log_, 3, 10000);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], L"start " + log_ + L" /first");
    EXPECT_EQ(lines[1], L"end");
    // Arguments 2 and following, each followed by one blank, quotes removed.
    EXPECT_EQ(lines[2], L"start " + log_ + L" /force /close ");
    EXPECT_EQ(Messages(), "");
}

TEST_F(Rebbo, StartsAProgramThatIsNotRunning) {
    Process rebbo(Quoted(dir_.File(L"rebbo.exe")) + L" rebbo_target.exe " + log_);
    ASSERT_TRUE(rebbo.Started());
    EXPECT_EQ(rebbo.Wait(15000), 0);
    std::vector<std::wstring> lines = WaitForLines(log_, 1, 10000);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], L"start " + log_ + L" ");
}

// An argument holding a blank, a tab or a double quote reaches the program as one argument
// again, in double quotes.
TEST_F(Rebbo, PassesArgumentsWithBlanksOnQuoted) {
    Process rebbo(Quoted(dir_.File(L"rebbo.exe")) + L" rebbo_target.exe " + log_ +
                  L" \"/ini:C:\\My Settings\\a.ini\" /force \"say \"\"hi\"\"\" \"/x:tab\there\"");
    ASSERT_TRUE(rebbo.Started());
    EXPECT_EQ(rebbo.Wait(15000), 0);
    std::vector<std::wstring> lines = WaitForLines(log_, 1, 10000);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              L"start " + log_ + L" \"/ini:C:\\My Settings\\a.ini\" /force \"say \"\"hi\"\"\" \"/x:tab\there\" ");
    EXPECT_EQ(Messages(), "");
}

// A program that cannot be started again gets the failure message; the exit code stays 0.
TEST_F(Rebbo, ShowsTheFailureMessageWhenTheRestartFails) {
    Process rebbo(Quoted(dir_.File(L"rebbo.exe")) + L" missing.exe /force");
    ASSERT_TRUE(rebbo.Started());
    EXPECT_EQ(rebbo.Wait(60000), 0);
    EXPECT_EQ(Messages(), "error\tCorvane\tAutomatic restart failed!\\nTry manually!\t2\t2\n");
}

TEST_F(Rebbo, ShowsTheFailureMessageWhenTheProgramDoesNotEnd) {
    Process target(Quoted(dir_.File(L"rebbo_target.exe")) + L" " + log_, eventName_.c_str());
    ASSERT_TRUE(target.Started());
    ASSERT_EQ(WaitForLines(log_, 1, 10000).size(), 1u);
    Process rebbo(Quoted(dir_.File(L"rebbo.exe")) + L" rebbo_target.exe " + log_ + L" /again");
    ASSERT_TRUE(rebbo.Started());
    // Rebbo gives up after 100 checks 100 ms apart; each check lists the processes, which takes
    // far longer than the pause on a loaded machine, so wait well beyond the 10 s.
    EXPECT_EQ(rebbo.Wait(120000), 0);
    // Kind, title, text (line break as "\n"), proposed and given answer (2: the close button).
    EXPECT_EQ(Messages(), "error\tCorvane\tAutomatic restart failed!\\nTry manually!\t2\t2\n");
    SetEvent(event_);
    EXPECT_EQ(target.Wait(10000), 0);
    // Not started again: only the first run's lines.
    EXPECT_EQ(ReadLog(log_), (std::vector<std::wstring>{L"start " + log_, L"end"}));
}

TEST_F(Rebbo, WithoutArgumentsEndsAtOnce) {
    Process rebbo(Quoted(dir_.File(L"rebbo.exe")));
    ASSERT_TRUE(rebbo.Started());
    EXPECT_EQ(rebbo.Wait(5000), 0);
    EXPECT_EQ(Messages(), "");
    EXPECT_FALSE(test::FileExists(log_));
}

}  // namespace
