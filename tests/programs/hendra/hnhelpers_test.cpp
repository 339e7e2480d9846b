// Size texts read back and compared, key modes and file-system kinds, as tables.
#include <gtest/gtest.h>

#include "programs/hendra/HnHelpers.h"

namespace {

TEST(HnHelpers, SizeTexts) {
    struct Case {
        const wchar_t* text;
        wchar_t sep;
        bool ok;
        std::int64_t size;
    } cases[] = {
        {L"1.5 MB", L'.', true, 1500000},      {L"1.5 MiB", L'.', true, 1572864}, {L"2 KiB", L'.', true, 2048},
        {L"100 B", L'.', true, 100},           {L"100", L'.', true, 100},         {L"", L'.', true, 0},
        {L"3 TB", L'.', true, 3000000000000}, {L"3 XB", L'.', false, 0},       {L"1,5 MB", L',', true, 1500000},
        {L"2.5", L'.', true, 2},               {L"3.5", L'.', true, 4},           {L"1.5GB", L'.', true, 1500000000},
        {L"abc", L'.', false, 0},              {L"1.2.3 kB", L'.', false, 0},     {L"  7 kb ", L'.', true, 7000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        // Starting from -1 shows that a failed parse also writes its result: "3 XB" must leave 0
        // here, not the old value.
        std::int64_t size = -1;
        EXPECT_EQ(TryStrToSize(c.text, size, c.sep), c.ok);
        EXPECT_EQ(size, c.size);
    }
}

// Text that cannot be parsed compares as 0, so "junk" equals "0".
TEST(HnHelpers, SizeComparisons) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        int result;
    } cases[] = {{L"900 kB", L"1 MB", -1}, {L"1 MB", L"900 kB", 1}, {L"1000 B", L"1 kB", 0},
                 {L"junk", L"0", 0},        {L"1 KiB", L"1 kB", 1}};
    for (const Case& c : cases) EXPECT_EQ(CompareSizeStrings(c.a, c.b), c.result) << testing::PrintToString(std::wstring(c.a));
}

// The lengths 15 and 16 pin the border between modes 1 and 3.
TEST(HnHelpers, KeyModes) {
    EXPECT_EQ(KeyModeFromPassword(L""), 0);
    EXPECT_EQ(KeyModeFromPassword(L"a"), 1);
    EXPECT_EQ(KeyModeFromPassword(std::wstring(15, L'x')), 1);
    EXPECT_EQ(KeyModeFromPassword(std::wstring(16, L'x')), 3);
}

TEST(HnHelpers, FileSystemKinds) {
    struct Case {
        const wchar_t* name;
        std::uint8_t kind;
    } cases[] = {{L"NTFS", 1}, {L"ntfs", 1},  {L"exFAT", 2}, {L"", 3},     {L"LTFS", 3}, {L"ReFS", 5},
                 {L"BTRFS", 6}, {L"CryptomatorFS", 7}, {L"ext4", 8}, {L"FAT32", 9}, {L" NTFS ", 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(FileSystemKindOfName(c.name), c.kind);
        // The lookup must receive the bare drive "C:", without a backslash or the rest of the
        // path.
        EXPECT_EQ(GetFileSystemKind(L"C:\\Backup", [&](const std::wstring& drive) {
                      EXPECT_EQ(drive, L"C:");
                      return std::wstring(c.name);
                  }),
                  c.kind);
    }
    // An empty path and an unknown volume label both give 0, while a network path gives 4 whatever
    // file system lies behind it.
    EXPECT_EQ(GetFileSystemKind(L""), 0);
    EXPECT_EQ(GetFileSystemKind(L"\\\\server\\share\\dir"), 4);
    EXPECT_EQ(GetFileSystemKind(L":no such label:\\dir"), 0);
    EXPECT_EQ(GetFileSystemKind(L"C:\\"), 1);  // Wine's drives report NTFS
}

}  // namespace
