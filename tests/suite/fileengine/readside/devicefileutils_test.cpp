// File and path routines: write times in UTC, local and DOS forms, attribute masks, forced
// deletes, folder removal, backup-copy names, drive stripping and common path prefixes.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/win32/Handles.h"
#include "suite/fileengine/FileTimes.h"
#include "suite/fileengine/readside/DeviceFileUtils.h"
#include "tests/support/TestSupport.h"

namespace {

// Calls the file routines on real files in a temporary folder and checks their effect mostly with
// direct Win32 calls, so that a setter is not judged by its matching getter alone. WriteTimeOf is
// that second view for times; the tests turn its value into Unix seconds. The DOS date test
// expects fixed seconds for local times in Berlin and therefore needs that time zone. The name
// routines are checked on strings alone.
FILETIME WriteTimeOf(const std::wstring& name) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    EXPECT_TRUE(GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data));
    return data.ftLastWriteTime;
}

TEST(DeviceFileUtils, WriteDateRoundTripInUtc) {
    test::TempDir dir;
    const std::wstring file = dir.File(L"a.txt");
    test::WriteFileBytes(file, "x");
    const rtl::TDateTime when = rtl::EncodeDateTime(2021, 7, 4, 12, 30, 15, 0);
    ASSERT_EQ(SetFileWriteDate(file, when), 0u);
    // TDateTime counts days, so 1.0 / 86400 allows a difference of one second. The exact Unix
    // seconds in the next check then show that 12:30:15 was taken as UTC and not as local time.
    EXPECT_NEAR(GetFileWriteDate(file), when, 1.0 / 86400);
    EXPECT_EQ(FileTimeToUnixTime(WriteTimeOf(file)), 1625401815);
    // A folder takes a write time as well.
    ASSERT_EQ(SetFileWriteDate(dir.Path(), when), 0u);
    EXPECT_NEAR(GetFileWriteDate(dir.Path()), when, 1.0 / 86400);
    EXPECT_EQ(GetFileWriteDate(dir.File(L"missing")), 0.0);
    EXPECT_NE(SetFileWriteDate(dir.File(L"missing"), when), 0u);
}

TEST(DeviceFileUtils, DosDatesAreLocalTime) {
    test::TempDir dir;
    const std::wstring file = dir.File(L"b.txt");
    test::WriteFileBytes(file, "x");
    // 1 January 1980, 00:00 local (Berlin, UTC+1): 31 December 1979, 23:00 UTC.
    const std::int32_t dos1980 = (0 << 9 | 1 << 5 | 1) << 16;
    ASSERT_EQ(SetFileDosDate(file, dos1980, false), 0u);
    EXPECT_EQ(FileTimeToUnixTime(WriteTimeOf(file)), 315529200);
    EXPECT_EQ(DosTimeToUnixTime(dos1980), 315529200);
    // 15 July 2020, 14:30:20 local summer time (UTC+2).
    const std::int32_t dosSummer = ((40 << 9 | 7 << 5 | 15) << 16) | (14 << 11 | 30 << 5 | 10);
    ASSERT_EQ(FileSetDosDateXL(file, dosSummer, true), 0u);
    EXPECT_EQ(FileTimeToUnixTime(WriteTimeOf(file)), 1594816220);
    rtl::TDateTime local = FileTimeToLocalDateTimeDef(WriteTimeOf(file));
    EXPECT_NEAR(local, rtl::EncodeDateTime(2020, 7, 15, 14, 30, 20, 0), 1.0 / 86400);
    // No calendar date exists for this FILETIME, so the conversion fails and the default, the
    // first DOS day, comes back.
    EXPECT_EQ(FileTimeToLocalDateTimeDef(FILETIME{0xFFFFFFFF, 0xFFFFFFFF}), rtl::EncodeDate(1980, 1, 1));
}

TEST(DeviceFileUtils, AttributesAndDeletes) {
    test::TempDir dir;
    const std::wstring file = dir.File(L"c.txt");
    test::WriteFileBytes(file, "x");
    // All 16 low bits are asked for, some of which no caller can set on a file. The call must drop
    // those and still succeed.
    ASSERT_EQ(FileSetAttrXL(file, 0xFFFF, false), 0u);
    // Only bits of 0x31A7 (the directory bit among those left out).
    EXPECT_EQ(GetFileAttributesW(file.c_str()) & 0xFFFF & ~0x31A7u, 0u);
    EXPECT_TRUE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY);
    // The file is read-only by now, which would stop a plain DeleteFileW. The second call finds no
    // file and still succeeds, because what counts is that the file is gone.
    EXPECT_TRUE(ForceDeleteFile(file));
    EXPECT_FALSE(test::FileExists(file));
    EXPECT_TRUE(ForceDeleteFile(file));

    const std::wstring sub = dir.File(L"sub");
    ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
    SetFileAttributesW(sub.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(RemoveDirXL(sub, true), 0u);
    EXPECT_EQ(GetFileAttributesW(sub.c_str()), INVALID_FILE_ATTRIBUTES);
    // Unlike ForceDeleteFile, removing a folder that is already gone is an error.
    EXPECT_NE(RemoveDirectoryXL(sub), 0u);
}

TEST(DeviceFileUtils, LongPathsAreReached) {
    test::TempDir dir;
    const std::wstring deep = test::MakeDeepFolder(dir.Path(), 270);
    ASSERT_FALSE(deep.empty());
    const std::wstring file = deep + L"\\f.txt";
    w32::FileHandle h(CreateFileW((L"\\\\?\\" + file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_TRUE(h);
    // The handle shares nothing, so while it is open DeleteFileW below would end in a sharing
    // violation.
    h.Reset();
    EXPECT_EQ(FileSetAttrXL(file, FILE_ATTRIBUTE_HIDDEN, false), 0u);
    EXPECT_EQ(FileSetDosDateXL(file, (40 << 9 | 7 << 5 | 15) << 16, false), 0u);
    EXPECT_TRUE(DeleteFileW((L"\\\\?\\" + file).c_str()));
    EXPECT_EQ(RemoveDirXL(deep, false), 0u);
}

// What a search gives by the attributes asked for: plain files always, folders, hidden and system
// entries only when asked; deep folders too; a search without a match says so.
TEST(DeviceFileUtils, FindFirstXLGivesWhatItsAttributesCover) {
    test::TempDir dir;
    test::WriteFileBytes(dir.File(L"plain.txt"), "12345");
    test::WriteFileBytes(dir.File(L"hidden.txt"), "h");
    ASSERT_TRUE(SetFileAttributesW(dir.File(L"hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(CreateDirectoryW(dir.File(L"sub").c_str(), nullptr));
    // Any result but 0 ends the loop, be it the end of the list or an error. The dot entries come
    // along with folders and are dropped, and the names are sorted because the order of a search
    // depends on the file system.
    auto names = [&](const std::wstring& mask, DWORD attr) {
        std::vector<std::wstring> found;
        TSearchRec rec;
        for (DWORD result = FindFirstXL(mask, attr, rec); result == 0; result = FindNextXL(rec))
            if (rec.Name != L"." && rec.Name != L"..") found.push_back(rec.Name);
        std::sort(found.begin(), found.end());
        return found;
    };
    const std::wstring all = dir.File(L"*");
    EXPECT_EQ(names(all, 0), std::vector<std::wstring>{L"plain.txt"});
    EXPECT_EQ(names(all, FILE_ATTRIBUTE_HIDDEN), (std::vector<std::wstring>{L"hidden.txt", L"plain.txt"}));
    EXPECT_EQ(names(all, FILE_ATTRIBUTE_DIRECTORY), (std::vector<std::wstring>{L"plain.txt", L"sub"}));

    TSearchRec rec;
    ASSERT_EQ(FindFirstXL(dir.File(L"plain.*"), 0, rec), 0u);
    EXPECT_EQ(rec.Size, 5);
    EXPECT_EQ(rec.Attr & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // A search that runs out after a match says ERROR_NO_MORE_FILES; one that never had a match
    // says ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(FindNextXL(rec), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    // Only a hidden file matches, and hidden ones were not asked for.
    EXPECT_EQ(FindFirstXL(dir.File(L"hidden.*"), 0, rec), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_NE(FindFirstXL(dir.File(L"missing\\*"), 0, rec), 0u);

    std::wstring deep = test::MakeDeepFolder(dir.Path(), 270);
    ASSERT_FALSE(deep.empty());
    w32::FileHandle h(CreateFileW((L"\\\\?\\" + deep + L"\\deep.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_TRUE(h);
    h.Reset();
    EXPECT_EQ(names(deep + L"\\*", 0), std::vector<std::wstring>{L"deep.txt"});
    EXPECT_TRUE(DeleteFileW((L"\\\\?\\" + deep + L"\\deep.txt").c_str()));
    // Works upwards: a round removes the deepest folder, then cuts the last part off the path. It
    // stops at the length of the temporary folder's own path, which therefore stays.
    for (; deep.size() > dir.Path().size(); deep.resize(deep.rfind(L'\\'))) EXPECT_EQ(RemoveDirXL(deep, false), 0u);
}

TEST(DeviceFileUtils, Names) {
    // Case does not matter, but the whole extension does: .gze is not .gz, and a name "zip"
    // without a dot has no extension.
    EXPECT_TRUE(IsGzFile(L"a.GZ"));
    EXPECT_FALSE(IsGzFile(L"a.gze"));
    EXPECT_TRUE(IsGzeFile(L"dir.x\\a.Gze"));
    EXPECT_TRUE(IsZipFile(L"a.txt.zip"));
    EXPECT_FALSE(IsZipFile(L"zip"));

    // Server and share together count as the drive of a network path; a relative path has none and
    // stays whole.
    EXPECT_EQ(StripDriveFromPath(L"\\\\server\\share\\dir\\file"), L"dir\\file");
    EXPECT_EQ(StripDriveFromPath(L"C:\\"), L"");
    EXPECT_EQ(StripDriveFromPath(L"C:\\data\\x.txt"), L"data\\x.txt");
    EXPECT_EQ(StripDriveFromPath(L"rel\\x.txt"), L"rel\\x.txt");

    // Case is ignored and the spelling of the first path is returned. The prefix ends at a whole
    // folder name: C:\ab and C:\a share just C:\, although the letters agree further. Equal paths
    // come back whole, with a backslash added.
    EXPECT_EQ(CommonPathPrefix(L"C:\\Data\\A\\x.txt", L"c:\\data\\B\\y.txt"), L"C:\\Data\\");
    EXPECT_EQ(CommonPathPrefix(L"C:\\a", L"D:\\a"), L"");
    EXPECT_EQ(CommonPathPrefix(L"C:\\a\\b", L"C:\\a\\b"), L"C:\\a\\b\\");
    EXPECT_EQ(CommonPathPrefix(L"C:\\ab\\x", L"C:\\a\\x"), L"C:\\");

    EXPECT_TRUE(ContainsAnyChar(L"photo*", {L'*', L'?'}));
    EXPECT_TRUE(ContainsAnyChar(L"ABC", {L'b'}));
    EXPECT_FALSE(ContainsAnyChar(L"photo", {L'*', L'?'}));

    EXPECT_EQ(SpaceStr(3), L"   ");
    EXPECT_EQ(SpaceStr(0), L"");
    EXPECT_EQ(SpaceStr(-3), L"");
}

}  // namespace
