// The copy engine's shell path on real files: the shell's copy (the older call where the
// file-operation object is a stub, as in Wine), an existing destination kept without
// Overwrite, and the source's CRC-32 for a verifying descendant.
#include <windows.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include "suite/fileengine/copy/CopyThread.h"
#include "tests/suite/fileengine/CopyTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using test::RunWorker;

// Runs the same copy twice in a fresh folder, so the Overwrite setting alone decides between
// replacing the old backup and refusing to touch it.
TEST(ShellCopyFile, AnExistingDestinationIsReplacedOnlyWithOverwrite) {
    for (bool overwrite : {false, true}) {
        test::TempDir dir;
        const std::wstring src = dir.File(L"new.txt"), dst = dir.File(L"backup.txt");
        test::WriteFileBytes(src, "new content");
        test::WriteFileBytes(dst, "the only copy of last week");
        TCopyThread copy(src, dst, 4096);
        copy.SetShellCopy(scmCopy);
        copy.SetOverwrite(overwrite);
        auto reports = RunWorker(copy);
        if (overwrite) {
            EXPECT_EQ(copy.ErrorCode(), 0) << test::Narrow(copy.SysErrorMsg());
            EXPECT_EQ(test::ReadFileBytes(dst), "new content");
        } else {
            EXPECT_EQ(copy.ErrorCode(), 0x1101);
            // 0x50 is the system's ERROR_FILE_EXISTS (80). The code and text ending match what the
            // stream copy gives for an existing destination.
            EXPECT_TRUE(copy.SysErrorMsg().ends_with(L"(0x00000050)")) << test::Narrow(copy.SysErrorMsg());
            EXPECT_EQ(test::ReadFileBytes(dst), "the only copy of last week");
            // A refused copy must not even announce itself, so no report at all may arrive.
            EXPECT_TRUE(reports.empty());
        }
    }
}

// Reaches the protected verify_ flag, which has to be set before the worker starts. The destructor
// waits so that a worker still running never outlives the derived object.
class VerifyingShellCopy : public TCopyThread {
public:
    VerifyingShellCopy(const std::wstring& src, const std::wstring& dst) : TCopyThread(src, dst, 4096) {
        verify_ = true;
        SetShellCopy(scmCopy | scmQuiet);
    }
    ~VerifyingShellCopy() override { WaitFor(); }
};

TEST(ShellCopyFile, CopiesWithTheWriteTimeAndGivesTheSourceCrc) {
    test::TempDir dir;
    const std::wstring src = dir.File(L"photo.jpg"), dst = dir.File(L"photo copy.jpg");
    std::string data(10000, '\0');
    // The cast keeps the low byte, so i = 37 gives 259 and stores 3. As 7 is odd, the pattern runs
    // through 256 different bytes before it repeats.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    test::WriteFileBytes(src, data);
    // A write time years in the past cannot be mistaken for the time a newly made file gets.
    test::SetTimes(src, 130000000000000000ull, 131000000000000000ull);
    VerifyingShellCopy copy(src, dst);
    auto reports = RunWorker(copy);
    EXPECT_EQ(copy.ErrorCode(), 0) << test::Narrow(copy.SysErrorMsg());
    EXPECT_EQ(test::ReadFileBytes(dst), data);
    EXPECT_EQ(test::Ticks(test::FileInfo(dst).ftLastWriteTime), 131000000000000000ull);
    EXPECT_EQ(copy.Crc(), crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports[0].action, acCopy);
    // A negative count announces a stage. The shell copy gives -1 here, not the negated size of
    // 10000 bytes.
    EXPECT_EQ(reports[0].count, -1);
    EXPECT_EQ(reports[1].action, acVerify);
    // The verify stage does know its total: it announces -10000, and its progress then ends at
    // 10000.
    EXPECT_EQ(reports[1].count, -10000);
    EXPECT_EQ(reports.back().count, 10000);
}

// Both failures give the same codes as the stream copy. The second case has a real source, so only
// the empty destination name can cause its error.
TEST(ShellCopyFile, AMissingSourceOrNoDestinationName) {
    test::TempDir dir;
    test::WriteFileBytes(dir.File(L"a.txt"), "a");
    const struct {
        std::wstring src, dst;
        std::int32_t code;
    } cases[] = {{dir.File(L"none.txt"), dir.File(L"b.txt"), 0x110E}, {dir.File(L"a.txt"), L"", 0x1101}};
    for (const auto& c : cases) {
        TCopyThread copy(c.src, c.dst, 4096);
        copy.SetShellCopy(scmCopy);
        RunWorker(copy);
        EXPECT_EQ(copy.ErrorCode(), c.code);
    }
}

}  // namespace
