/*
 * Tests file streams against real files: reading, writing and resizing, sharing between two open
 * streams, and the errors raised when something fails. The mode passed on opening combines an
 * access with a share mode, and the sharing table opens the same file twice to see how the first
 * stream's choice limits the second. Failures are checked by exception type and by Windows code.
 * The last test covers the stream over a borrowed handle, which must not close it.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/runtime/files/FileStream.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(FileStream, CreateReplacesAndReadsBack) {
    test::TempDir dir;
    const std::wstring name = dir.File(L"a.bin");
    // Longer than the new content, so any bytes left by a create that did not truncate would show
    // up at the end.
    test::WriteFileBytes(name, "old contents that are longer");
    {
        rtl::FileStream s(name, rtl::fmCreate);
        s.WriteBuffer("hello", 5);
        // Reading two bytes from position 1 of "hello" gives "el". SetSize then cuts the file to
        // "hel", which is read back only after the block has closed the stream, because a plain
        // fmCreate is exclusive.
        s.SetPosition(1);
        char two[2];
        s.ReadBuffer(two, 2);
        EXPECT_EQ(std::string(two, 2), "el");
        EXPECT_EQ(s.Size(), 5);
        s.SetSize(3);
    }
    EXPECT_EQ(test::ReadFileBytes(name), "hel");
}

struct OpenCase {
    const char* what;
    std::uint16_t first;   // mode of a stream held open while the second opens
    std::uint16_t second;
    DWORD expected;        // 0 = opens
};

TEST(FileStream, ShareModesDecideWhoElseMayOpen) {
    // Windows tests each opener's access against the other's share mode. The second stream denies
    // nothing in every row, so the outcome depends only on what the first one denies.
    const OpenCase cases[] = {
        {"deny none lets a writer in", rtl::fmOpenRead | rtl::fmShareDenyNone, rtl::fmOpenReadWrite | rtl::fmShareDenyNone, 0},
        {"deny write keeps a writer out", rtl::fmOpenRead | rtl::fmShareDenyWrite, rtl::fmOpenWrite | rtl::fmShareDenyNone,
         ERROR_SHARING_VIOLATION},
        {"deny write lets a reader in", rtl::fmOpenRead | rtl::fmShareDenyWrite, rtl::fmOpenRead | rtl::fmShareDenyNone, 0},
        {"exclusive keeps a reader out", rtl::fmOpenRead | rtl::fmShareExclusive, rtl::fmOpenRead | rtl::fmShareDenyNone,
         ERROR_SHARING_VIOLATION},
        {"deny read keeps a reader out", rtl::fmOpenWrite | rtl::fmShareDenyRead, rtl::fmOpenRead | rtl::fmShareDenyNone,
         ERROR_SHARING_VIOLATION},
        {"create alone is exclusive", rtl::fmCreate, rtl::fmOpenRead | rtl::fmShareDenyNone, ERROR_SHARING_VIOLATION},
        {"create with deny none shares", rtl::fmCreate | rtl::fmShareDenyNone, rtl::fmOpenRead | rtl::fmShareDenyNone, 0},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::wstring name = dir.File(L"s.bin");
        test::WriteFileBytes(name, "x");
        // Stays open to the end of the pass, so the second open meets a file in use.
        rtl::FileStream first(name, c.first);
        if (c.expected == 0) {
            EXPECT_NO_THROW(rtl::FileStream(name, c.second));
        } else {
            try {
                rtl::FileStream second(name, c.second);
                ADD_FAILURE() << "opened";
            } catch (const rtl::EFOpenError& e) {
                EXPECT_EQ(e.ErrorCode(), c.expected);
            }
        }
    }
}

TEST(FileStream, OpenAndCreateFailuresCarryTheWindowsCode) {
    test::TempDir dir;
    const std::wstring missing = dir.File(L"missing.txt");
    try {
        rtl::FileStream s(missing, rtl::fmOpenRead);
        FAIL();
    } catch (const rtl::EFOpenError& e) {
        EXPECT_EQ(e.ErrorCode(), static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
        // rfind with position 0 tests for a prefix; the text after it is left unchecked.
        EXPECT_EQ(e.Message().rfind(L"Cannot open file \"" + missing + L"\". ", 0), 0u) << e.what();
    }
    try {
        // Here the folder is missing rather than the file, which Windows reports with a different
        // code from the case above.
        rtl::FileStream s(dir.File(L"no\\such\\folder.txt"), rtl::fmCreate);
        FAIL();
    } catch (const rtl::EFCreateError& e) {
        EXPECT_EQ(e.ErrorCode(), static_cast<std::uint32_t>(ERROR_PATH_NOT_FOUND));
        EXPECT_EQ(e.Message().rfind(L"Cannot create file \"", 0), 0u);
    }
    // Both are input/output errors with a code, so one handler serves callers.
    EXPECT_THROW(rtl::FileStream(missing, rtl::fmOpenReadWrite), rtl::EInOutError);
}

TEST(FileStream, WriteOnAReadOnlyStreamRaisesWithCode) {
    test::TempDir dir;
    const std::wstring name = dir.File(L"r.txt");
    test::WriteFileBytes(name, "abc");
    rtl::FileStream s(name, rtl::fmOpenRead);
    try {
        s.WriteBuffer("x", 1);
        FAIL();
    } catch (const rtl::EWriteError& e) {
        EXPECT_EQ(e.ErrorCode(), static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
    }
    char buf[8];
    // The failed write has not moved the position, so all three bytes are still read. Read returns
    // a short count, and 0 at the end, instead of raising an error.
    EXPECT_EQ(s.Read(buf, sizeof buf), 3u);
    EXPECT_EQ(s.Read(buf, sizeof buf), 0u);
}

TEST(FileStream, HandleStreamLeavesTheHandleToItsOwner) {
    test::TempDir dir;
    const std::wstring name = dir.File(L"h.txt");
    w32::FileHandle file(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file);
    { rtl::HandleStream(file.Get()).WriteBuffer("abc", 3); }
    DWORD written = 0;
    // Writing through the raw handle shows that it is still open after the stream is gone, and
    // that both share one file position: "d" lands after "abc".
    EXPECT_TRUE(WriteFile(file.Get(), "d", 1, &written, nullptr));
    file.Reset();
    EXPECT_EQ(test::ReadFileBytes(name), "abcd");
}

}  // namespace
