// The single-entry zip archive of the combined copy thread and the read-back checks of its
// gzip files and archives.
#include "suite/fileengine/streams/DataSteps.h"
#include "suite/fileengine/FileTimes.h"
#include "suite/fileengine/readside/copy/DeviceCopyThread.h"
#include "suite/fileengine/readside/StepResults.h"

using namespace readside;

// Settles all header fields that depend only on name, size and key mode, before any data is read.
// With a cipher, a 10-byte file gets AE2, version 51 and deflate as its inner method; an empty one
// gets the same except that its inner method is stored.
TSingleEntry SingleFileZipEntry(const std::wstring& name, std::int64_t size, std::uint32_t dosTime, std::uint16_t attr,
                                int keyMode, bool compress) {
    TSingleEntry e;
    const bool encrypted = keyMode != 0;
    if (encrypted) compress = true;
    // Decided from the size in advance, because the local header must already hold room for the
    // 64-bit sizes that are patched in later.
    e.Zip64 = size > kZip64LocalLimit;
    // In AE-2 entries the CRC field stays 0, since the checksum of a very short file would give
    // away much of its content.
    e.AE2 = encrypted && size < 20;
    const bool deflated = compress && size > 0;
    TPkHeader& h = e.Header;
    const bool utf8 = ConvertEntryName(name, h.FName);
    h.TimeStamp = dosTime;
    h.PkVersion = encrypted ? 51 : e.Zip64 ? 45 : 20;
    h.GpFlag = static_cast<std::uint16_t>(0x0080 | (utf8 ? kFlagUtf8 : 0) | (encrypted ? kFlagEncrypted : 0) |
                                          (!encrypted && deflated ? kFlagDeflated : 0));
    // With AES the method field names only the encryption; the real compression method goes into
    // the AES extra field, where EncMeth carries it.
    h.CompMethod = encrypted ? kMethodAes : deflated ? kMethodDeflate : kMethodStored;
    h.Attr = attr;
    h.Zip64 = e.Zip64;
    if (encrypted) {
        h.EncMode = static_cast<std::uint16_t>(keyMode);
        h.EncVers = e.AE2 ? 2 : 1;
        h.EncMeth = size > 0 ? kMethodDeflate : kMethodStored;
        e.Aes.Mode = static_cast<std::uint8_t>(keyMode);
        e.Aes.Version = h.EncVers;
        e.Aes.Method = h.EncMeth;
        e.Extras = e.Aes.Bytes();
    }
    return e;
}

// Writes the local header with provisional values, streams the data, then goes back to fill in
// checksum and sizes, and appends the central directory and end record. The destination must
// therefore be seekable. The streams have to be open already, which Job sees to.
std::uint32_t TDeviceCopyThread::WriteSingleFileZip(bool compress) {
    TEncryption* cipher = Cipher();
    const std::int64_t size = SrcSize();
    std::uint16_t attr = static_cast<std::uint16_t>(SourceFileData.FileAttr);
    if (ResetArchiveBit()) attr &= static_cast<std::uint16_t>(~FILE_ATTRIBUTE_ARCHIVE);
    TSingleEntry single = SingleFileZipEntry(
        Filename(), size, static_cast<std::uint32_t>(FileTimeToDosTime(SourceFileData.TimeStamps.LastWriteTime)), attr,
        cipher ? cipher->KeyMode() : 0, compress);
    // Repeats the rule of SingleFileZipEntry, so that the data is deflated exactly when the header
    // says so.
    if (cipher) compress = true;
    TPkHeader& entry = single.Header;
    const bool zip64 = single.Zip64, ae2 = single.AE2;
    const TPKExtraEncField& aes = single.Aes;
    const TByteBuffer& extras = single.Extras;
    const std::size_t nameLength = entry.FName.size();
    try {
        // Records are written whole or the archive fails (5): a short count raises too.
        ::WriteAll(*sDest, LocalHeaderBytes(entry, zip64, extras));
    } catch (const std::exception& e) {
        sysErrMsg_ = ExceptionMessage(e);
        return kArchiveWrite;
    }
    // An empty source is stored, also with a cipher (its AES field names method 0).
    if (std::uint32_t err = WriteStreamData(*sSource, size, *sDest, compress && size > 0, cipher)) return err;
    // Done before the sizes are patched, so an archive with a wrong data length is not finished.
    if (std::uint32_t err = CheckSourceEnd()) return err;

    // CRC and totals were gathered while the data was streamed, so they can be read only now.
    entry.CRC = ae2 ? 0 : crc_;
    entry.CSize = cTotal_;
    entry.USize = uTotal_;
    entry.Zip64 = zip64;
    try {
        TByteBuffer patch;
        PutU32(patch, entry.CRC);
        // The CRC sits at offset 14 of a local header: signature 4, version 2, flags 2, method 2,
        // time and date 4 bytes.
        sDest->SetPosition(14);
        ::WriteAll(*sDest, patch);
        patch.clear();
        if (zip64) {
            // The zip64 field holds the uncompressed size first, the reverse of the 32-bit fields
            // below.
            PutU64(patch, static_cast<std::uint64_t>(entry.USize));
            PutU64(patch, static_cast<std::uint64_t>(entry.CSize));
            // 30 bytes of fixed header, the name, then 4 bytes of field id and length: a name of 8
            // bytes puts the sizes at 42. This holds only while the zip64 field is the first extra
            // field.
            sDest->SetPosition(34 + static_cast<std::int64_t>(nameLength));
        } else {
            PutU32(patch, static_cast<std::uint32_t>(entry.CSize));
            PutU32(patch, static_cast<std::uint32_t>(entry.USize));
            sDest->SetPosition(18);
        }
        ::WriteAll(*sDest, patch);
        // Patching moved the position into the header, so the directory has to be placed at the
        // end again; the returned offset is also its start.
        const std::int64_t dirOffset = sDest->Seek(0, rtl::SeekOrigin::End);
        const TByteBuffer central = CentralHeaderBytes(entry, aes);
        ::WriteAll(*sDest, central);
        TZipEndRecords end;
        end.EntriesOnDisk = end.TotalEntries = 1;
        end.DirSize = central.size();
        end.DirOffset = static_cast<std::uint64_t>(dirOffset);
        // With a directory of 60 bytes at offset 1000 the end records start at 1060.
        end.EndPosition = end.DirOffset + end.DirSize;
        ::WriteAll(*sDest, EndRecordBytes(end));
    } catch (const std::exception& e) {
        sysErrMsg_ = ExceptionMessage(e);
        return kArchiveWrite;
    }
    return 0;
}

// Relies on the header read from the archive rather than on values kept from writing, so a badly
// patched header shows up as well.
std::uint32_t TDeviceCopyThread::VerifyZip() {
    std::unique_ptr<rtl::Stream> check;
    if (std::uint32_t err = OpenDestForVerify(check)) return err;
    TZipFileInfo info;
    if (!ReadZipLocalHeader(*check, info)) return errFileHeader;
    // The counters still hold the writer's results and would otherwise be continued by the
    // read-back.
    crc_ = 0;
    uTotal_ = 0;
    // For an encrypted entry the cipher's result decides alone; the CRC, which is 0 for AE2, is
    // not compared.
    if (TEncryption* cipher = Cipher()) {
        DoProgress(acVerify, -info.CSize, false);
        cipher->SetKeyMode(info.KeyMode);
        return CipherResult(cipher->DecryptStreamEx(*check, nullptr, info.CSize, true, [this] { return UserBreak(); }),
                            kVerify);
    }
    DoProgress(acVerify, -info.USize, false);
    std::uint32_t err = info.Method == kMethodDeflate ? DecompressData(*check, nullptr, info.CSize, true)
                                                      : CopyData(*check, nullptr, info.CSize, true);
    if (!err && crc_ != info.Crc) err = kVerify;
    return err;
}

std::uint32_t TDeviceCopyThread::VerifyGzip() {
    std::unique_ptr<rtl::Stream> check;
    if (std::uint32_t err = OpenDestForVerify(check)) return err;
    // Saved before crc_ is reset, because the read-back calculates its own checksum in the same
    // field.
    const std::uint32_t written = crc_;
    TGzipHeaderInfo info;
    if (std::uint32_t err = ReadGzipHeader(*check, info)) return err;
    crc_ = 0;
    uTotal_ = 0;
    // A negative mode means the gzip data is not encrypted; the check is then a full decompression
    // whose CRC must equal the one from writing.
    if (info.EncMode < 0) {
        DoProgress(acVerify, -info.USize, false);
        std::uint32_t err = DecompressToTrailer(*check, nullptr, true);
        if (!err && crc_ != written) err = kVerify;
        return err;
    }
    TEncryption* cipher = Cipher();
    if (!cipher) return kVerify;
    DoProgress(acVerify, -info.CSize, false);
    return CipherResult(cipher->DecryptStreamEx(*check, nullptr, info.CSize, true, [this] { return UserBreak(); }),
                        kVerify);
}
