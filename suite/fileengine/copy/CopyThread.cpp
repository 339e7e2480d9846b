#include "suite/fileengine/copy/CopyThread.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

#include "platform/runtime/files/FileStream.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/threads/Synchronize.h"
#include "suite/fileengine/crypto/AesLib.h"
#include "suite/fileengine/FilePropUtils.h"
#include "suite/fileengine/FileUtils.h"
#include "suite/fileengine/TempWorkFile.h"
#include "suite/fileengine/streams/FileTarget.h"
#include "suite/fileengine/XlFileUtils.h"

namespace {

constexpr std::uint32_t kCreate = esError | errFileCreate;        // 257
constexpr std::uint32_t kNotFound = esError | errFileNotFound;    // 270

}  // namespace

// ---- TCopyStreamThread ----

TCopyStreamThread::TCopyStreamThread(rtl::Stream& source, rtl::Stream& dest, std::int64_t length, bool suspend,
                                     bool speedLimit, std::int32_t bufSize, int priority)
    : length_(length), speedLimit_(speedLimit), buffer_(static_cast<std::size_t>(std::max(bufSize, 1))),
      source_(source), dest_(dest), priority_(priority) {
    SetDataBuffer(buffer_.data(), buffer_.size());
    if (!suspend) Start();
}

TCopyStreamThread::~TCopyStreamThread() {
    SetPaused(false);
    WaitFor();
}

void TCopyStreamThread::SetPaused(bool paused) {
    if (!Done()) gate_.SetPaused(paused);
}

void TCopyStreamThread::DoProgress(TFileAction action, std::int64_t count, bool speedLimit) {
    if (onProgress_) rtl::Synchronize([&] { onProgress_(action, count, speedLimit); });
}

void TCopyStreamThread::Execute() {
    SetThreadPriority(GetCurrentThread(), priority_);
    std::uint32_t code;
    try {
        code = CopyData(source_, &dest_, length_, speedLimit_);
    } catch (const std::exception& e) {  // a progress callback that raised
        code = Fail(UnexpectedErrorOf(e));
    }
    std::vector<std::uint8_t>().swap(buffer_);
    gate_.Wait();
    // Results are bare numbers: the severity goes.
    result_ = JobResult(eoCopy, code & ~esError, failure_);
}

// ---- TCopyThread ----

TCopyThread::TCopyThread(const std::wstring& sourceName, const std::wstring& destName, std::int32_t bufSize,
                         int priority)
    : SourceName(sourceName), DestName(destName), SourceNameXL(MakeXLPath(sourceName)),
      DestNameXL(MakeXLPath(destName)), buffer_(static_cast<std::size_t>(std::max(bufSize, 1))),
      priority_(priority) {
    SetDataBuffer(buffer_.data(), buffer_.size());
}

TCopyThread::~TCopyThread() {
    // A worker freed before its end stops at its next buffer instead of holding the caller.
    if (!Done()) {
        CancelThread();
        SetPaused(false);
    }
    WaitFor();
}

void TCopyThread::SetOnProgress(TFileProgressEvent handler) { onProgress_ = std::move(handler); }

void TCopyThread::SetPaused(bool paused) {
    if (!Done()) gate_.SetPaused(paused);
}

void TCopyThread::CancelThread() { userBreak_ = true; }

void TCopyThread::SetTempDir(const std::wstring& dir) {
    askedTmpDir_ = dir;
    tmpDir_.clear();
}

const std::wstring& TCopyThread::TempDir() const {
    if (tmpDir_.empty()) tmpDir_ = ExistingTempFolder(askedTmpDir_);
    return tmpDir_;
}

void TCopyThread::WaitWhilePaused() { gate_.Wait(); }

bool TCopyThread::StartsInline() {
    if (Paused() || (shellCopy_ & scmCopy)) return false;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!sysfile::AttributeData(SourceNameXL, data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    const std::int64_t size = FindDataFileSize(data);
    return size <= kInlineJobSize && size <= static_cast<std::int64_t>(buffer_.size());
}

void TCopyThread::Execute() {
    if (!RunsInline()) SetThreadPriority(GetCurrentThread(), priority_);
    std::uint32_t code;
    try {
        code = RunJob();
    } catch (const std::exception& e) {
        code = Fail(UnexpectedErrorOf(e));
    } catch (...) {
        code = Fail({errFileWrite});
    }
    if (code) DiscardDestination();
    Finish(code);
}

std::uint32_t TCopyThread::RunJob() { return (shellCopy_ & scmCopy) ? ShellCopyFile() : StreamCopy(); }

void TCopyThread::Finish(std::uint32_t code) {
    WaitWhilePaused();
    ratio_ = compress_ && uTotal_ > 0
                 ? static_cast<std::int32_t>(std::lround(static_cast<double>(cTotal_) * 1000.0 / static_cast<double>(uTotal_)))
                 : 1000;
    result_ = JobResult(static_cast<std::uint32_t>(errFlag_), code, failure_);
}

void TCopyThread::DoProgress(TFileAction action, std::int64_t count, bool speedLimit) {
    if (!onProgress_) return;
    rtl::Synchronize([&] { onProgress_(action, count, speedLimit); });
}

bool TCopyThread::SetSysError(std::uint32_t code) {
    if (code == 0) return false;
    failure_ = SystemFailure(0, code);
    return true;
}

// ---- streams and completion ----

std::uint32_t TCopyThread::OpenSource() {
    std::unique_ptr<rtl::FileStream> source;
    try {
        source = std::make_unique<rtl::FileStream>(SourceNameXL, rtl::fmOpenRead | rtl::fmShareDenyNone);
    } catch (const rtl::Exception& e) {
        // A missing source is told apart from one that cannot be opened only now: the open
        // itself is the cheapest check that it exists.
        if (!GetFileData(SourceNameXL, SourceFileData)) return kNotFound;
        if (DestName.empty()) return kCreate;
        return Fail(FailureOf(errFileOpen, e));
    }
    // Times, size and attributes from the open file: a search of its folder costs more than
    // a small file's copy under Wine.
    if (!GetFileData(source->Handle(), SourceNameXL, SourceFileData) &&
        !GetFileData(SourceNameXL, SourceFileData))
        return kNotFound;
    if (DestName.empty()) return kCreate;
    sSource = std::move(source);
    return 0;
}

std::uint32_t TCopyThread::OpenStreams() {
    if (std::uint32_t err = OpenSource()) return err;
    if (DestName.empty()) return kCreate;
    target_ = nullptr;
    try {
        // A new file shows under the destination's name, and an old one is replaced, only once
        // the copy is complete (FileTarget.h).
        std::unique_ptr<TFileTarget> target = TFileTarget::Open(DestNameXL, overwrite_, writeMode_);
        target_ = target.get();
        sDest = std::move(target);
    } catch (const std::exception& e) {
        return Fail(FailureOf(errFileCreate, e));
    }
    return 0;
}

void TCopyThread::ReleaseStreams() {
    sSource.reset();
    target_ = nullptr;
    sDest.reset();
}

void TCopyThread::DiscardDestination() {
    // A destination not committed goes with its stream: a file this job made and could not fill
    // must not stand under the final name, where it would pass for a whole copy.
    ReleaseStreams();
}

namespace {

// The attributes a finished copy gets: the source's, without "archive" when asked; never none.
DWORD AttributesToSet(std::uint16_t attr, bool resetArchive) {
    DWORD want = attr;
    if (resetArchive) want &= ~static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE);
    return want == 0 ? FILE_ATTRIBUTE_NORMAL : want;
}

}  // namespace

std::uint32_t TCopyThread::CompleteCopy(bool copyStorage, bool copyAltStreams, bool copyAcl,
                                        const TFileTimestamps& timestamps, std::uint16_t attr) {
    auto* file = dynamic_cast<rtl::HandleStream*>(sDest.get());
    if (verify_ && file && !FlushFileBuffers(file->Handle())) {
        const std::uint32_t code = Fail(SystemFailure(errFileWrite, GetLastError()));
        DiscardDestination();
        return code;
    }
    // Times and attributes go on the open file when no later step touches it (writing streams
    // or a summary changes its times; Wine rewrites the read-only bit with the permissions):
    // reopening it by name costs more than a small file's copy under Wine. A failure here leaves
    // them to the steps by name below, which tell which one failed.
    bool timesAndAttrDone = false;
    if (file && !copyAltStreams && !copyStorage && !copyAcl && (copyTimeStamp_ || copyAttr_)) {
        const DWORD want = copyAttr_ ? AttributesToSet(attr, resetArchive_) : 0;
        if (copyTimeStamp_) {
            timesAndAttrDone = SetHandleTimestamps(file->Handle(), timestamps, checkTime_, copyCrTm_, want) == 0;
        } else {
            FILE_BASIC_INFO info{};
            info.FileAttributes = want;
            timesAndAttrDone =
                SetFileInformationByHandle(file->Handle(), FileBasicInfo, &info, sizeof info) != FALSE;
        }
    }
    if (target_) {
        std::uint32_t step = 0;
        if (DWORD error = target_->Commit(step)) {
            DiscardDestination();
            return Fail(SystemFailure(step, error));
        }
    }
    ReleaseStreams();
    // The data are all there: a later step that fails (times, attributes) leaves the file.
    if (copyAltStreams && SetSysError(CopyAltStreams(SourceNameXL, DestNameXL))) return esError2 | errCopyAltStreams;
    if (copyStorage && CopySummary()) return esError2 | errCopySummary;
    if (copyAcl && SetSysError(CopyFileAcl(SourceNameXL, DestNameXL))) return esError2 | errCopyAcl;
    if (timesAndAttrDone) return 0;
    if (copyTimeStamp_ &&
        SetSysError(SetFileTimestamps(DestNameXL, timestamps, checkTime_, copyCrTm_, false)))
        return esError2 | errSetTimestamp;
    if (copyAttr_) {
        const DWORD want = AttributesToSet(attr, resetArchive_);
        DWORD current = sysfile::Attributes(DestNameXL);
        if (current == INVALID_FILE_ATTRIBUTES) {
            SetSysError(GetLastError());
            return esError2 | errSetAttr;
        }
        if ((current & 0xFFFF) != want && !sysfile::SetAttributes(DestNameXL, want)) {
            SetSysError(GetLastError());
            return esError2 | errSetAttr;
        }
    }
    return 0;
}

std::uint32_t TCopyThread::CompleteCopyFromSource(bool copyStorage, bool copyAltStreams, bool copyAcl) {
    return CompleteCopy(copyStorage, copyAltStreams, copyAcl, SourceFileData.TimeStamps,
                        static_cast<std::uint16_t>(SourceFileData.FileAttr));
}

std::uint32_t TCopyThread::CopySummary() {
    HRESULT result = ::CopySummary(SourceName, DestName);
    return SetSysError(static_cast<std::uint32_t>(result)) ? esError2 | errCopySummary : 0;
}

std::uint32_t TCopyThread::StreamCopy() {
    if (std::uint32_t err = OpenStreams()) {
        DiscardDestination();
        return err;
    }
    DoProgress(acCopy, -SourceFileData.FileSize, false);
    if (std::uint32_t err = CopyData(*sSource, sDest.get(), SourceFileData.FileSize, true)) {
        DiscardDestination();
        return err;
    }
    return CompleteCopyFromSource(copyStorage_, copyAltStreams_, copyAcl_);
}
