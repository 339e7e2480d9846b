/*
 * Checks that a path splits into file name, folder with its trailing delimiter, and drive, by
 * running one table through the three functions.
 */
#include <gtest/gtest.h>

#include "platform/runtime/files/FileNameParts.h"

namespace {

TEST(FileNameParts, SplitsLikeTheClassLibrary) {
    // The parts may overlap: for "\\srv\share" the drive already holds "share", which is also the
    // name. A drive colon ends the folder just as a backslash does.
    struct Case {
        const wchar_t *path, *name, *folder, *drive;
    } cases[] = {
        {L"C:\\a\\b.txt", L"b.txt", L"C:\\a\\", L"C:"},
        {L"C:b.txt", L"b.txt", L"C:", L"C:"},
        {L"b.txt", L"b.txt", L"", L""},
        {L"\\\\srv\\share\\x\\y", L"y", L"\\\\srv\\share\\x\\", L"\\\\srv\\share"},
        {L"\\\\srv\\share", L"share", L"\\\\srv\\", L"\\\\srv\\share"},
        {L"C:\\a\\", L"", L"C:\\a\\", L"C:"},
        {L"", L"", L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rtl::ExtractFileName(c.path), c.name);
        EXPECT_EQ(rtl::ExtractFilePath(c.path), c.folder);
        EXPECT_EQ(rtl::ExtractFileDrive(c.path), c.drive);
    }
}

}  // namespace
