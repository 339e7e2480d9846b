/*
 * Moves stream data block by block through one buffer, storing, deflating or inflating it while
 * the checksum and byte totals build up in members. Each round waits at the pause gate, reads a
 * block, reports progress and looks for a cancel. Stream exceptions become numeric codes, with the
 * cause kept in failure_. SetDataBuffer has to supply a non-empty buffer first: with size 0 the
 * copy loop would never use up its length. crc_ and uTotal_ run on from one call to the next, as
 * nothing here resets them.
 */
#include "suite/fileengine/streams/DataSteps.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

#include "platform/runtime/Exceptions.h"
#include "suite/fileengine/crypto/AesLib.h"
#include "suite/fileengine/zip/ZipFormat.h"

namespace {

std::uint32_t UpdateCrc(std::uint32_t crc, const std::uint8_t* data, std::size_t count) {
    while (count > 0) {
        // zlib takes the length as a uInt, which can be narrower than size_t, so 2.5 GiB goes in
        // as pieces of 1, 1 and 0.5 GiB.
        auto piece = static_cast<uInt>(std::min<std::size_t>(count, 1u << 30));
        crc = static_cast<std::uint32_t>(crc32(crc, data, piece));
        data += piece;
        count -= piece;
    }
    return crc;
}

}  // namespace

std::uint32_t TDataSteps::ShortRead() {
    // Fetched before anything else, because a later call on this thread could overwrite the code.
    const DWORD code = GetLastError();
    return Fail(SystemFailure(errFileRead, code ? code : ERROR_HANDLE_EOF));
}

std::uint32_t TDataSteps::ReadBlock(rtl::Stream& source, std::size_t count, std::size_t& got) {
    try {
        got = ReadFull(source, data_, count);
    } catch (const std::exception& e) {
        return Fail(ReadErrorOf(e));
    }
    return 0;
}

std::uint32_t TDataSteps::WriteFailure(const std::exception& e) { return Fail(WriteErrorOf(e)); }

// Holds one cause only: a second failure replaces the first, so steps stop at the first nonzero
// code.
std::uint32_t TDataSteps::Fail(const TEngineError& error) {
    failure_ = error;
    return error.severity | error.number;
}

// The :: below selects the free function; without it the call would find this member and recurse
// endlessly.
std::uint32_t TDataSteps::WriteAll(rtl::Stream& dest, const void* data, std::size_t count) {
    try {
        ::WriteAll(dest, data, count);
    } catch (const std::exception& e) {
        return WriteFailure(e);
    }
    return 0;
}

std::uint32_t TDataSteps::CopyData(rtl::Stream& source, rtl::Stream* dest, std::int64_t length, bool speedLimit,
                                   bool withCrc) {
    std::uint32_t err = 0;
    while (length > 0 && !err) {
        WaitWhilePaused();
        auto n = static_cast<std::size_t>(std::min<std::int64_t>(length, static_cast<std::int64_t>(dataSize_)));
        std::size_t got = 0;
        if (std::uint32_t failed = ReadBlock(source, n, got)) return failed;
        if (got < n) return ShortRead();
        uTotal_ += static_cast<std::int64_t>(got);
        DoProgress(dest ? acCopy : acPrepare, uTotal_, speedLimit);
        if (withCrc) crc_ = UpdateCrc(crc_, data_, got);
        if (dest) err = WriteAll(*dest, data_, got);
        // Asked only after a successful write, so a cancel never hides a write error.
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
        // Negative window bits make zlib emit bare deflate data, without its own header and
        // checksum.
        TZCompressionStream zip(dest, DataCompressionLevel(), -15);
        const std::int64_t start = dest.Position();
        std::size_t got = 0;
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
        // Input was consumed but dest did not advance, which is taken as a full disk even though
        // no write threw.
        if (!err && read > 0 && dest.Position() <= start) err = Fail(DiskFull());
    } catch (const std::exception& e) {
        // ReadBlock catches the source's errors itself, so what arrives here is put down to
        // writing.
        return WriteFailure(e);
    }
    return err;
}

std::uint32_t TDataSteps::DecompressData(rtl::Stream& source, rtl::Stream* dest, std::int64_t length, bool speedLimit,
                                         std::int64_t declaredSize) {
    std::uint32_t err = 0;
    try {
        TZDecompressionStream unzip(source, length, -15);
        std::int64_t sum = 0;
        std::size_t got = 0, want = 0;
        do {
            WaitWhilePaused();
            want = dataSize_;
            // With 10 bytes declared, want is 11: getting 10 ends the loop, getting 11 proves an
            // overrun. Fewer than declared also ends it with 0, so the caller must compare sizes.
            if (declaredSize >= 0) want = static_cast<std::size_t>(std::min<std::int64_t>(want, declaredSize + 1 - sum));
            if (std::uint32_t failed = ReadBlock(unzip, want, got)) return failed;
            // One byte past the declared size: the rest is not inflated, nor is that byte written.
            if (declaredSize >= 0 && sum + static_cast<std::int64_t>(got) > declaredSize)
                return Fail(SystemFailure(errCorruptFile, ERROR_FILE_CORRUPT));
            crc_ = UpdateCrc(crc_, data_, got);
            sum += static_cast<std::int64_t>(got);
            DoProgress(acUnCompress, sum, speedLimit);
            if (dest) err = WriteAll(*dest, data_, got);
            if (!err) uTotal_ += static_cast<std::int64_t>(got);
            if (!err && UserBreak()) err = errUserBreak;
        } while (!err && got == want);
    } catch (const std::exception& e) {
        // Write errors were already turned into codes by WriteAll; what is left counts as a read
        // error.
        return Fail(ReadErrorOf(e));
    }
    return err;
}

std::uint32_t TDataSteps::WriteStreamData(rtl::Stream& source, std::int64_t size, rtl::Stream& dest, bool compress,
                                          TEncryption* cipher) {
    const std::int64_t start = dest.Position();
    // uTotal_ may already hold earlier data, so this call's share is measured from here.
    const std::int64_t before = uTotal_;
    // With a cipher the data pass through it on their way to dest, in the same pass.
    std::unique_ptr<TAesWriteStream> aes;
    if (cipher) {
        try {
            aes = std::make_unique<TAesWriteStream>(*cipher, dest);
        } catch (const std::exception& e) {
            return WriteFailure(e);
        }
    }
    rtl::Stream& out = aes ? *aes : dest;
    std::uint32_t err;
    if (compress) {
        DoProgress(acCompress, -size, false);
        err = CompressData(source, out, true);
    } else {
        DoProgress(acCopy, -size, false);
        err = CopyData(source, &out, size, true);
    }
    // CompressData reads to the source's end whatever size says. If size is 100 and 120 bytes were
    // read, the job fails here.
    if (!err && size != uTotal_ - before) err = ShortRead();
    if (!err && aes) {
        try {
            aes->Finish();
        } catch (const std::exception& e) {
            err = WriteFailure(e);
        }
    }
    // Measured after Finish so that whatever the cipher stream writes last is counted; this
    // replaces the total CopyData set.
    cTotal_ = dest.Position() - start;
    return err;
}
