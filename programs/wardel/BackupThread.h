#pragma once
// The backup of one monitored folder's pending files: each file copied by the combined copy
// thread (plain, gzip or zip) into the destination, older versions kept under ".bak-" names,
// one log line per file handed to the main thread.
#include <functional>
#include <memory>
#include <string>

#include "platform/runtime/Thread.h"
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

class TBackupThread {
public:
    // `onFile` runs on the main thread for each file: the log line, the name and whether it was
    // backed up. The thread starts at once.
    using FileDone = std::function<void(const std::wstring& line, const std::wstring& name, bool ok)>;
    TBackupThread(TBackupJob job, const TMatchList& files, FileDone onFile);
    ~TBackupThread();

    bool Finished() const { return thread_->Done(); }
    HANDLE DoneEvent() const { return thread_->DoneEvent(); }

private:
    void Execute(rtl::Thread& self);
    // The copy-engine result for one name, and the renames made for versions in `kept`.
    std::uint32_t BackupFile(const std::wstring& name, int& kept);

    TBackupJob job_;
    TMatchList files_;
    TMatchList noComp_;
    FileDone onFile_;
    std::unique_ptr<rtl::Thread> thread_;
};
