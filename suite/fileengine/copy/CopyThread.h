#pragma once
// The copy engine's workers. TCopyStreamThread copies a range of one stream into another;
// TCopyThread copies one file (by streams or by the shell) and then its alternate streams,
// document summary, permissions, times and attributes. Both report progress on the main thread
// through a synchronised call (the worker waits for it), pause between buffers on a
// manual-reset event, and end every job with a result code (ExtFileTools.h); nothing is raised
// out of a worker.
//
// The caller creates a worker, sets its properties and OnProgress, calls Start, waits with
// rtl::PollUntilDone (which keeps messages and synchronised calls flowing), then reads
// ErrorCode, SysErrorMsg and Ratio. Freeing a running worker cancels it (resuming a paused one)
// and waits for its end.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/files/Stream.h"
#include "platform/runtime/threads/Thread.h"
#include "suite/fileengine/CBFunctions.h"
#include "suite/fileengine/streams/DataSteps.h"
#include "suite/fileengine/ExtFileTools.h"
#include "suite/fileengine/ExtFileUtils.h"
#include "suite/fileengine/streams/PauseGate.h"
#include "suite/fileengine/streams/ZlibStreams.h"

class TEncryption;
class TFileTarget;

// Copies `length` bytes from source to dest (both stay the caller's) with the data steps.
// Starts at once unless `suspend`; a result is a bare number with 0x1000 (0x1004 read, 0x1005
// write, 0x1007 short write or full disk).
class TCopyStreamThread final : public rtl::Thread, protected TDataSteps {
public:
    TCopyStreamThread(rtl::Stream& source, rtl::Stream& dest, std::int64_t length, bool suspend, bool speedLimit,
                      std::int32_t bufSize, int priority = THREAD_PRIORITY_NORMAL);
    ~TCopyStreamThread() override;

    void SetOnProgress(TFileProgressEvent handler) { onProgress_ = std::move(handler); }
    // Readable once Done: the failure (none after success) and the code and text made from it.
    const TEngineError& Error() const { return result_; }
    std::int32_t ErrorCode() const { return static_cast<std::int32_t>(result_.Code()); }
    const std::wstring& SysErrorMsg() const { return result_.text; }
    std::int64_t Total() const { return uTotal_; }
    bool Paused() const { return gate_.Paused(); }
    // Ignored once the thread has ended or when unchanged.
    void SetPaused(bool paused);

protected:
    void Execute() override;
    void DoProgress(TFileAction action, std::int64_t count, bool speedLimit) override;
    void WaitWhilePaused() override { gate_.Wait(); }
    bool UserBreak() const override { return false; }

private:
    TFileProgressEvent onProgress_;
    TEngineError result_;
    std::int64_t length_;
    bool speedLimit_;
    TPauseGate gate_;
    std::vector<std::uint8_t> buffer_;
    rtl::Stream& source_;
    rtl::Stream& dest_;
    int priority_;
};

class TCopyThread : public rtl::Thread, protected TDataSteps {
public:
    // bufSize below 1 gives 1 byte. The thread starts with Start().
    TCopyThread(const std::wstring& sourceName, const std::wstring& destName, std::int32_t bufSize,
                int priority = THREAD_PRIORITY_NORMAL);
    ~TCopyThread() override;

    void SetOnProgress(TFileProgressEvent handler);

    // Readable once Done: the failure (none after success) and the code and text made from it.
    const TEngineError& Error() const { return result_; }
    std::int32_t ErrorCode() const { return static_cast<std::int32_t>(result_.Code()); }
    std::int32_t ErrorType() const { return errFlag_; }
    const std::wstring& SysErrorMsg() const { return result_.text; }
    // Compressed size per thousand of the uncompressed size; 1000 for a plain copy, -1 before the end.
    std::int32_t Ratio() const { return ratio_; }
    std::uint32_t Crc() const { return crc_; }

    bool Paused() const { return gate_.Paused(); }
    // Ignored once the thread has ended or when unchanged.
    void SetPaused(bool paused);
    // The running loop ends with 128 after its current buffer (a paused thread must be resumed).
    virtual void CancelThread();

    void SetCheckTime(bool v) { checkTime_ = v; }
    void SetShellCopy(TShellCopyModes v) { shellCopy_ = v; }
    TShellCopyModes ShellCopy() const { return shellCopy_; }
    void SetCopyTimeStamp(bool v) { copyTimeStamp_ = v; }
    void SetCopyAttr(bool v) { copyAttr_ = v; }
    void SetResetArchiveBit(bool v) { resetArchive_ = v; }
    bool ResetArchiveBit() const { return resetArchive_; }
    void SetCopyCreationTime(bool v) { copyCrTm_ = v; }
    void SetCopyStorage(bool v) { copyStorage_ = v; }
    void SetCopyAltStreams(bool v) { copyAltStreams_ = v; }
    void SetCopyPermissions(bool v) { copyAcl_ = v; }
    void SetOverwrite(bool v) { overwrite_ = v; }
    // True adds write-through to the sequential-scan hint of the destination.
    void SetNoWriteCache(bool v) { writeMode_ = v ? 0x88000000 : FILE_FLAG_SEQUENTIAL_SCAN; }
    void SetVerifyDelay(std::uint32_t seconds) { maxWait_ = seconds; }
    std::uint32_t VerifyDelay() const { return maxWait_; }
    void SetCompressionLevel(TZCompressionLevel level) { compLevel_ = level; }
    TZCompressionLevel CompressionLevel() const { return compLevel_; }
    // An existing folder (kept with a trailing backslash); anything else gives the user's temporary
    // folder. Looked at when first needed: most jobs never make a temporary file.
    void SetTempDir(const std::wstring& dir);
    const std::wstring& TempDir() const;

protected:
    void Execute() override;
    // A plain copy of a file that fits one buffer and kInlineJobSize runs inside Start, unless the
    // worker is paused already.
    bool StartsInline() override;
    // The job; its code goes to Finish. The default copies the file by the shell or by streams.
    virtual std::uint32_t RunJob();
    virtual void Finish(std::uint32_t code);
    void DoProgress(TFileAction action, std::int64_t count, bool speedLimit) override;

    std::uint32_t StreamCopy();
    std::uint32_t ShellCopyFile();
    // The source (from the file system here) into sSource and SourceFileData, then the destination.
    virtual std::uint32_t OpenStreams();
    // 270 missing, 257 no destination name, 258 not opened. A worker with another kind of source
    // (a device's stream) opens it here instead.
    virtual std::uint32_t OpenSource();
    void ReleaseStreams();
    // After a failed job: a destination not committed is thrown away (an old file stays).
    void DiscardDestination();
    std::uint32_t CompleteCopy(bool copyStorage, bool copyAltStreams, bool copyAcl, const TFileTimestamps& timestamps,
                               std::uint16_t attr);
    std::uint32_t CompleteCopyFromSource(bool copyStorage, bool copyAltStreams, bool copyAcl);
    std::uint32_t CopySummary();
    // Keeps a Windows code or HRESULT (not 0) as the cause, with the system's text; false for 0.
    bool SetSysError(std::uint32_t code);
    void WaitWhilePaused() override;
    bool UserBreak() const override { return userBreak_; }
    TZCompressionLevel DataCompressionLevel() const override { return compLevel_; }
    // The caller's cipher for the data (nullptr: none); the data steps encrypt through it.
    void AttachCipher(TEncryption* cipher) { crypting_ = cipher; }
    TEncryption* Cipher() const { return crypting_; }

    std::wstring SourceName, DestName, SourceNameXL, DestNameXL;
    TFileData SourceFileData;
    std::unique_ptr<rtl::Stream> sSource, sDest;
    std::vector<std::uint8_t> buffer_;
    bool compress_ = false;
    bool verify_ = false;
    std::int32_t errFlag_ = eoCopy;
    bool checkTime_ = true;
    bool overwrite_ = false;
    bool copyStorage_ = false;
    bool copyAltStreams_ = false;
    bool copyAcl_ = false;

private:
    // The destination of the job's streams while it is not committed (owned by sDest).
    TFileTarget* target_ = nullptr;
    TFileProgressEvent onProgress_;
    TShellCopyModes shellCopy_ = 0;
    std::atomic<bool> userBreak_{false};
    TPauseGate gate_;
    TEngineError result_;
    std::int32_t ratio_ = -1;
    std::wstring askedTmpDir_;
    mutable std::wstring tmpDir_;
    std::uint32_t maxWait_ = 5;
    std::uint32_t writeMode_ = FILE_FLAG_SEQUENTIAL_SCAN;
    bool copyTimeStamp_ = true;
    bool copyAttr_ = true;
    bool resetArchive_ = false;
    bool copyCrTm_ = false;
    TZCompressionLevel compLevel_ = zcDefault;
    TEncryption* crypting_ = nullptr;
    int priority_;
};
