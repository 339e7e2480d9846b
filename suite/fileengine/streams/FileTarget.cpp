#include "suite/fileengine/streams/FileTarget.h"

#include "platform/runtime/files/LongPath.h"
#include "platform/runtime/files/SystemFiles.h"
#include "suite/fileengine/TempWorkFile.h"

namespace {

constexpr unsigned kSiblingAttempts = 100;

bool SetDeletePending(HANDLE file, bool pending) {
    FILE_DISPOSITION_INFO info{};
    info.DeleteFile = pending;
    return SetFileInformationByHandle(file, FileDispositionInfo, &info, sizeof info) != FALSE;
}

// Creates `name` where nothing stands, and makes it delete-pending when the file system allows.
w32::FileHandle CreateFresh(const std::wstring& name, DWORD writeFlags, bool& pending) {
    w32::FileHandle file(sysfile::Open(name, GENERIC_WRITE | DELETE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | writeFlags));
    pending = file && SetDeletePending(file.Get(), true);
    return file;
}

bool IsFolder(const std::wstring& name) {
    const DWORD attr = sysfile::Attributes(name);
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsTaken(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

[[noreturn]] void Raise(DWORD error) { throw EWriteFileStreamError(static_cast<std::int32_t>(error)); }

}  // namespace

std::unique_ptr<TFileTarget> TFileTarget::Open(const std::wstring& dest, bool overwrite, DWORD writeFlags) {
    const std::wstring name = rtl::ExtendedLengthPath(dest);
    // Creating only where nothing stands tells at once whether the destination exists.
    bool pending = false;
    w32::FileHandle file = CreateFresh(name, writeFlags, pending);
    if (file && pending) return std::unique_ptr<TFileTarget>(new TFileTarget(std::move(file), name, name, true));
    if (file) {
        // A file system without that state: the file goes again and a temporary sibling serves.
        file.Reset();
        sysfile::Delete(name);
    } else {
        const DWORD error = GetLastError();
        if (!IsTaken(error)) Raise(error);
        if (!overwrite) Raise(ERROR_FILE_EXISTS);
        if (IsFolder(name)) Raise(ERROR_ACCESS_DENIED);
    }
    for (unsigned attempt = 0;; ++attempt) {
        std::wstring temp = rtl::ExtendedLengthPath(SiblingTempName(dest, attempt));
        file = CreateFresh(temp, writeFlags, pending);
        if (file) return std::unique_ptr<TFileTarget>(new TFileTarget(std::move(file), std::move(temp), name, pending));
        // Only a name taken by chance is tried again.
        const DWORD error = GetLastError();
        if (attempt >= kSiblingAttempts || !IsTaken(error)) Raise(error);
    }
}

TFileTarget::TFileTarget(w32::FileHandle file, std::wstring writeName, std::wstring dest, bool pending)
    : TWriteFileStream(std::move(file), writeName), dest_(std::move(dest)), replacing_(writeName != dest_),
      pending_(pending) {}

TFileTarget::~TFileTarget() {
    if (committed_) return;
    // A delete-pending file goes with its handle; otherwise by name (also when it took the
    // attributes of its source already).
    Close();
    if (pending_) return;
    sysfile::SetAttributes(FileName(), FILE_ATTRIBUTE_NORMAL);
    sysfile::Delete(FileName());
}

DWORD TFileTarget::Commit(std::uint32_t& step) {
    step = errFileWrite;
    if (pending_) {
        if (!SetDeletePending(Handle(), false)) return GetLastError();
        pending_ = false;
    }
    if (!replacing_) {
        committed_ = true;
        return 0;
    }
    Close();
    // A read-only, hidden or system file can be replaced only once it is plain "archive"; it
    // gets its attributes back when the move fails.
    const DWORD old = sysfile::Attributes(dest_);
    const DWORD blocking = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    const bool cleared = old != INVALID_FILE_ATTRIBUTES && (old & blocking);
    if (cleared && !sysfile::SetAttributes(dest_, FILE_ATTRIBUTE_ARCHIVE)) {
        step = errSetAttr;
        return GetLastError();
    }
    if (sysfile::Move(FileName(), dest_, MOVEFILE_REPLACE_EXISTING)) {
        committed_ = true;
        return 0;
    }
    const DWORD error = GetLastError();
    if (cleared) sysfile::SetAttributes(dest_, old);
    step = errRenameTemp;
    return error;
}
