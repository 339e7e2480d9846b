#include "suite/fileengine/zip/ZipThreads.h"

#include "platform/runtime/files/FileStream.h"
#include "platform/runtime/threads/KeptObjects.h"
#include "platform/runtime/threads/Synchronize.h"
#include "suite/fileengine/crypto/AesLib.h"
#include "suite/fileengine/XlFileUtils.h"
#include "suite/fileengine/zip/ZipFormat.h"
#include "suite/fileengine/streams/ZlibStreams.h"

TZipThread::TZipThread(std::uint32_t errFlag, TEncryption* encryption, bool compress, bool speedLimit, int bufSize,
                       int priority, TFileProgressEvent onProgress)
    : errFlag_(errFlag), encryption_(encryption), compress_(compress), speedLimit_(speedLimit), priority_(priority),
      onProgress_(std::move(onProgress)), bufSize_(static_cast<std::size_t>(bufSize < 1 ? 0x80000 : bufSize)) {}

TZipThread::~TZipThread() { WaitFor(); }

void TZipThread::SetPaused(bool paused) {
    if (!Done()) gate_.SetPaused(paused);
}

void TZipThread::Execute() {
    if (!inline_) SetThreadPriority(GetCurrentThread(), priority_);
    // Buffers are kept from job to job: a fresh block of this size per entry costs more than a
    // small entry's whole work.
    static rtl::KeptObjects<std::vector<std::uint8_t>> kept(8);
    std::vector<std::uint8_t> buffer;
    std::uint32_t code;
    try {
        buffer = kept.Take([&](const std::vector<std::uint8_t>& b) { return b.size() == bufSize_; })
                     .value_or(std::vector<std::uint8_t>());
        if (buffer.size() != bufSize_) buffer.resize(bufSize_);
        buffer_ = buffer.data();
        SetDataBuffer(buffer_, bufSize_);
        code = Work();
    } catch (const std::exception& e) {
        // Every job ends with a result: callers wait for Done and read it.
        code = Fail(UnexpectedErrorOf(e));
    }
    buffer_ = nullptr;
    try {
        kept.Give(std::move(buffer));
    } catch (...) {
        // Not kept: freed with this frame.
    }
    WaitWhilePaused();  // a paused worker does not end
    result_ = JobResult(errFlag_, code, failure_);
}

void TZipThread::DoProgress(TFileAction action, std::int64_t count, bool speedLimit) {
    if (onProgress_) rtl::Synchronize([&] { onProgress_(action, count, speedLimit); });
}

void TZipThread::WaitWhilePaused() { gate_.Wait(); }

TZipWriteThread::TZipWriteThread(const std::wstring& fileName, TEncryption* encryption, rtl::Stream* zStream,
                                 bool compress, bool speedLimit, int bufSize, int priority,
                                 TFileProgressEvent onProgress)
    : TZipThread(eoZip, encryption, compress, speedLimit, bufSize, priority, std::move(onProgress)),
      fileName_(fileName), dest_(zStream) {}

TZipWriteThread::TZipWriteThread(std::unique_ptr<rtl::Stream> source, TEncryption* encryption, rtl::Stream* zStream,
                                 bool compress, bool speedLimit, int bufSize, int priority,
                                 TFileProgressEvent onProgress)
    : TZipThread(eoZip, encryption, compress, speedLimit, bufSize, priority, std::move(onProgress)),
      source_(std::move(source)), dest_(zStream) {}

std::uint32_t TZipWriteThread::Work() {
    if (!fileName_.empty()) {
        try {
            source_ = std::make_unique<rtl::FileStream>(MakeXLPath(fileName_), rtl::fmOpenRead | rtl::fmShareDenyNone);
        } catch (const std::exception& e) {
            return Fail(FailureOf(errFileOpen, e));
        }
    }
    if (!source_) return Fail({errUndefinedStream});
    std::uint32_t code;
    if (dest_) {
        // The entry data: stored, deflated, or deflated and encrypted.
        code = WriteStreamData(*source_, source_->Size() - source_->Position(), *dest_, compress_, encryption_);
    } else {
        std::int64_t size = source_->Size();
        DoProgress(acPrepare, -size, false);
        code = CopyData(*source_, nullptr, size, false);
    }
    source_.reset();
    return code;
}

TZipVerifyThread::TZipVerifyThread(TEncryption* encryption, std::uint32_t crc, rtl::Stream& zStream,
                                   std::int64_t length, std::int64_t uSize, bool compress, bool speedLimit,
                                   int bufSize, int priority, TFileProgressEvent onProgress)
    : TZipThread(eoZip, encryption, compress, speedLimit, bufSize, priority, std::move(onProgress)),
      source_(zStream), length_(length), size_(uSize), expected_(crc) {}

std::uint32_t TZipVerifyThread::Work() {
    crc_ = 0;
    if (encryption_) {
        DoProgress(acVerify, -length_, false);
        // The authentication code covers the data; a wrong one is the verification's failure.
        // Pause and cancel between the cipher's blocks, as between the data steps' buffers.
        switch (encryption_->DecryptStreamEx(source_, nullptr, length_, true, [this] {
            WaitWhilePaused();
            return UserBreak();
        })) {
            case orOk: return 0;
            case orUserBreak: return errUserBreak;
            default: {
                // Data that cannot be read back fail with the read's cause, others as not authentic.
                const TEngineError& why = encryption_->LastError();
                return Fail(why.number == errFileRead ? why : TEngineError{errVerify});
            }
        }
    }
    DoProgress(acVerify, -size_, false);
    std::uint32_t code = compress_ ? DecompressData(source_, nullptr, length_, true) : CopyData(source_, nullptr, length_, true);
    if (code != 0) return code;
    if (crc_ != expected_ || uTotal_ != size_) return Fail({errVerify});
    return 0;
}

TZipCopyThread::TZipCopyThread(rtl::Stream& source, rtl::Stream& dest, std::int64_t length, bool speedLimit,
                               int bufSize, int priority, TFileProgressEvent onProgress)
    : TZipThread(eoCopy, nullptr, false, speedLimit, bufSize, priority, std::move(onProgress)), source_(source),
      dest_(dest), length_(length) {}

std::uint32_t TZipCopyThread::Work() {
    // The copy operation's results are bare numbers: the severity goes.
    return CopyData(source_, &dest_, length_, speedLimit_) & ~esError;
}
