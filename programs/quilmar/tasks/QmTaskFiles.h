#pragma once
// The backup program's task files as Quilmar writes them for a mail profile: the backup task
// "qm-<profile>.buj", the restore task ".rsj" beside it, and the profile map "bu-profiles.ini"
// in the backup folder. The window's state travels in TQmTask.
#include <string>

#include "platform/runtime/Exceptions.h"
#include "suite/mail/MailData.h"

struct TQmTask {
    // Written from the program's settings, never read back from a task.
    std::wstring DestDir;  // as entered: placeholders and volume forms unexpanded
    std::wstring BuDir;    // destination of an unattended run (option backupdir)
    std::wstring MailDir;
    std::wstring LogDir;
    std::wstring ExcludedFiles;
    std::wstring ExcludedTypes;
    std::wstring ExcludedDirs;
    int LogMode = -1;  // option logmode of an unattended run
    bool Calendar = true;
    // Read back from a task.
    std::wstring TaskNote;
    std::wstring DriveId;
    int BackupCount = 0;
    bool NoCompression = false;
    TMailMode MailMode = mmNone;
    TMailData MailData = DefaultMailData();
    int CryptMode = 0;
    bool Encrypt = false;
    bool FixPwd = false;
    std::wstring CryptPwd;
    int LogItem = 0;  // 0 "Short", 1 "Long"
    int SyncMode = 0;
    bool SyncRecycle = false;
};

// JobDir + "qm-" + the key with characters not allowed in file names as "_", extension "buj"
// (replacing what follows the key's last dot).
std::wstring MakeBackupTaskName(const std::wstring& jobDir, const std::wstring& profile);

// The directory masks of a task: the fixed list, then the option exclude's list.
std::wstring TaskDirMasks(const std::wstring& excludedDirs);

// Writes the backup task; existing sections and keys not written here stay. Raises
// rtl::Exception (the INI file's or the cipher's error) when the file cannot be written or the
// password cannot be stored; `task.TaskNote` receives the default note when it was empty.
void WriteBackupTaskFile(const std::wstring& fileName, TQmTask& task, bool unattended, const std::wstring& version);
// False when the file does not exist; the fields read from a task are set otherwise. Raises
// rtl::EInOutError when an existing file cannot be read.
bool ReadBackupTaskFile(const std::wstring& fileName, TQmTask& task);

void WriteRestoreTaskFile(const std::wstring& fileName, const TQmTask& task, const std::wstring& source,
                          const std::wstring& destDir, int unCompress, bool clearDest, const std::wstring& version);

void WriteProfileIndexFile(const std::wstring& dir, const std::wstring& profile, const std::wstring& mailDir);
// The profile's Path in the map; empty when missing or unreadable.
std::wstring ReadProfileIndexFile(const std::wstring& fileName, const std::wstring& profile);
