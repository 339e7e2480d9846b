#pragma once
// The zip writer: adds files, folders and streams one entry at a time (each entry's data
// written by a worker while the window thread keeps processing messages), splits the archive
// into segments of a maximum size, writes the central directory, and verifies, deletes or
// renames the finished archive. Failures raise EZipError.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "suite/fileengine/crypto/AesLib.h"
#include "suite/fileengine/CBFunctions.h"
#include "suite/fileengine/ExtFileTools.h"
#include "suite/fileengine/FileEngineError.h"
#include "suite/fileengine/zip/ZipFormat.h"

class TZipThread;

class EZipError : public rtl::EInOutError {
public:
    // ZipError is ErrCode with the zip operation bits (0x4000).
    EZipError(std::wstring ErrString, std::uint32_t ErrCode, std::wstring ASysErrMsg)
        : rtl::EInOutError(std::move(ErrString), 0), zipError_(ErrCode | eoZip), sysErrMsg_(std::move(ASysErrMsg)) {}
    // The failure as the engine kept it: its severity and number, and its text.
    EZipError(std::wstring ErrString, const TEngineError& Cause)
        : EZipError(std::move(ErrString), Cause.severity | Cause.number, Cause.text) {}
    std::uint32_t ZipError() const { return zipError_; }
    const std::wstring& SysErrorMsg() const { return sysErrMsg_; }
    std::uint32_t SysError() const { return 0; }

private:
    std::uint32_t zipError_;
    std::wstring sysErrMsg_;
};

// A header, directory or end record that cannot be written: a short write means the disk is
// full; a write that raised fails with its own text.
TEngineError HeaderWriteError(const std::exception& e);

// One entry: the name the caller gave (before conversion) and its record.
struct TZipEntry {
    std::wstring Name;
    TPkHeader Header;
};

class TZip {
public:
    // Opens ZipName with the file-stream mode AMode; an empty password gives no encryption.
    TZip(const std::wstring& ZipName, std::string_view Password, int AKeyMode, int ABufSize, std::uint16_t AMode);
    virtual ~TZip();
    TZip(const TZip&) = delete;
    TZip& operator=(const TZip&) = delete;

    void InitEncryption(std::string_view Password, int AKeyMode);
    // Copies SLength bytes from this archive's position into AZip's; the bare number (0, 4, 5
    // or 7) and the copy's text in SysErrMsg.
    std::uint32_t CopyToZip(TZip& AZip, std::int64_t SLength, std::wstring& SysErrMsg);

    void SetOnProgress(TFileProgressEvent handler);
    const TFileProgressEvent& OnProgress() const { return onProgress_; }
    void SetOnTimeout(TTimeOutEvent handler) { onTimeout_ = std::move(handler); }
    bool IsTemp() const { return isTemp_; }
    void SetIsTemp(bool value) { isTemp_ = value; }
    bool ErrorFlag() const { return errorFlag_; }
    void SetErrorFlag(bool value) { errorFlag_ = value; }
    int ThreadPriority() const { return priority_; }
    void SetThreadPriority(int value) { priority_ = value; }
    std::int32_t NumberOfSegments() const { return numSeg_; }
    bool IsEmpty() const { return fileList_.empty(); }
    // Position in the current segment; -1 when no segment is open.
    std::int64_t FilePosition();
    void SetFilePosition(std::int64_t position);
    const std::wstring& ZipName() const { return zName_; }
    // The file being written: a temporary name beside ZipName until the archive is in place.
    const std::wstring& FileName() const { return fileName_; }

protected:
    // Runs a stream-range copy on a worker and waits for it; its failure (a bare number). With
    // crc, the copy's CRC-32 continues from *crc and is stored back.
    TEngineError CopyRange(rtl::Stream& ASource, rtl::Stream& ADest, std::int64_t ALength, bool ASpeedLimit,
                           std::uint32_t* crc = nullptr);
    // CopyRange for callers that take the bare number and the text.
    std::uint32_t CopyWithThread(rtl::Stream& ASource, rtl::Stream& ADest, std::int64_t ALength, bool ASpeedLimit,
                                 std::wstring& SysErrMsg);
    // The writer's own reports (window thread), followed by processing pending messages.
    void DoProgress(TFileAction AAction, std::int64_t ACount, bool ASpeedLimit);
    // The open archive stream; raises a write error when the writer holds none.
    rtl::Stream& Archive();

    int bufferSize_;
    bool isTemp_ = false;
    bool encrypt_ = false;
    bool encNames_ = false;
    bool errorFlag_ = false;
    std::unique_ptr<TEncryption> encryption_;
    TPKExtraEncField pkExtraCrypt_;
    TFileProgressEvent onProgress_;
    TTimeOutEvent onTimeout_;
    std::unique_ptr<rtl::Stream> stream_;  // a TZipStream; tests may wrap it to inject faults
    int priority_ = THREAD_PRIORITY_NORMAL;
    std::wstring zipTmpDir_;
    std::wstring baseDir_;
    std::wstring zName_;
    std::wstring fileName_;  // the file written: zName_, or the writer's temporary name until it is complete
    std::int32_t numSeg_ = 1;
    std::int32_t curSeg_ = 0;
    std::vector<TZipEntry> fileList_;
};

class TZipWrite : public TZip {
public:
    // Writes a new archive under a temporary name beside ZipName (segments likewise), which
    // WriteDirectory puts in place of ZipName and any old archive of that name; a writer freed
    // before that removes what it wrote and the old archive stays. AMaxSize > 0 makes a split
    // archive. Raises EZipError 257 when the archive cannot be created.
    TZipWrite(const std::wstring& ZipName, const std::wstring& BasicDirectory, std::int64_t AMaxSize,
              std::string_view Password, int AKeyMode, int ABufSize);
    TZipWrite(const std::wstring& ZipName, const std::wstring& BasicDirectory, std::string_view Password,
              int AKeyMode, int ABufSize);
    // Does not write the central directory.
    ~TZipWrite() override;

    // Names relative to the base folder.
    void AddFile(const std::wstring& SourceName, bool ACompress);
    void AddFile(const std::wstring& SourceName, int& ARatio, bool ACompress);
    void AddFile(const std::wstring& SourceName, const WIN32_FIND_DATAW& FileData, bool ACompress);
    // Names given by the caller.
    void AddFile(const std::wstring& SourceName, const std::wstring& FileName, bool ACompress);
    void AddFile(const std::wstring& SourceName, const std::wstring& FileName, int& ARatio, bool ACompress);
    void AddFile(const std::wstring& SourceName, const std::wstring& FileName, const WIN32_FIND_DATAW& FileData,
                 int& ARatio, bool ACompress);
    // SourceName is read; the entry is named and described as FilePath.
    void AddFileFrom(const std::wstring& SourceName, const std::wstring& FilePath, const WIN32_FIND_DATAW& FileData,
                     int& ARatio, bool ACompress);
    void AddDir(const std::wstring& DirName);
    // The writer takes the stream, also when the add fails.
    void AddStream(std::unique_ptr<rtl::Stream> ASource, const std::wstring& AName, bool ACompress);
    // Every file of Directory matching the ";"-separated masks; failures go to errList.
    void AddFiles(const std::wstring& Directory, const std::wstring& Filter, const std::wstring& SubDir,
                  std::int32_t& Count, std::vector<std::wstring>* ErrList);
    // Takes back the last entry when AddDir made it; its name, or empty.
    std::wstring RemLastDir();

    // Writes the central directory and puts the complete archive in place (EZipError 257 when it
    // cannot replace the old one).
    void WriteDirectory();
    void Verify();
    std::uint32_t NewSegment();
    bool CheckSegment(std::int64_t ASpace);
    // Deletes the archive (complete or still under its temporary name) and its segments.
    void DeleteZipFile();
    void RenameZipFile(const std::wstring& NewName);

    void Suspend();
    void Resume();
    void Cancel();

    void SetEncryptNames(bool value) { encNames_ = value && encrypt_; }
    bool EncryptNames() const { return encNames_; }
    const std::wstring& TempDir() const { return zipTmpDir_; }
    void SetTempDir(const std::wstring& dir);
    bool ResetArchiveBit() const { return resetArchive_; }
    void SetResetArchiveBit(bool value) { resetArchive_ = value; }
    void SetOnVerifyProgress(TFileProgressEvent handler) { onVerifyProgress_ = std::move(handler); }
    void SetOnFullDisk(TConfirmEvent handler) { onFullDisk_ = std::move(handler); }
    std::int64_t MaxSize() const { return maxSize_; }
    const std::vector<TZipEntry>& Directory() const { return fileList_; }

protected:
    // Free bytes on the archive's drive, -1 when unknown. Virtual so that tests can make a disk full.
    virtual std::int64_t FreeDiskSpace(const std::wstring& root);

private:
    // One entry on its way into the archive.
    struct EntryPlan {
        std::wstring listName;                // as the caller gave it
        std::wstring sourceName;              // the file to read; empty for a stream
        std::unique_ptr<rtl::Stream> stream;  // the stream to read
        const wchar_t* failText = nullptr;    // "Error adding ... to "%s""
        std::int64_t size = 0;
        bool zip64Field = false;              // the local zip64 field
        bool compress = false;                // the data are deflated
        TPkHeader header;
        TByteBuffer localExtras;              // AES and name fields of the local header
        bool headerWritten = false;
        std::uint32_t crc = 0;
        std::int64_t uTotal = 0, cTotal = 0;
    };
    static constexpr std::size_t kMaxNameBytes = 0xFFFF;
    void PlanEntry(EntryPlan& plan, const std::wstring& entryName, std::uint32_t timeStamp, bool wantCompress);
    // Raises the entry's failure: EZipError with the entry's message and an error severity.
    [[noreturn]] void FailEntry(EntryPlan& plan, TEngineError why);
    void Lookup(const std::wstring& SourceName, WIN32_FIND_DATAW& data);
    std::wstring RelativeName(const std::wstring& path) const;
    void AddEntry(EntryPlan& plan);
    // The steps of an add give the failure with its cause, or none.
    TEngineError WriteFileData(EntryPlan& plan);
    TEngineError WriteSplitData(EntryPlan& plan);
    TEngineError CopyIntoSegments(rtl::Stream& work, EntryPlan& plan);
    static TEngineError GrownPastHeader(const EntryPlan& plan);
    void PatchLocalHeader(const EntryPlan& plan);
    // The worker's failure, a time-out (errCopyTimeout) or, once cancelled, errUserBreak.
    TEngineError RunWorker(TZipThread& worker, bool small = false);
    // NewSegment with the cause of a failure.
    TEngineError StartSegment();
    void CutBack(const TPkHeader& entry);
    // The verification steps give the failure with the severity callers see (none for the bare
    // numbers of a segment copy), or none.
    TEngineError VerifyEntry(rtl::Stream& ZStream, const TPkHeader& Entry);
    TEngineError VerifyLocalEntry(const TPkHeader& Entry);
    TEngineError VerifySegmentedEntry(const TPkHeader& Entry);
    std::uint32_t OpenNextSegment(std::int32_t& Segment, std::unique_ptr<rtl::Stream>& owned, rtl::Stream*& current);
    void SkipLocalHeader(rtl::Stream& Stream, std::int64_t Pos);
    void PutInPlace();
    void RemoveUnfinished() noexcept;

    TFileProgressEvent onVerifyProgress_;
    TConfirmEvent onFullDisk_;
    TZipThread* zipThread_ = nullptr;
    bool resetArchive_ = false;
    bool canceled_ = false;
    bool placed_ = false;  // the archive is complete and has its own name
    std::int64_t maxSize_ = 0;
};
