/*
 * Packs, verifies and copies zip entry data on worker threads, keeping the CRC and byte totals
 * along the way. A caller hands a job to TZipWorker::Start; the worker's thread calls Run, which
 * sets up the buffer and cipher, calls the job's Work, stores its code and signals the done event.
 * The Work methods share buffer_, crc_, uTotal_ and cTotal_ with the data loops of the base class.
 * Progress goes through the main thread, so that thread has to process messages while it waits.
 * Pause and break requests take effect between blocks.
 */
#include "suite/fileengine/ZipThreads.h"

#include <zlib.h>

#include <algorithm>

#include "platform/runtime/FileStream.h"
#include "platform/runtime/Synchronize.h"
#include "suite/fileengine/AesLib.h"
#include "suite/fileengine/TempWorkFile.h"
#include "suite/fileengine/XlFileUtils.h"
#include "suite/fileengine/ZipFormat.h"
#include "suite/fileengine/ZlibStreams.h"

namespace {

// These codes carry no errFlag_; Run adds it at the end. TZipVerifyThread compares a result with
// kReadFailed, so the flag must not be mixed in earlier.
constexpr std::uint32_t kReadFailed = esError | errFileRead;     // 260
constexpr std::uint32_t kWriteFailed = esError | errFileWrite;   // 261
constexpr std::uint32_t kDiskFull = esError | errLowDiskSpace;   // 263
constexpr std::uint32_t kVerifyFailed = esError | errVerify;     // 268

std::wstring MessageOf(const std::exception& e) {
    if (auto* ours = dynamic_cast<const rtl::Exception*>(&e)) return ours->Message();
    std::string what = e.what();
    return std::wstring(what.begin(), what.end());
}

// Reads until `count` bytes arrived or the source ends.
std::size_t ReadFull(rtl::Stream& source, std::uint8_t* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        // A stream may deliver less than asked before its end, so only a zero count stops the
        // loop. Callers take a short total as the end of the source.
        std::size_t got = source.Read(buffer + done, count - done);
        if (got == 0) break;
        done += got;
    }
    return done;
}

std::uint32_t UpdateCrc(std::uint32_t crc, const std::uint8_t* data, std::size_t count) {
    while (count > 0) {
        // zlib's crc32 takes a uInt length, so a larger count is fed in pieces of at most 1 GiB:
        // 2.5 GiB go in as 1, 1 and 0.5 GiB.
        auto piece = static_cast<uInt>(std::min<std::size_t>(count, 0x40000000));
        crc = static_cast<std::uint32_t>(crc32(crc, data, piece));
        data += piece;
        count -= piece;
    }
    return crc;
}

}  // namespace

// A bufSize below 1 selects 512 KiB. The cipher is held as a plain pointer and not freed here, so
// it has to outlive the job.
TZipThread::TZipThread(std::uint32_t errFlag, TEncryption* encryption, bool compress, bool speedLimit, int bufSize,
                       int priority, TFileProgressEvent onProgress)
    : errFlag_(errFlag), encryption_(encryption), compress_(compress), speedLimit_(speedLimit), priority_(priority),
      onProgress_(std::move(onProgress)), bufSize_(static_cast<std::size_t>(bufSize < 1 ? 0x80000 : bufSize)),
      tempDir_(UserTempFolder()) {}

TZipThread::~TZipThread() { WaitFor(); }

void TZipThread::WaitFor() {
    // The done event of a job that was not started would never be signalled, so there is nothing
    // to wait for.
    if (!started_ || done_) return;
    if (rtl::IsMainThread()) {
        // The worker may be inside Synchronize, waiting for the main thread to run a progress
        // call; a wait without messages would leave both stuck.
        rtl::WaitWithMessages(doneEvent_.Handle(), INFINITE);
    } else {
        WaitForSingleObject(doneEvent_.Handle(), INFINITE);
    }
}

TZipWorker::TZipWorker()
    : thread_([this](rtl::Thread& self) {
          while (!self.Terminated()) {
              WaitForSingleObject(wake_.Handle(), INFINITE);
              // The exchange empties the slot, so a wake-up without a new job, such as the
              // destructor's, does not run the old one again.
              if (TZipThread* job = job_.exchange(nullptr)) job->Run();
          }
      }) {
    thread_.Start();
}

TZipWorker::~TZipWorker() {
    // The flag is set before the wake-up, so the loop finds it when the wait ends. A job that is
    // already running is finished first.
    thread_.Terminate();
    wake_.SetEvent();
    thread_.WaitFor();
}

void TZipWorker::Start(TZipThread& job) {
    // Marked before the worker can see the job, since WaitFor returns at once for a job that is
    // not marked. There is a single slot: another Start before the worker has taken this job would
    // replace it.
    job.MarkStarted();
    job_ = &job;
    wake_.SetEvent();
}

// Returns true when the job has ended and false when onPoll asked to stop; after false the job may
// still be running. Done is tested before onPoll, so a finished job wins over a stop request. The
// wait ends with the job or after sleepMs, which keeps onPoll being called.
bool WaitForJob(const TZipThread& job, DWORD sleepMs, const std::function<bool()>& onPoll) {
    for (;;) {
        rtl::ProcessMessages();
        if (job.Done()) return true;
        if (onPoll && onPoll()) return false;
        rtl::WaitWithMessages(job.DoneEvent(), sleepMs);
    }
}

void TZipThread::SetPaused(bool paused) {
    // The gate is signalled while the job may run and reset while it is paused. Each block passes
    // it in WaitWhilePaused, and the cipher gets the same handle in AttachCipher.
    if (Done() || paused == paused_) return;
    paused_ = paused;
    if (paused) {
        gate_.ResetEvent();
    } else {
        gate_.SetEvent();
    }
}

void TZipThread::SetTempDir(const std::wstring& dir) { tempDir_ = ExistingTempFolder(dir); }

void TZipThread::Run() {
    if (!rtl::IsMainThread()) SetThreadPriority(GetCurrentThread(), priority_);
    // One buffer per worker thread, kept from job to job: a fresh block of this size per entry
    // costs more than a small entry's whole work.
    static thread_local std::vector<std::uint8_t> buffer;
    // Shrinking before the resize frees the old block first, so the old and the new buffer are not
    // held at the same time.
    if (buffer.size() != bufSize_) {
        buffer.clear();
        buffer.shrink_to_fit();
        buffer.resize(bufSize_);
    }
    buffer_ = buffer.data();
    AttachCipher();
    std::uint32_t code;
    try {
        code = Work();
    } catch (const std::exception& e) {
        // Every job ends with a code: callers wait for Done and read it.
        code = Fail(kWriteFailed, MessageOf(e));
    }
    // The cipher gets its own handler back before done_ is set, because from then on the caller
    // may use it for another job. This point is also reached after an exception caught above.
    DetachCipher();
    WaitWhilePaused();  // a paused worker does not end
    if (code != 0) error_ = errFlag_ | code;
    // error_ is stored before done_, and done_ before the event, so a waiter woken by the event
    // finds Done true and the final code in place.
    done_ = true;
    doneEvent_.SetEvent();
}

// The cipher's own reports must reach the main thread like the worker's, and pausing the
// worker must pause it between blocks.
void TZipThread::AttachCipher() {
    if (!encryption_) return;
    cipherProgress_ = encryption_->OnProgress();
    encryption_->SetEvent(gate_.Handle());
    if (onProgress_) {
        encryption_->SetOnProgress([this](TFileAction a, std::int64_t c, bool s) { DoProgress(a, c, s); });
    } else {
        encryption_->SetOnProgress({});
    }
}

void TZipThread::DetachCipher() {
    if (!encryption_) return;
    encryption_->SetEvent(nullptr);
    encryption_->SetOnProgress(std::move(cipherProgress_));
}

void TZipThread::DoProgress(TFileAction action, std::int64_t count, bool speedLimit) {
    // The lambda refers to this call's arguments, so it relies on Synchronize returning only after
    // the handler has run.
    if (onProgress_) rtl::Synchronize([&] { onProgress_(action, count, speedLimit); });
}

void TZipThread::WaitWhilePaused() { WaitForSingleObject(gate_.Handle(), INFINITE); }

std::uint32_t TZipThread::Fail(std::uint32_t code, const std::wstring& message) {
    sysErrMsg_ = message;
    return code;
}

std::uint32_t TZipThread::WriteFailure(const std::exception& e) {
    std::uint32_t windowsCode = 0;
    if (auto* io = dynamic_cast<const rtl::EInOutError*>(&e)) windowsCode = io->ErrorCode();
    if (auto* w = dynamic_cast<const EWriteFileStreamError*>(&e)) windowsCode = static_cast<std::uint32_t>(w->ErrorCode());
    // A full disk shows either as ERROR_DISK_FULL in the exception or as a short write without a
    // code. Both give kDiskFull, other failures kWriteFailed.
    bool full = windowsCode == ERROR_DISK_FULL || dynamic_cast<const EZipShortWrite*>(&e);
    return Fail(full ? kDiskFull : kWriteFailed, MessageOf(e));
}

std::uint32_t TZipThread::CopyData(rtl::Stream& source, rtl::Stream* dest, std::int64_t length, bool speedLimit) {
    while (length > 0) {
        WaitWhilePaused();
        // With length 1,000,000 and a 524,288-byte buffer the blocks are 524,288 and 475,712
        // bytes. The last read never goes past length, so data that follow in the source stay
        // unread.
        std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(length, static_cast<std::int64_t>(bufSize_)));
        std::size_t got;
        try {
            got = ReadFull(source, buffer_, n);
        } catch (const std::exception& e) {
            return Fail(kReadFailed, MessageOf(e));
        }
        // The length is promised by the caller, so a source that ends early is a read error, not a
        // normal end.
        if (got < n) return Fail(kReadFailed, FormatLastSystemError());
        uTotal_ += static_cast<std::int64_t>(got);
        DoProgress(dest ? acCopy : acPrepare, uTotal_, speedLimit);
        crc_ = UpdateCrc(crc_, buffer_, got);
        if (dest) {
            try {
                WriteAll(*dest, buffer_, got);
            } catch (const std::exception& e) {
                return WriteFailure(e);
            }
        }
        if (userBreak_) return errUserBreak;
        length -= static_cast<std::int64_t>(got);
    }
    cTotal_ = uTotal_;
    return 0;
}

std::uint32_t TZipThread::CompressData(rtl::Stream& source, rtl::Stream& dest, bool speedLimit) {
    std::int64_t start = dest.Position();
    try {
        // Negative window bits make zlib produce raw deflate data without its header and checksum,
        // as zip entries need; DecompressData has to use the same value.
        TZCompressionStream z(dest, zcDefault, -15);
        for (;;) {
            WaitWhilePaused();
            std::size_t got;
            try {
                got = ReadFull(source, buffer_, bufSize_);
            } catch (const std::exception& e) {
                return Fail(kReadFailed, MessageOf(e));
            }
            uTotal_ += static_cast<std::int64_t>(got);
            DoProgress(acCompress, uTotal_, speedLimit);
            crc_ = UpdateCrc(crc_, buffer_, got);
            z.Write(buffer_, got);
            if (userBreak_) return errUserBreak;
            // Only a short block ends the loop. A source of exactly two buffers takes a third
            // round with 0 bytes, which leaves the CRC and the total unchanged.
            if (got < bufSize_) break;
        }
        // The end of the deflate data is written here, where a failure can still be reported.
        z.Finish();
    } catch (const std::exception& e) {
        return WriteFailure(e);
    }
    // Input was consumed but the destination did not grow, although no write raised: this is
    // reported as a full disk with an empty message.
    if (uTotal_ > 0 && dest.Position() <= start) return Fail(kDiskFull, {});
    return 0;
}

std::uint32_t TZipThread::DecompressData(rtl::Stream& source, std::int64_t length, bool speedLimit) {
    std::int64_t sum = 0;
    try {
        TZDecompressionStream z(source, length, -15);
        for (;;) {
            WaitWhilePaused();
            // Here length limits the compressed input, while the loop ends when the inflated
            // output runs short. Damaged data and a failing source both arrive as exceptions and
            // give kReadFailed.
            std::size_t got = ReadFull(z, buffer_, bufSize_);
            crc_ = UpdateCrc(crc_, buffer_, got);
            sum += static_cast<std::int64_t>(got);
            DoProgress(acUnCompress, sum, speedLimit);
            uTotal_ += static_cast<std::int64_t>(got);
            if (userBreak_) return errUserBreak;
            if (got < bufSize_) break;
        }
    } catch (const std::exception& e) {
        return Fail(kReadFailed, MessageOf(e));
    }
    return 0;
}

std::uint32_t TZipThread::WriteStreamData(rtl::Stream& source, rtl::Stream& dest) {
    std::int64_t start = dest.Position();
    // Progress for a phase opens with the negative size as its total and goes on with positive
    // running counts, so -size is an announcement and not an amount done.
    std::int64_t size = source.Size() - source.Position();
    std::uint32_t code = 0;
    auto cancel = [this] { return static_cast<bool>(userBreak_); };
    auto encrypt = [&](rtl::Stream& plain) -> std::uint32_t {
        switch (encryption_->EncryptStreamEx(plain, dest, true, cancel)) {
            case orOk: return 0;
            case orUserBreak: return errUserBreak;
            default: return Fail(esError | errEncrypt, sysErrMsg_);
        }
    };
    // The deflater pushes its output while the cipher pulls its input from a stream, so the
    // compressed data wait in a work stream in between. An empty source skips this and goes
    // straight to the cipher.
    if (encryption_ && size > 0 && compress_) {
        DoProgress(acCompress, -size, false);
        std::unique_ptr<rtl::Stream> work;
        try {
            // The choice goes by the uncompressed size, as the deflated size is not known yet: a
            // 60 MiB source uses a file even if it shrinks to 5 MiB.
            if (size > kMaxMemoryWorkSize) {
                work = std::make_unique<TTempWorkFile>(tempDir_, L"szw");
            } else {
                work = std::make_unique<rtl::MemoryStream>();
            }
        } catch (const std::exception& e) {
            return Fail(esError | errFileCreate, MessageOf(e));
        }
        code = CompressData(source, *work, false);
        // CompressData reads to the end of the source, not to size, so a file that grew or shrank
        // meanwhile is caught by this comparison, before anything is encrypted.
        if (code == 0 && uTotal_ != size) code = Fail(kReadFailed, FormatLastSystemError());
        if (code == 0) {
            DoProgress(acEncrypt, -work->Size(), false);
            work->SetPosition(0);
            code = encrypt(*work);
        }
    } else if (encryption_) {
        // The cipher reads the source itself, so uTotal_ is taken from the measured size and crc_
        // is not updated on this path.
        uTotal_ = size;
        DoProgress(acEncrypt, -size, false);
        code = encrypt(source);
    } else if (size > 0 && compress_) {
        DoProgress(acCompress, -size, false);
        code = CompressData(source, dest, true);
    } else {
        DoProgress(acCopy, -size, false);
        code = CopyData(source, &dest, size, true);
    }
    if (!encryption_ && code == 0 && uTotal_ != size) code = Fail(kReadFailed, FormatLastSystemError());
    // Measured from the destination's position, so it includes whatever the cipher added, and on
    // failure it tells how much was written.
    cTotal_ = dest.Position() - start;
    return code;
}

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
            // Nothing is denied to other programs, so the file can change while it is read; the
            // size checks in WriteStreamData depend on this being possible.
            source_ = std::make_unique<rtl::FileStream>(MakeXLPath(fileName_), rtl::fmOpenRead | rtl::fmShareDenyNone);
        } catch (const std::exception& e) {
            return Fail(esError | errFileOpen, MessageOf(e));
        }
    }
    if (!source_) return Fail(esError | errUndefinedStream, {});
    std::uint32_t code;
    if (dest_) {
        code = WriteStreamData(*source_, *dest_);
    } else {
        // Without a destination the source is only read through, which yields its CRC and size.
        std::int64_t size = source_->Size();
        DoProgress(acPrepare, -size, false);
        code = CopyData(*source_, nullptr, size, false);
    }
    // Closed before Run reports the job as done, so a caller that waited no longer finds the file
    // held open by this job.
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
        switch (encryption_->DecryptStreamEx(source_, nullptr, length_, true,
                                             [this] { return static_cast<bool>(userBreak_); })) {
            case orOk: return 0;
            case orUserBreak: return errUserBreak;
            default: return Fail(kVerifyFailed, {});
        }
    }
    DoProgress(acVerify, -size_, false);
    // length_ counts stored bytes and size_ unpacked ones, so both paths are limited by length_
    // and the size is compared afterwards.
    std::uint32_t code = compress_ ? DecompressData(source_, length_, true) : CopyData(source_, nullptr, length_, true);
    if (code == kReadFailed && compress_) code = Fail(kVerifyFailed, sysErrMsg_);  // broken deflate data
    if (code != 0) return code;
    // The size is checked along with the CRC: data with a matching CRC but another length still
    // fail.
    if (crc_ != expected_ || uTotal_ != size_) return Fail(kVerifyFailed, {});
    return 0;
}

TZipCopyThread::TZipCopyThread(rtl::Stream& source, rtl::Stream& dest, std::int64_t length, bool speedLimit,
                               int bufSize, int priority, TFileProgressEvent onProgress)
    : TZipThread(eoCopy, nullptr, false, speedLimit, bufSize, priority, std::move(onProgress)), source_(source),
      dest_(dest), length_(length) {}

std::uint32_t TZipCopyThread::Work() {
    std::int64_t total = 0;
    // length_ itself counts down, so the object serves for one run; after a success a second Run
    // would copy nothing.
    while (length_ > 0) {
        WaitWhilePaused();
        std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(length_, static_cast<std::int64_t>(bufSize_)));
        std::size_t got;
        try {
            got = ReadFull(source_, buffer_, n);
        } catch (const std::exception& e) {
            return Fail(errFileRead, MessageOf(e));
        }
        if (got < n) return Fail(errFileRead, FormatLastSystemError());
        total += static_cast<std::int64_t>(got);
        crc_ = UpdateCrc(crc_, buffer_, got);
        DoProgress(acCopy, total, speedLimit_);
        // The short-write handler has to stand before the general one, which would otherwise
        // report a full disk as a plain write error.
        try {
            WriteAll(dest_, buffer_, got);
        } catch (const EZipShortWrite&) {
            return Fail(errLowDiskSpace, {});
        } catch (const std::exception& e) {
            return Fail(errFileWrite, MessageOf(e));
        }
        length_ -= static_cast<std::int64_t>(got);
    }
    // Data are copied unchanged, so both totals are equal; they are set only after the last block,
    // not when the copy fails.
    uTotal_ = cTotal_ = total;
    return 0;
}
