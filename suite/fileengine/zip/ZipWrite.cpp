/*
 * Builds a zip archive entry by entry, in one file or in segments of limited size. An entry is
 * first planned (stored name, flags, method, extra fields), then its local header is written with
 * provisional sizes, a worker thread produces the data, and the header is patched with the real
 * CRC and sizes. In a split archive, file data are measured first, through a work stream or a CRC
 * pass, and then copied across the segments. A record joins fileList_ after the entry has
 * succeeded; failures go through FailEntry, which cuts back what it can and throws EZipError. The
 * steps share the archive stream, the current segment number and the cipher, so entries are added
 * one after another.
 */
#include "suite/fileengine/zip/ZipWrite.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/threads/Synchronize.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/fileengine/FileEngineText.h"
#include "suite/fileengine/FileTimes.h"
#include "suite/fileengine/TempWorkFile.h"
#include "suite/fileengine/XlFileUtils.h"
#include "suite/fileengine/zip/ZipThreads.h"

namespace {

// Stops at three characters so that a drive root keeps its backslash: "C:\data\" becomes
// "C:\data", while "C:\" stays.
std::wstring WithoutBackslash(std::wstring dir) {
    while (dir.size() > 3 && (dir.back() == L'\\' || dir.back() == L'/')) dir.pop_back();
    return dir;
}

std::wstring NamePart(const std::wstring& path) {
    // The colon counts as a separator too, so "C:a.txt" gives "a.txt". A path that ends in a
    // separator gives an empty name.
    std::size_t sep = path.find_last_of(L"\\/:");
    return sep == std::wstring::npos ? path : path.substr(sep + 1);
}

// The visible name of an entry whose real name is encrypted: its position counted from 1, so count
// 0 gives "00000001" and count 255 gives "00000100".
std::string HexPosition(std::size_t count) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(count + 1));
    return text;
}

std::uint32_t NowDosTime() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME local;
    // A time that cannot be converted is stored as 0 and does not fail the entry.
    if (!SystemTimeToFileTime(&now, &local)) return 0;
    return static_cast<std::uint32_t>(LocalFileTimeToDosTime(local));
}

}  // namespace

// A short write is reported as a full disk, which FailEntry treats differently from other write
// errors; any other exception keeps its own cause under errFileWrite.
TEngineError HeaderWriteError(const std::exception& e) {
    return dynamic_cast<const EZipShortWrite*>(&e) ? DiskFull() : FailureOf(errFileWrite, e);
}

// ---- TZip ----

TZip::TZip(const std::wstring& ZipName, std::string_view Password, int AKeyMode, int ABufSize, std::uint16_t AMode)
    : bufferSize_(ABufSize < 1 ? 0x80000 : ABufSize), zipTmpDir_(UserTempFolder()), zName_(ZipName), fileName_(ZipName) {
    stream_ = std::make_unique<TZipStream>(MakeXLPath(ZipName), AMode);
    InitEncryption(Password, AKeyMode);
}

TZip::~TZip() {
    try {
        stream_.reset();
    } catch (...) {  // closing never raises out of the destructor
    }
}

// Replaces any earlier cipher; an empty password leaves the archive unencrypted with encryption_
// null, so code that uses the cipher has to test encrypt_ or encNames_ first.
void TZip::InitEncryption(std::string_view Password, int AKeyMode) {
    encryption_.reset();
    encrypt_ = !Password.empty();
    if (!encrypt_) return;
    encryption_ = std::make_unique<TEncryption>(Password, AKeyMode, bufferSize_);
    // The field template takes the strength the cipher really uses, so the headers tell a reader
    // the right key length.
    pkExtraCrypt_.Mode = static_cast<std::uint8_t>(encryption_->KeyMode());
}

// The cipher gets no callback: entry data pass through it inside the data steps, which report
// themselves, and its own stream calls would report from the worker thread.
void TZip::SetOnProgress(TFileProgressEvent handler) { onProgress_ = std::move(handler); }

// Gives -1 without an open archive, whereas setting the position raises in that case.
std::int64_t TZip::FilePosition() { return stream_ ? stream_->Position() : -1; }

void TZip::SetFilePosition(std::int64_t position) { Archive().SetPosition(position); }

// Access for code that needs an open archive: a closed one raises here instead of being
// dereferenced. Callers such as AddEntry catch this like any other write failure.
rtl::Stream& TZip::Archive() {
    if (!stream_) throw rtl::EWriteError(FormatEngineText(L"No open archive file: \"%s\"", {zName_}), ERROR_INVALID_HANDLE);
    return *stream_;
}

// Messages are processed even without a handler, so other code of the program may run inside this
// call and change state such as canceled_.
void TZip::DoProgress(TFileAction AAction, std::int64_t ACount, bool ASpeedLimit) {
    if (onProgress_) onProgress_(AAction, ACount, ASpeedLimit);
    rtl::ProcessMessages();
}

// Copies on a worker while the calling thread polls. Both streams belong to the worker until
// WaitFor returns, so nothing else may move their positions meanwhile. The CRC goes in as the
// start value and comes out as the result, which lets one entry copied in several runs end with
// one CRC.
TEngineError TZip::CopyRange(rtl::Stream& ASource, rtl::Stream& ADest, std::int64_t ALength, bool ASpeedLimit,
                             std::uint32_t* crc) {
    TZipCopyThread worker(ASource, ADest, ALength, ASpeedLimit, bufferSize_, priority_, onProgress_);
    if (crc) worker.SetStartCrc(*crc);
    worker.Start();
    rtl::PollUntilDone(worker, 10);
    // The results are read after the thread has ended, not while it may still write them.
    worker.WaitFor();
    if (crc) *crc = worker.Crc();
    return worker.Error();
}

std::uint32_t TZip::CopyWithThread(rtl::Stream& ASource, rtl::Stream& ADest, std::int64_t ALength, bool ASpeedLimit,
                                   std::wstring& SysErrMsg) {
    TEngineError why = CopyRange(ASource, ADest, ALength, ASpeedLimit);
    SysErrMsg = why.text;
    return why.number;
}

std::uint32_t TZip::CopyToZip(TZip& AZip, std::int64_t SLength, std::wstring& SysErrMsg) {
    TEngineError why;
    try {
        why = CopyRange(Archive(), AZip.Archive(), SLength, false);
    } catch (const std::exception& e) {
        // Failures of the copy itself come back in the return value; this catches exceptions, such
        // as the one Archive raises when either archive is closed.
        why = FailureOf(errFileWrite, e);
    }
    SysErrMsg = why.text;
    return why.number;
}

// ---- TZipWrite: creation ----

namespace {

// A name beside the archive that neither a file nor the first segment of a split archive has.
std::wstring FreeWriteName(const std::wstring& zipName) {
    for (unsigned attempt = 0;; ++attempt) {
        // The candidate's first segment (extension z01) is tested as well, because a split archive
        // may exist under that name without a file of the plain name.
        std::wstring name = SiblingTempName(zipName, attempt);
        if (attempt == 100 || (!FileExistsXL(name, false) && !FileExistsXL(GetZipSegmentName(name, 0), false))) return name;
    }
}

}  // namespace

// The try block covers the base class constructor too, so a file that cannot be created also
// surfaces as EZipError.
TZipWrite::TZipWrite(const std::wstring& ZipName, const std::wstring& BasicDirectory, std::int64_t AMaxSize,
                     std::string_view Password, int AKeyMode, int ABufSize) try
    : TZip(FreeWriteName(ZipName), Password, AKeyMode, ABufSize, rtl::fmCreate), maxSize_(AMaxSize) {
    // The base class was given the temporary name. From here on zName_ holds the final one, which
    // the messages show, while fileName_ keeps the name actually written.
    zName_ = ZipName;
    // RelativeEntryPath needs the folder with a closing backslash.
    baseDir_ = AppendPathDelimiter(BasicDirectory);
    // A split archive opens with a four-byte signature, so its first local header starts at offset
    // 4 and not 0.
    if (maxSize_ > 0) {
        TByteBuffer signature;
        PutU32(signature, kSplitSig);
        try {
            WriteAll(Archive(), signature);
        } catch (...) {
            // The destructor does not run for an object whose constructor throws, so the started
            // file is removed here.
            RemoveUnfinished();
            throw;
        }
    }
} catch (const EZipError&) {
    throw;
} catch (const std::exception& e) {
    // Members must not be used in this handler, as the object is already gone; the message
    // therefore takes the parameter.
    throw EZipError(FormatEngineText(L"Error creating \"%s\"", {ZipName}), esError | errFileCreate, ExceptionMessage(e));
}

TZipWrite::TZipWrite(const std::wstring& ZipName, const std::wstring& BasicDirectory, std::string_view Password,
                     int AKeyMode, int ABufSize)
    : TZipWrite(ZipName, BasicDirectory, 0, Password, AKeyMode, ABufSize) {}

TZipWrite::~TZipWrite() { RemoveUnfinished(); }

void TZipWrite::SetTempDir(const std::wstring& dir) { zipTmpDir_ = ExistingTempFolder(dir); }

std::wstring TZipWrite::RelativeName(const std::wstring& path) const { return RelativeEntryPath(baseDir_, path); }

// ---- adding files ----

void TZipWrite::Lookup(const std::wstring& SourceName, WIN32_FIND_DATAW& data) {
    // Both failures here happen before the archive is touched, so errorFlag_ is cleared: the
    // source is at fault, not the archive.
    if (!FileExistsXL(SourceName, true)) {
        errorFlag_ = false;
        throw EZipError(FormatEngineText(L"Error adding file to \"%s\"", {zName_}), esError | errFileNotFound, {});
    }
    if (!FindFileDataXL(SourceName, data)) {
        // The system's error text is fetched first, before another call can replace the last
        // error.
        std::wstring text = FormatLastSystemError();
        errorFlag_ = false;
        throw EZipError(FormatEngineText(L"Error adding file to \"%s\"", {zName_}), esError | errFileRead, text);
    }
}

void TZipWrite::AddFile(const std::wstring& SourceName, bool ACompress) {
    int ratio;
    AddFile(SourceName, ratio, ACompress);
}

void TZipWrite::AddFile(const std::wstring& SourceName, int& ARatio, bool ACompress) {
    WIN32_FIND_DATAW data;
    Lookup(SourceName, data);
    AddFile(SourceName, RelativeName(SourceName), data, ARatio, ACompress);
}

void TZipWrite::AddFile(const std::wstring& SourceName, const WIN32_FIND_DATAW& FileData, bool ACompress) {
    int ratio;
    AddFile(SourceName, RelativeName(SourceName), FileData, ratio, ACompress);
}

void TZipWrite::AddFile(const std::wstring& SourceName, const std::wstring& FileName, bool ACompress) {
    int ratio;
    AddFile(SourceName, FileName, ratio, ACompress);
}

void TZipWrite::AddFile(const std::wstring& SourceName, const std::wstring& FileName, int& ARatio, bool ACompress) {
    WIN32_FIND_DATAW data;
    Lookup(SourceName, data);
    AddFile(SourceName, FileName, data, ARatio, ACompress);
}

// Reads the data from one path and derives the entry name from another, for content that lies
// elsewhere than the place it should appear under.
void TZipWrite::AddFileFrom(const std::wstring& SourceName, const std::wstring& FilePath,
                            const WIN32_FIND_DATAW& FileData, int& ARatio, bool ACompress) {
    AddFile(SourceName, RelativeName(FilePath), FileData, ARatio, ACompress);
}

// Settles everything the local header needs, without writing. The plan's size and source name must
// be set before the call, since method, AES version and zip64 field depend on them; a failure here
// leaves nothing to cut back.
void TZipWrite::PlanEntry(EntryPlan& plan, const std::wstring& entryName, std::uint32_t timeStamp, bool wantCompress) {
    TPkHeader& h = plan.header;
    h.TimeStamp = timeStamp;
    h.Offset = -1;
    bool utf8 = ConvertEntryName(entryName, h.FName);
    h.GpFlag = utf8 ? kFlagUtf8 : 0;
    if (encNames_) {
        // A name that cannot be encrypted must not end up in the clear.
        if (!EncryptEntryName(*encryption_, h.FName, h.EBuffer)) FailEntry(plan, {errEncrypt});
        // The entry is not in the list yet, so the list's size plus one is its position. A failed
        // add leaves no record, and the next entry takes the same number.
        h.FName = HexPosition(fileList_.size());
        h.GpFlag |= kFlagNameEncrypted;
    }
    if (h.FName.size() > kMaxNameBytes) FailEntry(plan, {errPathTooLong});
    // Decided before the data exist, because the field's room must be reserved in the header. The
    // limit 0xFF000000 lies 16,777,215 bytes below 0xFFFFFFFF, which leaves some margin for data
    // that turn out larger than planned; GrownPastHeader catches the rest.
    plan.zip64Field = plan.size > kZip64LocalLimit;
    if (encrypt_) {
        // A file's encrypted data are always deflated; a stream keeps the caller's choice.
        plan.compress = plan.size > 0 && (wantCompress || !plan.sourceName.empty());
        h.PkVersion = 51;
        h.GpFlag |= kFlagEncrypted;
        h.CompMethod = kMethodAes;
        h.EncMode = pkExtraCrypt_.Mode;
        // AE-2 leaves the CRC field at 0, as the CRC of very short content could give that content
        // away: 19 bytes get version 2, 20 bytes get version 1. PatchLocalHeader relies on this
        // value.
        h.EncVers = plan.size < 20 ? 2 : 1;
        // The header's method says only AES, so the real one has to travel in the AES field.
        h.EncMeth = plan.compress ? kMethodDeflate : kMethodStored;
        TPKExtraEncField field = pkExtraCrypt_;
        field.Version = h.EncVers;
        field.Method = h.EncMeth;
        plan.localExtras = field.Bytes();
        if (h.GpFlag & kFlagNameEncrypted) {
            TByteBuffer name = NameFieldBytes(h.EBuffer);
            plan.localExtras.insert(plan.localExtras.end(), name.begin(), name.end());
        }
    } else {
        // Empty content is stored, whatever the caller asked for.
        plan.compress = wantCompress && plan.size > 0;
        h.PkVersion = plan.zip64Field ? 45 : 20;
        h.CompMethod = plan.compress ? kMethodDeflate : kMethodStored;
        if (plan.compress) h.GpFlag |= kFlagDeflated;
    }
}

void TZipWrite::AddFile(const std::wstring& SourceName, const std::wstring& FileName, const WIN32_FIND_DATAW& FileData,
                        int& ARatio, bool ACompress) {
    // Set before anything can throw; -1 stands for no ratio to show.
    ARatio = -1;
    EntryPlan plan;
    plan.listName = FileName;
    plan.sourceName = SourceName;
    plan.failText = L"Error adding file to \"%s\"";
    // The size as listed, used for planning. The record later takes the worker's counts, which
    // hold if the file has changed since.
    plan.size = FindDataFileSize(FileData);
    std::wstring entryName = SafeEntryName(FileName);
    // A name made up of dropped parts, such as "..", leaves nothing, so the source's own file name
    // is used.
    if (entryName.empty()) entryName = SafeEntryName(NamePart(SourceName));
    PlanEntry(plan, entryName, static_cast<std::uint32_t>(FileTimeToDosTime(FileData.ftLastWriteTime)), ACompress);
    // The source's own attributes (a link's target's), as it is read now; the caller's record
    // only where they cannot be read.
    std::int32_t attr = FileGetAttrXL(SourceName, true);
    plan.header.Attr = static_cast<std::uint16_t>(attr == -1 ? FileData.dwFileAttributes : static_cast<DWORD>(attr));
    AddEntry(plan);
    if (plan.compress && plan.uTotal > 0) {
        // Compressed size in thousandths of the original: 300 of 1200 bytes gives 250. A result of
        // 1000 or more means no gain and is returned as -1.
        auto ratio = static_cast<int>(std::lround(static_cast<double>(plan.cTotal) * 1000.0 / static_cast<double>(plan.uTotal)));
        ARatio = ratio >= 1000 ? -1 : ratio;
    }
}

void TZipWrite::AddStream(std::unique_ptr<rtl::Stream> ASource, const std::wstring& AName, bool ACompress) {
    EntryPlan plan;
    plan.listName = AName;
    plan.failText = L"Error adding stream to \"%s\"";
    try {
        // Counts from the current position: a 100-byte stream standing at 40 adds 60 bytes. A null
        // stream plans 0 bytes and then fails in the worker, which finds neither a file name nor a
        // stream.
        plan.size = ASource ? ASource->Size() - ASource->Position() : 0;
    } catch (const std::exception& e) {
        FailEntry(plan, ReadErrorOf(e));
    }
    plan.stream = std::move(ASource);
    // In a password archive a stream entry is encrypted like a file entry; its size decides
    // the local zip64 field as a file's does, so local and central headers agree.
    PlanEntry(plan, SafeEntryName(AName), NowDosTime(), ACompress);
    AddEntry(plan);
}

void TZipWrite::AddEntry(EntryPlan& plan) {
    TPkHeader& h = plan.header;
    // The 20 bytes are the zip64 field: 2 for the tag, 2 for the length and two sizes of 8.
    std::int64_t headerSize = static_cast<std::int64_t>(kLocalHeaderSize + h.FName.size() + plan.localExtras.size()) +
                              (plan.zip64Field ? 20 : 0);
    // Stream entries are written without a size check.
    if (plan.sourceName.size() && CheckSegment(headerSize)) {
        if (TEngineError why = StartSegment()) FailEntry(plan, why);
    }
    TEngineError why;
    try {
        // Offset and segment are read after a possible segment change, as they must describe the
        // place where the header really lands; patching and cutting back both depend on them.
        h.Offset = Archive().Position();
        h.Segment = static_cast<std::uint16_t>(curSeg_);
        TByteBuffer bytes = LocalHeaderBytes(h, plan.zip64Field, plan.localExtras);
        // Set before the write, so that a header written in part is cut back as well.
        plan.headerWritten = true;
        WriteAll(Archive(), bytes);
        why = maxSize_ > 0 && plan.sourceName.size() ? WriteSplitData(plan) : WriteFileData(plan);
    } catch (const std::exception& e) {
        why = HeaderWriteError(e);
    }
    if (why) FailEntry(plan, why);
    // Reached on success alone, so the list holds no failed entry. CRC and sizes come from what
    // the worker processed, not from the plan.
    fileList_.push_back({plan.listName, TPkHeader::Record({
        .FName = h.FName,
        .EBuffer = h.EBuffer,
        .TimeStamp = h.TimeStamp,
        .CRC = plan.crc,
        .PkVersion = h.PkVersion,
        .GpFlag = h.GpFlag,
        .Attr = static_cast<std::uint16_t>(resetArchive_ ? h.Attr & ~FILE_ATTRIBUTE_ARCHIVE : h.Attr),
        .CompMethod = h.CompMethod,
        .Segment = h.Segment,
        .EncMode = h.EncMode,
        .EncVers = h.EncVers,
        .EncMeth = h.EncMeth,
        .Offset = h.Offset,
        .CSize = plan.cTotal,
        .USize = plan.uTotal,
    })});
}

// Does not return: it ends the add with an EZipError.
void TZipWrite::FailEntry(EntryPlan& plan, TEngineError why) {
    const std::uint32_t number = why.number;
    // The header can be cut off while its segment is still the open one. Once the data have run
    // into a later segment, the offset would refer to another file.
    if (plan.headerWritten && number != errLowDiskSpace && stream_ && plan.header.Segment == curSeg_) {
        try {
            CutBack(plan.header);
        } catch (...) {  // the failure reported is the entry's, not the cut's
        }
    }
    // Tells the caller that writing the archive failed, as opposed to reading the source.
    errorFlag_ = number == errFileWrite || number == errLowDiskSpace;
    // The runs pass bare numbers (a user break too); an add fails with an error severity.
    why.severity = esError;
    throw EZipError(FormatEngineText(plan.failText, {zName_}), why);
}

// Drops everything from the entry's header on, so the entry must be the last one written in the
// open segment. The position then goes to the new end, where the next entry starts.
void TZipWrite::CutBack(const TPkHeader& entry) {
    Archive().SetSize(entry.Offset);
    Archive().Seek(0, rtl::SeekOrigin::End);
}

// The unsplit form, and every stream entry: the worker writes straight into the archive.
TEngineError TZipWrite::WriteFileData(EntryPlan& plan) {
    TEncryption* cipher = encrypt_ ? encryption_.get() : nullptr;
    std::unique_ptr<TZipWriteThread> worker;
    if (plan.stream) {
        // The stream moves into the worker, which frees it on failure too.
        worker = std::make_unique<TZipWriteThread>(std::move(plan.stream), cipher, &Archive(), plan.compress, !isTemp_,
                                                   bufferSize_, priority_, onProgress_);
    } else {
        worker = std::make_unique<TZipWriteThread>(plan.sourceName, cipher, &Archive(), plan.compress, !isTemp_,
                                                   bufferSize_, priority_, onProgress_);
    }
    // Small entries run on the calling thread, which spares them the cost of starting one.
    if (TEngineError why = RunWorker(*worker, plan.size <= kInlineEntrySize)) return why;
    plan.crc = worker->Crc();
    plan.uTotal = worker->UTotal();
    plan.cTotal = worker->CTotal();
    // Must precede the patch, which would cut larger sizes down to 32 bits.
    if (TEngineError why = GrownPastHeader(plan)) return why;
    PatchLocalHeader(plan);
    return {};
}

// Split form: the data go through a work stream (or, stored, come from the source again) and
// are then copied into as many segments as they need.
TEngineError TZipWrite::WriteSplitData(EntryPlan& plan) {
    TEncryption* cipher = encrypt_ ? encryption_.get() : nullptr;
    // Compressed or encrypted data have no known length until the worker is done, so they are
    // collected first. Stored data need no copy: the worker gets a null destination and computes
    // CRC and size.
    bool viaWork = plan.compress || cipher;
    std::unique_ptr<rtl::Stream> work;
    if (viaWork) {
        try {
            work = MakeWorkStream(plan.size, zipTmpDir_, L"szw");
        } catch (const std::exception& e) {
            return FailureOf(errFileCreate, e);
        }
    }
    TZipWriteThread worker(plan.sourceName, cipher, work.get(), plan.compress, false, bufferSize_, priority_,
                           onProgress_);
    if (TEngineError why = RunWorker(worker)) return why;
    plan.crc = worker.Crc();
    plan.uTotal = worker.UTotal();
    // A CRC pass writes nothing, and stored data are as long as their source.
    plan.cTotal = viaWork ? worker.CTotal() : worker.UTotal();
    if (TEngineError why = GrownPastHeader(plan)) return why;
    if (viaWork) {
        work->SetPosition(0);
    } else {
        try {
            // The worker has closed its own stream, so the source is opened again for the copy.
            work = std::make_unique<rtl::FileStream>(MakeXLPath(plan.sourceName), rtl::fmOpenRead | rtl::fmShareDenyNone);
        } catch (const std::exception& e) {
            return FailureOf(errFileOpen, e);
        }
    }
    // Patched before the data are copied, while the header's segment is still the open one; the
    // copy may move on to another.
    PatchLocalHeader(plan);
    return CopyIntoSegments(*work, plan);
}

TEngineError TZipWrite::CopyIntoSegments(rtl::Stream& work, EntryPlan& plan) {
    // Stored data are read a second time: copy exactly what the header records and check that
    // it is still what the CRC was computed from.
    bool checkCrc = !(plan.compress || encrypt_);
    std::uint32_t crc = 0;
    std::uint32_t* crcOut = checkCrc ? &crc : nullptr;
    std::int64_t total = plan.cTotal;
    // What still fits behind the header in this segment. With a maximum of 1000, position 900 and
    // 2500 bytes of data, 100 go here, then 1000, 1000 and 400 into three new segments.
    std::int64_t room = maxSize_ - Archive().Position();
    TEngineError why;
    if (!canceled_ && room < total) {
        // The size of the coming step is announced as a negative count before the copy starts.
        DoProgress(acZipCopy, -room, false);
        why = CopyRange(work, Archive(), room, !isTemp_, crcOut);
        if (!why) why = StartSegment();
        std::int64_t rest = total - room;
        // Strictly greater: a rest of exactly one segment is left to the final copy below, so no
        // empty segment is opened after it.
        while (!canceled_ && !why && rest > maxSize_) {
            DoProgress(acSegmentCopy, -maxSize_, false);
            why = CopyRange(work, Archive(), maxSize_, !isTemp_, crcOut);
            if (!why) why = StartSegment();
            rest -= maxSize_;
        }
        if (!canceled_ && !why) {
            DoProgress(acSegmentCopy, -rest, false);
            why = CopyRange(work, Archive(), rest, !isTemp_, crcOut);
        }
    } else if (!canceled_) {
        DoProgress(acZipCopy, -total, false);
        why = CopyRange(work, Archive(), total, false, crcOut);
    }
    // The copy worker itself cannot be cancelled, so a cancel takes effect between runs. An
    // earlier failure keeps its own cause.
    if (canceled_ && !why) why = {errUserBreak};
    if (!why && checkCrc && crc != plan.crc)
        why = {errFileRead, 0, FormatEngineText(L"The file changed while it was added: \"%s\"", {plan.sourceName})};
    return why;
}

// A source that grew past what a header without the zip64 field can hold.
TEngineError TZipWrite::GrownPastHeader(const EntryPlan& plan) {
    // 0xFFFFFFFF itself is refused, since in a 32-bit size field it marks a value held in the
    // zip64 field; the largest size allowed here is 0xFFFFFFFE.
    if (plan.zip64Field || (plan.uTotal < kZip64Value && plan.cTotal < kZip64Value)) return {};
    return {errFileRead, 0, FormatEngineText(L"The file changed while it was added: \"%s\"", {plan.sourceName})};
}

// Overwrites the provisional values in place. For a header at offset 100 with an 8-byte name, the
// CRC lies at 114 and the sizes at 118, or at 142 in the zip64 field (100 + 30 + 8 + 4).
void TZipWrite::PatchLocalHeader(const EntryPlan& plan) {
    const TPkHeader& h = plan.header;
    rtl::Stream& zip = Archive();
    TByteBuffer bytes;
    std::int64_t at = h.Offset + kLocalCrcAt;
    if (encrypt_ && h.EncVers == 2) {
        at = h.Offset + kLocalSizesAt;  // AE-2: the CRC field stays 0
    } else {
        PutU32(bytes, plan.crc);
    }
    // With the zip64 field the header's 32-bit sizes keep their 0xFFFFFFFF marker, so the CRC is
    // written on its own and the sizes go elsewhere.
    if (plan.zip64Field) {
        if (!bytes.empty()) {
            zip.SetPosition(at);
            WriteAll(zip, bytes);
        }
        bytes.clear();
        // The zip64 field is the first extra field.
        at = h.Offset + static_cast<std::int64_t>(kLocalHeaderSize + h.FName.size()) + kZip64FieldDataAt;
        // The zip64 field holds the uncompressed size first, the reverse of the fixed header's
        // order below.
        PutU64(bytes, static_cast<std::uint64_t>(plan.uTotal));
        PutU64(bytes, static_cast<std::uint64_t>(plan.cTotal));
    } else {
        // The sizes directly follow the CRC, so one write covers 12 bytes, or 8 when AE-2 leaves
        // the CRC out.
        PutU32(bytes, static_cast<std::uint32_t>(plan.cTotal));
        PutU32(bytes, static_cast<std::uint32_t>(plan.uTotal));
    }
    zip.SetPosition(at);
    WriteAll(zip, bytes);
    // The next write must append and not continue inside the header.
    zip.Seek(0, rtl::SeekOrigin::End);
}

// ---- folders ----

void TZipWrite::AddDir(const std::wstring& DirName) {
    std::wstring dir = WithoutBackslash(DirName);
    // A folder that does not exist is passed over without an error, as is the base folder itself,
    // whose relative name is empty.
    if (!DirectoryExistsXL(dir, true)) return;
    std::wstring entryName = SafeEntryName(RelativeName(dir));
    if (entryName.empty()) return;
    EntryPlan plan;
    plan.listName = RelativeName(dir);
    plan.failText = L"Error adding directory to \"%s\"";
    TPkHeader& h = plan.header;
    h.Offset = -1;
    h.TimeStamp = static_cast<std::uint32_t>(GetDirectoryDosTime(dir));
    bool utf8 = ConvertEntryName(entryName, h.FName);
    h.GpFlag = utf8 ? kFlagUtf8 : 0;
    h.PkVersion = encrypt_ ? 51 : 20;
    if (h.FName.size() > kMaxNameBytes) FailEntry(plan, {errPathTooLong});
    if (encNames_) {
        if (!EncryptEntryName(*encryption_, h.FName, h.EBuffer)) FailEntry(plan, {errEncrypt});
        h.FName = HexPosition(fileList_.size());
        h.GpFlag |= kFlagNameEncrypted;
        // A folder has no data to encrypt; the AES field accompanies the encrypted name, with the
        // stored method and the version that carries no CRC.
        TPKExtraEncField field = pkExtraCrypt_;
        field.Version = 2;
        field.Method = 0;
        plan.localExtras = field.Bytes();
        TByteBuffer name = NameFieldBytes(h.EBuffer);
        plan.localExtras.insert(plan.localExtras.end(), name.begin(), name.end());
    }
    std::int64_t headerSize = static_cast<std::int64_t>(kLocalHeaderSize + h.FName.size() + plan.localExtras.size());
    if (CheckSegment(headerSize)) {
        if (TEngineError why = StartSegment()) FailEntry(plan, why);
    }
    try {
        h.Offset = Archive().Position();
        h.Segment = static_cast<std::uint16_t>(curSeg_);
        // With no data to follow, the zero CRC and sizes are already final and no patch is needed.
        WriteAll(Archive(), LocalHeaderBytes(h, false, plan.localExtras));
    } catch (const std::exception& e) {
        // The partial header stays: later entries and the directory are written behind it.
        FailEntry(plan, HeaderWriteError(e));
    }
    std::int32_t attr = FileGetAttrXL(dir, true);
    // When the attributes cannot be read, the entry is still marked as a folder.
    auto stored = static_cast<std::uint16_t>(attr == -1 ? FILE_ATTRIBUTE_DIRECTORY : static_cast<DWORD>(attr));
    if (resetArchive_) stored &= static_cast<std::uint16_t>(~FILE_ATTRIBUTE_ARCHIVE);
    fileList_.push_back({plan.listName, TPkHeader::Record({
        .FName = h.FName,
        .EBuffer = h.EBuffer,
        .TimeStamp = h.TimeStamp,
        .PkVersion = h.PkVersion,
        .GpFlag = h.GpFlag,
        .Attr = stored,
        .CompMethod = kMethodStored,
        .Segment = h.Segment,
        .Offset = h.Offset,
        .AddedAsDir = true,
    })});
}

// Takes back the folder entry added last, for instance one that stayed empty, and returns its
// listed name; an empty result means nothing was removed.
std::wstring TZipWrite::RemLastDir() {
    // Only an entry that AddDir made: an empty stored file looks the same in its sizes.
    if (fileList_.empty() || !fileList_.back().Header.AddedAsDir) return {};
    const TPkHeader& h = fileList_.back().Header;
    // The header can be cut off only in the segment that is still open.
    if (h.Segment != curSeg_ || !stream_) return {};
    // The file is cut before the record goes, so if the cut raises, the list still matches the
    // archive.
    CutBack(h);
    // Copied before the pop, which destroys the record that h refers to.
    std::wstring name = fileList_.back().Name;
    fileList_.pop_back();
    return name;
}

// Adds the files of one folder that match a list of masks such as "*.txt;*.doc", without
// descending into subfolders. Count grows by the files added successfully.
void TZipWrite::AddFiles(const std::wstring& Directory, const std::wstring& Filter, const std::wstring& SubDir,
                         std::int32_t& Count, std::vector<std::wstring>* ErrList) {
    std::wstring dir = AppendPathDelimiter(Directory), sub = AppendPathDelimiter(SubDir);
    std::size_t start = 0;
    while (start <= Filter.size()) {
        std::size_t end = Filter.find(L';', start);
        std::wstring mask = Filter.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        // An empty mask ends the whole list, so a closing semicolon does no harm, but masks after
        // a double one are not reached.
        if (mask.empty()) break;
        WIN32_FIND_DATAW data;
        w32::FindHandle find(sysfile::FindFirst(dir + mask, data));
        if (find) {
            do {
                std::wstring name = data.cFileName;
                // In a do-while loop, continue jumps to the condition, so the search still moves
                // on to the next file.
                if (name == L"." || name == L".." || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
                try {
                    int ratio;
                    AddFile(dir + name, sub + name, ratio, true);
                    ++Count;
                } catch (const EZipError& e) {
                    // One file's failure is noted and the remaining files are still tried.
                    if (ErrList) ErrList->push_back(e.Message());
                }
            } while (FindNextFileW(find.Get(), &data));
        }
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
}
