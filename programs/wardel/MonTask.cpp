/*
 * Reads a backup task file and decides from it which changed files of one folder count.
 * CheckTaskFile tells whether a task file can be used and lists its source folders;
 * LoadTaskSettings finds the section whose source is the task's folder and fills destination,
 * compression and filters. Passes then judges names by those filters, so it needs a successful
 * load first. A file that cannot be opened comes back as a code or a log line, not as an
 * exception.
 */
#include "programs/wardel/MonTask.h"

#include <windows.h>

#include "platform/i18n/Translate.h"
#include "platform/runtime/files/FileNameParts.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/TextCase.h"
#include "platform/runtime/text/TextReplace.h"
#include "programs/wardel/BackupThread.h"
#include "programs/wardel/DirWatch.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/settings/IniCounts.h"
#include "suite/core/settings/IniFileUtils.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/fileengine/readside/filter/FileMask.h"

namespace {

bool DirExists(const std::wstring& dir) {
    DWORD attr = sysfile::Attributes(dir);
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

// Three digits are a minimum: 7 gives Dir007 and 1000 gives Dir1000.
std::wstring DirSection(int i) {
    wchar_t text[16];
    swprintf(text, 16, L"Dir%03d", i);
    return text;
}

std::wstring SubDirKey(int j) {
    wchar_t key[16];
    swprintf(key, 16, L"SubDir%03d", j);
    return key;
}

// A destination placeholder other than "%hour%".
bool HasPlaceholder(const std::wstring& dest) {
    std::wstring d = AppendPathDelimiter(dest);
    if (!MatchesFileMask(L"*%*%*", d)) return false;
    // The hour placeholder is allowed and taken out before the second test: D:\%hour%\%day% still
    // has a pair of percent signs left and counts, D:\%hour% alone does not.
    return MatchesFileMask(L"*%*%*", rtl::ReplaceTextNoCase(d, L"%hour%", L""));
}

std::wstring Unquote(std::wstring s) {
    if (s.size() >= 2 && s.front() == L'"' && s.back() == L'"') s = s.substr(1, s.size() - 2);
    return s;
}

// The path part ("Sub\Deeper\", empty for a file directly in the folder).
bool MatchesSubDirList(const TMatchList& list, const std::wstring& path) {
    // Files directly in the folder belong to no listed sub-folder: include mode drops them,
    // exclude mode keeps them.
    if (path.empty()) return false;
    for (const auto& item : list.Items())
        if (MatchesFileMask(item.text + L"*", path)) return true;
    return false;
}

// One matching folder name anywhere in the path is enough: Sub\Deeper tests Sub, then Deeper.
// Empty parts are skipped.
bool MatchesDirFilter(TTextFilter& filter, const std::wstring& path) {
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find(L'\\', start);
        if (end == std::wstring::npos) end = path.size();
        if (end > start && filter.MatchesFilter(path.substr(start, end - start))) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

TMonTask::TMonTask(std::wstring task, std::wstring dir) : BuTask(std::move(task)), Dir(std::move(dir)) {}
// Defined here, where the watch and the backup thread are complete types, as their unique_ptr
// members require.
TMonTask::~TMonTask() = default;

// Goes by which objects are held, not by what they are doing: a finished backup thread still
// counts as rsBackup until it is released.
TRunStatus TMonTask::GetRunStatus() const {
    if (!DirWatch) return rsOff;
    return BuThread ? rsBackup : rsWatch;
}

bool TMonTask::Passes(const std::wstring& relName) {
    std::wstring path = rtl::ExtractFilePath(relName);
    std::wstring file = rtl::ExtractFileName(relName);
    std::wstring ext = ExtractExt(file);
    if (!ext.empty() && ext[0] == L'.') ext.erase(0, 1);
    // With doc listed, include mode passes doc and drops txt; exclude mode does the reverse. An
    // empty include list passes nothing.
    bool pass = (MonFilter.ExtList.IndexOf(ext) < 0) != MonFilter.IncludeExts;
    pass = pass && MonFilter.FileFilter.MatchesFilter(file);
    // An empty list sets no limit. With both sub-folder rules in use, include mode needs a match
    // in each and exclude mode a match in neither.
    if (!MonFilter.SubDirList.Empty())
        pass = pass && (MatchesSubDirList(MonFilter.SubDirList, path) == MonFilter.IncludeSubDirs);
    if (MonFilter.SubDirFilter.Mode() != fmOff)
        pass = pass && (MatchesDirFilter(MonFilter.SubDirFilter, path) == MonFilter.IncludeSubDirs);
    return pass;
}

int CheckTaskFile(const std::wstring& fileName, rtl::StringList<int>* sources) {
    if (sysfile::Attributes(fileName) == INVALID_FILE_ATTRIBUTES) return 2;
    std::unique_ptr<TUnicodeIniFile> ini;
    try {
        ini = TUnicodeIniFile::CreateForRead(fileName);
    } catch (const std::exception&) {
        return 3;
    }
    if (ini->ReadBool(L"Global", L"FtpBackup", false) || ini->ReadInteger(L"Global", L"DestMode", 0) > 1 ||
        ini->ReadInteger(L"Global", L"Encrypt", 0) != 0 || HasPlaceholder(ini->ReadString(L"Global", L"Destination", L"")))
        return 1;
    if (sources) {
        // A task without declared folders is unusable. Declared folders that do not exist are just
        // left out and do not change the result.
        const int declared = ini->ReadInteger(L"Global", L"DirCount", 0);
        if (declared <= 0) return 1;
        for (int i : NumberedEntries(declared, -1, ini->ReadSections(), L"Dir", DirSection)) {
            std::wstring source = ini->ReadString(DirSection(i), L"Source", L"");
            if (!source.empty() && DirExists(source)) sources->Add(source, i);
        }
    }
    return 0;
}

TMonTaskStatus LoadTaskSettings(TMonTask& task, const std::wstring& defDriveId, const std::wstring& defNoCompress,
                                const std::function<void(const std::wstring&)>& log) {
    // Failures leave through here before any setting is read into the task, so it keeps its
    // earlier ones; only MonStatus changes.
    auto invalid = [&](const std::wstring& line) {
        log(line);
        task.MonStatus = mtInvalid;
        return mtInvalid;
    };
    std::unique_ptr<TUnicodeIniFile> ini;
    try {
        ini = TUnicodeIniFile::CreateForRead(task.BuTask);
    } catch (const std::exception& e) {
        std::string what = e.what();
        return invalid(task.BuTask + L": " + std::wstring(what.begin(), what.end()));
    }
    int found = -1;
    for (int i : NumberedEntries(ini->ReadInteger(L"Global", L"DirCount", 0), -1, ini->ReadSections(), L"Dir", DirSection))
        if (found < 0 && rtl::AnsiSameText(ini->ReadString(DirSection(i), L"Source", L""), task.Dir)) found = i;
    if (found < 0) return invalid(SafeFormat(_(L"Directory \"%s\" not specified in %s!"), {task.Dir, task.BuTask}));
    if (!DirExists(task.Dir)) return invalid(SafeFormat(_(L"Directory \"%s\" not found!"), {task.Dir}));
    const std::wstring dir = DirSection(found);

    task.DestDir = AppendPathDelimiter(ini->ReadString(L"Global", L"Destination", L""));
    task.DestMode = ini->ReadInteger(L"Global", L"DestMode", 0);
    task.DrvId = task.DestMode == 0 ? ini->ReadString(L"Global", L"DriveId", defDriveId) : L"";
    task.Compress = !ini->ReadBool(L"Global", L"Compress", false) ? 0
                    : ini->ReadBool(L"Global", L"CompressAsZip", false) ? 2
                                                                       : 1;
    std::wstring noComp = ini->ReadString(L"Global", L"NoCompTypes", L"");
    // A lone # means that no type is exempt; an empty value takes the program-wide default.
    task.NoCompCommaText = noComp == L"#" ? L"" : noComp.empty() ? defNoCompress : noComp;

    TMonFilter& mf = task.MonFilter;
    mf.FileFilter.SetRegular(ini->ReadBool(dir, L"Regular", false));
    mf.FileFilter.SetMode(static_cast<TFilterMode>(ini->ReadInteger(dir, L"FilterMode", 0)));
    std::wstring filter = ini->ReadString(dir, L"Filter", mf.FileFilter.MatchAll());
    if (filter == L"*.*") filter = mf.FileFilter.MatchAll();
    try {
        mf.FileFilter.SetFilter(filter);
    } catch (const EFilterError&) {
    }
    // A plain * limits nothing, so the filter is switched off; the same text as a regular
    // expression is left alone.
    if (!mf.FileFilter.Regular() && mf.FileFilter.Filter() == L"*") mf.FileFilter.SetMode(fmOff);

    int backupMode = ini->ReadInteger(dir, L"BackupMode", 0);
    mf.IncludeExts = backupMode == 0;
    mf.ExtList.Clear();
    mf.ExtList.SetCommaText(ini->ReadString(dir, backupMode == 0 ? L"Include" : L"Exclude", L""));
    mf.IncludeSubDirs = ini->ReadBool(dir, L"IncludeDirs", false);
    const int declaredSubs = ini->ReadInteger(dir, L"SubCount", 0);
    if (declaredSubs > 0) {
        mf.SubDirList.Clear();
        for (int j : NumberedEntries(declaredSubs, -1, ini->ReadSection(dir), L"SubDir", SubDirKey)) {
            std::wstring sub = Unquote(ini->ReadString(dir, SubDirKey(j), L""));
            // Passes compares with paths relative to the folder, so absolute entries could not
            // match and are dropped.
            if (!sub.empty() && !IsAbsolutePath(sub)) mf.SubDirList.Add(sub);
        }
    }
    mf.SubDirFilter.SetRegular(false);
    std::wstring dirFilter = ini->ReadString(dir, L"DirFilter", L"");
    if (!dirFilter.empty()) {
        // One leading # marks a regular expression, two stand for a plain filter that starts with
        // #: #a.b becomes the expression a.b, ##tmp becomes plain #tmp. Commas turn into bars, so
        // tmp,cache becomes tmp|cache.
        if (dirFilter.size() > 1 && dirFilter[0] == L'#' && dirFilter[1] != L'#') mf.SubDirFilter.SetRegular(true);
        if (dirFilter[0] == L'#') dirFilter.erase(0, 1);
        for (auto& c : dirFilter)
            if (c == L',') c = L'|';
        mf.SubDirFilter.SetMode(fmInclude);
        try {
            mf.SubDirFilter.SetFilter(dirFilter);
        } catch (const EFilterError&) {
        }
    } else {
        mf.SubDirFilter.SetMode(fmOff);
    }
    // MonStatus is not set on success; it keeps the value it had.
    return mtEnabled;
}

// The conditions named are those CheckTaskFile tests, so the two must change together.
std::wstring InvalidTaskMessage(const std::wstring& fileName) {
    return SafeFormat(_(L"The backup task \"%s\" has invalid settings!"), {fileName}) + L"\r\n" +
           _(L"The following conditions must be met for Wardel:") + L"\r\n" + _(L"Backup method") + L": " +
           _(L"Separate files") + L" - " + _(L"Separate directories for drives") + L"\r\n" + _(L"or") + L" " +
           _(L"Original full directory structure") + L", " + _(L"no FTP, no encryption, no placeholders");
}
