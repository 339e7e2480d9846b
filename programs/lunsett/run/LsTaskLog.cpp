/*
 * Works out where the log of a backup task lies by reading the task file and never opening the log
 * itself. The name passes through three stages: taken from the file or built from the program's
 * name, placeholders filled in, then joined to a folder if it is still relative.
 */
#include "programs/lunsett/run/LsTaskLog.h"

#include <windows.h>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/datetime/DateTime.h"
#include "platform/runtime/files/FileNameParts.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/TextReplace.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/paths/VolumePaths.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/settings/IniFileUtils.h"
#include "suite/core/text/StringUtils.h"

namespace lunsett {
namespace {

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) { return rtl::FindTextNoCase(text, prefix) == 0; }

// The comparison with INVALID_FILE_ATTRIBUTES is essential: that value has all bits set, the
// directory bit included, so a missing path would otherwise pass as a folder.
bool DirectoryExists(const std::wstring& dir) {
    const DWORD attr = dir.empty() ? INVALID_FILE_ATTRIBUTES : sysfile::Attributes(dir);
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::wstring ReadTaskLogName(const std::wstring& taskFile, const std::wstring& cvPath, const std::wstring& logDir) {
    if (taskFile.empty() || sysfile::Attributes(taskFile) == INVALID_FILE_ATTRIBUTES) return L"";
    std::wstring name;
    try {
        auto ini = TUnicodeIniFile::CreateForRead(taskFile);
        name = ini->ReadString(L"Global", L"LogName", L"");
        if (name.empty()) {
            // Without the backup program found, its usual name stands for it.
            name = RemoveExt(rtl::ExtractFileName(cvPath.empty() ? std::wstring(L"Corvex.exe") : cvPath)) + L".log";
        } else {
            // The task's own name goes in first: for "D:\T\daily.tsk", "%taskname%.log" becomes
            // "daily.log".
            name = rtl::ReplaceTextNoCase(name, L"%taskname%", RemoveExt(rtl::ExtractFileName(taskFile)));
            std::wstring dest = ini->ReadString(L"Global", L"Destination", L"");
            // The destination is expanded only when the name starts with it and it is a valid
            // volume path; otherwise it is handed on as read.
            if (StartsWithNoCase(name, L"%dest%") && IsValidVolumePath(dest))
                dest = ReplaceDestPlaceholders(ExpandVolumePath(dest, false), ini->ReadString(L"Dir000", L"Volume", L""),
                                               ini->ReadInteger(L"Global", L"BackupCount", 1));
            // The time of the last backup is not known here; now stands for it.
            name = ReplaceLogNamePlaceholders(name, dest, rtl::Now());
        }
    } catch (const rtl::Exception&) {
        // A task file that cannot be read names no log of its own.
        return L"";
    }
    // A name that still starts with %dest% is returned unresolved, since joining it to a log
    // folder would give a path that means something else.
    if (IsAbsolutePath(name) || StartsWithNoCase(name, L"%dest%")) return name;
    return JoinPath(DirectoryExists(logDir) ? logDir : GetDefaultLogDir(), name);
}

}  // namespace lunsett
