// Quilmar's readers for the fuzz harness: the mail client's "profiles.ini" and "installs.ini",
// its own backup task files and the profile index of a backup.
#include "programs/quilmar/profiles/ProfileList.h"
#include "programs/quilmar/tasks/QmTaskFiles.h"
#include "tests/platform/fuzz/program_fuzz.h"

namespace {

void ReadProfiles(const std::string& bytes, const std::wstring& work) {
    fuzz::Place(bytes, work, L"profiles.ini");
    TProfileList list;
    list.ReadUserProfiles(work + L"\\");
    for (int i = 0; i < list.Count(); ++i) {
        list.GetFullPath(list.Key(i));
        list.GetDisplayName(list.Key(i));
    }
    list.DefaultProfile();
}

// installs.ini is read for the install that profiles.ini names.
void ReadInstalls(const std::string& bytes, const std::wstring& work) {
    fuzz::WriteBytes(work + L"\\profiles.ini", "[InstallFUZZ]\r\nDefault=Profiles/a\r\n[Profile0]\r\nName=a\r\n"
                                               "IsRelative=1\r\nPath=Profiles/a\r\n");
    fuzz::Place(bytes, work, L"installs.ini");
    TProfileList list;
    list.ReadUserProfiles(work + L"\\");
    list.DefaultProfile();
}

void ReadTaskFile(const std::string& bytes, const std::wstring& work) {
    const std::wstring file = fuzz::Place(bytes, work, L"task.buj");
    TQmTask task;
    ReadBackupTaskFile(file, task);
    ReadProfileIndexFile(file, L"default");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    return fuzz::Main(argc, argv,
                      {{L".profiles-ini", ReadProfiles}, {L".installs-ini", ReadInstalls}, {L".backup-task", ReadTaskFile}});
}
