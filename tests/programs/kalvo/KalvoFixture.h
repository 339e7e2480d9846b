#pragma once
// A Kalvo installation of its own for one end-to-end test: the program folder with kalvo.exe and
// the backup program's stand-in, a task file, Kalvo's settings file, and the journals of the
// stand-in, the message seam and the event-log seam. Each run fixes "today".
#include <map>
#include <string>
#include <vector>

#include "tests/doubles/corvex/CorvexJournal.h"
#include "tests/support/TestSupport.h"

namespace test {

struct KalvoMessage {
    std::wstring kind, title, text;
};

struct KalvoEvent {
    std::wstring type, id;  // type "1" error, "4" information; id "0x40000017"
    std::vector<std::wstring> strings;
};

struct KalvoSchedule {
    std::wstring name;
    int cycles = 2, steps = 7, firstDay = 1;
    bool diff = true, silent = false;
};

class KalvoFixture {
public:
    KalvoFixture();

    void RemoveBackupProgram();
    void WriteScenario(const std::string& text);
    // Settings with these schedules, each with the fixture's task file.
    void WriteSettings(const std::vector<KalvoSchedule>& schedules);

    // How Kalvo was started: by the Task Scheduler (batch logon) or by a shortcut.
    enum class Start { Batch, Shortcut };
    // Runs kalvo.exe with `args` and /ini for this fixture on the day `date` ("yyyy-mm-dd"),
    // then waits until `starts` more starts of the stand-in are recorded and every start has
    // ended (Kalvo does not wait for a regular step); the exit code (-1: hung).
    long long Run(const std::wstring& date, const std::wstring& args, std::size_t starts, Start start = Start::Batch,
                  const std::map<std::wstring, std::wstring>& extraEnv = {});

    std::vector<corvex::Start> Starts() const { return corvex::ReadJournal(corvexJournal); }
    std::vector<KalvoMessage> Messages() const;
    std::vector<KalvoEvent> Events() const;
    std::wstring Counter(int index, const std::wstring& key) const;
    void SetCounters(int index, int nextCycle, int lastFull, int lastDay);

    TempDir dir;
    std::wstring programDir, task, settingsFile, corvexJournal, corvexScenario, messageJournal, eventJournal;
};

}  // namespace test
