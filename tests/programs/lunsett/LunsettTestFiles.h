#pragma once
// Files the tests of Lunsett's dialogs share: settings files in UTF-16 as Lunsett writes them, and,
// for tests that start programs through the logon launcher's double inside the test process: the
// double is chosen once per process, so its journal, the stand-in's journal and scenario are set
// up once (on first use) in a folder of their own, with the stand-in copied to a path with blanks.
#include <functional>
#include <string>
#include <vector>

#include "tests/doubles/corvex/CorvexJournal.h"
#include "tests/support/TestSupport.h"

namespace test {

struct LaunchJournals {
    LaunchJournals();
    TempDir dir;
    std::wstring logon, corvex, program;
};

LaunchJournals& SharedLaunchJournals();
// `text` as UTF-16 LE with byte-order mark.
void WriteUtf16File(const std::wstring& path, const std::wstring& text);
// Runs `load` while `path` is held open without sharing, as another program may hold it; true
// when `load` raised rtl::Exception.
bool RaisesWhileHeld(const std::wstring& path, const std::function<void()>& load);
// The launcher's records, one line each.
std::vector<std::string> LogonRecords();
// The stand-in's starts once `count` of them are recorded (each start is its own process).
std::vector<corvex::Start> WaitForStarts(size_t count);

}  // namespace test
