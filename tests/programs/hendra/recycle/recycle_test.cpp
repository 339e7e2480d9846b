// A backup file deleted "to the Recycle Bin" really lands there: through the shell's
// file-operation object (which Wine only stubs, so the older shell call takes over) and through
// the older call itself. Wine's Recycle Bin is the XDG trash below XDG_DATA_HOME, which the test
// run points at a folder of its own; the file arrives with its contents and its trash record.
// A direct delete leaves nothing in the trash. Wine sends nothing to a trash whose folders are
// missing (it deletes for good instead), so the test makes them, as a desktop session has them.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "suite/fileengine/XlFileUtils.h"
#include "suite/fileengine/readside/DeviceFileUtils.h"
#include "tests/support/TestSupport.h"

namespace {

std::wstring TrashFolder() {
    wchar_t unix[MAX_PATH]{};
    DWORD n = GetEnvironmentVariableW(L"XDG_DATA_HOME", unix, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return L"";
    std::wstring base = test::WindowsPathOf(test::Narrow(unix));
    CreateDirectoryW(base.c_str(), nullptr);
    return base + L"\\Trash";
}

struct DeleteCase {
    const char* name;
    bool recycled;
    std::function<DWORD(const std::wstring&)> remove;
};

class RecycleBin : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(RecycleBin, DeletedBackupGoesWhereAsked) {
    const std::wstring trash = TrashFolder();
    ASSERT_FALSE(trash.empty()) << "XDG_DATA_HOME is not set";
    for (const wchar_t* sub : {L"", L"\\files", L"\\info"}) CreateDirectoryW((trash + sub).c_str(), nullptr);
    test::TempDir dir;
    // A name no other case uses, so the trash of earlier runs cannot answer for this one.
    const std::wstring name = L"backup-" + test::Widen(GetParam().name) + L"-" +
                              std::to_wstring(GetCurrentProcessId()) + L".txt";
    const std::wstring file = dir.File(name);
    test::WriteFileBytes(file, "the old backup");
    const std::wstring inTrash = trash + L"\\files\\" + name;
    const std::wstring record = trash + L"\\info\\" + name + L".trashinfo";

    DWORD result = GetParam().remove(file);
    EXPECT_EQ(result & 0xFFFF, 0u) << std::hex << result;
    EXPECT_FALSE(test::FileExists(file));
    EXPECT_EQ(test::FileExists(inTrash), GetParam().recycled);
    if (GetParam().recycled) {
        EXPECT_EQ(test::ReadFileBytes(inTrash), "the old backup");
        EXPECT_TRUE(test::FileExists(record));
    }
    DeleteFileW(inTrash.c_str());
    DeleteFileW(record.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RecycleBin,
    ::testing::Values(
        DeleteCase{"FileOperation", true,
                   [](const std::wstring& f) { return static_cast<DWORD>(FileOperationDeleteFile(nullptr, f, true, true)); }},
        DeleteCase{"ShFileOperation", true,
                   [](const std::wstring& f) {
                       return static_cast<DWORD>(ShFileOperationDeleteFile(nullptr, f, L"", true, true));
                   }},
        DeleteCase{"Direct", false, [](const std::wstring& f) { return static_cast<DWORD>(DeleteFileXL(f, true)); }}),
    [](const ::testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

}  // namespace
