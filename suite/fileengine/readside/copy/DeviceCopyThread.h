#pragma once
// The copy workers of the device tool and the watchdog: the file engine's gzip worker extended
// by a second kind of source, a device's read stream (TFileData with a stream, DeviceStream.h),
// and by the steps that read a written file back: CRC comparison, block-wise comparison of two
// streams, the checks of gzip files, single-entry zip archives and encrypted copies, and the
// unpacking of a zip entry. The combined copy thread (WinCopyThread.h) and the unpacking
// threads (UnpackThreads.h) run their jobs with these steps.
//
// Every job ends through Finish with a result code, also when something raised. A job that
// failed before its data were complete leaves nothing under the destination's name: a file it
// created is deleted, an existing file it was to replace stays as it was.
#include <cstdint>
#include <memory>
#include <string>

#include "suite/fileengine/crypto/AesLib.h"
#include "suite/fileengine/ExtFileUtils.h"
#include "suite/fileengine/gzip/GZipThread.h"
#include "suite/fileengine/readside/unpack/ReadHeaders.h"

// The one entry of the single-file archive: its record (CRC and sizes still 0), the AES field
// (written when a key mode is given) and whether it takes zip64 fields or is an AE-2 entry.
struct TSingleEntry {
    TPkHeader Header;
    TPKExtraEncField Aes;
    TByteBuffer Extras;
    bool Zip64 = false;
    bool AE2 = false;
};
// size: the source's recorded size; keyMode 0 without encryption.
TSingleEntry SingleFileZipEntry(const std::wstring& name, std::int64_t size, std::uint32_t dosTime, std::uint16_t attr,
                                int keyMode, bool compress);

// The read buffer of one file's copy: `largest`, or for a smaller file the multiple of 64 KiB
// just above its size (never above `largest`). A large buffer is mapped and cleared again for
// every file, which costs more than copying a small one.
std::int32_t CopyBufferSize(std::int64_t fileSize, std::int32_t largest);

class TDeviceCopyThread : public TGZipThread {
public:
    ~TDeviceCopyThread() override;

    bool IsDeviceSource() const { return deviceSource_; }
    // For a caller that is a worker itself, with no window to serve while the job runs: Start
    // runs the job on the caller's thread (a thread handed each file costs more than copying a
    // small one under Wine). Set before Start.
    void SetRunsInline(bool runsInline) { runsInline_ = runsInline; }
    std::int64_t UTotal() const { return uTotal_; }
    std::int64_t CTotal() const { return cTotal_; }

protected:
    // A file source; bufSize below 1 gives 1 byte.
    TDeviceCopyThread(const std::wstring& sourceName, const std::wstring& destName, TEncryption* encryption,
                      std::int32_t bufSize, int priority);
    // A device source: its full path names it, its stream is read in the block size the device
    // prefers (DeviceBufferSize; CopyBufferSize for a smaller file), its name part is the stored name.
    TDeviceCopyThread(const TFileData& source, const std::wstring& destName, TEncryption* encryption, int priority);

    // An unpacking job: no compression, the operation part of its results.
    void SetUnpackOperation(std::uint32_t operation) {
        compress_ = false;
        errFlag_ = static_cast<std::int32_t>(operation);
    }
    // The job of the worker; RunJob runs it and turns anything it raises into a result.
    virtual std::uint32_t Job() = 0;
    // A job's result once the destination holds all data (0 or a warning): it stays then.
    std::uint32_t Completed(std::uint32_t code);

    std::uint32_t OpenSource() override;
    std::int64_t SrcSize() const { return SourceFileData.FileSize; }
    // A device source must end after its size: one more read delivering data gives 260.
    std::uint32_t CheckSourceEnd();
    // The plain copy of the source, for a device source with the end check. A device source
    // that is not verified has no CRC (it stays 0).
    std::uint32_t DeviceStreamCopy();

    // Opens the destination for reading, retrying over VerifyDelay seconds (26 attempts); 278.
    std::uint32_t OpenDestForVerify(std::unique_ptr<rtl::Stream>& stream);
    // The CRC-32 of the written file against the one of the data read: 268.
    std::uint32_t VerifyCopy();
    // 277 different sizes (nothing read), 286 different content, 260 / 772 read errors of A / B.
    std::uint32_t CompareStreams(rtl::Stream& a, rtl::Stream& b, bool speedLimit);
    // Inflates the data part of a gzip file: from the position up to the 8-byte trailer.
    std::uint32_t DecompressToTrailer(rtl::Stream& source, rtl::Stream* dest, bool speedLimit);
    // Unpacks the zip entry whose local header stands at zip's position.
    std::uint32_t ExtractZipEntry(rtl::Stream& zip, rtl::Stream& dest);

    // Encrypted copies: header "NXE" + flags, write time, attributes, then the AES stream.
    std::uint32_t ApplyCryptHeader(rtl::Stream& stream, TCryptHeader& header);
    std::uint32_t EncryptFile();
    std::uint32_t EncryptData(rtl::Stream& dest);
    std::uint32_t VerifyEncrypted();
    std::uint32_t DecryptFile();

    // Single-file gzip and zip writers (the gzip file itself is GZipFile's).
    std::uint32_t VerifyGzip();
    std::uint32_t WriteSingleFileZip(bool compress);
    std::uint32_t VerifyZip();

    // Decrypts `length` bytes of source into a work copy (memory up to `memoryLimit` bytes, else
    // a temporary file that deletes itself) and inflates that into dest, up to one byte past a
    // `declaredSize` of 0 or more (as DecompressData); `failure` is the code of a failed decryption.
    std::uint32_t DecryptAndInflate(rtl::Stream& source, std::int64_t length, rtl::Stream* dest,
                                    std::int64_t memoryLimit, bool inflate, std::uint32_t failure,
                                    std::int64_t declaredSize = -1);
    // The cipher's run cancelled by the thread's cancel flag.
    std::uint32_t CipherResult(TOpResult result, std::uint32_t failure) const;

    // Inside Start: a job the caller asked for so, or a small one of a device source without a
    // cipher (a single read of the device), unless the worker is paused already.
    bool StartsInline() override;

private:
    std::uint32_t RunJob() final;

    bool deviceSource_ = false;
    TFileData device_;
    bool written_ = false;
    bool runsInline_ = false;
};
