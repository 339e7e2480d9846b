/*
 * Moves data between streams for the file engine: plain copy, deflate, inflate and encryption.
 * WriteStreamData picks the path for one entry and checks that the source gave the announced size.
 * Copying, deflating and inflating go block by block through the shared buffer data_, adding to
 * crc_ and uTotal_, which are not reset here, so a caller that needs the count of one step
 * compares uTotal_ with its earlier value. Steps return 0, a bare user break, or severity plus
 * number; a failed read or write leaves its text in sysErrMsg_.
 */
#include "suite/fileengine/DataSteps.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

#include "platform/runtime/Exceptions.h"
#include "suite/fileengine/AesLib.h"
#include "suite/fileengine/TempWorkFile.h"
#include "suite/fileengine/ZipFormat.h"

namespace {

constexpr std::uint32_t kRead = esError | errFileRead;         // 260
constexpr std::uint32_t kWrite = esError | errFileWrite;       // 261
constexpr std::uint32_t kLowDisk = esError | errLowDiskSpace;  // 263
constexpr std::uint32_t kCreate = esError | errFileCreate;
constexpr std::uint32_t kEncrypt = esError | errEncrypt;

// zlib takes the length as a 32-bit uInt, so a larger count has to be fed in pieces of at most 1
// GiB: 2.5 GiB takes three calls, each continuing from the last crc.
std::uint32_t UpdateCrc(std::uint32_t crc, const std::uint8_t* data, std::size_t count) {
    while (count > 0) {
        auto piece = static_cast<uInt>(std::min<std::size_t>(count, 1u << 30));
        crc = static_cast<std::uint32_t>(crc32(crc, data, piece));
        data += piece;
        count -= piece;
    }
    return crc;
}

}  // namespace

// CompressData and DecompressData take a block smaller than dataSize_ as the end of the data, so
// partial reads have to be joined here first.
std::size_t ReadFull(rtl::Stream& source, std::uint8_t* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        std::size_t got = source.Read(buffer + done, count - done);
        if (got == 0) break;
        done += got;
    }
    return done;
}

std::wstring ExceptionMessage(const std::exception& e) {
    if (auto* ours = dynamic_cast<const rtl::Exception*>(&e)) return ours->Message();
    std::string what = e.what();
    return std::wstring(what.begin(), what.end());
}

// A source that ends early raises nothing, so the text comes from the thread's last error as it
// stands at this call.
std::uint32_t TDataSteps::ShortRead() {
    sysErrMsg_ = FormatLastSystemError();
    return kRead;
}

// `count` must not exceed the size of data_. Fewer bytes than asked is no failure here, the caller
// judges `got`; after a failure `got` keeps its old value.
std::uint32_t TDataSteps::ReadBlock(rtl::Stream& source, std::size_t count, std::size_t& got) {
    try {
        got = ReadFull(source, data_, count);
    } catch (const std::exception& e) {
        sysErrMsg_ = ExceptionMessage(e);
        return kRead;
    }
    return 0;
}

// A short write counts as a full disk whatever code it carries, so it is decided before the codes
// are compared. Otherwise Windows code 112 gives 263 and everything else, including -1 for an
// exception without a code, gives 261.
std::uint32_t TDataSteps::WriteFailure(const std::exception& e) {
    std::int64_t code = -1;
    if (auto* io = dynamic_cast<const rtl::EInOutError*>(&e)) code = io->ErrorCode();
    if (auto* ours = dynamic_cast<const EWriteFileStreamError*>(&e)) code = ours->ErrorCode();
    if (dynamic_cast<const EZipShortWrite*>(&e)) {
        sysErrMsg_ = FormatSystemError(ERROR_DISK_FULL);
        return kLowDisk;
    }
    sysErrMsg_ = ExceptionMessage(e);
    return code == ERROR_DISK_FULL ? kLowDisk : kWrite;
}

// Turns an exception of the global WriteAll into a result code. The call needs its `::`, as the
// plain name would find this method and recurse without end.
std::uint32_t TDataSteps::WriteAll(rtl::Stream& dest, const void* data, std::size_t count) {
    try {
        ::WriteAll(dest, data, count);
    } catch (const std::exception& e) {
        return WriteFailure(e);
    }
    return 0;
}

// Copies exactly `length` bytes; without `dest` it only reads them for the CRC and reports
// acPrepare. With a 64-byte buffer, a length of 100 is read as 64 and 36.
std::uint32_t TDataSteps::CopyData(rtl::Stream& source, rtl::Stream* dest, std::int64_t length, bool speedLimit) {
    std::uint32_t err = 0;
    while (length > 0 && !err) {
        WaitWhilePaused();
        auto n = static_cast<std::size_t>(std::min<std::int64_t>(length, static_cast<std::int64_t>(dataSize_)));
        std::size_t got = 0;
        if (std::uint32_t failed = ReadBlock(source, n, got)) return failed;
        // The length was promised by the caller, so an early end is an error here, unlike in
        // CompressData.
        if (got < n) return ShortRead();
        uTotal_ += static_cast<std::int64_t>(got);
        DoProgress(dest ? acCopy : acPrepare, uTotal_, speedLimit);
        crc_ = UpdateCrc(crc_, data_, got);
        if (dest) err = WriteAll(*dest, data_, got);
        // A failed write takes precedence over a user break. A break after the last block still
        // ends the copy as cancelled.
        if (!err && UserBreak()) err = errUserBreak;
        length -= static_cast<std::int64_t>(got);
    }
    cTotal_ = uTotal_;
    return err;
}

std::uint32_t TDataSteps::CompressData(rtl::Stream& source, rtl::Stream& dest, bool speedLimit) {
    std::uint32_t err = 0;
    std::int64_t read = 0;
    try {
        // Negative window bits make zlib write raw deflate data without header or trailer;
        // DecompressData has to use the same value.
        TZCompressionStream zip(dest, DataCompressionLevel(), -15);
        const std::int64_t start = dest.Position();
        std::size_t got = 0;
        // The source is read to its end, since no length is given. With a 64-byte buffer, 128
        // bytes take three passes (64, 64, 0), and an empty source takes one.
        do {
            WaitWhilePaused();
            if (std::uint32_t failed = ReadBlock(source, dataSize_, got)) return failed;
            read += static_cast<std::int64_t>(got);
            uTotal_ += static_cast<std::int64_t>(got);
            DoProgress(acCompress, uTotal_, speedLimit);
            crc_ = UpdateCrc(crc_, data_, got);
            zip.Write(data_, got);
            if (UserBreak()) err = errUserBreak;
        } while (!err && got == dataSize_);
        // The end of the deflate data is written here, where its failure can still fail the job.
        if (!err) zip.Finish();
        // Deflate yields some output for any input, so a destination that has not moved on after
        // Finish stored nothing, which is reported as a full disk.
        if (!err && read > 0 && dest.Position() <= start) {
            sysErrMsg_ = FormatSystemError(ERROR_DISK_FULL);
            err = kLowDisk;
        }
    } catch (const std::exception& e) {
        return WriteFailure(e);
    }
    return err;
}

// Without `dest` the data are only unpacked for the CRC and the count.
std::uint32_t TDataSteps::DecompressData(rtl::Stream& source, rtl::Stream* dest, std::int64_t length, bool speedLimit) {
    std::uint32_t err = 0;
    try {
        TZDecompressionStream unzip(source, length, -15);
        std::int64_t sum = 0;
        std::size_t got = 0;
        do {
            WaitWhilePaused();
            if (std::uint32_t failed = ReadBlock(unzip, dataSize_, got)) return failed;
            crc_ = UpdateCrc(crc_, data_, got);
            sum += static_cast<std::int64_t>(got);
            // `sum` starts at 0 in each call, while uTotal_ runs on and leaves out a block whose
            // write failed.
            DoProgress(acUnCompress, sum, speedLimit);
            if (dest) err = WriteAll(*dest, data_, got);
            if (!err) uTotal_ += static_cast<std::int64_t>(got);
            if (!err && UserBreak()) err = errUserBreak;
        } while (!err && got == dataSize_);
    } catch (const std::exception& e) {
        // Write failures were already turned into codes by WriteAll, so what arrives here is
        // reported as a failed read.
        sysErrMsg_ = ExceptionMessage(e);
        return kRead;
    }
    return err;
}

// The cipher polls UserBreak through the callback. A cipher failure sets no text here, only the
// code.
std::uint32_t TDataSteps::Encrypt(TEncryption& cipher, rtl::Stream& source, rtl::Stream& dest) {
    switch (cipher.EncryptStreamEx(source, dest, true, [this] { return UserBreak(); })) {
    case orOk: return 0;
    case orUserBreak: return errUserBreak;
    default: return kEncrypt;
    }
}

// Deflates the whole source into a work copy before encrypting it, because the encryption step
// announces its total, the compressed size, before it starts.
std::uint32_t TDataSteps::CompressAndEncrypt(rtl::Stream& source, std::int64_t size, rtl::Stream& dest,
                                             TEncryption& cipher, const std::wstring& tempDir, const wchar_t* prefix) {
    DoProgress(acCompress, -size, false);
    std::unique_ptr<rtl::Stream> work;
    try {
        if (size > kMaxMemoryWorkSize) {
            work = std::make_unique<TTempWorkFile>(tempDir, prefix);
        } else {
            work = std::make_unique<rtl::MemoryStream>();
        }
    } catch (const std::exception& e) {
        sysErrMsg_ = ExceptionMessage(e);
        return kCreate;
    }
    const std::int64_t before = uTotal_;
    std::uint32_t err = CompressData(source, *work, false);
    // CompressData reads to the end of the source whatever `size` says, so a source that is too
    // long is caught as well as one too short. With uTotal_ at 40 before and a size of 100, it
    // must now be 140.
    if (!err && size != uTotal_ - before) err = ShortRead();
    if (!err) {
        DoProgress(acEncrypt, -work->Size(), false);
        // Compression leaves the position at the end; without going back the cipher would find
        // nothing to read.
        work->SetPosition(0);
        err = Encrypt(cipher, *work, dest);
    }
    return err;  // the work copy goes here; a temporary file deletes itself on closing
}

// An empty source is never compressed: it is encrypted as it is, or copied as zero bytes.
std::uint32_t TDataSteps::WriteStreamData(rtl::Stream& source, std::int64_t size, rtl::Stream& dest, bool compress,
                                          TEncryption* cipher, const std::wstring& tempDir, const wchar_t* prefix) {
    const std::int64_t start = dest.Position();
    std::uint32_t err = 0;
    if (cipher && size > 0 && compress) {
        err = CompressAndEncrypt(source, size, dest, *cipher, tempDir, prefix);
    } else if (cipher) {
        // Encrypt does not count bytes, so the total is set here; crc_ stays unchanged on this
        // path.
        uTotal_ = size;
        DoProgress(acEncrypt, -size, false);
        err = Encrypt(*cipher, source, dest);
    } else {
        const std::int64_t before = uTotal_;
        if (size > 0 && compress) {
            DoProgress(acCompress, -size, false);
            err = CompressData(source, dest, true);
        } else {
            DoProgress(acCopy, -size, false);
            err = CopyData(source, &dest, size, true);
        }
        if (!err && size != uTotal_ - before) err = ShortRead();
    }
    // Measured at the destination, so it covers whatever the chosen path wrote and replaces the
    // value CopyData set. From position 1000 to 1450 it is 450, also after a failure.
    cTotal_ = dest.Position() - start;
    return err;
}
