// The zip writer's archive-wide work: running workers, segments, the central directory,
// verification, deleting and renaming.
#include <algorithm>

#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/threads/Synchronize.h"
#include "suite/fileengine/FileEngineText.h"
#include "suite/fileengine/TempWorkFile.h"
#include "suite/fileengine/XlFileUtils.h"
#include "suite/fileengine/zip/ZipThreads.h"
#include "suite/fileengine/zip/ZipWrite.h"

namespace {

// The root of a drive-letter path ("C:\"); empty for network and other paths.
std::wstring DriveRoot(const std::wstring& path) {
    std::wstring p = path;
    // The prefix has to go before the drive test: "\\?\C:\data\a.zip" becomes "C:\data\a.zip" and
    // gives "C:\". A path without a colon in second place, such as "\\server\share", gives an
    // empty root, and StartSegment then skips its free-space check.
    if (p.rfind(L"\\\\?\\", 0) == 0) p = p.substr(4);
    if (p.size() >= 2 && p[1] == L':' && iswalpha(p[0])) return p.substr(0, 2) + L"\\";
    return {};
}

}  // namespace

// ---- workers ----

TEngineError TZipWrite::RunWorker(TZipThread& worker, bool small) {
    if (small) {
        // Runs inside Start, on this thread. Referenced meanwhile, so a handler that a progress
        // report lets run can pause or cancel it; afterwards the window's messages get their
        // turn every few milliseconds, so a click reaches a run of many small entries.
        worker.SetInline(true);
        zipThread_ = &worker;
        worker.Start();
        rtl::PollUntilDone(worker, 10);
        zipThread_ = nullptr;
        // The cancel flag outranks the worker's own result, so a cancelled run gives errUserBreak
        // even when the worker had finished or failed for another reason.
        return canceled_ ? TEngineError{errUserBreak, 0, {}, 0} : worker.Error();
    }
    // Set before Start so that Suspend, Resume and Cancel, called from a handler while the poll
    // loop runs, find the worker. It is cleared on each way out because the worker belongs to the
    // caller and dies soon after.
    zipThread_ = &worker;
    try {
        worker.Start();
    } catch (const std::exception& e) {
        zipThread_ = nullptr;
        return FailureOf(errFileWrite, e);
    }
    bool done = rtl::PollUntilDone(worker, 10, onTimeout_ ? std::function<bool()>(onTimeout_) : std::function<bool()>{});
    if (!done) {
        // Timed out: the worker must end before its streams and this writer go away, and it may
        // be waiting in a synchronised report, so keep the calls flowing while it stops.
        worker.SetPaused(false);
        // The pause was lifted first so that a suspended worker can run on and notice the cancel.
        // The second poll passes no time-out handler, so it waits until the worker is done.
        worker.CancelThread();
        rtl::PollUntilDone(worker, 10);
    }
    worker.WaitFor();
    zipThread_ = nullptr;
    // The time-out is tested before canceled_, so a run that timed out and was also cancelled
    // reports errCopyTimeout. Both results keep the worker's text.
    if (!done) return {errCopyTimeout, 0, worker.SysErrorMsg()};
    if (canceled_) return {errUserBreak, 0, worker.SysErrorMsg(), 0};
    return worker.Error();
}

void TZipWrite::Cancel() {
    if (zipThread_) {
        zipThread_->SetPaused(false);
        if (!zipThread_->Done()) zipThread_->CancelThread();
    }
    // Set even when no worker is running, and not cleared by any method here: later RunWorker
    // calls then end in errUserBreak, and Verify's loop stops.
    canceled_ = true;
}

void TZipWrite::Suspend() {
    if (zipThread_ && !zipThread_->Done()) zipThread_->SetPaused(true);
}

void TZipWrite::Resume() {
    if (zipThread_ && !zipThread_->Done()) zipThread_->SetPaused(false);
}

// ---- segments ----

std::int64_t TZipWrite::FreeDiskSpace(const std::wstring& root) {
    ULARGE_INTEGER free;
    if (!sysfile::DiskFreeSpace(root, &free, nullptr, nullptr)) return -1;
    // The system's count is unsigned; it is capped so that a huge value cannot turn negative and
    // be taken for the -1 of unknown space.
    return static_cast<std::int64_t>(std::min<std::uint64_t>(free.QuadPart, INT64_MAX));
}

bool TZipWrite::CheckSegment(std::int64_t ASpace) {
    // Filling a segment exactly is allowed. With maxSize_ 1000 and position 900, 100 more bytes
    // fit, while 101 call for a new segment. An unsplit archive or a closed stream never does.
    return maxSize_ > 0 && stream_ && stream_->Position() + ASpace > maxSize_;
}

std::uint32_t TZipWrite::NewSegment() { return StartSegment().number; }

// The segment being written always has the name fileName_. Starting another closes it, renames it
// to the segment name for curSeg_, and creates an empty file under fileName_. After two calls,
// segments 0 and 1 have segment names and number 2 is open. On failure stream_ stays empty, so the
// next Archive() call raises.
TEngineError TZipWrite::StartSegment() {
    if (maxSize_ <= 0) return {};
    stream_.reset();
    std::wstring root = DriveRoot(fileName_);
    // The handler is asked only when free space does not exceed one full segment, and its true
    // answer gives up with a full-disk failure. Unknown space (-1) also leads to the question.
    if (!root.empty() && FreeDiskSpace(root) <= maxSize_ && onFullDisk_ && onFullDisk_()) return DiskFull();
    TEngineError why;
    std::wstring segment = GetZipSegmentName(fileName_, curSeg_);
    DeleteExistingFileXL(segment, true);
    if (DWORD error = MoveFileXL(MakeXLPath(fileName_), segment)) {
        why = SystemFailure(errNewSegment, error);
    } else {
        try {
            stream_ = std::make_unique<TZipStream>(MakeXLPath(fileName_), rtl::fmCreate);
            // Counted only once the new file exists, so curSeg_ is the number of the open segment
            // and also how many finished ones precede it.
            ++curSeg_;
        } catch (const std::exception& e) {
            why = FailureOf(errNewSegment, e);
        }
    }
    numSeg_ = curSeg_;
    return why;
}

// ---- central directory ----

void TZipWrite::WriteDirectory() {
    TZipEndRecords r;
    // Index of the first directory entry written to the current segment; the end record needs the
    // number of entries from there on.
    std::size_t firstOnDisk = 0;
    std::uint64_t dirSize = 0;
    const std::size_t total = fileList_.size();
    std::int64_t start = FilePosition();
    r.DirStartDisk = static_cast<std::uint32_t>(curSeg_);
    r.DirOffset = static_cast<std::uint64_t>(std::max<std::int64_t>(start, 0));
    for (std::size_t i = 0; i < total; ++i) {
        const TZipEntry& entry = fileList_[i];
        try {
            TByteBuffer bytes = CentralHeaderBytes(entry.Header, pkExtraCrypt_);
            // Checked for each header as a whole, before writing it, so a directory header is
            // never divided between two segments.
            if (CheckSegment(static_cast<std::int64_t>(bytes.size()))) {
                if (TEngineError why = StartSegment()) {
                    why.number = errFileWrite;
                    throw EZipError(FormatEngineText(L"Error writing directory entry: \"%s\"", {entry.Name}), why);
                }
                firstOnDisk = i;
                // The start noted above is then out of date, because the first header lands at the
                // beginning of the new segment. For later entries the directory's start stays
                // where it was.
                if (i == 0) {  // nothing of the directory before the new segment
                    r.DirStartDisk = static_cast<std::uint32_t>(curSeg_);
                    r.DirOffset = 0;
                }
            }
            WriteAll(Archive(), bytes);
            dirSize += bytes.size();
        } catch (const EZipError&) {
            // Already carries the entry's message and cause; the handler below would wrap it a
            // second time.
            throw;
        } catch (const std::exception& e) {
            throw EZipError(FormatEngineText(L"Error writing directory entry: \"%s\"", {entry.Name}),
                            HeaderWriteError(e));
        }
    }
    try {
        r.ThisDisk = static_cast<std::uint32_t>(curSeg_);
        // With 10 entries and the last segment change at index 6, this disk holds 4 of the 10.
        // Without a change firstOnDisk is 0 and both counts agree.
        r.EntriesOnDisk = total - firstOnDisk;
        r.TotalEntries = total;
        r.DirSize = dirSize;
        r.EndPosition = static_cast<std::uint64_t>(Archive().Position());
        WriteAll(Archive(), EndRecordBytes(r));
    } catch (const std::exception& e) {
        throw EZipError(FormatEngineText(L"Error writing end record", {}), HeaderWriteError(e));
    }
    // Reached only after the directory and end record are written; an exception above leaves the
    // archive under its temporary name.
    PutInPlace();
}

// ---- putting the archive in place ----

void TZipWrite::PutInPlace() {
    if (placed_ || fileName_ == zName_) return;
    // Taken before the stream closes, so that the reopened one can be set to the same place.
    const std::int64_t end = Archive().Position();
    stream_.reset();
    auto replace = [this](const std::wstring& from, const std::wstring& to) {
        if (sysfile::Move(from, to, MOVEFILE_REPLACE_EXISTING)) return;
        throw EZipError(FormatEngineText(L"Error creating \"%s\"", {zName_}),
                        SystemFailure(errFileCreate, GetLastError()));
    };
    // Segments move first and the main file last, so the archive's own name is taken over only
    // once all its segments are there. The stream had to be closed for the main file to move.
    for (std::int32_t k = 0; k < curSeg_; ++k) replace(GetZipSegmentName(fileName_, k), GetZipSegmentName(zName_, k));
    replace(MakeXLPath(fileName_), MakeXLPath(zName_));
    // Segment names are derived from fileName_, so Verify and DeleteZipFile find the moved
    // segments only after this change.
    fileName_ = zName_;
    placed_ = true;
    // Open again for Verify, which reads the archive back.
    try {
        stream_ = std::make_unique<TZipStream>(MakeXLPath(zName_), rtl::fmOpenReadWrite | rtl::fmShareDenyWrite);
        stream_->SetPosition(end);
    } catch (const std::exception&) {  // the archive is complete; a later Verify reports the missing stream
        stream_.reset();
    }
}

// Deletes the finished segments and the current file, ignoring failed deletions. Setting placed_
// makes a second call do nothing.
void TZipWrite::RemoveUnfinished() noexcept {
    if (placed_) return;
    try {
        stream_.reset();
    } catch (...) {  // closing a broken file: it is deleted below anyway
    }
    for (std::int32_t k = 0; k < curSeg_; ++k) sysfile::Delete(GetZipSegmentName(fileName_, k));
    sysfile::Delete(fileName_);
    placed_ = true;
}

// ---- verification ----

void TZipWrite::SkipLocalHeader(rtl::Stream& Stream, std::int64_t Pos) {
    Stream.SetPosition(Pos);
    std::uint8_t header[kLocalHeaderSize];
    Stream.ReadBuffer(header, sizeof header);
    // Lengths are stored low byte first: bytes 0x2C and 0x01 give 44 + 256 = 300. They are read
    // from the local header itself, since its extra field may differ in length from the central
    // one. The stream ends up at the entry's first data byte.
    std::int64_t nameLength = header[kLocalNameLengthAt] | header[kLocalNameLengthAt + 1] << 8;
    std::int64_t extraLength = header[kLocalExtraLengthAt] | header[kLocalExtraLengthAt + 1] << 8;
    Stream.Seek(nameLength + extraLength, rtl::SeekOrigin::Current);
}

TEngineError TZipWrite::VerifyEntry(rtl::Stream& ZStream, const TPkHeader& Entry) {
    // Only entries with AES data go through the cipher; the others are checked by their CRC.
    TEncryption* cipher = Entry.EncMode != 0 ? encryption_.get() : nullptr;
    // For an encrypted entry the method that matters is the one applied before encryption, kept in
    // EncMeth.
    bool inflate = Entry.EncMode != 0 ? Entry.EncMeth == kMethodDeflate : Entry.CompMethod == kMethodDeflate;
    TZipVerifyThread worker(cipher, Entry.CRC, ZStream, Entry.CSize, Entry.USize, inflate, !isTemp_, bufferSize_,
                            priority_, onProgress_);
    // The worker's full result; a time-out is an error of the run.
    TEngineError why = RunWorker(worker);
    if (why.number == errCopyTimeout) why.severity = esError;
    return why;
}

TEngineError TZipWrite::VerifyLocalEntry(const TPkHeader& Entry) {
    if (Entry.CSize == 0) return {};
    SkipLocalHeader(Archive(), Entry.Offset);
    return VerifyEntry(Archive(), Entry);
}

std::uint32_t TZipWrite::OpenNextSegment(std::int32_t& Segment, std::unique_ptr<rtl::Stream>& owned,
                                         rtl::Stream*& current) {
    owned.reset();
    ++Segment;
    // The last segment has no segment name; it is the open archive stream, lent through current
    // while owned stays empty. Earlier ones are opened from disk and owned by the caller's
    // pointer.
    if (Segment == curSeg_) {
        current = &Archive();
        current->SetPosition(0);
        return 0;
    }
    try {
        owned = std::make_unique<rtl::FileStream>(GetZipSegmentName(fileName_, Segment), rtl::fmOpenRead | rtl::fmShareDenyWrite);
    } catch (const std::exception&) {
        current = nullptr;
        return errNextSegment;
    }
    current = owned.get();
    return 0;
}

TEngineError TZipWrite::VerifySegmentedEntry(const TPkHeader& Entry) {
    // An entry that begins in the last segment cannot continue into another.
    if (Entry.Segment == curSeg_) return VerifyLocalEntry(Entry);
    if (Entry.CSize == 0) return {};
    std::unique_ptr<rtl::Stream> owned;
    std::int32_t segment = Entry.Segment;
    // A segment that is missing or cannot be read back is a bare number, as a failed copy is.
    try {
        owned = std::make_unique<rtl::FileStream>(GetZipSegmentName(fileName_, segment), rtl::fmOpenRead | rtl::fmShareDenyWrite);
    } catch (const std::exception& e) {
        TEngineError why = FailureOf(errNextSegment, e);
        why.severity = 0;
        return why;
    }
    rtl::Stream* current = owned.get();
    SkipLocalHeader(*current, Entry.Offset);
    std::int64_t here = current->Size() - current->Position();
    // Data that end inside this segment are checked in place. If 300 bytes remain here, an entry
    // of 250 is read directly, while one of 800 is collected in a work stream: 300 from here, then
    // the other 500 from the following segments.
    if (Entry.CSize < here) return VerifyEntry(*current, Entry);
    std::unique_ptr<rtl::Stream> work;
    try {
        work = MakeWorkStream(Entry.USize, zipTmpDir_, L"szw");
    } catch (const std::exception& e) {
        return FailureOf(errFileCreate, e);
    }
    DoProgress(acCopy, -Entry.CSize, false);
    TEngineError why = CopyRange(*current, *work, here, false);
    while (!why && work->Size() < Entry.CSize) {
        if (std::uint32_t number = OpenNextSegment(segment, owned, current)) {
            why = {number, 0, {}, 0};
            break;
        }
        // A middle segment is taken whole; the last one gives only what is still lacking, as other
        // entries or the directory may follow.
        std::int64_t part = std::min(Entry.CSize - work->Size(), current->Size());
        why = CopyRange(*current, *work, part, false);
    }
    if (why) return why;
    // The copies leave the work stream at its end, and the check must read from its first byte.
    work->SetPosition(0);
    return VerifyEntry(*work, Entry);
}

// Works from the entries in fileList_, not from the directory on disk. Three entries report -3
// first, then 0, 1 and 2. The first failing entry raises; a cancel noticed between entries ends
// the loop without an exception.
void TZipWrite::Verify() {
    const auto count = static_cast<std::int64_t>(fileList_.size());
    if (onVerifyProgress_) onVerifyProgress_(acZipVerify, -count, !isTemp_);
    SetOnProgress({});  // the verification's workers report nothing
    std::int64_t end = FilePosition();
    for (std::int64_t i = 0; i < count && !canceled_; ++i) {
        const TZipEntry& entry = fileList_[static_cast<std::size_t>(i)];
        if (onVerifyProgress_) onVerifyProgress_(acZipVerify, i, !isTemp_);
        TEngineError why;
        try {
            why = maxSize_ > 0 ? VerifySegmentedEntry(entry.Header) : VerifyLocalEntry(entry.Header);
        } catch (const std::exception& e) {
            why = FailureOf(errVerify, e);  // the local header could not be read back
        }
        if (why) throw EZipError(FormatEngineText(L"Error verifying \"%s\"", {entry.Name}), why);
    }
    // Checking moves the archive stream about, so its old position is restored, unless no segment
    // was open at the start (-1).
    if (end >= 0) SetFilePosition(end);
}

// ---- deleting and renaming ----

void TZipWrite::DeleteZipFile() {
    stream_.reset();
    auto fail = [](const std::wstring& name, DWORD error) {
        throw EZipError(FormatEngineText(L"Error deleting file", {}) + L": " + name, esError | errDeleteFile,
                        FormatSystemError(static_cast<std::int32_t>(error)));
    };
    for (std::int32_t k = 0; k < curSeg_; ++k) {
        std::wstring segment = GetZipSegmentName(fileName_, k);
        // A segment that is already gone is no failure; one that exists but cannot be deleted
        // stops the work before the main file is touched.
        if (!FileExistsXL(segment, false)) continue;
        if (DWORD error = DeleteFileXL(segment, false)) fail(segment, error);
    }
    if (DWORD error = DeleteFileXL(MakeXLPath(fileName_), false)) fail(fileName_, error);
    placed_ = true;  // nothing of this writer is left to remove
}

void TZipWrite::RenameZipFile(const std::wstring& NewName) {
    stream_.reset();
    auto fail = [](const std::wstring& name, DWORD error) {
        throw EZipError(FormatEngineText(L"Error renaming file", {}) + L": " + name, esError | errRenameZip,
                        FormatSystemError(static_cast<std::int32_t>(error)));
    };
    // An unsplit archive has curSeg_ 0 and skips this loop. Segment numbers stay the same; only
    // the base name changes.
    for (std::int32_t k = 0; k < curSeg_; ++k) {
        std::wstring segment = GetZipSegmentName(fileName_, k);
        if (DWORD error = MoveFileXL(segment, GetZipSegmentName(NewName, k))) fail(segment, error);
    }
    if (DWORD error = MoveFileXL(MakeXLPath(fileName_), MakeXLPath(NewName))) fail(fileName_, error);
    // Keeps RemoveUnfinished from deleting anything after the rename.
    placed_ = true;
}
