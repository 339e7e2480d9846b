// What the zip writer records for its entries and where it leaves the archive: the old archive
// kept until the new one is complete, attributes read from the source, the archive bit, the
// ratio, folders added by masks, the segment count, a stored stream in a password archive.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "suite/fileengine/zip/ZipWrite.h"
#include "tests/suite/fileengine/CopyTestSupport.h"
#include "tests/suite/fileengine/StreamDoubles.h"
#include "tests/suite/fileengine/ZipTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

std::uint32_t ZipErrorOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const EZipError& e) {
        return e.ZipError();
    }
    return 0;
}

class ZipEntriesTest : public test::ZipFolderTest {
protected:
    std::vector<std::wstring> Names() const {
        auto names = test::FolderNames(dir_.Path());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The new archive is written beside the old one; only a complete archive replaces it, and a
// run that ends early leaves the old archive and nothing of its own.
TEST_F(ZipEntriesTest, TheOldArchiveStaysUntilTheNewOneIsComplete) {
    std::wstring f = File(L"f.bin", test::Pattern(2500));
    const std::string old = "the archive of last week";
    enum Ending { MissingSource, Freed, SplitFreed };
    for (Ending ending : {MissingSource, Freed, SplitFreed}) {
        test::WriteFileBytes(Zip(), old);
        {
            TZipWrite zip(Zip(), Base(), ending == SplitFreed ? 1000 : 0, "", 0, 0);
            EXPECT_NE(zip.FileName(), zip.ZipName());
            EXPECT_EQ(test::ReadFileBytes(Zip()), old) << ending;
            zip.AddFile(f, false);
            if (ending == MissingSource) {
                EXPECT_EQ(ZipErrorOf([&] { zip.AddFile(dir_.File(L"absent.bin"), true); }), 0x410Eu);
            }
            if (ending == SplitFreed) {
                EXPECT_EQ(zip.NumberOfSegments(), 2);
            }
        }
        EXPECT_EQ(test::ReadFileBytes(Zip()), old) << ending;
        EXPECT_EQ(Names(), (std::vector<std::wstring>{L"f.bin", L"out.zip"})) << ending;
    }
    for (std::int64_t maxSize : {0, 1000}) {
        TZipWrite zip(Zip(), Base(), maxSize, "", 0, 0);
        zip.AddFile(f, false);
        zip.WriteDirectory();
        EXPECT_EQ(zip.FileName(), zip.ZipName());
        EXPECT_NE(test::ReadFileBytes(Zip()), old);
        zip.Verify();
        auto expected = maxSize ? std::vector<std::wstring>{L"f.bin", L"out.z01", L"out.z02", L"out.zip"}
                                : std::vector<std::wstring>{L"f.bin", L"out.zip"};
        EXPECT_EQ(Names(), expected) << maxSize;
        if (maxSize) zip.DeleteZipFile();
    }
}

// An old archive that cannot be replaced (another program holds it open) fails the completion;
// it stays as it was and the new one goes.
TEST_F(ZipEntriesTest, AnArchiveThatCannotBeReplacedFailsWith4101) {
    std::wstring f = File(L"f.bin", test::Pattern(100));
    test::WriteFileBytes(Zip(), "old");
    {
        w32::FileHandle held(CreateFileW(Zip().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        TZipWrite zip(Zip(), Base(), "", 0, 0);
        zip.AddFile(f, false);
        EXPECT_EQ(ZipErrorOf([&] { zip.WriteDirectory(); }), 0x4101u);
    }
    EXPECT_EQ(test::ReadFileBytes(Zip()), "old");
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"f.bin", L"out.zip"}));
}

TEST_F(ZipEntriesTest, AFullDiskKeepsTheOldArchive) {
    std::wstring f = File(L"f.bin", test::Pattern(5000));
    test::WriteFileBytes(Zip(), "old");
    {
        // A disk with room for only the first entry's header.
        class SmallDisk : public TZipWrite {
        public:
            using TZipWrite::TZipWrite;
            void Fill() { stream_ = std::make_unique<test::FailingStream>(40, 0); }
        } zip(Zip(), Base(), "", 0, 0);
        zip.Fill();
        EXPECT_EQ(ZipErrorOf([&] { zip.AddFile(f, true); }), 0x4107u);
        EXPECT_EQ(ZipErrorOf([&] { zip.WriteDirectory(); }), 0x4107u);
    }
    EXPECT_EQ(test::ReadFileBytes(Zip()), "old");
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"f.bin", L"out.zip"}));
}

// The stored attributes are the file's own, also where the caller's directory record says
// otherwise; ResetArchiveBit takes the archive bit off them, for files and folders alike.
TEST_F(ZipEntriesTest, AttributesComeFromTheSourceAndLoseTheArchiveBitOnRequest) {
    std::wstring f = File(L"f.txt", test::Bytes("text"));
    SetFileAttributesW(f.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    CreateDirectoryW(dir_.File(L"folder").c_str(), nullptr);
    SetFileAttributesW(dir_.File(L"folder").c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE);
    const DWORD folderAttr = GetFileAttributesW(dir_.File(L"folder").c_str());
    WIN32_FIND_DATAW stale{};
    stale.dwFileAttributes = FILE_ATTRIBUTE_SYSTEM;
    stale.nFileSizeLow = 4;
    for (bool reset : {false, true}) {
        TZipWrite zip(Zip(), Base(), "", 0, 0);
        zip.SetResetArchiveBit(reset);
        int ratio;
        zip.AddFile(f, L"f.txt", stale, ratio, true);
        zip.AddDir(dir_.File(L"folder"));
        const DWORD archive = reset ? 0 : FILE_ATTRIBUTE_ARCHIVE;
        EXPECT_EQ(zip.Directory()[0].Header.Attr, FILE_ATTRIBUTE_READONLY | archive) << reset;
        EXPECT_EQ(zip.Directory()[1].Header.Attr, reset ? folderAttr & ~FILE_ATTRIBUTE_ARCHIVE : folderAttr) << reset;
    }
    SetFileAttributesW(f.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(ZipEntriesTest, TheRatioIsPerThousandOfWhatDeflatingSaved) {
    struct Case {
        const wchar_t* name;
        std::vector<std::uint8_t> data;
        bool compress;
        bool expectRatio;
    } cases[] = {
        {L"text.txt", std::vector<std::uint8_t>(20000, 'a'), true, true},
        {L"stored.txt", std::vector<std::uint8_t>(20000, 'a'), false, false},
        {L"random.bin", test::Pattern(20000), true, false},
        {L"empty.txt", {}, true, false},
    };
    TZipWrite zip(Zip(), Base(), "", 0, 0);
    for (const auto& c : cases) {
        int ratio = 5;
        zip.AddFile(File(c.name, c.data), ratio, c.compress);
        const TPkHeader& h = zip.Directory().back().Header;
        if (c.expectRatio) {
            EXPECT_EQ(ratio, static_cast<int>(std::lround(h.CSize * 1000.0 / h.USize))) << test::Narrow(c.name);
            EXPECT_GT(ratio, 0);
            EXPECT_LT(ratio, 100);
        } else {
            EXPECT_EQ(ratio, -1) << test::Narrow(c.name);
        }
    }
}

TEST_F(ZipEntriesTest, AddFilesTakesTheMasksInTurnAndListsFailures) {
    CreateDirectoryW(dir_.File(L"src").c_str(), nullptr);
    CreateDirectoryW(dir_.File(L"src\\sub.txt").c_str(), nullptr);  // a folder matching a mask
    for (const wchar_t* name : {L"src\\a.txt", L"src\\b.log", L"src\\c.dat", L"src\\locked.log"})
        File(name, test::Bytes("data"));
    w32::FileHandle lock(CreateFileW(dir_.File(L"src\\locked.log").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                     0, nullptr));
    ASSERT_TRUE(lock);
    struct Case {
        const wchar_t* filter;
        std::vector<std::string> names;
        std::size_t errors;
    } cases[] = {
        {L"*.txt;*.log", {"in\\a.txt", "in\\b.log"}, 1},
        {L"*.txt;;*.log", {"in\\a.txt"}, 0},  // an empty mask ends the list
        {L"*", {"in\\a.txt", "in\\b.log", "in\\c.dat"}, 1},
        {L"", {}, 0},
    };
    for (const auto& c : cases) {
        TZipWrite zip(Zip(), Base(), "", 0, 0);
        std::int32_t count = 10;
        std::vector<std::wstring> errors;
        zip.AddFiles(dir_.File(L"src"), c.filter, L"in", count, &errors);
        std::vector<std::string> names;
        for (const auto& e : zip.Directory()) names.push_back(e.Header.FName);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.names) << test::Narrow(c.filter);
        EXPECT_EQ(count, 10 + static_cast<std::int32_t>(c.names.size()));
        ASSERT_EQ(errors.size(), c.errors) << test::Narrow(c.filter);
        for (const auto& text : errors) EXPECT_NE(text.find(Zip()), std::wstring::npos);
        count = 0;
        zip.AddFiles(dir_.File(L"src"), c.filter, L"in", count, nullptr);  // no list: failures are dropped
    }
}

TEST_F(ZipEntriesTest, NumberOfSegmentsCountsFromTheSecondSplit) {
    TZipWrite zip(Zip(), Base(), 1000, "", 0, 0);
    EXPECT_EQ(zip.NumberOfSegments(), 1);
    zip.AddFile(File(L"a.bin", test::Pattern(500)), false);
    EXPECT_EQ(zip.NumberOfSegments(), 1);
    zip.AddFile(File(L"b.bin", test::Pattern(600)), false);  // crosses the first limit
    EXPECT_EQ(zip.NumberOfSegments(), 1);
    zip.AddFile(File(L"c.bin", test::Pattern(1200)), false);  // fills the second segment and goes on
    EXPECT_EQ(zip.NumberOfSegments(), 2);
    zip.WriteDirectory();
    zip.Verify();
    EXPECT_TRUE(test::FileExists(Zip(L"out.z02")));
    zip.DeleteZipFile();
}

// In a password archive a stream keeps the caller's choice of compression inside the AES data.
TEST_F(ZipEntriesTest, AStoredStreamStaysStoredInAPasswordArchive) {
    TZipWrite zip(Zip(), Base(), "pw", 3, 0);
    zip.AddStream(std::make_unique<rtl::MemoryStream>(test::Pattern(3000)), L"stored.bin", false);
    zip.AddStream(std::make_unique<rtl::MemoryStream>(std::vector<std::uint8_t>(3000, 'a')), L"deflated.txt", true);
    const TPkHeader& stored = zip.Directory()[0].Header;
    EXPECT_EQ(stored.CompMethod, kMethodAes);
    EXPECT_EQ(stored.EncMeth, kMethodStored);
    EXPECT_EQ(stored.CSize, 3000 + 18 + 10);  // salt and verifier, data, authentication code
    EXPECT_EQ(zip.Directory()[1].Header.EncMeth, kMethodDeflate);
    EXPECT_LT(zip.Directory()[1].Header.CSize, 3000);
    zip.WriteDirectory();
    zip.Verify();
}

}  // namespace
