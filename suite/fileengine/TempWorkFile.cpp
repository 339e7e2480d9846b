#include "suite/fileengine/TempWorkFile.h"

#include "platform/runtime/SysError.h"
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
    wchar_t name[MAX_PATH];
    // Reserves a unique name by creating an empty file under it.
    if (!GetTempFileNameW(dir.c_str(), prefix.c_str(), 0, name)) RaiseCreateError(dir, GetLastError());
    fileName_ = name;
    file_.Reset(CreateFileW(MakeXLPath(fileName_).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!file_) {
        DWORD error = GetLastError();
        DeleteFileW(fileName_.c_str());
        RaiseCreateError(fileName_, error);
    }
    SetHandle(file_.Get());
}
