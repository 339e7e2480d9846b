#pragma once
// The zip writer's workers: each job writes, copies or checks one entry's data on a worker
// thread, reports progress through synchronised calls to the main thread, pauses between
// buffers while its gate is closed and stops at the next buffer once cancelled. Codes follow the
// copy engine's scheme (operation | severity | number, a user break without severity).
// Jobs are rtl::Thread workers: the caller starts one and waits with rtl::PollUntilDone.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/files/Stream.h"
#include "platform/runtime/threads/Thread.h"
#include "suite/fileengine/CBFunctions.h"
#include "suite/fileengine/streams/DataSteps.h"
#include "suite/fileengine/ExtFileTools.h"
#include "suite/fileengine/streams/PauseGate.h"

class TEncryption;

// Entries up to this size are written on the calling thread.
constexpr std::int64_t kInlineEntrySize = kInlineJobSize;

class TZipThread : public rtl::Thread, protected TDataSteps {
public:
    // Waits for a started job that has not ended.
    ~TZipThread() override;

    // True runs the job inside Start, on the calling thread (a small entry).
    void SetInline(bool runInline) { inline_ = runInline; }

    // Asks the worker to stop after its current buffer (errUserBreak).
    void CancelThread() { userBreak_ = true; }
    // Closes or opens the pause gate; nothing once the worker has ended.
    void SetPaused(bool paused);
    bool Paused() const { return gate_.Paused(); }

    // Readable once Done: the failure (none after success), and the code (the operation bits
    // with severity and number) and text made from it.
    const TEngineError& Error() const { return result_; }
    std::uint32_t ErrorCode() const { return result_.Code(); }
    const std::wstring& SysErrorMsg() const { return result_.text; }
    std::int64_t UTotal() const { return uTotal_; }
    std::int64_t CTotal() const { return cTotal_; }
    std::uint32_t Crc() const { return crc_; }

protected:
    TZipThread(std::uint32_t errFlag, TEncryption* encryption, bool compress, bool speedLimit, int bufSize,
               int priority, TFileProgressEvent onProgress);

    // The job: 0 or a code with severity (0x104) or errUserBreak.
    virtual std::uint32_t Work() = 0;

    // Runs the job; never raises.
    void Execute() override;
    bool StartsInline() override { return inline_; }
    void DoProgress(TFileAction action, std::int64_t count, bool speedLimit) override;
    void WaitWhilePaused() override;
    bool UserBreak() const override { return userBreak_; }

    std::uint32_t errFlag_;
    TEncryption* encryption_;  // not owned
    bool compress_;
    bool speedLimit_;
    int priority_;
    TFileProgressEvent onProgress_;
    std::size_t bufSize_;
    std::uint8_t* buffer_ = nullptr;  // the running thread's buffer, bufSize_ bytes, while the job runs
    TPauseGate gate_;
    std::atomic<bool> userBreak_{false};
    TEngineError result_;

private:
    bool inline_ = false;
};

// Writes one entry's data into the archive or a work stream, or with no destination only
// computes the source's CRC-32 and size.
class TZipWriteThread : public TZipThread {
public:
    // From a file (opened with full sharing); ZStream may be null (a CRC pass).
    TZipWriteThread(const std::wstring& fileName, TEncryption* encryption, rtl::Stream* zStream, bool compress,
                    bool speedLimit, int bufSize, int priority, TFileProgressEvent onProgress);
    // From a stream, which the worker owns from now on (also when it fails).
    TZipWriteThread(std::unique_ptr<rtl::Stream> source, TEncryption* encryption, rtl::Stream* zStream,
                    bool compress, bool speedLimit, int bufSize, int priority, TFileProgressEvent onProgress);

private:
    std::uint32_t Work() override;

    std::wstring fileName_;
    std::unique_ptr<rtl::Stream> source_;
    rtl::Stream* dest_;
};

// Re-reads one entry's stored data and checks them: the AES authentication code for encrypted
// entries, else CRC-32 and size of the (inflated) data.
class TZipVerifyThread : public TZipThread {
public:
    TZipVerifyThread(TEncryption* encryption, std::uint32_t crc, rtl::Stream& zStream, std::int64_t length,
                     std::int64_t uSize, bool compress, bool speedLimit, int bufSize, int priority,
                     TFileProgressEvent onProgress);

private:
    std::uint32_t Work() override;

    rtl::Stream& source_;
    std::int64_t length_;
    std::int64_t size_;
    std::uint32_t expected_;
};

// Copies a range of one stream into another (the segment copies of a split archive), computing
// the CRC-32 of what it copies. Results are bare numbers with the copy operation (0x1004,
// 0x1005, 0x1007); nothing cancels it.
class TZipCopyThread : public TZipThread {
public:
    TZipCopyThread(rtl::Stream& source, rtl::Stream& dest, std::int64_t length, bool speedLimit, int bufSize,
                   int priority, TFileProgressEvent onProgress);
    // The CRC-32 to continue from, so that one entry copied in several runs gets one CRC.
    void SetStartCrc(std::uint32_t crc) { crc_ = crc; }

private:
    std::uint32_t Work() override;
    bool UserBreak() const override { return false; }

    rtl::Stream& source_;
    rtl::Stream& dest_;
    std::int64_t length_;
};
