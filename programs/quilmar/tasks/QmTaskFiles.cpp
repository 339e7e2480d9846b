/*
 * Translates between a TQmTask and the INI files of the backup program. The writers open a file,
 * set their keys and call Commit last, after the final key. ReadBackupTaskFile takes back only
 * part of what WriteBackupTaskFile stores: folders and filter lists stay as the caller set them,
 * and values that are out of range or contradict each other are replaced by defaults. Some values
 * have another form in the file than in the struct, so a change to one of these two functions
 * usually needs its counterpart in the other.
 */
#include "programs/quilmar/tasks/QmTaskFiles.h"

#include <windows.h>

#include "platform/i18n/Translate.h"
#include "platform/runtime/files/SystemFiles.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/paths/VolumePaths.h"
#include "suite/core/settings/IniFileUtils.h"
#include "suite/core/text/StringUtils.h"
#include "suite/fileengine/crypto/SettingPasswords.h"

namespace {

// File types that are mostly compressed already, so packing them again gains little. The two
// literals join into one list, which is why the first has to end with a comma.
const wchar_t* const kNoCompTypes =
    L"7z,ace,arc,arj,bz2,cab,docx,epub,gif,gz,gze,jpeg,jpg,lha,lzh,mp3,mp4,mpg,odg,odp,ods,odt,otp,ots,ott,pdf,png,"
    L"pptx,rar,webm,webp,xlsm,xlsx,xpi,zip,zipx";

// Writes one folder section of a backup task. A null `filter` leaves the key Filter alone, so a
// value already in the file stays; a pointer to an empty text writes the key.
void WriteDir(TUnicodeIniFile& ini, const wchar_t* section, bool enabled, const std::wstring& source, int filterMode,
              const std::wstring* filter, const std::wstring& exclude, const std::wstring& dirFilter) {
    ini.WriteBool(section, L"Enabled", enabled);
    ini.WriteString(section, L"Source", source);
    ini.WriteString(section, L"Volume", L"");
    ini.WriteInteger(section, L"Regular", 0);
    ini.WriteInteger(section, L"FilterMode", filterMode);
    if (filter) ini.WriteString(section, L"Filter", *filter);
    ini.WriteInteger(section, L"ExtRegular", 0);
    ini.WriteInteger(section, L"ExtFilterMode", 0);
    ini.WriteString(section, L"ExtFilter", L"*");
    ini.WriteInteger(section, L"Attributes", 0);
    ini.WriteInteger(section, L"SyncCount", 0);
    ini.WriteInteger(section, L"BackupMode", 1);
    ini.WriteString(section, L"Exclude", exclude);
    ini.WriteString(section, L"DirFilter", dirFilter);
    ini.WriteInteger(section, L"IncludeDirs", 0);
    ini.WriteInteger(section, L"SubCount", 0);
}

// Local to this file. QmPaths.h declares a function of the same signature, and including it here
// would make the calls ambiguous.
std::wstring WithoutTrailingBackslash(std::wstring s) {
    while (s.size() > 3 && s.back() == L'\\') s.pop_back();
    return s;
}

}  // namespace

std::wstring MakeBackupTaskName(const std::wstring& jobDir, const std::wstring& profile) {
    // Only the key is cleaned, since the backslashes of `jobDir` have to survive. A key
    // "ab12.default" ends as "qm-ab12.buj".
    return ChangeExt(AppendPathDelimiter(jobDir) + L"qm-" + ReplaceIllegalChars(profile, L'_'), L"buj");
}

std::wstring TaskDirMasks(const std::wstring& excludedDirs) {
    std::wstring masks = L"*cache*,log*,crash*,calendar-data,backup,datareporting";
    if (!excludedDirs.empty()) masks += L"," + excludedDirs;
    return masks;
}

void WriteBackupTaskFile(const std::wstring& fileName, TQmTask& task, bool unattended, const std::wstring& version) {
    // The password is checked before anything is written: one that cannot be stored unchanged
    // raises here instead of leaving a task the backup program would encrypt differently.
    std::wstring password = EncryptSettingPassword(task.CryptPwd);
    auto ini = TUnicodeIniFile::CreateForWrite(fileName, false);
    ini->WriteProgramInfo(L"Program", L"Corvane");
    ini->WriteProgramInfo(L"Version", version);
    const wchar_t* g = L"Global";
    ini->WriteInteger(g, L"FtpBackup", 0);
    // The command line's folder counts only in an unattended run and only when it was given.
    ini->WriteString(g, L"Destination", unattended && !task.BuDir.empty() ? task.BuDir : task.DestDir);
    // The number signs stand for double quotes: ReadBackupTaskFile turns them into quotes, so this
    // default comes back as a quoted text.
    if (task.TaskNote.empty()) task.TaskNote = L"#" + _(L"Thunderbird mail backup") + L"#";
    ini->WriteString(g, L"Note", task.TaskNote);
    ini->WriteString(g, L"DriveId", task.DriveId);
    ini->WriteInteger(g, L"SendMail", static_cast<int>(task.MailMode));
    WriteMailSettings(*ini, kMailSection, task.MailData);
    ini->WriteInteger(g, L"DeleteFile", 0);
    ini->WriteInteger(g, L"DeleteDirs", 0);
    ini->WriteInteger(g, L"Verify", 0);
    ini->WriteInteger(g, L"UseVss", 0);
    ini->WriteBool(g, L"Compress", !task.NoCompression);
    ini->WriteInteger(g, L"CompressAsZip", 1);
    ini->WriteString(g, L"NoCompTypes", kNoCompTypes);
    // One key carries two fields: 0 means no encryption, a higher number is the mode. The reader
    // derives `Encrypt` from it again.
    ini->WriteInteger(g, L"Encrypt", task.Encrypt ? task.CryptMode : 0);
    ini->WriteBool(g, L"FixPassword", task.FixPwd);
    ini->WriteString(g, L"Password", password);
    // LogItem counts from 0 but the file from 1, so "Short" is stored as 1 and "Long" as 2.
    // LogMode is stored unshifted, and its default of -1 means that LogItem decides.
    ini->WriteInteger(g, L"LogFile", unattended && task.LogMode >= 0 ? task.LogMode : task.LogItem + 1);
    ini->WriteString(g, L"LogName", task.LogDir + L"%taskname%" + L"." + L"log");
    ini->WriteInteger(g, L"Timespan", 2);
    ini->WriteInteger(g, L"IgnoreDst", 1);
    for (const wchar_t* key : {L"AllowJunctions", L"FollowJunctions", L"ScanDirectories", L"NoWriteCache",
                               L"TimestampFile", L"SkipUnavailDir", L"DestMode"})
        ini->WriteInteger(g, key, 0);
    ini->WriteInteger(g, L"SyncMode", task.SyncMode);
    ini->WriteBool(g, L"UseRecycler", task.SyncRecycle);
    ini->WriteInteger(g, L"CopySummary", 0);
    ini->WriteInteger(g, L"CopyPermissions", 0);
    ini->WriteInteger(g, L"CreationTime", 1);
    ini->WriteInteger(g, L"EmptyDirs", 1);
    for (const wchar_t* key : {L"ClearDest", L"ArchBit", L"UseArch", L"OnlyArch"}) ini->WriteInteger(g, key, 0);

    // ReadNextItem uses up `rest`, while `masks` has to stay whole for the first folder section
    // below.
    std::wstring masks = TaskDirMasks(task.ExcludedDirs), rest = masks;
    int count = 0;
    // The six fixed masks become Mask000 to Mask005; an option list "tmp,old" adds Mask006 and
    // Mask007, and `count` ends at 8.
    while (!rest.empty()) {
        wchar_t key[16];
        swprintf(key, 16, L"Mask%03d", count++);
        ini->WriteString(L"DirFilter", key, ReadNextItem(rest, L','));
    }
    ini->WriteInteger(L"DirFilter", L"Count", count);
    // Has to agree with the number of WriteDir calls below; the calendar section counts even when
    // it is disabled.
    ini->WriteInteger(g, L"DirCount", 2);

    std::wstring source = WithoutTrailingBackslash(task.MailDir);
    std::wstring filter = ReplaceChar(task.ExcludedFiles, L',', L'|');
    WriteDir(*ini, L"Dir000", true, source, 2, &filter, task.ExcludedTypes, masks);
    // The masks of the first section leave out "calendar-data", so the calendar folder is covered
    // by this section alone and task.Calendar can switch it on or off.
    WriteDir(*ini, L"Dir001", task.Calendar, source + L"\\" + L"calendar-data", 0, nullptr, L"", L"backup");
    ini->Commit();
}

bool ReadBackupTaskFile(const std::wstring& fileName, TQmTask& task) {
    if (sysfile::Attributes(fileName) == INVALID_FILE_ATTRIBUTES) return false;
    auto ini = TUnicodeIniFile::CreateForRead(fileName);
    const wchar_t* g = L"Global";
    task.TaskNote = ReplaceChar(ini->ReadString(g, L"Note", L""), L'#', L'"');
    task.DriveId = ini->ReadString(g, L"DriveId", GetDriveWord());
    // WriteBackupTaskFile does not write this key: a number already in the file survives a
    // rewrite, and without one the result is 1.
    task.BackupCount = ini->ReadInteger(g, L"BackupCount", 1);
    task.NoCompression = !ini->ReadBool(g, L"Compress", true);
    ReadMailSettings(*ini, kMailSection, task.MailData);
    int sendMail = ini->ReadInteger(g, L"SendMail", 0);
    bool mailReady = !task.MailData.SMTP.empty() && !task.MailData.Recipients.empty();
    // Needs the mail settings read above. A stored 2 without a server or recipients comes back as
    // mmNone, and the cast sees no number but 1 or 2.
    task.MailMode = (sendMail == 1 || sendMail == 2) && mailReady ? static_cast<TMailMode>(sendMail) : mmNone;
    task.CryptMode = ini->ReadInteger(g, L"Encrypt", 0);
    task.Encrypt = task.CryptMode > 0;
    task.FixPwd = task.Encrypt && ini->ReadBool(g, L"FixPassword", false);
    std::wstring pwd;
    // A password that cannot be decrypted is read as empty, and the rest of the task is still
    // loaded.
    task.CryptPwd = DecryptSettingPassword(ini->ReadString(g, L"Password", L""), pwd) ? pwd : std::wstring();
    // Undoes the writer's shift: 1 gives 0 and 2 gives 1. Other numbers, which an unattended run's
    // LogMode may have stored, fall back to 0.
    int logFile = ini->ReadInteger(g, L"LogFile", 1) - 1;
    task.LogItem = logFile < 0 || logFile > 1 ? 0 : logFile;
    // Any number but 0 becomes 1. The recycler flag counts only together with synchronisation, so
    // a leftover value in the file has no effect without it.
    task.SyncMode = ini->ReadInteger(g, L"SyncMode", 0) != 0 ? 1 : 0;
    task.SyncRecycle = task.SyncMode == 1 && ini->ReadBool(g, L"UseRecycler", false);
    return true;
}

void WriteRestoreTaskFile(const std::wstring& fileName, const TQmTask& task, const std::wstring& source,
                          const std::wstring& destDir, int unCompress, bool clearDest, const std::wstring& version) {
    auto ini = TUnicodeIniFile::CreateForWrite(fileName, false);
    // The file may exist already, and keys that are not written stay in it; this drops what an
    // earlier one held in this section.
    ini->EraseSection(L"Global");
    ini->WriteProgramInfo(L"Program", L"Corvane");
    ini->WriteProgramInfo(L"Version", version);
    const wchar_t* r = L"Restore";
    ini->WriteString(r, L"Source", source);
    ini->WriteString(r, L"DestDir", destDir);
    ini->WriteInteger(r, L"Origin", 0);
    ini->WriteInteger(r, L"Overwrite", 0);
    ini->WriteInteger(r, L"RestoreMode", 0);
    ini->WriteBool(r, L"ClearDest", clearDest);
    // The log choice comes from LogItem alone; LogMode plays no part in a restore.
    ini->WriteInteger(r, L"LogFile", task.LogItem + 1);
    ini->WriteString(r, L"LogName", task.LogDir + L"%taskname%" + L"." + L"log");
    ini->WriteInteger(r, L"CreationTime", 1);
    for (const wchar_t* key : {L"CopyPermissions", L"AllowJunctions", L"CopySummary", L"EmptyDirs"}) ini->WriteInteger(r, key, 0);
    ini->WriteInteger(r, L"UnCompress", unCompress);
    ini->WriteInteger(r, L"NoDecrypt", 0);
    // The password key is written empty, so task.CryptPwd does not reach the restore file.
    ini->WriteString(r, L"Password", L"");
    ini->WriteInteger(r, L"SecurityCopies", 0);
    ini->WriteInteger(r, L"BakSecMode", 0);
    ini->WriteInteger(r, L"BakDirs", 1);
    ini->WriteInteger(r, L"BakFiles", 1);
    ini->WriteString(r, L"BakPrefix", L"~");
    ini->WriteString(r, L"BakSuffix", L"bak");
    ini->WriteInteger(r, L"SyncSecMode", 0);
    ini->WriteInteger(r, L"SyncDirs", 1);
    ini->WriteInteger(r, L"SyncFiles", 1);
    ini->WriteString(r, L"SyncPrefix", L"_");
    ini->WriteString(r, L"SyncSuffix", L"sync");
    // An old value would outlast the rewrite, so this key has to be removed by name.
    ini->DeleteKey(r, L"DirPrefix");
    ini->WriteString(r, L"DriveId", task.DriveId);
    ini->WriteInteger(r, L"Timespan", 2);
    ini->WriteInteger(r, L"IgnoreDst", 1);
    ini->WriteInteger(r, L"FtpBackup", 0);
    ini->Commit();
}

void WriteProfileIndexFile(const std::wstring& dir, const std::wstring& profile, const std::wstring& mailDir) {
    auto ini = TUnicodeIniFile::CreateForWrite(WithoutTrailingBackslash(dir) + L"\\" + L"bu-profiles.ini", false);
    // The profile key is the section's name, so one file can hold the paths of several profiles
    // and this call sets just one of them.
    ini->WriteString(profile, L"Path", mailDir);
    ini->Commit();
}

std::wstring ReadProfileIndexFile(const std::wstring& fileName, const std::wstring& profile) {
    try {
        return TUnicodeIniFile::CreateForRead(fileName)->ReadString(profile, L"Path", L"");
    } catch (...) {
        // The caller gets the same empty text as for a profile without an entry and cannot tell
        // the two cases apart.
        return {};
    }
}
