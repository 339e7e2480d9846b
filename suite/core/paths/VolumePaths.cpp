/*
 * Turns paths that name a drive by its volume label into paths on the drive that carries the label
 * now, and back, and fills placeholders in destination and log names. ResolveVolumePath does the
 * search; the expand, check and make functions and the %volume% log placeholder act on its result
 * of 0, 1 or 2. GetTaskLogFileName joins both halves: it reads a task's ini file, expands the
 * destination and puts it into the log name. The folder functions at the end work on text and do
 * not touch a disk.
 */
#include "suite/core/paths/VolumePaths.h"

#include <windows.h>

#include "platform/i18n/Translate.h"
#include "platform/runtime/datetime/DateTimeParse.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/files/FileNameParts.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/format/Format.h"
#include "platform/runtime/text/TextReplace.h"
#include "suite/core/settings/BuConsts.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/settings/IniFileUtils.h"
#include "suite/core/startup/LangUtils.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/paths/PlaceHolders.h"
#include "suite/core/startup/CoreMessages.h"
#include "suite/core/text/StringUtils.h"
#include "suite/core/system/WinApiUtils.h"
#include "suite/core/system/WinDevUtils.h"

namespace {

// Pads with zeros on the left and never cuts: Digits(7, 2) is "07", Digits(2024, 2) stays "2024".
// The size is tested first because width - text.size() is unsigned and would wrap around for a
// longer text.
std::wstring Digits(int value, int width) {
    std::wstring text = std::to_wstring(value);
    return text.size() < static_cast<std::size_t>(width) ? std::wstring(width - text.size(), L'0') + text : text;
}

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
    return rtl::FindTextNoCase(text, prefix) == 0;
}

std::wstring NameWithoutFolderAndExtension(const std::wstring& path) {
    return RemoveExt(rtl::ExtractFileName(path));
}

std::wstring VolumeNotFoundText(const std::wstring& label) {
    std::wstring format = _(L"Volume %s not found!") + L"\r\n" + _(L"Please insert medium!");
    try {
        return rtl::Format(format, {L"\"" + label + L"\""});
    } catch (const rtl::Exception&) {
        // The translation serves as the format string, so a bad placeholder in it can make Format
        // throw. The raw text is shown then, and the user still gets the question.
        return L"Format error: " + format;
    }
}

}  // namespace

std::uint8_t ResolveVolumePath(std::wstring& path, std::wstring& volume, bool ask) {
    volume.clear();
    if (path.empty()) return 2;
    if (path[0] != L':') return 0;
    // The label is quoted by ":"; the rest follows the "\" after it.
    std::wstring rest = path;
    std::wstring label = ReadNextQuotedItem(rest, L'\\', L':');
    std::wstring root = FindDriveByVolumeLabel(label, 0);
    // With ask set the user may insert the medium and retry until the label turns up or the
    // question is declined. An empty label is not asked about, since the message could not name a
    // medium.
    while (root.empty() && ask && !label.empty() && AskCoreRetry(VolumeNotFoundText(label)))
        root = FindDriveByVolumeLabel(label, 0);
    // Up to here only copies were changed, so on failure path is as the caller gave it and volume
    // is empty.
    if (root.empty()) return 2;
    // The separator after the label was consumed with it, so root has to end in "\": with BACKUP
    // on E:, ":BACKUP:\data" becomes "E:\" + "data".
    path = root + rest;
    volume = label;
    return 1;
}

// An absent volume gives the path back in its label form. A caller that needs a real drive path
// has to test IsValidVolumePath first, as GetTaskLogFileName does.
std::wstring ExpandVolumePath(const std::wstring& path, bool ask) {
    std::wstring resolved = path, volume;
    return ResolveVolumePath(resolved, volume, ask) == 2 ? path : resolved;
}

// An ordinary path passes without a look at the disk, because result 0 counts as valid; an empty
// path or a label that is not found fails.
bool IsValidVolumePath(const std::wstring& path) {
    std::wstring resolved = path, volume;
    return ResolveVolumePath(resolved, volume, false) != 2;
}

std::wstring MakeVolumePath(const std::wstring& path) {
    std::wstring resolved = path, volume;
    switch (ResolveVolumePath(resolved, volume, true)) {
    case 1:
        return resolved;
    case 0: {
        std::wstring drive = rtl::ExtractFileDrive(path);
        std::wstring label;
        // The drive must be exactly "X:" so that substr(2) starts at the backslash: "E:\data" on a
        // volume labelled BACKUP becomes ":BACKUP:\data".
        if (IsLocalDrivePath(path) && drive.size() == 2 && GetVolumeLabel(path, label) && !label.empty())
            return L":" + label + L":" + path.substr(2);
        ShowCoreErrorBox(_(L"No volume name available for ") + drive);
        return {};
    }
    default:
        // No error box here: for a named volume that is absent, the user has already declined the
        // retry question.
        return {};
    }
}

std::wstring ReplaceDestPlaceholders(const std::wstring& s, const std::wstring& volume, int counter) {
    std::wstring r = rtl::ReplaceTextNoCase(s, L"%volume%", volume);
    std::size_t pos = 0;
    for (;;) {
        std::size_t open = r.find(L'%', pos);
        if (open == std::wstring::npos) break;
        std::size_t close = r.find(L'%', open + 1);
        if (close == std::wstring::npos) break;
        std::wstring placeholder = r.substr(open, close - open + 1);
        std::wstring value = StartsWithNoCase(placeholder, L"%evar") ? GetEnvVarPlaceholderValue(placeholder) : L"";
        if (!value.empty()) {
            r = rtl::ReplaceTextNoCase(r, placeholder, value);
            // The scan goes on behind the inserted value, so a "%" inside an environment value
            // does not start another placeholder.
            pos = open + value.size();
        } else {
            // Anything else between two "%" stays in the text for the date pass below.
            pos = close + 1;
        }
    }
    return ReplaceDatePlaceholdersFmt(r, SuiteFormatSettings, counter);
}

std::wstring ReplaceLogNamePlaceholders(const std::wstring& name, const std::wstring& dest,
                                        rtl::TDateTime lastBackup) {
    rtl::DateParts date = rtl::DecodeDate(lastBackup);
    rtl::TimeParts time = rtl::DecodeTime(lastBackup);
    std::wstring r = name;
    // The value is computed only when its placeholder occurs, which spares the user, computer and
    // volume queries otherwise. The order of the calls matters: text put in by %dest% is still
    // searched for %drive% and %volume%, but no longer for the date placeholders.
    auto replace = [&r](const wchar_t* placeholder, auto valueOf) {
        if (rtl::FindTextNoCase(r, placeholder) != std::wstring::npos)
            r = rtl::ReplaceTextNoCase(r, placeholder, valueOf());
    };
    // For a last backup on 5 March 2024 at 07:08:09, %date% gives "2024-03-05", %time% "070809"
    // and %yam% "2024-03".
    replace(L"%date%", [&] { return Digits(date.year, 4) + L"-" + Digits(date.month, 2) + L"-" + Digits(date.day, 2); });
    replace(L"%time%", [&] { return Digits(time.hour, 2) + Digits(time.minute, 2) + Digits(time.second, 2); });
    replace(L"%yaw%", [&] { return YearAndWeekText(lastBackup); });
    replace(L"%yam%", [&] { return Digits(date.year, 4) + L"-" + Digits(date.month, 2); });
    replace(L"%year%", [&] { return Digits(date.year, 4); });
    replace(L"%username%", [] { return GetCurrentUserName(); });
    replace(L"%computername%", [] { return GetLocalComputerName(); });
    replace(L"%dest%", [&] { return dest; });
    replace(L"%drive%", [&] { return rtl::ExtractFileDrive(dest); });
    replace(L"%volume%", [&] {
        std::wstring resolved = dest, volume;
        std::uint8_t kind = ResolveVolumePath(resolved, volume, false);
        // A volume path supplies its own label, a local drive path the label read from the drive.
        // In other cases, such as an absent volume, the placeholder is replaced by nothing.
        if (kind == 1) return volume;
        std::wstring label;
        if (kind == 0 && IsLocalDrivePath(dest) && GetVolumeLabel(dest, label)) return label;
        return std::wstring();
    });
    return r;
}

std::wstring GetTaskLogFileName(const std::wstring& taskFile) {
    std::wstring logName = DefaultLogName;
    if (!taskFile.empty() && sysfile::Attributes(taskFile) != INVALID_FILE_ATTRIBUTES) {
        try {
            auto ini = TUnicodeIniFile::CreateForRead(taskFile);
            std::wstring name = ini->ReadString(L"Global", L"LogName", L"");
            if (!name.empty())
                logName = rtl::ReplaceTextNoCase(name, L"%taskname%", NameWithoutFolderAndExtension(taskFile));
            rtl::TDateTime when = 0;
            // A missing or unreadable time of the last backup counts as now.
            if (!rtl::TryStrToDateTime(ini->ReadString(L"Global", L"LastBackup", L""), when)) when = rtl::Now();
            std::wstring dest = ini->ReadString(L"Global", L"Destination", L"");
            // The destination's own placeholders are filled only when the log name starts with
            // %dest%; elsewhere its text goes in as stored. Nothing here asks for a medium, so
            // finding a log name opens no dialog.
            if (StartsWithNoCase(logName, L"%dest%") && IsValidVolumePath(dest))
                dest = ReplaceDestPlaceholders(ExpandVolumePath(dest, false), ini->ReadString(L"Dir000", L"Volume", L""),
                                               ini->ReadInteger(L"Global", L"BackupCount", 1));
            logName = ReplaceLogNamePlaceholders(logName, dest, when);
        } catch (const rtl::Exception&) {
            // An unreadable task file names no log of its own.
        }
    }
    if (IsAbsolutePath(logName)) return logName;
    return JoinPath(GetDefaultLogDir(), logName);
}

std::wstring GetDriveWord() { return StartsWithNoCase(LangCode, L"de") ? L"Lw" : L"Drv"; }

// "\\srv\share" becomes "srv\share\". "c:" gives "DrvC\" with the prefix "Drv" and "Drv_C\" with
// "Drv_?". With a colon anywhere in the path, its first character is taken as the drive letter, so
// the path has to begin with the drive.
std::wstring DriveToFolderName(const std::wstring& prefix, const std::wstring& path) {
    if (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\') {
        std::wstring rest = path.substr(2);
        return rest.empty() || rest.back() == L'\\' ? rest : rest + L'\\';
    }
    std::size_t colon = path.find(L':');
    if (colon == std::wstring::npos) return path.empty() || path.back() == L'\\' ? path : path + L'\\';
    wchar_t letter = static_cast<wchar_t>(towupper(path[0]));
    if (prefix.find(L'?') == std::wstring::npos) return prefix + letter + L'\\';
    std::wstring name = prefix;
    for (auto& c : name)
        if (c == L'?') c = letter;
    return name + L'\\';
}

// With the prefix "Lw", "c:\data\a.txt" splits into "c:" and "\data\a.txt" and becomes
// "LwC\data\a.txt". The leading backslashes go because the drive folder already ends with one.
std::wstring BackupFolderName(const std::wstring& prefix, const std::wstring& path) {
    std::wstring drive = rtl::ExtractFileDrive(path);
    std::wstring below = path.substr(drive.size());
    while (!below.empty() && below.front() == L'\\') below.erase(0, 1);
    return DriveToFolderName(prefix, drive) + below;
}
