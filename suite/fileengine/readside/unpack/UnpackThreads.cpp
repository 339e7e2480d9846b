/*
 * Runs the three restoring jobs on worker threads: inflating a gzip file, extracting the zip entry
 * at the start of an archive, and decrypting a copy. The gzip and zip jobs open the streams, read
 * the header, unpack while the inherited CRC and size totals are built, check them where the data
 * are not encrypted, and only then complete the copy. The first error ends a job before that last
 * step. The decrypt job only picks between two inherited routines.
 */
#include "suite/fileengine/readside/unpack/UnpackThreads.h"

#include "suite/fileengine/readside/StepResults.h"

#include "suite/fileengine/streams/DataSteps.h"

namespace {

using namespace readside;

// Encrypted gzip data up to this size are decrypted in memory.
constexpr std::int64_t kGzipMemoryLimit = 0x100000;

std::uint32_t U32(const std::uint8_t* p) {
    // The top byte is widened before its shift, because 0x80 or more shifted by 24 would not fit a
    // signed int.
    return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

std::uint32_t TDeviceCopyThread::ExtractZipEntry(rtl::Stream& zip, rtl::Stream& dest) {
    TZipFileInfo info;
    if (!ReadZipLocalHeader(zip, info)) return errFileHeader;
    // With a data descriptor (bit 3) the local header may hold no sizes: its data cannot be
    // found from it, and an empty result would pass the CRC check of 0.
    if ((info.Flag & 0x0008) && info.CSize == 0 && info.USize == 0) return errFileHeader;
    if (!(info.Flag & kFlagEncrypted)) {
        DoProgress(acUnCompress, -info.USize, false);
        // Inflating stops one byte past the declared size: a lying header is damage, found before
        // the data fill the disk.
        std::uint32_t err = info.Method == kMethodDeflate ? DecompressData(zip, &dest, info.CSize, true, info.USize)
                                                          : CopyData(zip, &dest, info.USize, true);
        // The unpacking step leaves the CRC of the written data in crc_, so it is compared only
        // when that step succeeded.
        if (!err && crc_ != info.Crc) err = kRead;
        return err;
    }
    if (!Cipher()) return kDecrypt;
    // The strength comes from the entry's AES field and must be set before decryption starts.
    Cipher()->SetKeyMode(info.KeyMode);
    DoProgress(acDecrypt, -info.CSize, false);
    // Any inner method other than stored is treated as deflated.
    return DecryptAndInflate(zip, info.CSize, &dest, kGzipMemoryLimit, info.AesMethod != kMethodStored, kDecrypt,
                             info.USize);
}

// ---- TGUnZipThread ----

TGUnZipThread::TGUnZipThread(const std::wstring& ASourceName, const std::wstring& ADestName, TEncryption* AEncryption,
                             bool ASuspend, std::int32_t ABufSize, int APriority)
    : TDeviceCopyThread(ASourceName, ADestName, AEncryption, ABufSize, APriority) {
    SetUnpackOperation(eoGUnZip);
    // Starting comes last, because the job may run at once and has to find the operation already
    // set. The class is final, so the virtual Job is in place by then.
    if (!ASuspend) Start();
}

// The job uses this object, so it must have ended before the derived part is destroyed.
TGUnZipThread::~TGUnZipThread() { WaitFor(); }

std::uint32_t TGUnZipThread::Job() {
    if (std::uint32_t err = OpenStreams()) return err;
    TGzipHeaderInfo info;
    if (std::uint32_t err = ReadGzipHeader(*sSource, info)) return err;
    // Checked before any data are written: an encrypted file without a cipher can give no output.
    if (info.EncMode >= 0 && !Cipher()) return kDecrypt;
    std::uint32_t err = 0;
    if (info.EncMode < 0) {
        DoProgress(acUnCompress, -info.USize, false);
        const std::int64_t start = sSource->Position();
        err = DecompressToTrailer(*sSource, sDest.get(), true);
        if (!err) {
            // The packed total is the distance the stream moved while inflating. It is taken
            // before CheckTrailer, which moves the stream to the end.
            cTotal_ = sSource->Position() - start;
            err = CheckTrailer(*sSource, info);
        }
    } else {
        DoProgress(acDecrypt, -sSource->Size(), false);
        Cipher()->SetKeyMode(info.EncMode);
        // The 8 trailer bytes (CRC and size) stand after the encrypted data and must not reach the
        // cipher.
        const std::int64_t length = sSource->Size() - sSource->Position() - 8;
        err = DecryptAndInflate(*sSource, length, sDest.get(), kGzipMemoryLimit, true, kDecrypt);
    }
    if (err) return err;
    // Zero is gzip's mark for an unknown time; the source file's own write time is then kept.
    if (info.MTime != 0) SourceFileData.TimeStamps.LastWriteTime = UnixTimeToFileTime(info.MTime);
    return Completed(CompleteCopy(false, false, copyAcl_, SourceFileData.TimeStamps,
                                  static_cast<std::uint16_t>(SourceFileData.FileAttr)));
}

std::uint32_t TGUnZipThread::CheckTrailer(rtl::Stream& stream, const TGzipHeaderInfo& info) {
    std::uint8_t trailer[8];
    try {
        // The trailer is read from the file's end, so it must be the last 8 bytes. crc_ and
        // uTotal_ must still be those of the inflating just done.
        stream.Seek(-8, rtl::SeekOrigin::End);
        stream.ReadBuffer(trailer, sizeof trailer);
    } catch (const std::exception& e) {
        sysErrMsg_ = ExceptionMessage(e);
        return kRead;
    }
    if (U32(trailer) != crc_) return kCorrupt;
    return GzipSizeMatches(info, U32(trailer + 4), uTotal_) ? 0 : kCorrupt;
}

// ---- TUnZipThread ----

TUnZipThread::TUnZipThread(const std::wstring& ASourceName, const std::wstring& ADestName, TEncryption* AEncryption,
                           bool ASuspend, std::int32_t ABufSize, int APriority)
    : TDeviceCopyThread(ASourceName, ADestName, AEncryption, ABufSize, APriority) {
    SetUnpackOperation(eoGUnZip);
    if (!ASuspend) Start();
}

TUnZipThread::~TUnZipThread() { WaitFor(); }

std::uint32_t TUnZipThread::Job() {
    if (std::uint32_t err = OpenStreams()) return err;
    if (std::uint32_t err = ExtractZipEntry(*sSource, *sDest)) return err;
    return Completed(CompleteCopyFromSource(false, false, copyAcl_));
}

// ---- TDecryptThread ----

TDecryptThread::TDecryptThread(const std::wstring& ASourceName, const std::wstring& ADestName, TEncryption* AEncryption,
                               bool ASuspend, std::int32_t ABufSize, int APriority)
    : TDeviceCopyThread(ASourceName, ADestName, AEncryption, ABufSize, APriority) {
    // The operation is set from the same choice that Job makes: without a cipher the run is a
    // plain copy and is reported as one.
    SetUnpackOperation(AEncryption ? eoDecrypt : eoCopy);
    if (!ASuspend) Start();
}

TDecryptThread::~TDecryptThread() { WaitFor(); }

std::uint32_t TDecryptThread::Job() { return Cipher() ? DecryptFile() : DeviceStreamCopy(); }
