// Kalvo's settings file for the fuzz harness: read, written back with its schedules, read again.
#include "programs/kalvo/KalvoSchedules.h"
#include "tests/platform/fuzz/program_fuzz.h"

namespace {

void ReadSettings(const std::string& bytes, const std::wstring& work) {
    const std::wstring file = fuzz::Place(bytes, work, L"Kalvo.ini");
    TSchedules schedules = ReadSchedules(*TUnicodeIniFile::CreateForRead(file));
    if (!schedules.empty()) WriteScheduleCounters(file, 0, schedules.front());
    WritePlannerSettings(file, {}, schedules, L"Kalvo", L"1.0");
    ReadSchedules(*TUnicodeIniFile::CreateForRead(file));
}

}  // namespace

int wmain(int argc, wchar_t** argv) { return fuzz::Main(argc, argv, {{L".kalvo-ini", ReadSettings}}); }
