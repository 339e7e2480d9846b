/*
 * Makes a uniquely named work file that lives only as long as its handle, and finds the folder for
 * it. The constructor reserves the name, reopens the file exclusively and only then gives the
 * stream base a valid handle. Until that last step the base holds INVALID_HANDLE_VALUE.
 */
#include "suite/fileengine/TempWorkStream.h"

#include "platform/runtime/SysError.h"
#include "suite/fileengine/XlFileUtils.h"

TTempWorkStream::TTempWorkStream(const std::wstring& folder) : rtl::HandleStream(INVALID_HANDLE_VALUE) {
    wchar_t name[MAX_PATH + 1] = {};
    std::wstring dir = folder.empty() ? UserTempFolder() : folder;
    // GetTempFileNameW creates the file, so the name is ours; reopening it replaces it with a
    // handle that shares nothing and takes the file along when it closes.
    if (!GetTempFileNameW(dir.c_str(), L"szw", 0, name)) {
        DWORD error = GetLastError();
        throw rtl::EFCreateError(L"Cannot create file \"" + dir + L"\". " + rtl::SysErrorMessage(error), error);
    }
    fileName_ = name;
    file_.Reset(CreateFileW(name, GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file_) {
        // The code is read before DeleteFileW can overwrite it; the reserved file must go by hand,
        // as no delete-on-close handle exists.
        DWORD error = GetLastError();
        DeleteFileW(name);
        throw rtl::EFCreateError(L"Cannot create file \"" + fileName_ + L"\". " + rtl::SysErrorMessage(error), error);
    }
    SetHandle(file_.Get());
}

std::wstring UserTempFolder() {
    wchar_t path[MAX_PATH + 2] = {};
    DWORD n = GetTempPathW(MAX_PATH + 1, path);
    // GetTempPathW returns 0 on failure, which gives an empty string here, and no backslash is
    // added to it.
    std::wstring dir(path, n);
    if (!dir.empty() && dir.back() != L'\\') dir += L'\\';
    return dir;
}

std::wstring ExistingTempFolder(const std::wstring& folder) {
    if (folder.empty() || !DirectoryExistsXL(folder, true)) return UserTempFolder();
    return folder.back() == L'\\' ? folder : folder + L'\\';
}
