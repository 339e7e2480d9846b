/*
 * Exercises file helpers against real files, with each test building its own temporary folder so
 * that no test depends on another's leftovers. Two styles of failure are checked: opening a stream
 * and CopyFileWithTimestamp throw exceptions carrying a Windows error code, while the buffered,
 * ACL and stream copies return the code, with 0 for success. Source files are prepared in a fixed
 * order, content first, then write time, then attributes, because writing content changes the time
 * and a read-only attribute blocks later writes. Failures that are hard to provoke on disk come
 * from special paths under Wine or from a scripted stream enumerator.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <deque>

#include "platform/runtime/SysError.h"
#include "suite/fileengine/FileUtils.h"
#include "tests/support/TestSupport.h"

namespace {

// Joins the two 32-bit halves into one count of 100-nanosecond units, so times can be added,
// subtracted and compared as plain integers. The cast before the shift matters: shifting a 32-bit
// value by 32 is undefined.
std::uint64_t Ticks(const FILETIME& ft) { return (std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }
FILETIME FromTicks(std::uint64_t t) { return FILETIME{DWORD(t), DWORD(t >> 32)}; }
// One day in FILETIME units: 86,400 seconds times 10,000,000 units per second.
constexpr std::uint64_t kDay = 864000000000ull;

FILETIME NowUtc() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return ft;
}

// All three times get the same value, and the flags passed below select which of them is applied.
// A failed ASSERT here leaves only this helper, so the calling test carries on with the file's old
// time.
void SetWriteTime(const std::wstring& name, std::uint64_t ticks) {
    TFileTimestamps ts;
    ts.Valid = true;
    ts.CreationTime = ts.LastAccessTime = ts.LastWriteTime = FromTicks(ticks);
    ASSERT_EQ(SetFileTimestamps(name, ts, false, true, false), 0u);
}

// Runs f and hands back the ECopyError it throws, so a test can check code and message in
// sequence. If nothing is thrown, the test is marked as failed and an error with code 0 is
// returned, which lets the caller continue. Exceptions of other types pass through.
template <typename F>
ECopyError CopyErrorOf(F f) {
    try {
        f();
    } catch (const ECopyError& e) {
        return e;
    }
    ADD_FAILURE() << "no ECopyError";
    return ECopyError(L"", 0);
}

TEST(ExtFileStream, ReportsCodesAndRaisesOnlyWhenOpening) {
    test::TempDir dir;
    const std::wstring name = dir.File(L"s.txt");
    try {
        TExtFileStream s(name, rtl::fmOpenRead);
        FAIL();
    } catch (const EExtFileStreamError& e) {
        EXPECT_EQ(e.ErrorCode(), 2u);
        EXPECT_EQ(e.Message(), L"Cannot open file \"" + name + L"\". " + rtl::SysErrorMessage(2));
    }
    // The missing folder gives 3 (path not found), unlike the missing file above, which gives 2.
    // The message also changes from "open" to "create" with the mode.
    try {
        TExtFileStream s(dir.File(L"none\\s.txt"), rtl::fmCreate);
        FAIL();
    } catch (const EExtFileStreamError& e) {
        EXPECT_EQ(e.ErrorCode(), 3u);
        EXPECT_EQ(e.Message().rfind(L"Cannot create file \"", 0), 0u);
    }
    {
        // The inner scope destroys the writer, and so closes its handle, before the same file is
        // opened for reading.
        TExtFileStream out(name, rtl::fmCreate);
        std::int32_t n = 0;
        EXPECT_EQ(out.Write("abcdef", 6, n), 0u);
        EXPECT_EQ(n, 6);
        EXPECT_EQ(out.FileName(), name);
    }
    TExtFileStream in(name, rtl::fmOpenRead | rtl::fmShareDenyNone);
    char buf[16];
    std::int32_t n = 0;
    // Asking for 16 bytes of a 6-byte file is a success with a short count, not an error.
    EXPECT_EQ(in.Read(buf, 16, n), 0u);
    EXPECT_EQ(n, 6);
    // Once the stream is open, a failure comes back as a code with the count set to -1, and
    // nothing is thrown.
    EXPECT_EQ(in.Write("x", 1, n), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(n, -1);
}

TEST(CopyFileWithTimestamp, KeepsDataWriteTimeAndAttributes) {
    test::TempDir dir;
    const std::wstring src = dir.File(L"src.bin"), dst = dir.File(L"dst.bin");
    std::string data(300000, '\0');
    // A varying byte pattern makes lost or shifted data visible, which a file of zeros would not.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7);
    test::WriteFileBytes(src, data);
    const std::uint64_t past = Ticks(NowUtc()) - 100 * kDay;
    SetWriteTime(src, past);
    ASSERT_TRUE(SetFileAttributesW(src.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));

    // The 300,000 bytes are split three ways: one short read into 1,048,576 bytes; 73 full buffers
    // of 4096 plus a last one of 992; and exactly three of 100,000, where the end of the file
    // falls on a buffer boundary. From the second pass on, the destination already exists and is
    // hidden, so replacing such a file is covered too.
    const struct {
        const char* what;
        std::int32_t bufferSize;
    } sizes[] = {{"buffer larger than file", 1 << 20}, {"many buffers", 4096}, {"exact multiple", 100000}};
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.what);
        CopyFileWithTimestamp(src, dst, -1, c.bufferSize);
        EXPECT_EQ(test::ReadFileBytes(dst), data);
        // Dividing by 10,000,000 compares whole seconds, so a loss of precision below the second
        // boundary does not matter.
        EXPECT_EQ(Ticks(GetFileWriteTime(dst)) / 10000000, past / 10000000);
        // The mask keeps the classic attribute bits and ignores higher ones, such as compressed or
        // not-indexed, that the volume may add by itself.
        EXPECT_EQ(GetFileAttributesW(dst.c_str()) & 0xFF, DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    }
    // An explicit attribute value replaces the source's.
    CopyFileWithTimestamp(src, dst, FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(GetFileAttributesW(dst.c_str()) & 0xFF, DWORD(FILE_ATTRIBUTE_ARCHIVE));
}

TEST(CopyFileWithTimestamp, ReplacesAReadOnlyDestinationAndPassesReadOnlyOn) {
    test::TempDir dir;
    const std::wstring src = dir.File(L"src.txt"), dst = dir.File(L"dst.txt");
    test::WriteFileBytes(src, "new");
    // The old content is longer than the new, so a destination that was overwritten without being
    // truncated would show leftover bytes.
    test::WriteFileBytes(dst, "old and longer");
    ASSERT_TRUE(SetFileAttributesW(dst.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(SetFileAttributesW(src.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    CopyFileWithTimestamp(src, dst);
    EXPECT_EQ(test::ReadFileBytes(dst), "new");
    // The system bit of the old destination must be gone: attributes come from the source and are
    // not merged.
    EXPECT_EQ(GetFileAttributesW(dst.c_str()) & 0xFF, DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
}

TEST(CopyFileWithTimestamp, FutureWriteTimeBecomesNow) {
    test::TempDir dir;
    const std::wstring src = dir.File(L"src.txt"), dst = dir.File(L"dst.txt");
    test::WriteFileBytes(src, "x");
    SetWriteTime(src, Ticks(NowUtc()) + 2 * kDay);
    ASSERT_TRUE(SetFileAttributesW(src.c_str(), FILE_ATTRIBUTE_HIDDEN));
    CopyFileWithTimestamp(src, dst);
    // The subtraction is signed because the copy is stamped slightly before this second clock
    // reading; unsigned ticks would wrap to a huge value.
    const std::int64_t diff = std::int64_t(Ticks(GetFileWriteTime(dst))) - std::int64_t(Ticks(NowUtc()));
    EXPECT_LT(diff < 0 ? -diff : diff, std::int64_t(600000000));  // within a minute of now
    EXPECT_TRUE(GetFileAttributesW(dst.c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST(CopyFileWithTimestamp, NamesThatDoNothingOrFail) {
    test::TempDir dir;
    const std::wstring src = dir.File(L"Same.txt");
    test::WriteFileBytes(src, "keep");
    // The names differ only in case and so mean the same file. Opening it as a destination would
    // empty it before it was read, hence the content check that follows.
    EXPECT_NO_THROW(CopyFileWithTimestamp(src, dir.File(L"SAME.TXT")));
    EXPECT_EQ(test::ReadFileBytes(src), "keep");

    const std::wstring missing = dir.File(L"missing.txt");
    ECopyError e = CopyErrorOf([&] { CopyFileWithTimestamp(missing, dir.File(L"d.txt")); });
    EXPECT_EQ(e.ErrorCode(), 2u);
    EXPECT_EQ(e.Message(), L"File not found: \"" + missing + L"\"");
    e = CopyErrorOf([&] { CopyFileWithTimestamp(src, L""); });
    EXPECT_EQ(e.ErrorCode(), 2u);
    e = CopyErrorOf([&] { CopyFileWithTimestamp(src, dir.File(L"no\\such\\d.txt")); });
    EXPECT_EQ(e.ErrorCode(), 3u);
    EXPECT_EQ(e.Message(), L"Error creating \"" + dir.File(L"no\\such\\d.txt") + L"\"");
}

// Under Wine, /proc/self/mem opens as a file whose first read fails (offset 0 is unmapped).
const wchar_t kUnreadable[] = L"Z:\\proc\\self\\mem";

// Wine's ntdll exports this function and the one in Windows does not, so finding it tells the two
// apart.
bool OnWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

TEST(CopyFileWithTimestamp, AFailedReadDeletesThePartialDestination) {
    if (!OnWine()) GTEST_SKIP() << "needs Wine's view of /proc";
    test::TempDir dir;
    const std::wstring dst = dir.File(L"dst.txt");
    test::WriteFileBytes(dst, "an older copy");
    ECopyError e = CopyErrorOf([&] { CopyFileWithTimestamp(kUnreadable, dst); });
    EXPECT_EQ(e.Message(), std::wstring(L"Error reading from \"") + kUnreadable + L"\"");
    EXPECT_NE(e.ErrorCode(), 0u);
    EXPECT_FALSE(test::FileExists(dst));  // no truncated file left for a later "already there"
    // The buffered copy meets the same read failure but returns the code instead of throwing it.
    EXPECT_EQ(CopyFileBuffered(kUnreadable, dir.File(L"b.txt"), 4096), e.ErrorCode());
}

// Under Wine, Z:\dev\full is Linux's full device: every write fails with ENOSPC (112). Only
// functions that never delete their destination are pointed at it.
const wchar_t kFullDisk[] = L"Z:\\dev\\full";

TEST(CopyFileBuffered, AFullDiskGives112) {
    if (!OnWine()) GTEST_SKIP() << "needs Wine's view of /dev";
    test::TempDir dir;
    const std::wstring src = dir.File(L"src.bin");
    test::WriteFileBytes(src, std::string(10000, 'z'));
    EXPECT_EQ(CopyFileBuffered(src, kFullDisk, 4096), static_cast<DWORD>(ERROR_DISK_FULL));
}

TEST(CopyFileBuffered, CopiesDataOnlyAndReturnsCodes) {
    test::TempDir dir;
    const std::wstring src = dir.File(L"a.txt"), dst = dir.File(L"b.txt");
    test::WriteFileBytes(src, "buffered");
    // The source is backdated by 50 days so that a copied write time could not be mistaken for the
    // time of the copy.
    SetWriteTime(src, Ticks(NowUtc()) - 50 * kDay);
    // A 3-byte buffer splits the 8 bytes into 3, 3 and 2, covering a partial last buffer.
    EXPECT_EQ(CopyFileBuffered(src, dst, 3), 0u);
    EXPECT_EQ(test::ReadFileBytes(dst), "buffered");
    EXPECT_NE(Ticks(GetFileWriteTime(dst)) / 10000000, Ticks(GetFileWriteTime(src)) / 10000000);
    EXPECT_EQ(CopyFileBuffered(src, dir.File(L"A.TXT"), 3), 0u);
    EXPECT_EQ(CopyFileBuffered(dir.File(L"none"), dst, 3), 2u);
    EXPECT_EQ(test::ReadFileBytes(dst), "buffered");  // a missing source touches nothing
    EXPECT_EQ(CopyFileBuffered(src, dir.File(L"x\\y"), 3), 3u);
}

TEST(CopyFileAcl, CopiesBetweenFilesAndReportsAMissingSource) {
    test::TempDir dir;
    const std::wstring src = dir.File(L"a.txt"), dst = dir.File(L"b.txt");
    test::WriteFileBytes(src, "a");
    test::WriteFileBytes(dst, "b");
    EXPECT_EQ(CopyFileAcl(src, dst), 0u);
    // The destination exists, so the 2 can only come from the source.
    EXPECT_EQ(CopyFileAcl(dir.File(L"none"), dst), 2u);
}

// Lists given names, then ends with `last`.
class FakeStreams : public IFileStreamEnumerator {
public:
    FakeStreams(DWORD firstError, std::deque<std::wstring> names, DWORD last)
        : firstError_(firstError), names_(std::move(names)), last_(last) {}
    // The path is ignored. A nonzero firstError_ wins over the names; otherwise the first name is
    // taken through Next, so an empty list yields last_ at once.
    DWORD First(const std::wstring&, std::wstring& name) override {
        if (firstError_) return firstError_;
        return Next(name);
    }
    // Each call uses up one name, so an object serves a single enumeration. At the end, name is
    // left unchanged and last_ is returned on every further call.
    DWORD Next(std::wstring& name) override {
        if (names_.empty()) return last_;
        name = names_.front();
        names_.pop_front();
        return 0;
    }

private:
    DWORD firstError_;
    std::deque<std::wstring> names_;
    DWORD last_;
};

TEST(CopyAltStreams, CopiesEveryNamedStreamAndReportsErrors) {
    test::TempDir dir;
    const std::wstring src = dir.File(L"s.txt"), dst = dir.File(L"d.txt");
    test::WriteFileBytes(src, "main");
    test::WriteFileBytes(dst, "main");
    // Wine keeps "name:stream" as a plain file beside it, which is enough to follow the copies.
    test::WriteFileBytes(src + L":a", "stream a");
    test::WriteFileBytes(src + L":b$c", "stream b$c");
    {
        // "::$DATA" is the unnamed main stream, while ":a:$DATA" must be copied to the
        // destination's ":a". The name "b$c" shows that the type suffix is removed as a whole and
        // the name is not cut at its first "$".
        FakeStreams streams(0, {L"::$DATA", L":a:$DATA", L":b$c:$DATA"}, ERROR_HANDLE_EOF);
        EXPECT_EQ(CopyAltStreams(src, dst, streams), 0u);
        EXPECT_EQ(test::ReadFileBytes(dst + L":a"), "stream a");
        EXPECT_EQ(test::ReadFileBytes(dst + L":b$c"), "stream b$c");
    }
    const struct {
        const char* what;
        DWORD firstError;
        std::deque<std::wstring> names;
        DWORD last;
        DWORD expected;
    } cases[] = {
        {"only the main stream", 0, {L"::$DATA"}, ERROR_HANDLE_EOF, 0},
        {"no stream at all for a file: no working enumeration", ERROR_HANDLE_EOF, {}, 0, ERROR_CALL_NOT_IMPLEMENTED},
        {"function missing", ERROR_CALL_NOT_IMPLEMENTED, {}, 0, ERROR_CALL_NOT_IMPLEMENTED},
        {"first step fails", ERROR_ACCESS_DENIED, {}, 0, ERROR_ACCESS_DENIED},
        {"a later step fails", 0, {L"::$DATA"}, ERROR_NOT_READY, ERROR_NOT_READY},
        {"a stream cannot be opened", 0, {L"::$DATA", L":gone:$DATA"}, ERROR_HANDLE_EOF, ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh enumerator is needed for each case because enumerating empties its list; c.names
        // is copied into it.
        FakeStreams streams(c.firstError, c.names, c.last);
        EXPECT_EQ(CopyAltStreams(src, dst, streams), c.expected);
    }
    // A directory may have no stream at all: nothing to copy.
    FakeStreams none(ERROR_HANDLE_EOF, {}, 0);
    EXPECT_EQ(CopyAltStreams(dir.Path(), dir.Path() + L"x", none), 0u);
}

TEST(CopyAltStreams, SystemEnumerationSucceedsOrSaysItCannotWork) {
    test::TempDir dir;
    const std::wstring src = dir.File(L"s.txt"), dst = dir.File(L"d.txt");
    test::WriteFileBytes(src, "main");
    test::WriteFileBytes(dst, "main");
    WIN32_FIND_STREAM_DATA data;
    // Probing the system directly decides which result to expect, so the test holds whether or not
    // stream enumeration works here.
    HANDLE probe = FindFirstStreamW(src.c_str(), FindStreamInfoStandard, &data, 0);
    if (probe != INVALID_HANDLE_VALUE) {
        FindClose(probe);
        EXPECT_EQ(CopyAltStreams(src, dst), 0u);
    } else {
        // Wine 8's enumeration is a stub that fails with 38 even for a file with data: reported,
        // never counted as a copy of no streams.
        EXPECT_EQ(CopyAltStreams(src, dst), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
    }
}

TEST(IsDirectoryEmpty, TrueOnlyForEmptyOrMissingFolders) {
    test::TempDir dir;
    const std::wstring empty = dir.File(L"empty"), hidden = dir.File(L"hidden"), sub = dir.File(L"sub");
    for (const auto& d : {empty, hidden, sub}) ASSERT_TRUE(CreateDirectoryW(d.c_str(), nullptr));
    test::WriteFileBytes(hidden + L"\\h.txt", "h");
    // A file that is both hidden and system must still count as content.
    ASSERT_TRUE(SetFileAttributesW((hidden + L"\\h.txt").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(CreateDirectoryW((sub + L"\\inner").c_str(), nullptr));
    test::WriteFileBytes(dir.File(L"file.txt"), "f");
    const struct {
        std::wstring dir;
        bool expected;
    } cases[] = {
        {empty, true},
        {empty + L"\\", true},
        {dir.File(L"missing"), true},                  // error 2/3: nothing there
        {dir.File(L"missing\\deeper"), true},
        {hidden, false},
        {sub, false},
        {dir.File(L"file.txt"), false},               // not a folder: the search fails otherwise
        {dir.File(L"bad<name"), false},               // a search that fails for another reason
    };
    // The folder name is added to the message because the loop sets no trace to tell the cases
    // apart.
    for (const auto& c : cases) EXPECT_EQ(IsDirectoryEmpty(c.dir), c.expected) << test::Narrow(c.dir);
}

TEST(DeleteFileIfExists, AbsentIsFinePresentIsDeleted) {
    test::TempDir dir;
    const std::wstring name = dir.File(L"x.txt");
    // True means the file is not there afterwards, so a name that never existed succeeds as well.
    EXPECT_TRUE(DeleteFileIfExists(name));
    test::WriteFileBytes(name, "x");
    EXPECT_TRUE(DeleteFileIfExists(name));
    EXPECT_FALSE(test::FileExists(name));
}

}  // namespace
