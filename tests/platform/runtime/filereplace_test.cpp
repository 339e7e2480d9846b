/*
 * Replaces whole files in a temporary folder and checks what is left on disk afterwards. After a
 * success the new content is there, the target's attributes are kept and no extra file remains.
 * After a failure the old content must survive and the error must carry the target's path and a
 * system code. Both tests end by listing the folder, since that is where a leftover temporary file
 * would show.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/files/FileReplace.h"
#include "platform/win32/Handles.h"
#include "tests/support/TestSupport.h"

namespace {

// Returns files and subfolders in the order the system gives them, without "." and "..". A search
// that cannot start gives an empty list, so a missing folder looks the same as an empty one.
std::vector<std::wstring> FilesIn(const std::wstring& dir) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    w32::FindHandle find(FindFirstFileW((dir + L"\\*").c_str(), &data));
    if (!find) return names;
    // FindFirstFileW has already filled in the first entry, so it must be handled before
    // FindNextFileW overwrites it.
    do {
        std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find.Get(), &data));
    return names;
}

TEST(FileReplace, CreatesAndReplacesLeavingNoTemporaryFile) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"a.ini");
    rtl::ReplaceFileContent(path, "first");
    EXPECT_EQ(test::ReadFileBytes(path), "first");
    // 3 << 20 is 3,145,728 bytes, which checks that long content arrives whole.
    rtl::ReplaceFileContent(path, std::string(3 << 20, 'x'));
    EXPECT_EQ(test::ReadFileBytes(path).size(), 3u << 20);
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
    rtl::ReplaceFileContent(path, "");
    EXPECT_EQ(test::ReadFileBytes(path), "");
    EXPECT_TRUE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_HIDDEN) << "the target's attributes are kept";
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::wstring>{L"a.ini"}));
}

TEST(FileReplace, FailuresKeepThePreviousFileAndNameIt) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"keep.ini");
    test::WriteFileBytes(path, "previous");

    struct Case {
        const char* what;
        std::wstring target;
    };
    // Held open without sharing, as another program may hold a settings file.
    w32::FileHandle locked;
    const std::wstring lockedPath = dir.File(L"locked.ini");
    test::WriteFileBytes(lockedPath, "previous");
    locked.Reset(CreateFileW(lockedPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(locked);
    const std::wstring readOnly = dir.File(L"ro.ini");
    test::WriteFileBytes(readOnly, "previous");
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));

    const Case cases[] = {
        {"missing folder", dir.File(L"missing\\x.ini")},
        {"locked file", lockedPath},
        {"read-only file", readOnly},
        {"folder in its place", dir.Path()},
    };
    for (const auto& c : cases) {
        try {
            rtl::ReplaceFileContent(c.target, "new content");
            ADD_FAILURE() << c.what << ": written";
        } catch (const rtl::EInOutError& e) {
            // The message has to contain the path the caller passed, not that of some intermediate
            // file.
            EXPECT_NE(e.Message().find(c.target), std::wstring::npos) << c.what;
            EXPECT_NE(e.ErrorCode(), 0u) << c.what;
        }
    }
    // The handle shares nothing, so locked.ini can be read back only once it is closed.
    locked.Reset();
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
    for (const auto& file : {path, lockedPath, readOnly}) EXPECT_EQ(test::ReadFileBytes(file), "previous");
    // The three expected entries are keep.ini, locked.ini and ro.ini; the missing folder must not
    // have been created either.
    auto files = FilesIn(dir.Path());
    EXPECT_EQ(files.size(), 3u) << "a temporary file was left behind: " << test::Narrow(files[2]);
}

}  // namespace
