// The transfer list: insertion order, counts, the placeholder of missing entries, updates only
// by newer files, case-blind searches and the two sorts.
#include <gtest/gtest.h>

#include "programs/hendra/run/CvFileList.h"

namespace {

// These tests drive the transfer list purely in memory. Adding returns the new entry's index, and
// later reads, updates and removals address the entry by it. An index outside the list reads as an
// empty placeholder and makes changes do nothing. Sorting rearranges the entries, so an index
// obtained earlier may then mean another one. Each test builds its own list and shares no state
// with the others.
TEST(FileTransferList, KeepsOrderAndCountsAsAdded) {
    TFileTransferList list;
    struct Row {
        int index;
        TFileType type;
        const wchar_t* text;
        bool selected;
        const wchar_t* name;
    };
    EXPECT_EQ(list.AddItem(L"Phone <=>", ftTarget, L"", L"", 0, 0), 0);
    EXPECT_EQ(list.AddItem(L"D:\\Backup\\Phone", ftRoot, L"D:\\Backup\\Phone\\", L"", 0, 0), 1);
    EXPECT_EQ(list.AddAndSelectItem(L"D:\\Backup\\Phone", ftDir, L"D:\\Backup\\Phone\\", L"", 0, 0), 2);
    EXPECT_EQ(list.AddAndSelectItem(L"a.jpg", ftFile, L"D:\\Backup\\Phone\\a.jpg", L"D:\\Backup\\Phone\\a.jpg", 1.5,
                                    4096, 0x20, true), 3);
    // A zip entry is stored as an ordinary ftFile with FromZip set, which is why row 4 below
    // expects ftFile.
    EXPECT_EQ(list.AddItem(L"in.zip", ftZipFile, L"z", L"C:\\t\\in.txt", 0, 0), 4);
    EXPECT_EQ(list.AddError(L"Access denied"), 5);
    // This overload takes no destination: 2.0 is the date and 77 the size, and the entry's FName
    // stays empty.
    EXPECT_EQ(list.AddItem(L"no dest", ftFile, L"C:\\x.txt", 2.0, 77, 0), 6);
    // The last column is the file name of the destination, not the shown text: entry 4 shows
    // in.zip but is named in.txt. Indexes 7 and -1 lie just outside the seven entries and expect
    // the placeholder.
    const Row rows[] = {{0, ftTarget, L"Phone <=>", false, L""},
                        {1, ftRoot, L"D:\\Backup\\Phone", false, L""},
                        {2, ftDir, L"D:\\Backup\\Phone", true, L""},
                        {3, ftFile, L"a.jpg", true, L"a.jpg"},
                        {4, ftFile, L"in.zip", false, L"in.txt"},
                        {5, ftError, L"Access denied", false, L""},
                        {6, ftFile, L"no dest", false, L""},
                        {7, ftNone, L"", false, L""},
                        {-1, ftNone, L"", false, L""}};
    ASSERT_EQ(list.Count(), 7);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(list.GetFileType(r.index), r.type);
        EXPECT_EQ(list.Strings(r.index), r.text);
        EXPECT_EQ(list.GetSelected(r.index), r.selected);
        EXPECT_EQ(list.GetFileTransferInfo(r.index).FName, r.name);
    }
    EXPECT_TRUE(list.GetFileTransferInfo(4).FromZip);
    EXPECT_EQ(list.GetFileTransferInfo(3).FSize, 4096);
    EXPECT_TRUE(list.GetFileTransferInfo(3).Compressed);
    EXPECT_EQ(list.GetFileTransferInfo(6).FSize, 77);
    EXPECT_TRUE(list.GetFileTransferInfo(99).FSource.empty());
}

TEST(FileTransferList, MissingIndexesChangeNothing) {
    TFileTransferList list;
    list.AddItem(L"a", ftFile, L"src", L"dst", 1.0, 0);
    // With a single entry, 1 is the first index past the end, so both edges are covered as well as
    // values further out.
    for (int bad : {-1, -100, 1, 5}) {
        list.UpdateItem(bad, L"new", 9.0, 1, 2, 3, 4, true, true, true);
        list.SetError(bad, L"err");
        list.UpdateIndex(bad, 42);
        list.SetFileType(bad, ftDir);
        list.SetSelected(bad, true);
        list.RemoveEntry(bad);
    }
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetFileTransferInfo(0).FSource, L"src");
    EXPECT_EQ(list.GetFileTransferInfo(0).DirIndex, 0);
    EXPECT_EQ(list.GetFileType(0), ftFile);
    EXPECT_EQ(list.GetFileType(-1), ftNone);
}

TEST(FileTransferList, OnlyANewerFileUpdatesAnEntry) {
    TFileTransferList list;
    list.AddAndSelectItem(L"a", ftFile, L"old", L"C:\\dst\\a", 10.0, 0);
    // An equal date is not newer: against the stored 10.0, both 10.0 and 9.0 leave the entry as it
    // was.
    list.UpdateItem(0, L"same", 10.0, 1, 1, 1, 1, true, false, false);
    list.UpdateItem(0, L"older", 9.0, 1, 1, 1, 1, true, false, false);
    EXPECT_EQ(list.GetFileTransferInfo(0).FSource, L"old");
    // The call carries no destination or selection, so both must survive the update, while 3, 100
    // and 50 arrive as DirIndex, USize and FSize.
    list.UpdateItem(0, L"newer", 11.0, 0x20, 3, 100, 50, false, true, true);
    const TFileTransferInfo& info = list.GetFileTransferInfo(0);
    EXPECT_EQ(info.FSource, L"newer");
    EXPECT_EQ(info.FDest, L"C:\\dst\\a");
    EXPECT_TRUE(info.IsSelected);
    EXPECT_EQ(info.DirIndex, 3);
    EXPECT_EQ(info.USize, 100);
    EXPECT_EQ(info.FSize, 50);
    EXPECT_TRUE(info.ZipCompressed && info.Encrypted && !info.Compressed);
    // An error turns the existing entry into an ftError row and replaces its text, without adding
    // a row.
    list.SetError(0, L"failed");
    EXPECT_EQ(list.GetFileType(0), ftError);
    EXPECT_EQ(list.Strings(0), L"failed");
}

TEST(FileTransferList, SearchesIgnoreCaseAndSortsOrderBySizeAndDate) {
    TFileTransferList list;
    // The small file comes first and has the later date, so sorting by size has to move the big
    // one (10 << 20 is 10485760 bytes) up from second place.
    list.AddItem(L"small", ftFile, L"C:\\Src\\Small.txt", L"C:\\Saves\\A.TXT", 2.0, 0, 0, 0, 1024, false, false,
                 false, false);
    list.AddItem(L"big", ftFile, L"C:\\Src\\Big.bin", L"C:\\Saves\\B.bin", 1.0, 0, 0, 0, 10 << 20, false, false,
                 false, false);
    EXPECT_EQ(list.IndexOfDestFile(L"c:\\saves\\a.txt"), 0);
    // The whole path must match; a path lacking only the extension finds nothing.
    EXPECT_EQ(list.IndexOfDestFile(L"c:\\saves\\a"), -1);
    EXPECT_EQ(list.IndexOfSourceFile(L"c:\\src\\big.BIN", -1), 1);
    // Passing 1 as the second argument keeps entry 1 from being found, whereas -1 above lets it
    // match.
    EXPECT_EQ(list.IndexOfSourceFile(L"c:\\src\\big.BIN", 1), -1);
    list.SortBySize();
    EXPECT_EQ(list.Strings(0), L"big");
    // Oldest first leaves big (1.0) ahead of small (2.0); a newest-first order would swap them.
    list.SortByDate();
    EXPECT_EQ(list.Strings(0), L"big");  // the older one
    EXPECT_TRUE(IsFileType(ftLink) && !IsFileType(ftDir));
    // ftEmpty counts as a directory only when the second argument is true, while ftDir does so
    // even with false.
    EXPECT_TRUE(IsDirType(ftEmpty, true) && !IsDirType(ftEmpty, false) && IsDirType(ftDir, false));
}

}  // namespace
