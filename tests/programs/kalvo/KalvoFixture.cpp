/*
 * Lays out a temporary installation, runs the copied kalvo.exe there as a child process and turns
 * the files it leaves behind into structs. Test and program meet only through files under dir: the
 * constructor fixes their paths, and Run hands them over in environment variables and the /ini
 * switch. A test writes its settings, calls Run, then reads messages, events or counters. Nothing
 * here clears the journals between runs, and Run relies on the journal of starts growing.
 */
#include "tests/programs/kalvo/KalvoFixture.h"

#include <windows.h>
#include <shlobj.h>

#include <sstream>

#include "suite/core/settings/IniFileUtils.h"
#include "tests/support/ChildProcess.h"

namespace test {
namespace {

// An empty list counts as ended, so a Run that expects no starts can leave its wait at the first
// poll.
bool AllEnded(const std::vector<corvex::Start>& starts) {
    for (const corvex::Start& s : starts)
        if (!s.hasResult) return false;
    return true;
}

}  // namespace

KalvoFixture::KalvoFixture() {
    programDir = dir.Path() + L"\\Program Files\\Kalvo";
    // Creates the missing parent folders as well, so "Program Files" need not exist beforehand.
    SHCreateDirectoryExW(nullptr, programDir.c_str(), nullptr);
    SHCreateDirectoryExW(nullptr, (dir.Path() + L"\\My Tasks").c_str(), nullptr);
    task = dir.Path() + L"\\My Tasks\\daily data.buj";
    settingsFile = dir.File(L"Kalvo.ini");
    corvexJournal = dir.File(L"corvex-journal.txt");
    corvexScenario = dir.File(L"corvex-scenario.txt");
    messageJournal = dir.File(L"messages.txt");
    eventJournal = dir.File(L"events.txt");
    CopyFileW((BinaryDir() + L"\\bin\\kalvo.exe").c_str(), (programDir + L"\\kalvo.exe").c_str(), FALSE);
    CopyFileW((BinaryDir() + L"\\tests\\corvex\\Corvex.exe").c_str(), (programDir + L"\\Corvex.exe").c_str(), FALSE);
    // The bytes are the UTF-16 little-endian byte order mark: a Unicode text file without content.
    WriteFileBytes(task, "\xFF\xFE");
    // The stand-in only records its starts: the steps are what is under test here.
    WriteScenario("work=0\n");
}

void KalvoFixture::RemoveBackupProgram() { DeleteFileW((programDir + L"\\Corvex.exe").c_str()); }

void KalvoFixture::WriteScenario(const std::string& text) { WriteFileBytes(corvexScenario, text); }

void KalvoFixture::WriteSettings(const std::vector<KalvoSchedule>& schedules) {
    auto ini = TUnicodeIniFile::CreateForWrite(settingsFile, true);
    ini->WriteInteger(L"Config", L"Count", static_cast<int>(schedules.size()));
    for (std::size_t i = 0; i < schedules.size(); ++i) {
        const KalvoSchedule& s = schedules[i];
        // Gives two-digit section names for indexes 0 to 9, such as Sched01 for 1. Counter and
        // SetCounters build the same name and must change with it.
        const std::wstring section = L"Sched0" + std::to_wstring(i);
        ini->WriteString(section, L"Name", s.name);
        ini->WriteString(section, L"Task", task);
        ini->WriteInteger(section, L"Cycles", s.cycles);
        ini->WriteInteger(section, L"Steps", s.steps);
        ini->WriteInteger(section, L"FirstDay", s.firstDay);
        ini->WriteBool(section, L"Differential", s.diff);
        ini->WriteBool(section, L"Silent", s.silent);
    }
    ini->Commit();
}

long long KalvoFixture::Run(const std::wstring& date, const std::wstring& args, std::size_t starts, Start start,
                            const std::map<std::wstring, std::wstring>& extraEnv) {
    std::map<std::wstring, std::wstring> env{{L"SUITE_TEST_NOW", date + L"T09:30:00"},
                                             {L"CORVEX_JOURNAL", corvexJournal},
                                             {L"CORVEX_SCENARIO", corvexScenario},
                                             {L"SUITE_MSG_JOURNAL", messageJournal},
                                             {L"SUITE_EVENT_JOURNAL", eventJournal},
                                             {L"SUITE_EVENT_SOURCE", L"present"},
                                             {L"SUITE_TEST_LOGON_TYPE", start == Start::Batch ? L"4" : L"2"}};
    // Applied last, so a test can override the defaults above, not just add variables.
    for (const auto& [name, value] : extraEnv) env[name] = value;
    // Must be read before the child starts, or an early start would be counted as old. With two
    // starts recorded and one expected, the wait below needs three.
    const std::size_t before = Starts().size();
    ChildProcess p(L"\"" + programDir + L"\\kalvo.exe\" " + args + L" \"/ini:" + settingsFile + L"\"", env, dir.Path());
    long long code = p.Wait(60000);
    // Regular steps are not waited for by Kalvo; the test waits for them here.
    for (int i = 0; i < 1200; ++i) {
        // Polls 1200 times at 50 ms, about a minute. Running out is not reported, so a test has to
        // check Starts() itself.
        auto now = Starts();
        if (now.size() >= before + starts && AllEnded(now)) break;
        Sleep(50);
    }
    return code;
}

std::vector<KalvoMessage> KalvoFixture::Messages() const {
    std::vector<KalvoMessage> messages;
    if (!FileExists(messageJournal)) return messages;
    for (const std::string& line : Lines(ReadFileBytes(messageJournal))) {
        std::vector<std::wstring> f = SplitTabs(Widen(line));
        // Shorter lines are dropped and fields past the third ignored.
        if (f.size() >= 3) messages.push_back({f[0], f[1], f[2]});
    }
    return messages;
}

std::vector<KalvoEvent> KalvoFixture::Events() const {
    std::vector<KalvoEvent> events;
    if (!FileExists(eventJournal)) return events;
    for (const std::string& line : Lines(ReadFileBytes(eventJournal))) {
        std::vector<std::wstring> f = SplitTabs(Widen(line));
        // The size test comes first because it guards the indexing after it. A line of exactly
        // four fields passes and yields an event with empty strings.
        if (f.size() < 4 || f[0] != L"Corvane" || f[2] != L"2") continue;
        events.push_back({f[1], f[3], std::vector<std::wstring>(f.begin() + 4, f.end())});
    }
    return events;
}

// A missing key reads as an empty string, which differs from a stored "0".
std::wstring KalvoFixture::Counter(int index, const std::wstring& key) const {
    return TUnicodeIniFile::CreateForRead(settingsFile)->ReadString(L"Sched0" + std::to_wstring(index), key, L"");
}

void KalvoFixture::SetCounters(int index, int nextCycle, int lastFull, int lastDay) {
    // Opened with false, unlike in WriteSettings: the schedule's other keys have to survive.
    auto ini = TUnicodeIniFile::CreateForWrite(settingsFile, false);
    const std::wstring section = L"Sched0" + std::to_wstring(index);
    ini->WriteInteger(section, L"NextCycle", nextCycle);
    ini->WriteInteger(section, L"LastFull", lastFull);
    ini->WriteInteger(section, L"LastDay", lastDay);
    ini->Commit();
}

}  // namespace test
