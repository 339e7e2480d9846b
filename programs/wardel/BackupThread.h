#pragma once
// The backup of one monitored folder's pending files: each file copied by the combined copy
// thread (plain, gzip or zip) into the destination, older versions kept under ".bak-" names,
// one log line per file handed to the main thread.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/runtime/threads/Thread.h"
#include "programs/wardel/MonTask.h"

// What the backup of one folder needs, taken from the folder when its run starts.
struct TBackupJob {
    int Id = 0;                // folder number, 1-based
    std::wstring Task;         // task file name without path
    std::wstring DestDir;      // with trailing backslash, volume already resolved
    std::wstring SourceDir;    // the monitored folder
    std::wstring DrvId;        // drive-folder prefix; empty: none
    std::wstring NoComp;       // comma list of extensions not to compress
    int Compress = 0;          // 0 none, 1 gzip, 2 zip
    int Retain = 0;
};

// Name inserted before the extension: "C:\B\report.docx" with ".bak-1" gives "C:\B\report.bak-1.docx".
std::wstring AddSuffixBeforeExt(const std::wstring& fileName, const std::wstring& suffix);

// One file's outcome: its log line, its name and whether it was backed up.
struct TFileResult {
    std::wstring Line;
    std::wstring Name;
    bool Ok = false;
};

class TBackupThread {
public:
    // The thread starts at once.
    TBackupThread(TBackupJob job, const TMatchList& files);
    ~TBackupThread();

    bool Finished() const { return thread_->Done(); }
    // Ends the run after the file being copied; the names not reached get no result.
    void Terminate() { thread_->Terminate(); }
    HANDLE DoneEvent() const { return thread_->DoneEvent(); }
    // The outcomes since the last call, in list order. The thread never waits for the main
    // thread: with thousands of files a round trip per file would cost more than the copies.
    std::vector<TFileResult> TakeResults();

private:
    void Execute(rtl::Thread& self);
    // The copy-engine result for one name, and the renames made for versions in `kept`.
    std::uint32_t BackupFile(const std::wstring& name, int& kept);
    // The run's folder for copies not yet complete, below `folder` (made once, removed at the
    // end of the run); empty when it cannot be made.
    std::wstring WorkFolder(const std::wstring& folder);

    TBackupJob job_;
    TMatchList files_;
    TMatchList noComp_;
    std::mutex resultsLock_;
    std::vector<TFileResult> results_;
    std::vector<std::wstring> workFolders_;
    std::unique_ptr<rtl::Thread> thread_;
};
