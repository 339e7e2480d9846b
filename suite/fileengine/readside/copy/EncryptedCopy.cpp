// Encrypted copies: the long "NXE" header (key mode, Unix write time, attributes) in front of
// the AES stream of the source's data, their check and their decryption.
#include <algorithm>

#include "suite/fileengine/streams/DataSteps.h"
#include "suite/fileengine/FileTimes.h"
#include "suite/fileengine/readside/copy/DeviceCopyThread.h"
#include "suite/fileengine/readside/StepResults.h"

using namespace readside;

// Leaves the stream just behind the long header, where the cipher's own data begins; both callers
// work out the remaining length from that position. A key mode of 0 in the header leaves the
// cipher's present mode alone.
std::uint32_t TDeviceCopyThread::ApplyCryptHeader(rtl::Stream& stream, TCryptHeader& header) {
    std::uint8_t keyMode = 0;
    if (!ReadCryptHeader(stream, keyMode, header)) return errFileRead;
    if (keyMode != 0) Cipher()->SetKeyMode(keyMode);
    return 0;
}

// Needs a cipher, since Cipher() is dereferenced unchecked; Job comes here only when there is one.
// Attributes and times are set last, once all data has been written and counted.
std::uint32_t TDeviceCopyThread::EncryptFile() {
    if (std::uint32_t err = OpenStreams()) return err;
    // A phase opens with its total as a negative number; the running counts that follow are
    // positive.
    DoProgress(acEncrypt, -SrcSize(), false);
    std::uint16_t attr = static_cast<std::uint16_t>(SourceFileData.FileAttr);
    // Clears bit 0x20 in the copy kept in the header, so 0x21 is stored as 0x01.
    if (ResetArchiveBit()) attr &= static_cast<std::uint16_t>(~FILE_ATTRIBUTE_ARCHIVE);
    const auto unixTime = static_cast<std::uint32_t>(FileTimeToUnixTime(SourceFileData.TimeStamps.LastWriteTime));
    // Written unencrypted ahead of the cipher's stream, because a reader needs the key mode before
    // it can decrypt anything.
    const TByteBuffer header = CryptHeaderBytes(Cipher()->KeyMode(), unixTime, attr);
    std::uint32_t err = WriteAll(*sDest, header.data(), header.size());
    // Only the general write failure is renamed to the encryption error; other codes, such as a
    // full disk, pass through unchanged.
    if (err) return err == kWrite ? kEncrypt : err;
    err = EncryptData(*sDest);
    // The size a device reports may be wrong, so the bytes really read are compared with it before
    // the copy counts as complete.
    if (!err && uTotal_ != SrcSize()) err = ShortRead();
    if (err) return err;
    return Completed(CompleteCopyFromSource(copyStorage_, copyAltStreams_, copyAcl_));
}

std::uint32_t TDeviceCopyThread::EncryptData(rtl::Stream& dest) {
    TEncryption& cipher = *Cipher();
    if (!cipher.WriteHeader(dest)) return kEncrypt;
    const std::size_t size = buffer_.size();
    std::size_t got = 0;
    // A block that is not full marks the end. With a 1000-byte buffer, 2500 bytes arrive as 1000,
    // 1000 and 500; 2000 bytes arrive as 1000, 1000 and 0, and that last empty round ends the
    // loop.
    do {
        WaitWhilePaused();
        // A device delivers in pieces: the block is filled until the source ends.
        try {
            got = ReadFull(*sSource, buffer_.data(), size);
        } catch (const std::exception& e) {
            sysErrMsg_ = ExceptionMessage(e);
            return kRead;
        }
        uTotal_ += static_cast<std::int64_t>(got);
        DoProgress(acEncrypt, uTotal_, true);
        // Encrypts in place: from here on the buffer holds what goes to the destination, no longer
        // the source's bytes.
        cipher.EncryptBlock(buffer_.data(), static_cast<std::uint32_t>(got));
        // Every write is counted: a short one is a full disk (263), another failure 266.
        if (std::uint32_t err = WriteAll(dest, buffer_.data(), got)) return err == kWrite ? kEncrypt : err;
        if (UserBreak()) return errUserBreak;
    } while (got == size);
    return cipher.WriteTrailer(dest) ? 0 : kEncrypt;
}

// Decrypts the finished file without a destination, so only the cipher's verdict counts; the time
// and attributes read from the header are not compared.
std::uint32_t TDeviceCopyThread::VerifyEncrypted() {
    std::unique_ptr<rtl::Stream> check;
    if (std::uint32_t err = OpenDestForVerify(check)) return err;
    DoProgress(acVerify, -uTotal_, false);
    TCryptHeader header;
    if (std::uint32_t err = ApplyCryptHeader(*check, header)) return err;
    // What follows the header just read, so the header's own bytes are not taken for encrypted
    // data.
    const std::int64_t rest = check->Size() - check->Position();
    return CipherResult(Cipher()->DecryptStreamEx(*check, nullptr, rest, true, [this] { return UserBreak(); }), kVerify);
}

std::uint32_t TDeviceCopyThread::DecryptFile() {
    if (std::uint32_t err = OpenStreams()) return err;
    DoProgress(acDecrypt, -SrcSize(), true);
    TCryptHeader header;
    if (std::uint32_t err = ApplyCryptHeader(*sSource, header)) return err;
    const std::int64_t rest = sSource->Size() - sSource->Position();
    if (std::uint32_t err = CipherResult(
            Cipher()->DecryptStreamEx(*sSource, sDest.get(), rest, true, [this] { return UserBreak(); }), kDecrypt))
        return err;
    // The stored time replaces the source's only after decryption has succeeded; 0 means none was
    // stored and the source's time stays.
    if (header.Time != 0) SourceFileData.TimeStamps.LastWriteTime = UnixTimeToFileTime(header.Time);
    // 0xFFFF marks a header without attributes; the encrypted file's own are used then.
    const std::uint16_t attr =
        header.Attr != 0xFFFF ? header.Attr : static_cast<std::uint16_t>(SourceFileData.FileAttr);
    return Completed(CompleteCopy(false, copyAltStreams_, copyAcl_, SourceFileData.TimeStamps, attr));
}
