/*
 * Chooses where the bytes of one extract go and when they become the destination. Open tries the
 * destination's own name first and falls back to a temporary sibling; an empty temp_ tells Keep
 * and the destructor that the first way was taken. Keep must follow the last write, since it takes
 * the delete-pending mark off and, for a sibling, closes the stream and moves the file into place.
 * Until Keep succeeds kept_ stays false and the destructor removes the output.
 */
#include "suite/fileengine/readside/unpack/ExtractTarget.h"

#include "platform/runtime/files/SystemFiles.h"
#include "suite/fileengine/TempWorkFile.h"
#include "suite/fileengine/readside/DeviceFileUtils.h"
#include "suite/fileengine/readside/StepResults.h"

namespace {

using namespace readside;

// The handle needs DELETE access, which CreateFresh asks for. Passing false takes the mark off
// again, so that closing the handle leaves the file in place.
bool SetDeletePending(HANDLE file, bool pending) {
    FILE_DISPOSITION_INFO info{};
    info.DeleteFile = pending;
    return SetFileInformationByHandle(file, FileDispositionInfo, &info, sizeof info) != FALSE;
}

// Creates `name` where nothing stands, and makes it delete-pending when the file system allows.
w32::FileHandle CreateFresh(const std::wstring& name, bool& pending) {
    // CREATE_NEW never touches a file that is already there, and share mode 0 keeps others from
    // opening the unfinished one.
    w32::FileHandle file(sysfile::Open(name, GENERIC_WRITE | DELETE, 0, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN));
    pending = file && SetDeletePending(file.Get(), true);
    return file;
}

}  // namespace

TExtractTarget::TExtractTarget(std::wstring Dest) : dest_(std::move(Dest)) {}

TExtractTarget::~TExtractTarget() {
    if (kept_) return;
    // A delete-pending file goes with its handle; otherwise by name.
    out_.reset();
    if (!temp_.empty()) sysfile::Delete(temp_);
}

std::uint32_t TExtractTarget::Open(std::wstring& SysErr) {
    if (OpenNew()) return 0;
    return OpenReplacement(SysErr);
}

bool TExtractTarget::OpenNew() {
    // Creating only where nothing stands tells at once whether the destination exists.
    bool pending = false;
    w32::FileHandle file = CreateFresh(dest_, pending);
    if (!file) return false;
    if (!pending) {
        // A file system without that state: the file goes again and the temporary sibling serves.
        file.Reset();
        sysfile::Delete(dest_);
        return false;
    }
    out_ = std::make_unique<TWriteFileStream>(std::move(file), dest_);
    return true;
}

std::uint32_t TExtractTarget::OpenReplacement(std::wstring& SysErr) {
    const DWORD oldAttr = sysfile::Attributes(dest_);
    // A read-only destination would make the replacing move in Keep fail, so the attributes are
    // reduced before any data are written. A missing destination skips this.
    if (oldAttr != INVALID_FILE_ATTRIBUTES && !sysfile::SetAttributes(dest_, FILE_ATTRIBUTE_ARCHIVE)) {
        SysErr = FormatLastSystemError();
        return errSetAttr;
    }
    for (unsigned attempt = 0;; ++attempt) {
        std::wstring temp = SiblingTempName(dest_, attempt);
        w32::FileHandle file = CreateFresh(temp, tempPending_);
        if (file) {
            out_ = std::make_unique<TWriteFileStream>(std::move(file), temp);
            temp_ = std::move(temp);
            return 0;
        }
        // Only a name taken by chance is tried again.
        const DWORD error = GetLastError();
        // Attempts 0 to 8 give at most nine names; an error other than a taken name ends the loop
        // at once.
        if (attempt >= 8 || (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)) {
            SysErr = EWriteFileStreamError(static_cast<std::int32_t>(error)).Message();
            return errFileCreate;
        }
    }
}

std::uint32_t TExtractTarget::Keep(std::wstring& SysErr) {
    if (temp_.empty()) {
        if (!SetDeletePending(out_->Handle(), false)) {
            SysErr = FormatLastSystemError();
            return errFileWrite;
        }
        // The stream stays open here, so SetDosTime and SetAttributes still work on its handle.
        kept_ = true;
        return 0;
    }
    // The mark has to come off before the close below, which would otherwise delete the sibling.
    if (tempPending_ && !SetDeletePending(out_->Handle(), false)) {
        SysErr = FormatLastSystemError();
        return errFileWrite;
    }
    try {
        out_.reset();
    } catch (const std::exception& e) {
        SysErr = ExceptionMessage(e);
        return errFileWrite;
    }
    // The sibling was opened without sharing, so it is moved only after its handle is closed. If
    // the move fails, kept_ is still false and the destructor deletes temp_.
    if (!sysfile::Move(temp_, dest_, MOVEFILE_REPLACE_EXISTING)) {
        SysErr = FormatLastSystemError();
        return errFileCreate;
    }
    kept_ = true;
    return 0;
}

DWORD TExtractTarget::SetDosTime(std::int32_t DosTime) {
    if (out_) return HandleSetDosDate(out_->Handle(), DosTime);
    return FileSetDosDateXL(dest_, DosTime, true);
}

DWORD TExtractTarget::SetAttributes(DWORD Attr) {
    if (out_) return HandleSetAttr(out_->Handle(), Attr);
    return FileSetAttrXL(dest_, Attr, false);
}
