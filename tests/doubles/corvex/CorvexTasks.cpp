// The stand-in's backup and restore work: real copies in the backup program's layout.
#include <windows.h>
#include <shlwapi.h>

#include <filesystem>
#include <vector>

#include "platform/runtime/datetime/DateTime.h"
#include "platform/runtime/datetime/DateTimeFormat.h"
#include "platform/runtime/files/MemIniFile.h"
#include "suite/core/paths/PlaceHolders.h"
#include "suite/core/paths/VolumePaths.h"
#include "suite/core/settings/IniFileUtils.h"
#include "tests/doubles/corvex/CorvexWork.h"

namespace fs = std::filesystem;

namespace corvex {
namespace {

// Cuts the list at each separator and drops empty pieces, so "a,,b" gives a and b, and an empty
// list gives no items. Spaces around an item stay part of it.
std::vector<std::wstring> Split(const std::wstring& list, wchar_t sep) {
    std::vector<std::wstring> items;
    std::size_t start = 0;
    // The last piece ends at list.size(), so start then becomes size + 1 and the loop stops. For
    // "a,b" start runs 0, 2, 4.
    while (start <= list.size()) {
        std::size_t end = list.find(sep, start);
        if (end == std::wstring::npos) end = list.size();
        std::wstring item = list.substr(start, end - start);
        if (!item.empty()) items.push_back(item);
        start = end + 1;
    }
    return items;
}

// Wildcard match without regard to case. With no masks nothing matches, so a missing filter leaves
// nothing out.
bool Matches(const std::wstring& name, const std::vector<std::wstring>& masks) {
    for (const std::wstring& m : masks)
        if (PathMatchSpecW(name.c_str(), m.c_str())) return true;
    return false;
}

bool HasExtension(const fs::path& file, const std::vector<std::wstring>& exts) {
    std::wstring ext = file.extension().wstring();
    // Without this return, ext.c_str() + 1 below would point past the end of an empty string. The
    // + 1 skips the dot, so the list holds "zip", not ".zip".
    if (ext.empty()) return false;
    for (const std::wstring& e : exts)
        if (_wcsicmp(ext.c_str() + 1, e.c_str()) == 0) return true;
    return false;
}

struct CopyMode {
    bool compress, asZip;
    std::vector<std::wstring> noCompTypes;
};

// An error from creating the folder is not looked at, because the write that follows then fails
// and returns false. The archive suffix is added to the full name: a.txt becomes a.txt.gz, so that
// RunRestore gets a.txt back by taking the stem.
bool StoreFile(const fs::path& file, const fs::path& folder, const CopyMode& mode) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::wstring name = file.filename().wstring();
    if (mode.compress && !HasExtension(file, mode.noCompTypes)) {
        if (mode.asZip) return WriteZipOfFile(file.wstring(), (folder / (name + L".zip")).wstring());
        return WriteGzipOfFile(file.wstring(), (folder / (name + L".gz")).wstring());
    }
    return CopyFileW(file.c_str(), (folder / name).c_str(), FALSE) != FALSE;
}

// Copies one [DirNNN] source; false when a file could not be copied.
bool BackupFolder(const rtl::MemIniFile& ini, const std::wstring& section, const fs::path& target,
                  const CopyMode& mode, TaskLog& log) {
    fs::path source(ini.ReadString(section, L"Source", L""));
    std::vector<std::wstring> dirMasks = Split(ini.ReadString(section, L"DirFilter", L""), L',');
    std::vector<std::wstring> fileMasks;
    // The file masks count only in mode 2 and are split at '|', while the other lists use commas.
    // In other modes the mask list stays empty and excludes nothing.
    if (ini.ReadInteger(section, L"FilterMode", 0) == 2) fileMasks = Split(ini.ReadString(section, L"Filter", L""), L'|');
    std::vector<std::wstring> excluded;
    if (ini.ReadInteger(section, L"BackupMode", 0) == 1) excluded = Split(ini.ReadString(section, L"Exclude", L""), L',');
    bool ok = true;
    std::error_code ec;
    fs::recursive_directory_iterator it(source, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        std::wstring name = p.filename().wstring();
        if (it->is_directory()) {
            // The folder is not entered, so its whole subtree is left out. This must be set before
            // the loop's increment, which would otherwise descend.
            if (Matches(name, dirMasks)) it.disable_recursion_pending();
            continue;
        }
        if (Matches(name, fileMasks) || HasExtension(p, excluded)) continue;
        // For a file directly in the source the relative path is ".", which lexically_normal
        // removes. Folders are made in StoreFile, so an empty source folder does not appear in the
        // target.
        fs::path folder = target / fs::relative(p.parent_path(), source);
        if (!StoreFile(p, folder.lexically_normal(), mode)) {
            log.Error(L"Could not copy " + p.wstring());
            ok = false;
        }
    }
    return ok;
}

}  // namespace

// Returns 0 when no copy failed, 2 without a usable destination, 3 without a usable source, 4 when
// a copy failed and 6 on an exception.
DWORD RunBackup(const std::wstring& task) {
    try {
        rtl::MemIniFile ini(task);
        TaskLog log(task, ini.ReadString(L"Global", L"LogName", L""), L"Backup");
        int counter = ini.ReadInteger(L"Global", L"BackupCount", 0);
        std::wstring dest = ReplaceDatePlaceholders(ini.ReadString(L"Global", L"Destination", L""), counter);
        std::error_code ec;
        // The result of create_directories is false for a folder that is already there, so it is
        // ignored and is_directory decides.
        if (dest.empty() || (fs::create_directories(dest, ec), !fs::is_directory(dest))) {
            log.Error(L"Destination path not found: " + dest);
            return 2;
        }
        CopyMode mode{ini.ReadBool(L"Global", L"Compress", false), ini.ReadBool(L"Global", L"CompressAsZip", false),
                      Split(ini.ReadString(L"Global", L"NoCompTypes", L""), L',')};
        std::wstring driveId = ini.ReadString(L"Global", L"DriveId", L"Drv");
        int dirCount = ini.ReadInteger(L"Global", L"DirCount", 0);
        bool anySource = false, allCopied = true;
        for (int n = 0; n < dirCount; ++n) {
            wchar_t section[16];
            swprintf(section, 16, L"Dir%03d", n);
            if (!ini.ReadBool(section, L"Enabled", true)) continue;
            std::wstring source = ini.ReadString(section, L"Source", L"");
            if (source.empty() || !fs::is_directory(source)) {
                log.Error(L"Source directory not found: " + source);
                continue;
            }
            anySource = true;
            fs::path target = fs::path(dest) / BackupFolderName(driveId, source);
            if (!BackupFolder(ini, section, target.lexically_normal(), mode, log)) allCopied = false;
        }
        // Leaves before the task file is written, so a run without a source does not raise
        // BackupCount.
        if (!anySource) return 3;
        // Reached after failed copies too, so the counter also rises with result 4. The
        // destination above was expanded with the old counter.
        auto out = TUnicodeIniFile::CreateForWrite(task, false);
        out->WriteInteger(L"Global", L"BackupCount", counter + 1);
        out->WriteString(L"Global", L"LastBackup", rtl::DateTimeToStr(rtl::Now()));
        out->WriteString(L"Global", L"CorvexRun", L"stand-in");
        out->Commit();
        return allCopied ? 0 : 4;
    } catch (...) {
        return 6;
    }
}

DWORD RunRestore(const std::wstring& task) {
    try {
        rtl::MemIniFile ini(task);
        TaskLog log(task, ini.ReadString(L"Restore", L"LogName", L""), L"Restore");
        fs::path source(ini.ReadString(L"Restore", L"Source", L""));
        fs::path target(ini.ReadString(L"Restore", L"DestDir", L""));
        int unCompress = ini.ReadInteger(L"Restore", L"UnCompress", 0);
        // 0 copies files as they are, 1 unpacks .gz and 3 unpacks .zip. A bad value returns here,
        // before ClearDest can remove anything.
        if (unCompress != 0 && unCompress != 1 && unCompress != 3) {
            log.Error(L"Invalid task configuration: UnCompress " + std::to_wstring(unCompress));
            return 6;
        }
        std::error_code ec;
        if (source.empty() || !fs::is_directory(source)) {
            log.Error(L"Source directory not found: " + source.wstring());
            return 3;
        }
        if (target.empty() || (fs::create_directories(target, ec), !fs::is_directory(target))) {
            log.Error(L"Destination path not found: " + target.wstring());
            return 2;
        }
        // Runs after both folders were checked, so a wrong source path does not empty the target.
        // The target folder itself stays.
        if (ini.ReadBool(L"Restore", L"ClearDest", false))
            for (const auto& entry : fs::directory_iterator(target)) fs::remove_all(entry.path(), ec);
        bool ok = true;
        for (fs::recursive_directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
            fs::path folder = (target / fs::relative(it->path().parent_path(), source)).lexically_normal();
            std::error_code made;
            fs::create_directories(folder, made);
            if (it->is_directory()) continue;
            std::wstring name = it->path().filename().wstring(), ext = it->path().extension().wstring();
            // An archive of the other kind is copied unchanged. The zip call gets the folder, the
            // gzip call the full name without .gz.
            bool done;
            if (unCompress == 3 && _wcsicmp(ext.c_str(), L".zip") == 0)
                done = ExtractZipOfFile(it->path().wstring(), folder.wstring());
            else if (unCompress == 1 && _wcsicmp(ext.c_str(), L".gz") == 0)
                done = ExtractGzipFile(it->path().wstring(), (folder / it->path().stem()).wstring());
            else
                done = CopyFileW(it->path().c_str(), (folder / name).c_str(), FALSE) != FALSE;
            if (!done) {
                log.Error(L"Could not restore " + it->path().wstring());
                ok = false;
            }
        }
        return ok ? 0 : 4;
    } catch (...) {
        return 6;
    }
}

}  // namespace corvex
