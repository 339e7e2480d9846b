#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/runtime/files/LongPath.h"
#include "platform/runtime/text/SystemString.h"
#include "suite/core/settings/IniFileUtils.h"
#include "suite/fileengine/ExtFileUtils.h"
#include "suite/fileengine/FileUtils.h"
#include "suite/fileengine/TempWorkFile.h"
#include "suite/fileengine/XlFileUtils.h"
#include "suite/fileengine/copy/CopyThread.h"
#include "suite/fileengine/gzip/GZipThread.h"
#include "suite/fileengine/zip/ZipWrite.h"
#include "tests/suite/fileengine/CopyTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

std::wstring Repeat(wchar_t c, std::size_t n) { return std::wstring(n, c); }

TEST(MakeXLPath, PrefixesFrom248Characters) {
    // The repeat counts put each path right at the limit: "C:\" is 3 characters, so 244 and 245
    // more give 247 and 248. "\\server\share\" is 15, so 232 and 233 give the same pair for a UNC
    // path.
    const std::wstring drive247 = L"C:\\" + Repeat(L'a', 244);
    const std::wstring drive248 = L"C:\\" + Repeat(L'a', 245);
    const std::wstring unc248 = L"\\\\server\\share\\" + Repeat(L'b', 233);
    const std::wstring unc247 = L"\\\\server\\share\\" + Repeat(L'b', 232);
    const std::wstring prefixed = L"\\\\?\\C:\\" + Repeat(L'c', 400);
    // At 300 characters this needs the prefix, but Windows does not resolve relative parts behind
    // \\?\, so the expected value is built from the full path.
    const std::wstring relative = L"dir\\" + Repeat(L'd', 296);
    ASSERT_EQ(drive248.size(), 248u);
    ASSERT_EQ(unc248.size(), 248u);
    const struct {
        std::wstring in, out;
    } cases[] = {
        {drive247, drive247},
        {drive248, L"\\\\?\\" + drive248},
        {unc247, unc247},
        {unc248, L"\\\\?\\UNC\\server\\share\\" + Repeat(L'b', 233)},
        {prefixed, prefixed},
        {L"\\\\?\\C:\\x", L"\\\\?\\C:\\x"},
        {relative, L"\\\\?\\" + rtl::FullPathName(relative)},  // made full first
        {L"", L""},
        {L"C:", L"C:"},
    };
    for (const auto& c : cases) EXPECT_EQ(MakeXLPath(c.in), c.out) << test::Narrow(c.in);
}

// A real folder chain whose paths pass 260 characters; removed again at the end.
class LongFolder : public testing::Test {
protected:
    void SetUp() override {
        std::wstring path = dir_.Path();
        // Each level adds 61 characters, so the deepest path ends up between 300 and 360 long. A
        // start of 50 gives 111, 172, 233, 294 and, as 294 is still below 300, a fifth folder at
        // 355.
        while (path.size() < 300) {
            path += L"\\" + Repeat(L'x', 60);
            ASSERT_TRUE(CreateDirectoryW(MakeXLPath(path).c_str(), nullptr)) << GetLastError();
            // Recorded only once the folder exists: gtest calls TearDown even after a fatal
            // failure here, and it then removes just what was made.
            folders_.push_back(path);
        }
        deep_ = path;
    }
    void TearDown() override {
        // Deepest folder first, since RemoveDirectoryW takes only empty folders.
        for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) {
            WIN32_FIND_DATAW data;
            HANDLE find = FindFirstFileW((MakeXLPath(*it + L"\\*")).c_str(), &data);
            if (find != INVALID_HANDLE_VALUE) {
                do {
                    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                        std::wstring f = MakeXLPath(*it + L"\\" + data.cFileName);
                        // DeleteFileW refuses a read-only file, and the tests leave such files
                        // behind when they stop early.
                        SetFileAttributesW(f.c_str(), FILE_ATTRIBUTE_NORMAL);
                        DeleteFileW(f.c_str());
                    }
                } while (FindNextFileW(find, &data));
                // The search handle has to be closed before the removal below, because an open one
                // keeps the folder in use.
                FindClose(find);
            }
            RemoveDirectoryW(MakeXLPath(*it).c_str());
        }
    }
    void Write(const std::wstring& name, const std::string& bytes) {
        HANDLE h = CreateFileW(MakeXLPath(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD n = 0;
        WriteFile(h, bytes.data(), DWORD(bytes.size()), &n, nullptr);
        CloseHandle(h);
    }

    test::TempDir dir_;
    std::vector<std::wstring> folders_;
    std::wstring deep_;
};

TEST_F(LongFolder, FileOperationsWorkOnPathsPast260Characters) {
    const std::wstring file = deep_ + L"\\data.bin";
    ASSERT_GT(file.size(), 260u);
    EXPECT_TRUE(DirectoryExistsXL(deep_, true));
    EXPECT_FALSE(FileExistsXL(file, true));
    Write(file, "long path data");
    EXPECT_TRUE(FileExistsXL(file, true));
    EXPECT_FALSE(DirectoryExistsXL(file, true));

    WIN32_FIND_DATAW fd;
    ASSERT_TRUE(FindFileDataXL(file, fd));
    EXPECT_EQ(FindDataFileSize(fd), 14);
    EXPECT_FALSE(FindFileDataXL(deep_, fd));

    // Both later names depend on this attribute: the copy inherits it, the move carries it along,
    // and the delete checks at the end need a read-only file.
    ASSERT_EQ(ModifyFileAttrXL(file, FILE_ATTRIBUTE_READONLY, false, false), 0u);
    EXPECT_TRUE(FileGetAttrXL(file, true) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(FileGetAttrXL(deep_ + L"\\none", true), -1);

    // The copy keeps time and attributes on long names as well.
    const std::wstring copy = deep_ + L"\\copy.bin";
    ASSERT_NO_THROW(CopyFileWithTimestamp(MakeXLPath(file), MakeXLPath(copy)));
    EXPECT_TRUE(FileGetAttrXL(copy, true) & FILE_ATTRIBUTE_READONLY);

    const std::wstring moved = deep_ + L"\\moved.bin";
    EXPECT_EQ(MoveFileXL(copy, moved), 0u);
    // The refused move leaves the source in place; the last delete of the test still has to find
    // it.
    EXPECT_EQ(MoveFileXL(file, moved), static_cast<DWORD>(ERROR_ALREADY_EXISTS));  // never replaces

    TFileData data;
    ASSERT_TRUE(GetFileData(MakeXLPath(moved), data));
    EXPECT_EQ(data.FileName, L"moved.bin");
    EXPECT_EQ(data.FileSize, 14);
    EXPECT_TRUE(data.TimeStamps.Valid);
    EXPECT_TRUE(data.FileAttr & FILE_ATTRIBUTE_READONLY);

    EXPECT_NE(DeleteFileXL(moved, false), 0u);  // read-only stays without AllowReadOnly
    EXPECT_EQ(DeleteFileXL(moved, true), 0u);
    EXPECT_FALSE(FileExistsXL(moved, true));
    // 2 is ERROR_FILE_NOT_FOUND. DeleteFileXL reports a missing file, while DeleteExistingFileXL
    // below counts it as success.
    EXPECT_EQ(DeleteFileXL(moved, true), 2u);
    EXPECT_EQ(DeleteExistingFileXL(moved, true), 0u);
    EXPECT_EQ(DeleteExistingFileXL(file, true), 0u);
    EXPECT_FALSE(FileExistsXL(file, true));
}

// What the folder holds, by name.
std::vector<std::wstring> Names(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(MakeXLPath(folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        // Drops the "." and ".." entries, and with them any file whose name starts with a dot. The
        // order is whatever the file system returns, so a caller expecting several names sorts
        // them.
        if (data.cFileName[0] != L'.') names.push_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

// Returns an empty string for a file that cannot be opened as well as for an empty one; callers
// compare the content or check its size.
std::string ReadXL(const std::wstring& name) {
    std::string bytes;
    HANDLE h = CreateFileW(MakeXLPath(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(h);
    return bytes;
}

// A settings file saved into such a folder (through a temporary file beside it) and read back.
TEST_F(LongFolder, AnIniFileIsSavedAndReadBackPast260Characters) {
    const std::wstring file = deep_ + L"\\Settings.ini";
    // The first round creates the file and the second replaces an existing one.
    for (const wchar_t* value : {L"first", L"second"}) {
        auto ini = TUnicodeIniFile::CreateForWrite(file, false);
        ini->WriteString(L"Config", L"Value", value);
        ASSERT_NO_THROW(ini->Commit());
        EXPECT_EQ(TUnicodeIniFile::CreateForRead(file)->ReadString(L"Config", L"Value", L""), value);
    }
    // Taken before the work file below exists: a temporary file left over from either save would
    // appear as a second name.
    EXPECT_EQ(Names(deep_), std::vector<std::wstring>{L"Settings.ini"});
    TTempWorkFile work(deep_, L"~wk");
    EXPECT_GT(work.FileName().size(), 300u);
    // The 4 extra characters are the backslash and "~wk".
    EXPECT_EQ(work.FileName().substr(0, deep_.size() + 4), deep_ + L"\\~wk");
}

// Copy, gzip and zip with source and target past 260 characters.
TEST_F(LongFolder, CopyGzipAndZipWorkPast260Characters) {
    const std::string data(100000, 'q');
    const std::wstring source = deep_ + L"\\data.txt";
    Write(source, data);
    {
        TCopyThread copy(source, deep_ + L"\\copy.txt", 65536);
        test::RunWorker(copy);
        EXPECT_EQ(copy.ErrorCode(), 0) << test::Narrow(copy.SysErrorMsg());
        EXPECT_EQ(ReadXL(deep_ + L"\\copy.txt"), data);
    }
    {
        TGZipThread gz(source, deep_ + L"\\data.txt.gz", nullptr, 65536);
        test::RunWorker(gz);
        EXPECT_EQ(gz.ErrorCode(), 0) << test::Narrow(gz.SysErrorMsg());
        const std::string packed = ReadXL(deep_ + L"\\data.txt.gz");
        // A gzip file has at least a 10-byte header and an 8-byte trailer, so anything useful is
        // longer than 18 bytes.
        ASSERT_GT(packed.size(), 18u);
        EXPECT_EQ(packed.substr(0, 2), "\x1f\x8b");
        // 100000 equal characters must shrink to under 10000 bytes, which shows the data were
        // compressed and not just stored.
        EXPECT_LT(packed.size(), data.size() / 10);
    }
    {
        TZipWrite zip(deep_ + L"\\data.zip", deep_, "", 0, 0);
        zip.AddFile(source, true);
        zip.WriteDirectory();
    }
    const std::string archive = ReadXL(deep_ + L"\\data.zip");
    ASSERT_GT(archive.size(), 22u);
    EXPECT_EQ(archive.substr(0, 4), std::string("PK\x03\x04", 4));
    EXPECT_NE(archive.find("data.txt"), std::string::npos);
    // The end of central directory record is 22 bytes without a comment, so its signature sits
    // exactly there only if the archive has no comment and nothing follows.
    EXPECT_EQ(archive.substr(archive.size() - 22, 4), std::string("PK\x05\x06", 4));
    std::vector<std::wstring> names = Names(deep_);
    std::sort(names.begin(), names.end());
    // The full list also proves that none of the three writers left a work file behind.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"copy.txt", L"data.txt", L"data.txt.gz", L"data.zip"}));
}

// A temporary folder (TMP and TEMP) longer than MAX_PATH is the one temporary files go to: the
// system's answer for a buffer too small is the length it needs, not a length written.
TEST_F(LongFolder, TheUserTemporaryFolderMayBeLongerThanMaxPath) {
    ASSERT_GT(deep_.size(), static_cast<std::size_t>(MAX_PATH));
    const std::wstring savedTmp = rtl::EnvironmentVariable(L"TMP"), savedTemp = rtl::EnvironmentVariable(L"TEMP");
    // Both variables are set because Windows looks at TMP first and at TEMP only after it.
    SetEnvironmentVariableW(L"TMP", deep_.c_str());
    SetEnvironmentVariableW(L"TEMP", deep_.c_str());
    const std::wstring folder = UserTempFolder();
    std::wstring workName;
    {
        TTempWorkFile work(L"", L"~wk");
        workName = work.FileName();
    }
    // The environment belongs to the whole process, so it is put back before the checks and later
    // tests see the old values whatever the outcome.
    SetEnvironmentVariableW(L"TMP", savedTmp.c_str());
    SetEnvironmentVariableW(L"TEMP", savedTemp.c_str());
    EXPECT_EQ(folder, deep_ + L"\\");
    EXPECT_EQ(workName.rfind(deep_ + L"\\~wk", 0), 0u) << test::Narrow(workName);
}

TEST(GetFileData, MissingFileLeavesTheRecordReset) {
    test::TempDir dir;
    TFileData data;
    // Stale values go in first, so the checks show that a failed lookup clears the record instead
    // of leaving old data; only the name is filled from the argument.
    data.FileSize = 99;
    data.FullPath = L"kept?";
    EXPECT_FALSE(GetFileData(dir.File(L"absent.txt"), data));
    EXPECT_EQ(data.FileName, L"absent.txt");
    EXPECT_TRUE(data.FullPath.empty());
    EXPECT_EQ(data.FileSize, 0);
    EXPECT_EQ(data.FileAttr, static_cast<std::uint32_t>(FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_FALSE(data.TimeStamps.Valid);

    ASSERT_TRUE(CreateDirectoryW(dir.File(L"sub").c_str(), nullptr));
    EXPECT_TRUE(GetFileData(dir.File(L"sub"), data));
    EXPECT_TRUE(data.FileAttr & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace
