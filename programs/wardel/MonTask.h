#pragma once
// A monitored folder: a folder bound to a backup task file of the backup program, the task's
// destination and compression, the selection rules for files and sub-folders, and the names
// of the changed files that wait for the next backup.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/runtime/text/StringList.h"
#include "suite/fileengine/readside/filter/TextFilter.h"

class TDirectoryWatch;
class TBackupThread;

// Sorted, case-insensitive, without duplicates.
struct TMatchList : rtl::StringList<> {
    TMatchList() : rtl::StringList<>(true, rtl::Duplicates::Ignore) {}
};

enum TMonTaskStatus { mtEnabled = 0, mtDisabled = 1, mtInvalid = 2 };
enum TRunStatus { rsOff, rsWatch, rsBackup, rsNone };

struct TMonFilter {
    bool IncludeSubDirs = false;
    bool IncludeExts = false;
    TMatchList SubDirList;
    TMatchList ExtList;
    TTextFilter SubDirFilter{false, true};
    TTextFilter FileFilter{true, true};
};

class TMonTask {
public:
    TMonTask(std::wstring task, std::wstring dir);
    ~TMonTask();

    TRunStatus GetRunStatus() const;
    // Whether a changed file (relative to Dir) passes the task's selection rules.
    bool Passes(const std::wstring& relName);

    TMonTaskStatus MonStatus = mtEnabled;
    std::wstring BuTask;
    std::wstring Dir;
    std::wstring DestDir;
    std::wstring DrvId;
    std::wstring NoCompCommaText;
    int ErrCount = 0;
    int DestMode = 0;
    int Compress = 0;
    int RetainBak = 0;
    TMonFilter MonFilter;
    TMatchList FileList;
    std::unique_ptr<TDirectoryWatch> DirWatch;
    std::unique_ptr<TBackupThread> BuThread;
    // The names the running thread was given; they go back to FileList when it cannot finish.
    TMatchList InFlight;
    // When the watch last (re)started: the baseline of a rescan after lost notices.
    unsigned long long WatchSince = 0;
    // When the pending files were last handed to a backup: a rescan takes only what changed
    // after it. The write times those files had then (upper-case names; only the ones written
    // just before, inside a rescan's margin for coarse file times) keep them from being taken
    // again when they did not change since.
    unsigned long long LastHandOver = 0;
    std::map<std::wstring, unsigned long long> HandedOver;
    // The watch broke (folder gone, worker ended): reported once, retried at every tick.
    bool WatchLost = false;
};

// 0 usable, 1 settings not usable here, 2 file missing, 3 file unreadable. With `sources`, the
// existing source folders (object: the DirNNN index) are listed, and no source makes it 1.
int CheckTaskFile(const std::wstring& fileName, rtl::StringList<int>* sources);

// Fills the task from its file; mtEnabled or mtInvalid (then MonStatus is mtInvalid too).
// Problems go to `log`. `defDriveId` and `defNoCompress` are the program-wide defaults.
TMonTaskStatus LoadTaskSettings(TMonTask& task, const std::wstring& defDriveId, const std::wstring& defNoCompress,
                                const std::function<void(const std::wstring&)>& log);

std::wstring InvalidTaskMessage(const std::wstring& fileName);
