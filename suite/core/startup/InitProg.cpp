/*
 * Establishes the identity of the running program: its folder and name come from the executable's
 * path during static initialisation, its version record from the file's version information or,
 * failing that, from the caller's values. InitProgramInfo builds the title on top of
 * InitProgramInfoEx, which fills VersionInfo. GetProgramVersionText uses that record once it holds
 * a version and asks the file before then. CfgSubDir and CfgFileName are only defined here and
 * stay empty until start-up sets them.
 */
#include "suite/core/startup/InitProg.h"

#include <windows.h>

#include "platform/i18n/Translate.h"
#include "platform/runtime/datetime/DateTimeFormat.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/SystemString.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/system/WinShell.h"

namespace {

std::wstring ExePath() {
    return rtl::ModuleFileName();
}

std::wstring FolderOfExe() {
    std::wstring path = ExePath();
    // Without a backslash rfind gives npos, and npos + 1 wraps to 0: the folder is then empty, and
    // NameOfExe starts from the whole text.
    return path.substr(0, path.rfind(L'\\') + 1);
}

std::wstring NameOfExe() {
    std::wstring path = ExePath();
    std::wstring name = path.substr(path.rfind(L'\\') + 1);
    std::size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

}  // namespace

// Static initialisers in other source files may run before these two, so they cannot rely on them.
std::wstring PrgPath = FolderOfExe();
std::wstring PrgName = NameOfExe();
std::wstring CfgSubDir;
std::wstring CfgFileName;
TFileVersionInfo VersionInfo;

std::wstring GetAppDataFolder() { return GetUserAppDataFolder(); }

std::wstring GetAppDataSubFolder(const std::wstring& subFolder, bool create) {
    std::wstring base = GetAppDataFolder();
    if (base.empty()) return PrgPath;
    std::wstring folder = base + L'\\' + subFolder;
    if (create && !ForceDirectories(folder)) return PrgPath;
    return folder;
}

std::wstring GetDocumentsFolder() { return GetShellDocumentsFolder(); }
std::wstring GetProgramsFolder() { return GetProgramFilesFolder(0); }

std::wstring MakeVersionText(const std::wstring& version, int count) {
    std::wstring kept;
    std::size_t start = 0;
    for (int field = 0; field < count && start <= version.size(); ++field) {
        std::size_t dot = version.find(L'.', start);
        std::wstring part = version.substr(start, dot == std::wstring::npos ? std::wstring::npos : dot - start);
        kept += (field ? L"." : L"") + part;
        if (dot == std::wstring::npos) break;
        start = dot + 1;
    }
    return _(L"Version") + L" " + kept;
}

std::wstring GetProgramVersionText(int count, const std::wstring& defaultText) {
    if (!VersionInfo.Version.empty()) return MakeVersionText(VersionInfo.Version, count);
    return MakeVersionText(GetShortFileVersion(ExePath(), defaultText), count);
}

void InitProgramInfoEx(const std::wstring& name, const std::wstring& version, const std::wstring& copyright,
                       int count, std::wstring& progName, std::wstring& versionSuffix, std::wstring& dateText) {
    std::wstring exe = ExePath();
    if (ReadFileVersionInfo(exe, VersionInfo)) {
        if (VersionInfo.InternalName.empty()) VersionInfo.InternalName = name;
    } else {
        VersionInfo.InternalName = name;
        VersionInfo.Version = version;
        VersionInfo.Copyright = copyright;
    }
    // Must follow the filling of VersionInfo above, because GetProgramVersionText reads Version
    // from it. A comment text read from the executable is overwritten.
    VersionInfo.Comments = GetProgramVersionText(count, L"0.0.0.0");
    progName = VersionInfo.InternalName;
    versionSuffix = L" (" + VersionInfo.Comments + L")";
    dateText.clear();
    WIN32_FILE_ATTRIBUTE_DATA data{};
    FILETIME local{};
    SYSTEMTIME time{};
    // dateText stays empty if one of these steps fails. The conversion to local time makes it the
    // user's calendar day, not the UTC one.
    if (sysfile::AttributeData(exe, data) &&
        FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) && FileTimeToSystemTime(&local, &time))
        dateText = rtl::DateToStr(rtl::SystemTimeToDateTime(time));
}

void InitProgramInfo(const std::wstring& name, const std::wstring& version, const std::wstring& copyright,
                     int /*reserved*/, int count, std::wstring& title, std::wstring& dateText) {
    std::wstring progName, suffix;
    InitProgramInfoEx(name, version, copyright, count, progName, suffix, dateText);
    title = progName + suffix;
}
