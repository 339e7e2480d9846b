// Lunsett's readers of outside files for the fuzz harness: its settings file, read and written
// back, and the backup program's task files it reads a log name from.
#include "programs/lunsett/run/LsTaskLog.h"
#include "programs/lunsett/settings/LsGroups.h"
#include "tests/platform/fuzz/program_fuzz.h"

namespace {

void ReadSettings(const std::string& bytes, const std::wstring& work) {
    const std::wstring file = fuzz::Place(bytes, work, L"Lunsett.ini");
    lunsett::TStarterSettings settings = lunsett::ReadStarterSettings(*TUnicodeIniFile::CreateForRead(file));
    auto ini = TUnicodeIniFile::CreateForWrite(file, false);
    lunsett::WriteStarterSettings(*ini, settings);
    ini->Commit();
    lunsett::ReadStarterSettings(*TUnicodeIniFile::CreateForRead(file));
}

void ReadTaskFile(const std::string& bytes, const std::wstring& work) {
    lunsett::ReadTaskLogName(fuzz::Place(bytes, work, L"task.buj"), work + L"\\Corvex.exe", work);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    return fuzz::Main(argc, argv, {{L".lunsett-ini", ReadSettings}, {L".backup-task", ReadTaskFile}});
}
