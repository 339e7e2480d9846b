/*
 * Checks the path helpers, mostly as pure text work on literal Windows paths: delimiters,
 * extensions, joining, shortening, parent and relative forms, and characters allowed in names.
 * Three tests use real folders below a test::TempDir: one resolves against the current directory,
 * one climbs to the nearest existing folder and one creates missing folders. The current directory
 * is shared by the whole process, so the test that changes it restores it before checking results.
 * Table rows usually run independently, but the folder-creating rows depend on their order.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "suite/core/paths/PathUtils.h"
#include "tests/support/TestSupport.h"

namespace {

using test::Narrow;

TEST(PathUtils, DelimitersAndFolderComparison) {
    EXPECT_EQ(AppendPathDelimiter(L"C:\\a"), L"C:\\a\\");
    EXPECT_EQ(AppendPathDelimiter(L"C:\\a\\"), L"C:\\a\\");
    EXPECT_EQ(AppendPathDelimiter(L""), L"");

    EXPECT_TRUE(SameDirName(L"C:\\Data", L"c:\\DATA\\"));
    EXPECT_TRUE(SameDirName(L"", L""));
    EXPECT_FALSE(SameDirName(L"C:\\Data", L"C:\\Data2"));
    // Case folding has to reach beyond ASCII, here from a capital to a small A umlaut.
    EXPECT_TRUE(IsSameDir(L"C:\\\u00c4rger", L"c:\\\u00e4rger\\"));
    EXPECT_FALSE(IsSameDir(L"", L""));
    EXPECT_FALSE(IsSameDir(L"", L"C:\\"));

    EXPECT_TRUE(IsSameOrSubDir(L"C:\\Data", L"c:\\data"));
    EXPECT_TRUE(IsSameOrSubDir(L"C:\\Data\\", L"C:\\DATA\\sub\\x.txt"));
    // A plain prefix comparison would accept this pair; the match has to end at a folder boundary.
    EXPECT_FALSE(IsSameOrSubDir(L"C:\\Data", L"C:\\Database"));
    EXPECT_FALSE(IsSameOrSubDir(L"", L"C:\\Data"));
}

TEST(PathUtils, Extensions) {
    struct Case {
        const wchar_t* name;
        const wchar_t* ext;
        const wchar_t* without;
    };
    // The last dot counts only if it comes after the last backslash, so "a.b\c" has no extension.
    // In ".profile" the whole name after the dot is the extension, and "name." loses its dot
    // although nothing follows it.
    const Case cases[] = {
        {L"archive.tar.gz", L"gz", L"archive.tar"},
        {L"a.b\\c", L"", L"a.b\\c"},
        {L".profile", L"profile", L""},
        {L"name.", L"", L"name"},
        {L"C:\\dir.x\\file.txt", L"txt", L"C:\\dir.x\\file"},
        {L"", L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractExt(c.name), c.ext) << Narrow(c.name);
        EXPECT_EQ(RemoveExt(c.name), c.without) << Narrow(c.name);
    }

    EXPECT_EQ(ChangeExt(L"report.txt", L".log"), L"report.log");
    EXPECT_EQ(ChangeExt(L"report.txt", L"log"), L"report.log");
    EXPECT_EQ(ChangeExt(L"report.txt", L""), L"report");
    EXPECT_EQ(ChangeExt(L"", L"log"), L"");

    // The last argument picks the rule. With 0 the extension is appended unless the name already
    // has it, ignoring case; with 1 it replaces the present one; with 2 it is appended even if
    // already there, giving data.ini.ini, though a trailing dot is reused instead of doubled.
    EXPECT_EQ(AddExt(L"data.INI", L"ini", 0), L"data.INI");
    EXPECT_EQ(AddExt(L"data.txt", L"ini", 0), L"data.txt.ini");
    EXPECT_EQ(AddExt(L"data.txt", L"ini", 1), L"data.ini");
    EXPECT_EQ(AddExt(L"data.", L"ini", 2), L"data.ini");
    EXPECT_EQ(AddExt(L"data.ini", L".ini", 2), L"data.ini.ini");
    EXPECT_EQ(AddExt(L"", L"ini", 2), L"");
    EXPECT_EQ(AddExt(L"data", L"", 2), L"data");
}

TEST(PathUtils, JoiningAndFileNames) {
    EXPECT_EQ(JoinPath(L"C:\\a", L"b.txt"), L"C:\\a\\b.txt");
    EXPECT_EQ(JoinPath(L"C:\\a\\", L"b.txt"), L"C:\\a\\b.txt");
    EXPECT_EQ(JoinPath(L"", L"b.txt"), L"b.txt");
    EXPECT_EQ(JoinPath(L"C:\\a", L""), L"C:\\a");

    EXPECT_EQ(MakeFileName(L"C:\\Tmp", L"notes", L".txt"), L"C:\\Tmp\\notes.txt");
    EXPECT_EQ(MakeFileName(L"C:\\Tmp\\", L"notes", L"txt"), L"C:\\Tmp\\notes.txt");
    // A name that starts with a drive or a backslash stands on its own, and the folder argument is
    // ignored.
    EXPECT_EQ(MakeFileName(L"C:\\Tmp", L"D:\\x.log", L"txt"), L"D:\\x.log");
    EXPECT_EQ(MakeFileName(L"C:\\Tmp", L"old.2\\notes", L"txt"), L"C:\\Tmp\\old.2\\notes");
    EXPECT_EQ(MakeFileName(L"C:\\Tmp", L"\\root", L""), L"\\root");
    EXPECT_EQ(MakeFileName(L"", L"notes", L"txt"), L"notes.txt");
}

TEST(PathUtils, ShortenPathName) {
    const std::wstring path = L"C:\\Users\\name\\Documents\\Project\\file.txt";
    ASSERT_EQ(path.size(), 40u);
    // Whole folders next to the file name give way to "..." until the text fits: this result has
    // 26 characters, and keeping Documents as well would need 36, which is exactly the limit of
    // the next check.
    EXPECT_EQ(ShortenPathName(path, 30), L"C:\\Users\\name\\...\\file.txt");
    EXPECT_EQ(ShortenPathName(path, 36), L"C:\\Users\\name\\Documents\\...\\file.txt");
    EXPECT_EQ(ShortenPathName(path, 40), path);
    // A limit of 3 would leave no room beside the dots, so the path comes back uncut.
    EXPECT_EQ(ShortenPathName(path, 3), path);
    EXPECT_EQ(ShortenPathName(path, 15), L"C:\\...\\file.txt");
    // The shortest form with the drive, C:\...\file.txt, needs 15 characters. At 14 the text is
    // cut without regard to folders: three dots and the last 11 characters.
    EXPECT_EQ(ShortenPathName(path, 14), L"..." + path.substr(path.size() - 11));
    // With a trailing backslash the last folder takes the place of the file name and keeps its
    // backslash.
    EXPECT_EQ(ShortenPathName(L"C:\\Users\\name\\Documents\\Project\\", 25), L"C:\\Users\\...\\Project\\");

    const std::wstring flat = L"C:\\a-rather-long-file-name-for-one-level.txt";
    const std::wstring shortened = ShortenPathName(flat, 20);
    // There is no folder to drop here, so the tail alone is kept: 3 dots plus 17 characters make
    // 20.
    EXPECT_EQ(shortened, L"..." + flat.substr(flat.size() - 17));
    EXPECT_EQ(shortened.size(), 20u);
}

TEST(PathUtils, ParentsAndAbsoluteForms) {
    struct Case {
        const wchar_t* path;
        const wchar_t* parent;
        bool absolute;
    };
    // A path with no folder above it, such as "\a" or "C:missing", comes back unchanged from
    // GetParentDir, so a loop that climbs by it must stop when the text no longer changes. A drive
    // letter with a colon is enough to count as absolute, even without a backslash.
    const Case cases[] = {
        {L"C:\\a\\b\\", L"C:\\a", true}, {L"C:\\a", L"C:", true},     {L"\\a", L"\\a", true},
        {L"a", L"a", false},            {L"a\\b", L"a", false},      {L"C:missing", L"C:missing", true},
        {L"\\\\srv\\share", L"\\\\srv", true}, {L"", L"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetParentDir(c.path), c.parent) << Narrow(c.path);
        EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << Narrow(c.path);
    }

    EXPECT_EQ(MakeRelativePath(L"C:\\a", L"C:\\A\\b\\c.txt"), L"b\\c.txt");
    EXPECT_EQ(MakeRelativePath(L"C:\\a\\", L"c:\\A"), L"");
    // The folders share their first letters but not a boundary, so the file lies outside the base
    // and its path is returned whole.
    EXPECT_EQ(MakeRelativePath(L"C:\\a", L"C:\\ab\\c.txt"), L"C:\\ab\\c.txt");
    EXPECT_EQ(MakeRelativePath(L"C:\\a", L"D:\\a\\c.txt"), L"D:\\a\\c.txt");

    EXPECT_EQ(MakeAbsolutePath(L"C:\\base", L"sub\\x"), L"C:\\base\\sub\\x");
    EXPECT_EQ(MakeAbsolutePath(L"C:\\base\\", L"D:x"), L"D:x");
    EXPECT_EQ(MakeAbsolutePath(L"C:\\base", L"\\x"), L"\\x");
}

TEST(PathUtils, ExpandRelativePathUsesTheCurrentDirectory) {
    test::TempDir dir;
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(dir.Path().c_str()));
    const std::wstring expanded = ExpandRelativePath(L"sub\\x.txt");
    const std::wstring absolute = ExpandRelativePath(L"D:\\y");
    // Put back before the checks and before dir goes out of scope, since Windows does not remove a
    // folder while it is a process's current directory.
    SetCurrentDirectoryW(previous);
    // Two steps up take off x.txt and then sub, leaving the folder that was current.
    EXPECT_TRUE(SameDirName(GetParentDir(GetParentDir(expanded)), dir.Path())) << Narrow(expanded);
    EXPECT_TRUE(expanded.ends_with(L"\\sub\\x.txt")) << Narrow(expanded);
    EXPECT_EQ(absolute, L"D:\\y");
}

TEST(PathUtils, FindExistingDirWalksUpRealFolders) {
    test::TempDir dir;
    const std::wstring exists = dir.File(L"Exists");
    ASSERT_TRUE(CreateDirectoryW(exists.c_str(), nullptr));
    const std::wstring def = L"D:\\Default";
    struct Case {
        std::wstring path;
        std::wstring result;
    };
    // A folder reached by climbing is returned without a trailing backslash, while a path that
    // exists already is returned as given. Network and relative paths get the default.
    const Case cases[] = {
        {exists + L"\\Missing\\Deeper", exists},
        {exists + L"\\Missing\\Deeper\\", exists},
        {exists, exists},
        {exists + L"\\", exists + L"\\"},
        {L"\\\\server\\share\\missing", def},
        {L"relative\\path", def},
        {L"", def},
        // No parent to go to: these once walked for ever.
        {L"\\missing-folder-of-this-test\\deeper", def},
        {L"C:missing-folder-of-this-test", def},
        {L"ab:\\x", def},
    };
    for (const auto& c : cases) EXPECT_EQ(FindExistingDir(c.path, def), c.result) << Narrow(c.path);

    // A drive that does not exist ends at its drive and gives the default.
    for (wchar_t letter = L'K'; letter <= L'Y'; ++letter) {
        const std::wstring root = std::wstring(1, letter) + L":\\";
        // Letters in use are skipped, because the walk would end at their existing root instead;
        // the first free letter is enough.
        if (GetFileAttributesW(root.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
        EXPECT_EQ(FindExistingDir(root + L"missing\\deeper", def), def);
        break;
    }
}

TEST(PathUtils, ForceDirectoriesMakesEveryMissingParent) {
    test::TempDir dir;
    const std::wstring file = dir.File(L"plain.txt");
    test::WriteFileBytes(file, "x");
    struct Case {
        std::wstring dir;
        bool result;
    };
    // The rows run in order: the second finds the folders the first has made and must still report
    // success.
    const Case cases[] = {
        {dir.File(L"a\\b\\c"), true},
        {dir.File(L"a\\b\\c"), true},  // already there
        {dir.File(L"d\\e\\"), true},
        {file, false},                   // a file takes the name
        {file + L"\\below", false},
        {L"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ForceDirectories(c.dir), c.result) << Narrow(c.dir);
        if (c.result) {
            EXPECT_TRUE(GetFileAttributesW(c.dir.c_str()) & FILE_ATTRIBUTE_DIRECTORY) << Narrow(c.dir);
        }
    }
    // The refused calls must leave the file in place. For a missing file GetFileAttributesW
    // returns a value with every bit set, so a deleted file fails here too.
    EXPECT_EQ(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST(PathUtils, FileNameCharacters) {
    EXPECT_TRUE(IsValidFileName(L"report 2024-05-01.txt"));
    EXPECT_TRUE(IsValidFileName(L""));
    EXPECT_TRUE(IsValidFileName(L"a\u2014b \u0100 \u00e9"));
    // The last text is written as two literals because b is a hex digit: joined, \x01b would be
    // read as a single character.
    for (const wchar_t* bad : {L"a:b", L"a\"b", L"a*b", L"a/b", L"a<b", L"a>b", L"a?b", L"a\\b", L"a|b", L"a\tb",
                               L"a\x01" L"b"})
        EXPECT_FALSE(IsValidFileName(bad)) << Narrow(bad);
    EXPECT_EQ(ReplaceIllegalChars(L"a:b?c\u2014d", L'_'), L"a_b_c\u2014d");

    EXPECT_FALSE(NotSpecialDir(L"."));
    EXPECT_FALSE(NotSpecialDir(L".."));
    EXPECT_TRUE(NotSpecialDir(L"..."));
    EXPECT_TRUE(NotSpecialDir(L".git"));
    // The second argument lists first characters that make a name special in addition to the two
    // dot entries, so both .git and $Recycle.Bin are refused.
    EXPECT_FALSE(NotSpecialDirEx(L".git", L".$"));
    EXPECT_FALSE(NotSpecialDirEx(L"$Recycle.Bin", L".$"));
    EXPECT_TRUE(NotSpecialDirEx(L"data", L".$"));
    EXPECT_FALSE(NotSpecialDirEx(L"..", L""));
}

}  // namespace
