/*
 * Creates scratch files that vanish with their handle, chooses memory or disk for intermediate
 * data, and builds the folder and file names this needs. The TTempWorkFile constructor first
 * reserves a unique name on disk, then reopens it exclusively and passes the raw handle to the
 * stream base, while file_ keeps it. ExistingTempFolder falls back to UserTempFolder, which is
 * also the constructor's default.
 */
#include "suite/fileengine/TempWorkFile.h"

#include <cwchar>

#include "platform/runtime/SysError.h"
#include "platform/runtime/files/LongPath.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/SystemString.h"
#include "suite/fileengine/FileEngineText.h"
#include "suite/fileengine/FileUtils.h"
#include "suite/fileengine/XlFileUtils.h"

namespace {

[[noreturn]] void RaiseCreateError(const std::wstring& name, DWORD error) {
    throw EExtFileStreamError(FormatEngineText(L"Cannot create file \"%s\". %s", {name, rtl::SysErrorMessage(error)}),
                              static_cast<std::int32_t>(error));
}

}  // namespace

TTempWorkFile::TTempWorkFile(const std::wstring& dir, const std::wstring& prefix) : rtl::HandleStream(INVALID_HANDLE_VALUE) {
    const std::wstring folder = dir.empty() ? UserTempFolder() : dir;
    // Reserves a unique name by creating an empty file under it; reopening it replaces it with a
    // handle that shares nothing and takes the file along when it closes.
    DWORD error = 0;
    fileName_ = rtl::CreateTempFileIn(folder, prefix, error);
    if (fileName_.empty()) RaiseCreateError(folder, error);
    file_.Reset(sysfile::Open(fileName_, GENERIC_READ | GENERIC_WRITE | DELETE, 0, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_SEQUENTIAL_SCAN));
    if (!file_) {
        // The code is saved first because the delete can change it. With no open handle, nothing
        // else would remove the reserved file.
        error = GetLastError();
        sysfile::Delete(fileName_);
        RaiseCreateError(fileName_, error);
    }
    SetHandle(file_.Get());
}

std::wstring UserTempFolder() {
    std::wstring dir = rtl::TempPath();
    if (!dir.empty() && dir.back() != L'\\') dir += L'\\';
    return dir;
}

std::wstring ExistingTempFolder(const std::wstring& folder) {
    if (folder.empty() || !DirectoryExistsXL(folder, true)) return UserTempFolder();
    return folder.back() == L'\\' ? folder : folder + L'\\';
}

std::wstring SiblingTempName(const std::wstring& target, unsigned attempt) {
    std::size_t sep = target.find_last_of(L"\\/:");
    std::size_t dot = target.rfind(L'.');
    // A dot in a folder name is no extension: in C:\a.b\file the last dot is at 4 and the last
    // separator at 6, so the mark goes at the end.
    if (dot == std::wstring::npos || (sep != std::wstring::npos && dot < sep)) dot = target.size();
    wchar_t mark[16];
    // The tick count may stand still between quick retries, so the attempt number shifts the
    // value; unsigned arithmetic simply wraps.
    std::swprintf(mark, 16, L"~%08X", static_cast<unsigned>(GetTickCount() + attempt * 7919u));
    return target.substr(0, dot) + mark + target.substr(dot);
}

std::unique_ptr<rtl::Stream> MakeWorkStream(std::int64_t size, const std::wstring& dir, const std::wstring& prefix) {
    // Exactly 0x3200000 bytes (50 MiB) still stay in memory.
    if (size > kMaxMemoryWorkSize) return std::make_unique<TTempWorkFile>(dir, prefix);
    return std::make_unique<rtl::MemoryStream>();
}
