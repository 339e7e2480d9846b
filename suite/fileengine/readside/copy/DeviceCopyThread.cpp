/*
 * Carries out the steps shared by the copy and unpacking jobs: opening a file or device source,
 * plain copying, reading a written file back, and decrypting through a work copy. RunJob wraps the
 * derived class's Job, turns exceptions into result codes and cleans up after a failure. Whether
 * the destination is kept hangs on written_, which Completed sets once the data are whole, so a
 * job must call Completed before any check that may fail without costing the file. The steps share
 * buffer_, crc_, uTotal_ and sysErrMsg_ and so belong to one job at a time.
 */
#include "suite/fileengine/readside/copy/DeviceCopyThread.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "platform/i18n/Translate.h"
#include "platform/runtime/files/FileStream.h"
#include "platform/runtime/files/SystemFiles.h"
#include "suite/fileengine/streams/DataSteps.h"
#include "suite/fileengine/TempWorkFile.h"
#include "suite/fileengine/readside/copy/DeviceStream.h"
#include "suite/fileengine/readside/StepResults.h"

namespace {

using namespace readside;

constexpr int kVerifyAttempts = 26;

std::uint32_t Crc32(std::uint32_t crc, const std::uint8_t* data, std::size_t count) {
    return static_cast<std::uint32_t>(crc32(crc, data, static_cast<uInt>(count)));
}

bool FileExistsPlain(const std::wstring& name) { return sysfile::Attributes(name) != INVALID_FILE_ATTRIBUTES; }

constexpr std::int64_t kBufferStep = 0x10000;

}  // namespace

// The size is rounded to the next step even when it is an exact multiple: with a largest buffer of
// 1 MiB, 100000 bytes give 131072, 65536 bytes also 131072, and an empty file 65536. A negative
// size counts as unknown and gets the largest buffer.
std::int32_t CopyBufferSize(std::int64_t fileSize, std::int32_t largest) {
    if (fileSize < 0 || fileSize >= largest) return largest;
    return static_cast<std::int32_t>(std::min<std::int64_t>((fileSize / kBufferStep + 1) * kBufferStep, largest));
}

TDeviceCopyThread::TDeviceCopyThread(const std::wstring& sourceName, const std::wstring& destName,
                                     TEncryption* encryption, std::int32_t bufSize, int priority)
    : TGZipThread(sourceName, destName, encryption, bufSize, priority) {}

TDeviceCopyThread::TDeviceCopyThread(const TFileData& source, const std::wstring& destName, TEncryption* encryption,
                                     int priority)
    : TGZipThread(source.FullPath, destName, encryption, CopyBufferSize(source.FileSize, DeviceBufferSize(source.StreamData.BufferSize)),
                  priority),
      deviceSource_(true), device_(source) {
    // The path of a device object is no file name: it is used as it stands.
    SourceNameXL = SourceName;
    SetFilename(source.FileName);
}

TDeviceCopyThread::~TDeviceCopyThread() {
    if (!Done()) {
        // Cancel comes before the pause is lifted: a paused worker then wakes to find the cancel
        // flag set, instead of copying on.
        CancelThread();
        SetPaused(false);
    }
    WaitFor();
}

bool TDeviceCopyThread::StartsInline() {
    // This test outranks runsInline_: a paused job on the caller's thread would hold up the caller
    // itself in WaitWhilePaused.
    if (Paused() || (ShellCopy() & scmCopy)) return false;
    if (runsInline_) return true;
    return deviceSource_ && !Cipher() && device_.FileSize <= kInlineJobSize &&
           device_.FileSize <= static_cast<std::int64_t>(buffer_.size());
}

std::uint32_t TDeviceCopyThread::RunJob() {
    // A shell copy writes the destination itself: whether one stood there is known only before.
    const bool shell = (ShellCopy() & scmCopy) != 0;
    const bool existed = shell && FileExistsPlain(DestNameXL);
    written_ = false;
    std::uint32_t code;
    try {
        code = Job();
    } catch (const std::exception& e) {
        // Nothing may leave the worker: a failure no step expected ends the job like any other.
        sysErrMsg_ = ExceptionMessage(e);
        code = kWrite;
    } catch (...) {
        sysErrMsg_ = _(L"Unexpected failure of the copy");
        code = kWrite;
    }
    // A failure after Completed, such as a CRC mismatch on reading back, leaves the destination in
    // place.
    if (code && !written_) {
        DiscardDestination();
        // An incomplete file must not stand under the final name, where it would pass for a
        // copy: the shell writes there itself.
        if (shell && !existed && !DestName.empty()) sysfile::Delete(DestNameXL);
    }
    return code;
}

// Hands the code back unchanged, so that it can wrap the call of a job's last writing step.
std::uint32_t TDeviceCopyThread::Completed(std::uint32_t code) {
    if (code == 0 || ResultSeverity(code) == esError2) written_ = true;
    return code;
}

std::uint32_t TDeviceCopyThread::OpenSource() {
    if (!deviceSource_) return TGZipThread::OpenSource();
    SourceFileData = device_;
    sSource = std::make_unique<TDeviceStream>(device_.StreamData.FileStream, device_.FileSize);
    return 0;
}

// Has to follow the copy directly: the probe reads at the stream's current place, and a device
// stream cannot be moved there by seeking.
std::uint32_t TDeviceCopyThread::CheckSourceEnd() {
    if (!deviceSource_ || !sSource) return 0;
    std::uint8_t probe = 0;
    try {
        if (sSource->Read(&probe, 1) == 0) return 0;
    } catch (const std::exception& e) {
        sysErrMsg_ = ExceptionMessage(e);
        return kRead;
    }
    // The device delivers more than the size it reported: the copy would be cut short.
    sysErrMsg_ = FormatSystemError(ERROR_INVALID_DATA);
    return kRead;
}

std::uint32_t TDeviceCopyThread::DeviceStreamCopy() {
    if (std::uint32_t err = OpenStreams()) return err;
    DoProgress(acCopy, -SrcSize(), false);
    // A device's plain copy that is not verified never reads its CRC back.
    std::uint32_t err = CopyData(*sSource, sDest.get(), SrcSize(), true, !deviceSource_ || verify_);
    // Still before Completed, so a source longer than its recorded size fails the job and the
    // short copy is discarded.
    if (!err) err = CheckSourceEnd();
    if (err) return err;
    return Completed(CompleteCopyFromSource(copyStorage_, copyAltStreams_, copyAcl_));
}

std::uint32_t TDeviceCopyThread::OpenDestForVerify(std::unique_ptr<rtl::Stream>& stream) {
    // 26 attempts have 25 pauses between them: a VerifyDelay of 5 seconds gives 200 ms each, 5000
    // ms in all, which is the time the error text names. A delay of 0 makes the attempts without
    // waiting.
    const DWORD delay = VerifyDelay() * 1000 / 25;
    std::wstring lastError;
    for (int attempt = 1; attempt <= kVerifyAttempts; ++attempt) {
        try {
            stream = std::make_unique<rtl::FileStream>(DestNameXL, rtl::fmOpenRead | rtl::fmShareDenyNone);
            return 0;
        } catch (const rtl::Exception& e) {
            lastError = e.Message();
        }
        if (attempt < kVerifyAttempts) Sleep(delay);
    }
    sysErrMsg_ = lastError + L" (" + std::to_wstring((kVerifyAttempts - 1) * delay) + L"ms)";
    return kVerifyOpen;
}

// Needs the crc_ of the preceding copy; DeviceStreamCopy computes it for a device source only when
// verify_ is set.
std::uint32_t TDeviceCopyThread::VerifyCopy() {
    std::unique_ptr<rtl::Stream> check;
    if (std::uint32_t err = OpenDestForVerify(check)) return err;
    // A phase opens with the negated total; the calls in the loop then pass the bytes done so far.
    DoProgress(acVerify, -uTotal_, false);
    std::uint32_t crc = 0;
    std::int64_t total = 0;
    std::size_t got = 0;
    do {
        WaitWhilePaused();
        try {
            got = ReadFull(*check, buffer_.data(), buffer_.size());
        } catch (const std::exception& e) {
            sysErrMsg_ = ExceptionMessage(e);
            return kVerify;
        }
        total += static_cast<std::int64_t>(got);
        DoProgress(acVerify, total, true);
        crc = Crc32(crc, buffer_.data(), got);
        // A short block ends the loop. With a 65536-byte buffer, a file of 131072 bytes takes two
        // full reads and a third that returns 0.
        if (UserBreak()) return errUserBreak;
    } while (got == buffer_.size());
    return crc == crc_ ? 0 : kVerify;
}

// Compares from the start of both streams, wherever they stood. With a 65536-byte buffer, 150000
// bytes are compared as 65536, 65536 and 18928; two empty streams are equal. buffer_ must hold at
// least one byte, or remaining would never shrink.
std::uint32_t TDeviceCopyThread::CompareStreams(rtl::Stream& a, rtl::Stream& b, bool speedLimit) {
    const std::int64_t size = a.Size();
    DoProgress(acVerify, -size, false);
    if (b.Size() != size) return kSizeMismatch;
    a.SetPosition(0);
    b.SetPosition(0);
    std::vector<std::uint8_t> second(buffer_.size());
    std::int64_t remaining = size, done = 0;
    while (remaining > 0) {
        WaitWhilePaused();
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(remaining, static_cast<std::int64_t>(buffer_.size())));
        try {
            if (ReadFull(a, buffer_.data(), n) < n) return ShortRead();
        } catch (const std::exception& e) {
            sysErrMsg_ = ExceptionMessage(e);
            return kRead;
        }
        done += static_cast<std::int64_t>(n);
        DoProgress(acVerify, done, speedLimit);
        try {
            if (ReadFull(b, second.data(), n) < n) {
                sysErrMsg_ = FormatLastSystemError();
                return kReadSecond;
            }
        } catch (const std::exception& e) {
            sysErrMsg_ = ExceptionMessage(e);
            return kReadSecond;
        }
        if (UserBreak()) return errUserBreak;
        if (!std::equal(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(n), second.begin()))
            return kDifferent;
        remaining -= static_cast<std::int64_t>(n);
    }
    return 0;
}

std::uint32_t TDeviceCopyThread::DecompressToTrailer(rtl::Stream& source, rtl::Stream* dest, bool speedLimit) {
    std::int64_t length = 0;
    try {
        // The source must stand just behind the gzip header. The last 8 bytes, CRC and length, are
        // no deflate data: size 1000 at position 20 leaves 972 to inflate.
        length = source.Size() - source.Position() - 8;
    } catch (const std::exception& e) {
        sysErrMsg_ = ExceptionMessage(e);
        return kRead;
    }
    if (length <= 0) {
        sysErrMsg_ = FormatSystemError(ERROR_HANDLE_EOF);
        return kRead;
    }
    return DecompressData(source, dest, length, speedLimit);
}

std::uint32_t TDeviceCopyThread::CipherResult(TOpResult result, std::uint32_t failure) const {
    if (result == orOk) return 0;
    // A cancelled run keeps its own code, so it is not reported as a cipher failure.
    return result == orUserBreak ? errUserBreak : failure;
}

// Decrypts everything before the first byte reaches dest, so a failed decryption writes nothing
// there. A length equal to memoryLimit still stays in memory. Cipher() must not be null, and
// declaredSize counts only when inflating.
std::uint32_t TDeviceCopyThread::DecryptAndInflate(rtl::Stream& source, std::int64_t length, rtl::Stream* dest,
                                                   std::int64_t memoryLimit, bool inflate, std::uint32_t failure,
                                                   std::int64_t declaredSize) {
    std::unique_ptr<rtl::Stream> work;
    try {
        // The decrypted data never outlive the job: a work file is deleted by the system on closing.
        if (length > memoryLimit)
            work = std::make_unique<TTempWorkFile>(TempDir(), L"dec");
        else
            work = std::make_unique<rtl::MemoryStream>();
    } catch (const std::exception& e) {
        sysErrMsg_ = ExceptionMessage(e);
        return kCreate;
    }
    TEncryption& cipher = *Cipher();
    if (std::uint32_t err = CipherResult(
            cipher.DecryptStreamEx(source, work.get(), length, true, [this] { return UserBreak(); }), failure))
        return err;
    const std::int64_t size = work->Size();
    DoProgress(acUnCompress, -size, false);
    // Writing left the position at the end; without the rewind nothing would be read.
    work->SetPosition(0);
    if (!inflate) return CopyData(*work, dest, size, false);
    return size > 0 ? DecompressData(*work, dest, size, false, declaredSize) : 0;
}
