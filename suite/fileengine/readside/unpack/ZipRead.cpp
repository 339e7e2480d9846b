/*
 * Lists a zip archive from its central directory and extracts or compares single entries.
 * ReadDirectory comes first: it finds the end records, sets the last segment's number and fills
 * the list that index and name lookups use. Extracting and comparing meet in RunEntry, which finds
 * the entry's local header, joins data spread over segments and gives one stream to a worker
 * thread. The worker unpacks and checks the data while the caller polls for a timeout. Failures
 * travel as numbers, which the public methods turn into EZipError.
 */
#include "suite/fileengine/readside/unpack/ZipRead.h"

#include <windows.h>

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "platform/runtime/files/FileStream.h"
#include "platform/runtime/text/TextCase.h"
#include "platform/runtime/threads/Synchronize.h"
#include "platform/runtime/threads/Thread.h"
#include "platform/runtime/text/Unicode.h"
#include "suite/core/paths/SafeFileName.h"
#include "suite/fileengine/FileEngineText.h"
#include "suite/fileengine/TempWorkFile.h"
#include "suite/fileengine/XlFileUtils.h"
#include "suite/fileengine/streams/FileTarget.h"
#include "suite/fileengine/readside/DeviceFileUtils.h"
#include "suite/fileengine/readside/StepResults.h"

namespace {

using namespace readside;

constexpr std::uint32_t kUnsupported = esError | errUnsupportedFormat;  // 290
// Decrypted data and compare copies up to this size stay in memory.
constexpr std::int64_t kMemoryLimit = 0x100000;
constexpr std::uint32_t kNoDosTime = 0xFFFFFFFF;
constexpr DWORD kPollMs = 10;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t U32(const std::uint8_t* p) { return U16(p) | static_cast<std::uint32_t>(U16(p + 2)) << 16; }
std::uint64_t U64(const std::uint8_t* p) { return U32(p) | static_cast<std::uint64_t>(U32(p + 4)) << 32; }

// Thrown inside ReadDirectory with the error number that ends the listing.
struct DirError {
    // The type is not derived from std::exception, so it passes through handlers for that class,
    // as in ReadEndRecords, and keeps its number.
    std::uint32_t number;
};

// A short or failed read in the directory ends the listing with errFileRead.
void ReadExact(rtl::Stream& stream, void* buffer, std::size_t count) {
    try {
        stream.ReadBuffer(buffer, count);
    } catch (const std::exception&) {
        throw DirError{errFileRead};
    }
}

// The entry's name as the archive stores it, decoded.
std::wstring StoredName(const std::string& stored, std::uint16_t flags) {
    // Without the UTF-8 flag the bytes are taken as OEM text and go through the Windows-1252 table
    // first.
    return (flags & kFlagUtf8) ? rtl::Utf8ToWide(stored) : rtl::CodePageToWide(ConvertOemToAnsi(stored), CP_ACP);
}

// Empty for a name that leaves nothing to extract to ("..", a bare drive or root).
std::wstring DisplayName(const std::string& stored, std::uint16_t flags) {
    // On extraction a colon would write a stream and a device name open the device.
    return SafeRelativePath(SafeEntryName(StripDriveFromPath(ReplaceSlashes(StoredName(stored, flags)))));
}

// Inflates the raw deflate data written to it into `dest` as they come, so that decryption and
// inflating run in one pass. A broken deflate stream, or one that inflates past `declaredSize`
// (found one byte past it), makes Write raise and Failed() true.
class InflateSink final : public rtl::Stream {
public:
    InflateSink(rtl::Stream& dest, std::size_t bufSize, std::int64_t declaredSize)
        : dest_(dest), out_(std::max<std::size_t>(bufSize, 0x10000)), declared_(declaredSize) {
        // Negative window bits select raw deflate data, which have no zlib header or checksum. If
        // this throws, the destructor does not run, and ExtractData reports kCreate.
        if (inflateInit2(&z_, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
    }
    ~InflateSink() override { inflateEnd(&z_); }

    // The sink is only written to, so reading and seeking do nothing.
    std::size_t Read(void*, std::size_t) override { return 0; }
    std::size_t Write(const void* buffer, std::size_t count) override {
        z_.next_in = static_cast<Bytef*>(const_cast<void*>(buffer));
        z_.avail_in = static_cast<uInt>(count);
        // Also after the input is used up while the output was full: zlib may still hold data.
        while (!ended_ && (z_.avail_in > 0 || z_.avail_out == 0)) {
            // With 100 bytes declared and none written yet, room is 101: byte 101 proves the
            // overrun without filling the buffer. As total_ never passes declared_, there is room
            // for at least one byte.
            const std::int64_t left = declared_ + 1 - total_;  // up to one byte past the declared size
            const auto room = static_cast<uInt>(std::min<std::int64_t>(static_cast<std::int64_t>(out_.size()), left));
            z_.next_out = out_.data();
            z_.avail_out = room;
            const int result = inflate(&z_, Z_NO_FLUSH);
            const std::size_t produced = room - z_.avail_out;
            // Tested before the write, so no byte of a block that passes the declared size reaches
            // the destination.
            if (total_ + static_cast<std::int64_t>(produced) > declared_) {
                failed_ = true;
                throw std::runtime_error("deflate data longer than declared");
            }
            if (produced) {
                dest_.WriteBuffer(out_.data(), produced);
                total_ += static_cast<std::int64_t>(produced);
            }
            // Z_BUF_ERROR with nothing produced means that zlib needs more input, not that the
            // data are broken. The state stays in z_, and the next Write goes on from there.
            if (result == Z_STREAM_END) {
                ended_ = true;
            } else if (result != Z_OK && !(result == Z_BUF_ERROR && produced == 0)) {
                failed_ = true;
                throw std::runtime_error("broken deflate data");
            } else if (produced == 0 && z_.avail_in == 0) {
                break;
            }
        }
        // The whole count is reported even when bytes follow the end of the deflate data, so the
        // decryption that feeds the sink can run on to its authentication.
        return count;
    }
    std::int64_t Seek(std::int64_t, rtl::SeekOrigin) override { return 0; }

    bool Ended() const { return ended_; }
    bool Failed() const { return failed_; }
    std::int64_t Total() const { return total_; }

private:
    rtl::Stream& dest_;
    std::vector<Bytef> out_;
    // Zeroed because inflateInit2 reads the allocator and input fields; null allocators select
    // zlib's own.
    z_stream z_{};
    std::int64_t declared_;
    bool ended_ = false;
    bool failed_ = false;
    std::int64_t total_ = 0;
};

}  // namespace

// ---- TZipReadThread ----

TZipReadThread::TZipReadThread(rtl::Stream& Source, rtl::Stream* Dest, rtl::Stream* Reference,
                               TEncryption* AEncryption, const TZipFileInfo& AZipInfo, std::int32_t ABufSize,
                               int APriority, TFileProgressEvent AOnProgress)
    : TDeviceCopyThread(L"", L"", AEncryption, ABufSize < 1 ? 0x80000 : ABufSize, APriority),
      source_(Source), dest_(Dest), reference_(Reference), info_(AZipInfo) {
    // The base gets empty names, as this worker uses the streams it is given. They are held by
    // reference or pointer and must outlive the thread.
    SetUnpackOperation(eoZip);
    SetOnProgress(std::move(AOnProgress));
    Start();
}

// Source, destination and info_ are used until the job ends, so destruction waits for it.
TZipReadThread::~TZipReadThread() { WaitFor(); }

bool TZipReadThread::StartsInline() {
    // Both sizes must be small: a few packed bytes can inflate to far more than a short job should
    // handle.
    return !Paused() && info_.CSize <= kInlineJobSize && info_.USize <= kInlineJobSize;
}

std::uint32_t TZipReadThread::Job() {
    // A reference takes precedence over a destination; with neither there is nothing to write to.
    if (reference_) return CompareData(*reference_);
    if (!dest_) return esError | errUndefinedStream;
    return ExtractData(*dest_);
}

std::uint32_t TZipReadThread::ExtractData(rtl::Stream& dest) {
    // The checks below compare these totals with the header, so nothing may remain from earlier
    // work.
    crc_ = 0;
    uTotal_ = cTotal_ = 0;
    std::uint32_t err = 0;
    if (!(info_.Flag & kFlagEncrypted)) {
        DoProgress(acUnCompress, -info_.USize, false);
        // Stored data are not changed by packing, so two different sizes are damage and nothing is
        // copied.
        if (info_.Method == kMethodDeflate)
            err = DecompressData(source_, &dest, info_.CSize, true, info_.USize);
        else if (info_.Method == kMethodStored)
            err = info_.CSize == info_.USize ? CopyData(source_, &dest, info_.USize, true) : kRead;
        else
            return kUnsupported;
        // Both are needed: an empty output has CRC 0 and would pass a header whose CRC field is 0
        // if the size were not compared.
        if (!err && (crc_ != info_.Crc || uTotal_ != info_.USize)) err = kRead;
        return err;
    }
    // Only WinZip AES is known; the old PKWARE cipher is not.
    if (info_.Method != kMethodAes) return kUnsupported;
    if (!Cipher()) return kDecrypt;
    // The data inside the AES stream are stored or deflated as the AES field says.
    if (info_.AesMethod != kMethodStored && info_.AesMethod != kMethodDeflate) return kUnsupported;
    // The archive's strength replaces whatever the cipher was last set to, and must do so before
    // decryption.
    Cipher()->SetKeyMode(info_.KeyMode);
    DoProgress(acDecrypt, -info_.CSize, false);
    // Every destination here is the reader's own (a temporary sibling of the target, a work
    // file or memory), dropped when the authentication at the end fails: so the data are
    // decrypted and inflated in one pass.
    const auto cancel = [this] { return UserBreak(); };
    // A failing source or destination keeps its own result; anything else is a failed decryption.
    const auto decrypt = [&](rtl::Stream& out) {
        const TOpResult result = Cipher()->DecryptStreamEx(source_, &out, info_.CSize, true, cancel);
        const TEngineError& why = Cipher()->LastError();
        if (result == orError && why.number != errDecrypt && why.number != 0) return Fail(why);
        return CipherResult(result, kDecrypt);
    };
    if (info_.AesMethod == kMethodStored) {
        // The stream may not start at 0, so the size is taken as the distance written.
        const std::int64_t start = dest.Position();
        err = decrypt(dest);
        if (!err) uTotal_ = dest.Position() - start;
    } else {
        try {
            InflateSink sink(dest, static_cast<std::size_t>(CopyBufferSize(info_.USize, 0x80000)), info_.USize);
            err = decrypt(sink);
            // An exception raised in the sink reaches the cipher as a failed write. Asking the
            // sink afterwards gives the true cause, damaged data.
            if (sink.Failed()) err = kCorrupt;
            // The decryption succeeded but the deflate stream never reached its end mark, so the
            // packed data are cut short.
            if (!err && !sink.Ended()) err = kRead;
            uTotal_ = sink.Total();
        } catch (const std::bad_alloc&) {
            return kCreate;
        }
    }
    // No CRC is compared on this path; the cipher's authentication covers the data, and the size
    // is checked here.
    if (!err && uTotal_ != info_.USize) err = kRead;
    return err;
}

std::uint32_t TZipReadThread::CompareData(rtl::Stream& reference) {
    std::unique_ptr<rtl::Stream> work;
    try {
        // Chosen by the unpacked size: a small entry may inflate to a great deal.
        if (info_.USize > kMemoryLimit)
            work = std::make_unique<TTempWorkFile>(TempDir(), L"cmp");
        else
            work = std::make_unique<rtl::MemoryStream>();
    } catch (const std::exception& e) {
        sysErrMsg_ = ExceptionMessage(e);
        return kCreate;
    }
    // The entry is extracted and checked completely before the first byte is compared, so damage
    // in the archive is not reported as a difference.
    if (std::uint32_t err = ExtractData(*work)) return err;
    std::uint32_t err = CompareStreams(reference, *work, true);
    // The second stream is the unpacked copy. A failure to read it counts as a plain read error,
    // since the caller knows nothing of that copy.
    return err == kReadSecond ? kRead : err;
}

// ---- TZipRead ----

struct TZipRead::DirTail {
    // The segment that holds the end record, which is the last one; segments count from 0.
    std::uint32_t thisDisk = 0;
    // The segment in which the central directory begins; it may lie before the last.
    std::uint32_t startDisk = 0;
    std::uint64_t total = 0;
    // Counted from the start of segment startDisk, not from the start of the whole set.
    std::uint64_t offset = 0;
};

// The handler belongs to the whole constructor, so it also catches what the base class raises
// while opening the archive. An EZipError passes unchanged; other exceptions get the archive's
// name.
TZipRead::TZipRead(const std::wstring& ZipName, std::string_view Password, int AKeyMode, int ABufSize) try
    : TZip(ZipName, Password, AKeyMode, ABufSize, rtl::fmOpenRead | rtl::fmShareDenyWrite) {
} catch (const EZipError&) {
    throw;
} catch (const std::exception& e) {
    throw EZipError(FormatEngineText(L"Error opening \"%s\"", {ZipName}), esError | errFileOpen, ExceptionMessage(e));
}

TZipRead::~TZipRead() { ClearFileList(); }

void TZipRead::ClearFileList() { fileList_.clear(); }

// Always throws, and callers rely on it: ExtractToFile indexes the list right after its range
// check. Only the low byte of the number is kept and the error class is added again.
void TZipRead::Fail(const wchar_t* text, const std::wstring& name, std::uint32_t number, const std::wstring& sysErr) {
    throw EZipError(FormatEngineText(text, {name}), esError | (number & 0xFF), sysErr);
}

TZipRead::DirTail TZipRead::ReadEndRecords() {
    rtl::Stream& archive = Archive();
    const std::int64_t size = archive.Size();
    // An end record without a comment is 22 bytes. Only the last 22 bytes are looked at, so an
    // archive with a comment after them is refused.
    if (size < 22) throw DirError{errZipSignature};
    std::uint8_t end[22];
    archive.SetPosition(size - 22);
    ReadExact(archive, end, sizeof end);
    if (U32(end) != kEndOfCentralSig) throw DirError{errZipSignature};
    DirTail tail;
    tail.thisDisk = U16(end + 4);
    tail.startDisk = U16(end + 6);
    tail.total = U16(end + 10);
    tail.offset = U32(end + 16);
    // All ones in the offset, the directory size or the entry count says that the real value is in
    // the zip64 record.
    if (tail.offset != 0xFFFFFFFF && U32(end + 12) != 0xFFFFFFFF && tail.total != 0xFFFF) return tail;
    // The zip64 locator stands right before the end record and points at the zip64 end record.
    std::uint8_t locator[20], record[56];
    try {
        // 42 is the end record's 22 bytes and the locator's 20.
        if (size < 42) throw DirError{errZipSignature};
        archive.SetPosition(size - 42);
        archive.ReadBuffer(locator, sizeof locator);
        if (U32(locator) != kZip64LocatorSig) throw DirError{errZipSignature};
        const std::uint64_t at = U64(locator + 8);
        // The 56-byte record must end before the locator. In a file of 1000 bytes the locator is
        // at 958, so the record may start at 902 at the latest. The first test also keeps a huge
        // offset from turning negative in the cast.
        if (at > static_cast<std::uint64_t>(size - 42) || size - 42 - static_cast<std::int64_t>(at) < 56)
            throw DirError{errZipSignature};
        archive.SetPosition(static_cast<std::int64_t>(at));
        archive.ReadBuffer(record, sizeof record);
    } catch (const std::exception&) {
        throw DirError{errZipSignature};
    }
    if (U32(record) != kZip64EndSig) throw DirError{errZipSignature};
    // The wider fields replace all four values, so the short record's marks do not get through.
    tail.thisDisk = U32(record + 16);
    tail.startDisk = U32(record + 20);
    tail.total = U64(record + 32);
    tail.offset = U64(record + 48);
    return tail;
}

std::uint32_t TZipRead::OpenSegment(std::int32_t Segment, std::unique_ptr<rtl::Stream>& owned,
                                    rtl::Stream*& current) {
    // The last segment is the archive file that is already open. It is lent through current while
    // owned stays empty, so the caller never closes it.
    if (Segment == lastSeg_) {
        owned.reset();
        current = &Archive();
        return 0;
    }
    // The former segment closes here, so a stream pointer taken from it is no longer valid after
    // this call, whatever the result.
    owned.reset();
    current = nullptr;
    // A number outside the set, a missing file and a failed open all give errNextSegment, with
    // current left null.
    if (Segment < 0 || Segment > lastSeg_) return errNextSegment;
    const std::wstring name = GetZipSegmentName(zName_, Segment);
    if (!FileExistsXL(name, true)) return errNextSegment;
    try {
        owned = std::make_unique<rtl::FileStream>(name, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    } catch (const std::exception&) {
        return errNextSegment;
    }
    current = owned.get();
    return 0;
}

// Name is changed only on success, so the caller still has the stored name after a failure.
bool TZipRead::DecryptEntryName(const TByteBuffer& Extra, std::string& Name, std::uint16_t keyMode) {
    if (Name.empty() || !encryption_) return false;
    rtl::MemoryStream source, plain;
    source.WriteBuffer(Extra.data(), Extra.size());
    source.SetPosition(0);
    // Other values leave the cipher's mode as it is.
    if (keyMode >= 1 && keyMode <= 3) encryption_->SetKeyMode(keyMode);
    if (!encryption_->DecryptStream(source, &plain, static_cast<std::int64_t>(Extra.size()), false)) return false;
    const auto size = static_cast<std::size_t>(plain.Size());
    if (size < 2) return false;
    std::vector<std::uint8_t> bytes(size);
    plain.SetPosition(0);
    plain.ReadBuffer(bytes.data(), size);
    // The decrypted bytes begin with a 16-bit length, and what follows the name is ignored. With
    // 16 bytes a length of 10 takes bytes 2 to 11, and 15 is refused because only 14 are left.
    const std::size_t n = U16(bytes.data());
    if (n == 0 || n > size - 2) return false;
    Name.assign(reinterpret_cast<const char*>(bytes.data()) + 2, n);
    return true;
}

// Reads one directory record and leaves the stream at the next. A name that cannot be decrypted
// only sets nameFailed, which is never cleared here, so the listing can go on.
std::uint32_t TZipRead::ReadEntry(rtl::Stream& stream, TZipEntry& entry, bool& nameFailed) {
    std::uint8_t h[kCentralHeaderSize];
    ReadExact(stream, h, sizeof h);
    if (U32(h) != kCentralHeaderSig) return errZipSignature;
    TPkHeader pk;
    pk.PkVersion = U16(h + 6);
    pk.GpFlag = U16(h + 8);
    pk.CompMethod = U16(h + 10);
    // One entry with another method ends the whole listing, as ReadDirectory throws the number
    // returned.
    if (pk.CompMethod != kMethodStored && pk.CompMethod != kMethodDeflate && pk.CompMethod != kMethodAes)
        return errUnsupportedFormat;
    pk.TimeStamp = U32(h + 12);
    pk.CRC = U32(h + 16);
    const std::uint32_t cField = U32(h + 20), uField = U32(h + 24);
    const std::uint16_t nameLength = U16(h + 28), extraLength = U16(h + 30), commentLength = U16(h + 32);
    pk.Segment = U16(h + 34);
    pk.Attr = U16(h + 38);
    const std::uint32_t oField = U32(h + 42);
    pk.CSize = cField;
    pk.USize = uField;
    pk.Offset = oField;
    // The record's length without its comment, held to 16 bits: a name of 20 and an extra field of
    // 36 give 102.
    pk.DirLength = static_cast<std::uint16_t>(std::min<std::uint32_t>(0xFFFF, 46u + nameLength + extraLength));
    pk.FName.assign(nameLength, '\0');
    if (nameLength) ReadExact(stream, pk.FName.data(), nameLength);
    TByteBuffer extra(extraLength), nameField;
    if (extraLength) ReadExact(stream, extra.data(), extraLength);
    // Entry comments are not ours, but other tools may write them.
    if (commentLength) stream.Seek(commentLength, rtl::SeekOrigin::Current);
    bool hasNameField = false;
    for (std::size_t pos = 0; pos < extra.size();) {
        // Stricter than the local header's reader: leftover bytes or a field that runs past the
        // end count as damage.
        if (extra.size() - pos < 4) return errFileRead;
        const std::uint16_t id = U16(&extra[pos]);
        const std::size_t size = U16(&extra[pos + 2]);
        pos += 4;
        if (size > extra.size() - pos) return errFileRead;
        const std::uint8_t* data = &extra[pos];
        if (id == kZip64FieldId) {
            std::size_t at = 0;
            // The order is the one zip64 prescribes, and a value is present only if its 32-bit
            // field is all ones. If just the offset is marked, it takes bytes 0 to 7. Clearing the
            // top bit keeps the signed value from being negative.
            for (std::int64_t* value : {&pk.USize, &pk.CSize, &pk.Offset}) {
                if (*value != 0xFFFFFFFF || size - at < 8) continue;
                *value = static_cast<std::int64_t>(U64(data + at) & 0x7FFFFFFFFFFFFFFF);
                at += 8;
            }
        } else if (id == kAesFieldId) {
            if (size < 7) return errFileRead;
            pk.EncVers = U16(data);
            pk.EncMode = data[4];
            pk.EncMeth = U16(data + 5);
        } else if (id == kNameFieldId) {
            // Only kept for now: the strength that its decryption needs may stand in a later
            // field.
            nameField.assign(data, data + size);
            hasNameField = true;
        }
        pos += size;
    }
    // Remembered for entries that have an encrypted name but no AES field of their own.
    if (pk.EncMode >= 1 && pk.EncMode <= 3) lastKeyMode_ = pk.EncMode;
    // Without a password the stored name stays and this is no failure; only a decryption that was
    // tried and failed is.
    if (hasNameField && encrypt_ && (pk.GpFlag & kFlagNameEncrypted)) {
        std::string name = pk.FName;
        if (DecryptEntryName(nameField, name, pk.EncMode ? pk.EncMode : lastKeyMode_))
            pk.FName = name;
        else
            nameFailed = true;
    }
    // Must follow the extra fields, because only they bring in values above 32 bits.
    pk.Zip64 = pk.USize > 0xFFFFFFFF || pk.CSize > 0xFFFFFFFF || pk.Offset > 0xFFFFFFFF;
    // Decided by the two sizes alone, not by the name or the attributes.
    pk.IsDir = pk.USize == 0 && pk.CSize == 0;
    // Built before pk is moved away. The result may be empty; the entry still goes into the list
    // so that indexes match the directory, and RefuseUnnamed stops its extraction.
    entry.Name = DisplayName(pk.FName, pk.GpFlag);
    entry.Header = std::move(pk);
    return 0;
}

void TZipRead::ReadDirectory(const TDirStat& Callback) {
    std::uint32_t number = 0;
    bool nameFailed = false;
    std::unique_ptr<rtl::Stream> segment;
    ClearFileList();
    try {
        const DirTail tail = ReadEndRecords();
        // The limit makes the casts to a signed segment number safe from overflow, and a directory
        // cannot start after the segment in which it ends.
        if (tail.thisDisk > 0xFFFF || tail.startDisk > tail.thisDisk) throw DirError{errZipSignature};
        lastSeg_ = static_cast<std::int32_t>(tail.thisDisk);
        numSeg_ = curSeg_ = lastSeg_;
        std::int32_t current = static_cast<std::int32_t>(tail.startDisk);
        rtl::Stream* stream = nullptr;
        if (std::uint32_t err = OpenSegment(current, segment, stream)) throw DirError{err};
        if (tail.offset > static_cast<std::uint64_t>(stream->Size())) throw DirError{errFileRead};
        stream->SetPosition(static_cast<std::int64_t>(tail.offset));
        bod_ = static_cast<std::int64_t>(tail.offset);
        for (std::uint64_t i = 0; i < tail.total; ++i) {
            rtl::ProcessMessages();
            // Tested before each entry, so a directory that ends exactly with its segment does not
            // ask for another one.
            if (stream->Position() >= stream->Size()) {
                // A directory entry never spans two segments: the next one starts the next segment.
                if (current >= lastSeg_) throw DirError{errFileRead};
                if (std::uint32_t err = OpenSegment(++current, segment, stream)) throw DirError{err};
                stream->SetPosition(0);
            }
            TZipEntry entry;
            if (std::uint32_t err = ReadEntry(*stream, entry, nameFailed)) throw DirError{err};
            // The index for the callbacks is an int, so it stops at its largest value.
            const int index = static_cast<int>(std::min<std::uint64_t>(i, 0x7FFFFFFF));
            if (onReadDirStatus_) onReadDirStatus_(index, entry.Name);
            if (Callback) Callback(index, entry.Name);
            // Added after the callbacks, so during a call the list holds only the entries before
            // this one.
            fileList_.push_back(std::move(entry));
        }
    } catch (const DirError& e) {
        number = e.number;
    } catch (const EZipError&) {
        throw;
    } catch (const std::exception&) {
        number = errFileRead;
    }
    segment.reset();
    // Reported only after the loop, so the list is complete when the exception for a wrong
    // password is thrown. A reading error takes precedence.
    if (!number && nameFailed) number = errDecrypt;
    if (number) Fail(L"Error reading from \"%s\"", zName_, number);
}

std::wstring TZipRead::Filename(int Index) const {
    // An index outside the list gives an empty name, the same as an entry with no usable name.
    if (Index < 0 || static_cast<std::size_t>(Index) >= fileList_.size()) return {};
    return fileList_[static_cast<std::size_t>(Index)].Name;
}

bool TZipRead::IsEncrypted(int Index) const {
    if (Index < 0 || static_cast<std::size_t>(Index) >= fileList_.size()) return false;
    return fileList_[static_cast<std::size_t>(Index)].Header.GpFlag & kFlagEncrypted;
}

bool TZipRead::ReadEntryHeader(rtl::Stream& Stream, const TPkHeader& pkHeader, TZipFileInfo& Info) {
    try {
        // Checked first, since a stream can be set past its end without an error.
        if (pkHeader.Offset > Stream.Size()) return false;
        Stream.SetPosition(pkHeader.Offset);
    } catch (const std::exception&) {
        return false;
    }
    if (!ReadZipLocalHeader(Stream, Info)) return false;
    // The directory's values hold when the local header has none (a data descriptor follows
    // the data, or the header was never patched); different values mean a damaged archive.
    const bool localEmpty = Info.Crc == 0 && Info.CSize == 0 && Info.USize == 0;
    if ((Info.Flag & 0x0008) || localEmpty) {
        Info.Crc = pkHeader.CRC;
        Info.CSize = pkHeader.CSize;
        Info.USize = pkHeader.USize;
    } else if (Info.CSize != pkHeader.CSize || Info.USize != pkHeader.USize ||
               (!(Info.Flag & kFlagEncrypted) && Info.Crc != pkHeader.CRC)) {
        // Both sizes must agree for every entry that gets here, but the CRC only for a plain one:
        // WinZip's AE-2 form stores 0 in its place.
        return false;
    }
    // The directory fills in a strength or inner method that the local AES field did not give;
    // values found there stay.
    if ((Info.Flag & kFlagEncrypted) && Info.KeyMode == 0) Info.KeyMode = static_cast<std::uint8_t>(pkHeader.EncMode);
    if ((Info.Flag & kFlagEncrypted) && Info.AesMethod == 0 && pkHeader.EncMode) Info.AesMethod = pkHeader.EncMeth;
    return true;
}

std::uint32_t TZipRead::RunThread(rtl::Stream& Source, rtl::Stream* Dest, rtl::Stream* Reference,
                                  TEncryption* cipher, const TZipFileInfo& Info, std::wstring& SysErr) {
    // A small entry needs no buffer of the archive's full size.
    TZipReadThread thread(Source, Dest, Reference, cipher, Info,
                          CopyBufferSize(std::max(Info.CSize, Info.USize), bufferSize_ < 1 ? 0x80000 : bufferSize_),
                          priority_, onProgress_);
    thread.SetTempDir(zipTmpDir_);
    // Lets Cancel reach the worker while this function waits. It is cleared before the thread
    // object goes out of scope.
    zipThread_ = &thread;
    const bool done = rtl::PollUntilDone(thread, kPollMs, [this] { return onTimeout_ && onTimeout_(); });
    if (!done) {
        // Timed out: the worker is stopped and its end awaited before the result is taken.
        thread.CancelThread();
        // Resumed after the cancel, so a paused worker wakes to find it and can end; otherwise the
        // wait below might not return.
        thread.SetPaused(false);
    }
    thread.WaitFor();
    zipThread_ = nullptr;
    SysErr = thread.SysErrorMsg();
    // A timeout counts as a user break whatever the worker itself reported.
    if (!done) return errUserBreak;
    // The low byte is the bare error number; Fail adds the class again.
    return static_cast<std::uint32_t>(thread.ErrorCode()) & 0xFF;
}

std::uint32_t TZipRead::RunEntry(const TPkHeader& pkHeader, rtl::Stream* Dest, rtl::Stream* Reference,
                                 TEncryption* cipher, std::wstring& SysErr) {
    std::unique_ptr<rtl::Stream> segment;
    rtl::Stream* stream = &Archive();
    // With a single segment the entry's own segment number is not looked at.
    if (lastSeg_ > 0 && pkHeader.Segment != lastSeg_) {
        if (std::uint32_t err = OpenSegment(pkHeader.Segment, segment, stream)) return err;
    }
    TZipFileInfo info;
    if (!ReadEntryHeader(*stream, pkHeader, info)) {
        SysErr = FormatLastSystemError();
        return errFileRead;
    }
    std::int64_t left = 0;
    try {
        // The stream stands at the entry's data, so this is how much of them this segment can
        // hold.
        left = stream->Size() - stream->Position();
    } catch (const std::exception& e) {
        SysErr = ExceptionMessage(e);
        return errFileRead;
    }
    if (info.CSize <= left || lastSeg_ == 0 || pkHeader.Segment >= lastSeg_)
        return RunThread(*stream, Dest, Reference, cipher, info, SysErr);
    // The data continue in the next segments: collect them first.
    std::unique_ptr<rtl::Stream> work;
    try {
        work = MakeWorkStream(pkHeader.USize, zipTmpDir_, L"zip");
    } catch (const std::exception& e) {
        SysErr = ExceptionMessage(e);
        return errFileCreate;
    }
    std::uint32_t err = CopyWithThread(*stream, *work, left, false, SysErr);
    std::int32_t current = pkHeader.Segment;
    // With 250 packed bytes, 100 of them in the first segment and later segments of 120, the parts
    // are 100, 120 and 30. Every part after the first starts at its segment's beginning.
    while (!err && work->Size() < info.CSize) {
        if (current >= lastSeg_) return errNextSegment;
        if ((err = OpenSegment(++current, segment, stream)) != 0) break;
        stream->SetPosition(0);
        const std::int64_t part = std::min<std::int64_t>(info.CSize - work->Size(), stream->Size());
        // An empty segment would add nothing, so it ends the work as damage.
        if (part <= 0) return errFileRead;
        err = CopyWithThread(*stream, *work, part, false, SysErr);
    }
    if (err) return err & 0xFF;
    // The worker reads from the current position. The header was already parsed from the first
    // segment, so the joined stream holds data only.
    work->SetPosition(0);
    return RunThread(*work, Dest, Reference, cipher, info, SysErr);
}

void TZipRead::ExtractToFile(int Index, const std::wstring& DestFilename, bool ResetArchiveBit) {
    if (Index < 0 || static_cast<std::size_t>(Index) >= fileList_.size())
        Fail(L"Error reading from \"%s\"", zName_, errFileRead);
    const TPkHeader& header = fileList_[static_cast<std::size_t>(Index)].Header;
    // Refused before the destination is opened, so a missing password does not touch an existing
    // file.
    if ((header.GpFlag & kFlagEncrypted) && !encrypt_) Fail(L"Error reading from \"%s\"", zName_, errDecrypt);
    ExtractToFile(header, DestFilename, ResetArchiveBit);
}

void TZipRead::RefuseUnnamed(const TPkHeader& pkHeader) {
    if (!DisplayName(pkHeader.FName, pkHeader.GpFlag).empty()) return;
    // Told by the name it has in the archive: the archive itself may be sound.
    throw EZipError(FormatEngineText(L"Entry \"%s\" of \"%s\" refused: its name is no file name",
                                     {StoredName(pkHeader.FName, pkHeader.GpFlag), zName_}),
                    esError | errExtract, {});
}

void TZipRead::ExtractToFile(const TPkHeader& pkHeader, const std::wstring& DestFilename, bool ResetArchiveBit) {
    // Comes before the target is opened, so a refused entry creates nothing.
    RefuseUnnamed(pkHeader);
    std::unique_ptr<TFileTarget> out;
    std::wstring sysErr;
    std::uint32_t err = 0;
    try {
        out = TFileTarget::Open(MakeXLPath(DestFilename), true, FILE_FLAG_SEQUENTIAL_SCAN);
    } catch (const std::exception& e) {
        sysErr = ExceptionMessage(e);
        err = errFileCreate;
    }
    if (!err) err = RunEntry(pkHeader, out.get(), nullptr, encryption_.get(), sysErr);
    if (!err) {
        std::uint32_t step = 0;
        // Reached only after the worker has checked the data. On failure step tells which error
        // number applies, and the return value is the Windows code.
        if (const DWORD error = out->Commit(step)) {
            err = step;
            sysErr = FormatSystemError(static_cast<std::int32_t>(error));
        }
    }
    if (err) {
        // Set for trouble on the writing side (a failed write or a full disk) and cleared for any
        // other error.
        errorFlag_ = err == errFileWrite || err == errLowDiskSpace;
        Fail(L"Error reading from \"%s\"", zName_, err, sysErr);
    }
    // A new file is still open: its time and attributes go on its handle, a replacement's by name.
    const bool open = out->IsOpen();
    const std::wstring& name = out->Destination();
    // All ones is what the writers store for a time they could not convert: there is no time.
    if (pkHeader.TimeStamp != kNoDosTime) {
        const auto dosTime = static_cast<std::int32_t>(pkHeader.TimeStamp);
        // From here the data are already committed, so a failure is reported in the separate class
        // esError2 and the file stays.
        if ((open ? HandleSetDosDate(out->Handle(), dosTime) : FileSetDosDateXL(name, dosTime, true)) != 0)
            throw EZipError(FormatEngineText(L"Error setting timestamps of \"%s\"", {DestFilename}),
                            esError2 | errSetTimestamp, FormatLastSystemError());
    }
    // The entry's stored attributes go on the file, without the archive bit if the caller asks for
    // that.
    const DWORD attr = ResetArchiveBit ? pkHeader.Attr & ~FILE_ATTRIBUTE_ARCHIVE : pkHeader.Attr;
    if ((open ? HandleSetAttr(out->Handle(), attr) : FileSetAttrXL(name, attr, false)) > 0)
        throw EZipError(FormatEngineText(L"Error setting attributes of \"%s\"", {DestFilename}),
                        esError2 | errSetAttr, FormatLastSystemError());
}

bool TZipRead::ExtractToStream(const std::wstring& Filename, rtl::Stream& sDest) {
    // Names compare without regard to case, and the first match in directory order is taken.
    const auto it = std::find_if(fileList_.begin(), fileList_.end(),
                                 [&](const TZipEntry& e) { return rtl::AnsiSameText(e.Name, Filename); });
    if (it == fileList_.end()) return false;
    RefuseUnnamed(it->Header);
    std::wstring sysErr;
    // No cipher is passed, so an encrypted entry ends in an exception even if the archive has a
    // password. False means only that the name was not found.
    if (std::uint32_t err = RunEntry(it->Header, &sDest, nullptr, nullptr, sysErr))
        Fail(L"Error extracting from \"%s\"", zName_, err, sysErr);
    // Rewound so that the caller can read the data at once.
    sDest.SetPosition(0);
    return true;
}

void TZipRead::CompareToFile(int Index, const std::wstring& RefFilename) {
    if (Index < 0 || static_cast<std::size_t>(Index) >= fileList_.size()) return;
    const TPkHeader& header = fileList_[static_cast<std::size_t>(Index)].Header;
    if ((header.GpFlag & kFlagEncrypted) && !encrypt_) Fail(L"Error reading from \"%s\"", zName_, errDecrypt);
    // A normal return means equal data and a difference arrives as an exception, so the caller
    // must pass an index inside the list.
    CompareToFile(header, RefFilename);
}

void TZipRead::CompareToFile(const TPkHeader& pkHeader, const std::wstring& RefFilename) {
    const std::wstring ref = MakeXLPath(RefFilename);
    std::uint32_t err = 0;
    std::wstring sysErr;
    if (!FileExistsXL(ref, true)) {
        err = errFileNotFound;
    } else {
        std::unique_ptr<rtl::Stream> reference;
        try {
            // Others may keep the reference open, even for writing, while it is compared.
            reference = std::make_unique<rtl::FileStream>(ref, rtl::fmOpenRead | rtl::fmShareDenyNone);
        } catch (const std::exception& e) {
            err = errFileCreate;
            sysErr = ExceptionMessage(e);
        }
        // A null destination with a reference makes the worker compare instead of extract.
        if (reference) err = RunEntry(pkHeader, nullptr, reference.get(), encryption_.get(), sysErr);
    }
    if (err) {
        // The message shows only the last part of the path; a name without any slash is used
        // whole.
        const std::size_t slash = RefFilename.find_last_of(L"\\/");
        const std::wstring name = slash == std::wstring::npos ? RefFilename : RefFilename.substr(slash + 1);
        throw EZipError(FormatEngineText(L"Error comparing file from \"%s\" to \"%s\"", {zName_, name}),
                        esError | (err & 0xFF), sysErr);
    }
}

void TZipRead::Cancel() {
    // Acts only while RunThread is waiting, as zipThread_ is null otherwise. It only asks the
    // worker to stop; RunThread still waits for the end and returns the worker's result.
    if (zipThread_ && !zipThread_->Done()) zipThread_->CancelThread();
}
