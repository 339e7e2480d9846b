// The copy engine's workers on real files: data, times and attributes, the result codes of the
// failures, pause, resume and cancel of a running worker, and the data loops against streams
// whose writes fail.
#include <windows.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "suite/fileengine/copy/CopyThread.h"
#include "tests/suite/fileengine/CopyTestSupport.h"
#include "tests/suite/fileengine/StreamDoubles.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

namespace {

using test::Report;
using test::RunWorker;

std::string PatternText(std::size_t size, unsigned seed = 1) {
    auto bytes = test::Pattern(size, seed);
    return std::string(bytes.begin(), bytes.end());
}

std::uint32_t Crc(const std::string& data) {
    return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

constexpr std::uint64_t kCreated = 130000000000000000ull;  // 2012
constexpr std::uint64_t kWritten = 131000000000000000ull;  // 2016

TEST(CopyThread, CopiesDataTimesAndAttributesAndReportsOnTheMainThread) {
    test::TempDir dir;
    const std::string data = PatternText(300000);
    const std::wstring src = dir.File(L"source.bin"), dst = dir.File(L"copy.bin");
    test::WriteFileBytes(src, data);
    test::SetTimes(src, kCreated, kWritten);
    SetFileAttributesW(src.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);

    TCopyThread copy(src, dst, 65536);
    copy.SetCopyCreationTime(true);
    copy.SetCopyPermissions(true);
    auto reports = RunWorker(copy);

    EXPECT_EQ(copy.ErrorCode(), 0) << test::Narrow(copy.SysErrorMsg());
    EXPECT_EQ(copy.Ratio(), 1000);
    EXPECT_EQ(copy.Crc(), Crc(data));
    EXPECT_EQ(test::ReadFileBytes(dst), data);
    auto info = test::FileInfo(dst);
    EXPECT_EQ(test::Ticks(info.ftLastWriteTime), kWritten);
    // Wine on a Unix file system may keep no creation time of its own: compare with what the source shows.
    EXPECT_EQ(test::Ticks(info.ftCreationTime), test::Ticks(test::FileInfo(src).ftCreationTime));
    EXPECT_EQ(info.dwFileAttributes, DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));

    ASSERT_EQ(reports.size(), 6u);  // the announcement and five buffers
    EXPECT_EQ(reports[0].action, acCopy);
    EXPECT_EQ(reports[0].count, -300000);
    EXPECT_FALSE(reports[0].speedLimit);
    for (std::size_t i = 1; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].count, std::min<std::int64_t>(std::int64_t(i) * 65536, 300000));
        EXPECT_TRUE(reports[i].speedLimit);
    }
    for (const auto& r : reports) EXPECT_TRUE(r.onMainThread);
}

// The properties that decide what follows the data: times (checked for the future or not),
// attributes (with or without the archive bit), the document summary, write-through.
TEST(CopyThread, TheCompletionPropertiesDecideTimesAttributesAndSummary) {
    constexpr std::uint64_t kFuture = 150000000000000000ull;  // 2076
    struct Case {
        const char* what;
        std::function<void(TCopyThread&)> set;
        std::uint64_t sourceTime;
        std::int32_t code;
        bool timeCopied;   // the destination has the source's write time; else about now
        DWORD attributes;  // expected, 0: whatever a new file has
    } cases[] = {
        {"defaults", [](TCopyThread&) {}, kWritten, 0, true, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN},
        {"no time stamp", [](TCopyThread& c) { c.SetCopyTimeStamp(false); }, kWritten, 0, false,
         FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN},
        {"no attributes", [](TCopyThread& c) { c.SetCopyAttr(false); }, kWritten, 0, true, 0},
        {"future time checked", [](TCopyThread&) {}, kFuture, 0, false, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN},
        {"future time kept", [](TCopyThread& c) { c.SetCheckTime(false); }, kFuture, 0, true,
         FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN},
        {"write-through", [](TCopyThread& c) { c.SetNoWriteCache(true); }, kWritten, 0, true,
         FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN},
        // A plain file has no summary to copy: the data stay, the step's failure is reported.
        {"summary of a plain file", [](TCopyThread& c) { c.SetCopyStorage(true); }, kWritten, 0x1210, false, 0},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        const std::string data = PatternText(5000);
        const std::wstring src = dir.File(L"source.bin"), dst = dir.File(L"copy.bin");
        test::WriteFileBytes(src, data);
        test::SetTimes(src, kCreated, c.sourceTime);
        SetFileAttributesW(src.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
        const DWORD sourceAttributes = test::FileInfo(src).dwFileAttributes;
        TCopyThread copy(src, dst, 4096);
        c.set(copy);
        RunWorker(copy);
        EXPECT_EQ(copy.ErrorCode(), c.code) << c.what << ": " << test::Narrow(copy.SysErrorMsg());
        EXPECT_EQ(test::ReadFileBytes(dst), data) << c.what;
        auto info = test::FileInfo(dst);
        if (c.timeCopied) {
            EXPECT_EQ(test::Ticks(info.ftLastWriteTime), c.sourceTime) << c.what;
        } else {
            FILETIME now;
            GetSystemTimeAsFileTime(&now);
            EXPECT_LT(test::Ticks(now) - test::Ticks(info.ftLastWriteTime), 36000000000ull) << c.what;  // an hour
        }
        if (c.attributes) {
            EXPECT_EQ(info.dwFileAttributes, sourceAttributes) << c.what;
        } else {
            EXPECT_FALSE(info.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN)) << c.what;
        }
        SetFileAttributesW(src.c_str(), FILE_ATTRIBUTE_NORMAL);
        SetFileAttributesW(dst.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

TEST(CopyThread, AnEmptySourceCopiesWithItsWriteTime) {
    test::TempDir dir;
    const std::wstring src = dir.File(L"a.txt"), dst = dir.File(L"b.txt");
    test::WriteFileBytes(src, "");
    test::SetTimes(src, kCreated, kWritten);
    TCopyThread copy(src, dst, 4096);
    auto reports = RunWorker(copy);
    EXPECT_EQ(copy.ErrorCode(), 0);
    EXPECT_EQ(test::ReadFileBytes(dst), "");
    auto info = test::FileInfo(dst);
    EXPECT_EQ(test::Ticks(info.ftLastWriteTime), kWritten);
    ASSERT_EQ(reports.size(), 1u);  // an empty source announces a total of 0
    EXPECT_EQ(reports[0].count, 0);
}

TEST(CopyThread, FailuresGiveTheirCodesAndKeepAnExistingDestination) {
    test::TempDir dir;
    const std::wstring src = dir.File(L"src.txt"), existing = dir.File(L"existing.txt");
    test::WriteFileBytes(src, "new content");
    test::WriteFileBytes(existing, "old content");
    struct Case {
        std::wstring source, dest;
        std::int32_t code;
        const char* textEnd;
    } cases[] = {
        {dir.File(L"missing.txt"), dir.File(L"out1.txt"), 0x110E, nullptr},
        {src, L"", 0x1101, nullptr},
        {src, existing, 0x1101, "(0x00000050)"},
        {src, dir.File(L"no-such-folder\\out.txt"), 0x1101, "(0x00000003)"},
    };
    for (const auto& c : cases) {
        TCopyThread copy(c.source, c.dest, 4096);
        RunWorker(copy);
        EXPECT_EQ(copy.ErrorCode(), c.code) << test::Narrow(c.dest);
        EXPECT_EQ(copy.ErrorType(), 0x1000);
        if (c.textEnd) {
            EXPECT_TRUE(copy.SysErrorMsg().ends_with(test::Widen(c.textEnd))) << test::Narrow(copy.SysErrorMsg());
        }
    }
    EXPECT_EQ(test::ReadFileBytes(existing), "old content");
    EXPECT_FALSE(test::FileExists(dir.File(L"out1.txt")));
}

TEST(CopyThread, OverwriteReplacesAReadOnlyDestinationWithoutLeftovers) {
    test::TempDir dir;
    const std::wstring src = dir.File(L"src.txt"), dst = dir.File(L"dst.txt");
    test::WriteFileBytes(src, "fresh");
    test::WriteFileBytes(dst, "stale data that is longer");
    SetFileAttributesW(dst.c_str(), FILE_ATTRIBUTE_READONLY);
    TCopyThread copy(src, dst, 4096);
    copy.SetOverwrite(true);
    RunWorker(copy);
    EXPECT_EQ(copy.ErrorCode(), 0) << test::Narrow(copy.SysErrorMsg());
    EXPECT_EQ(test::ReadFileBytes(dst), "fresh");
    EXPECT_EQ(test::FolderNames(dir.Path()).size(), 2u);
}

// The source loses its tail while it is copied: the copy fails with a read error. A destination
// that existed keeps its old content and attributes; a new one stays as far as it was written.
TEST(CopyThread, ASourceThatShrinksFailsAndNeverTruncatesAnExistingTarget) {
    DWORD oldAttributes = 0;
    for (bool existed : {true, false}) {
        test::TempDir dir;
        const std::wstring src = dir.File(L"src.bin"), dst = dir.File(L"dst.bin");
        test::WriteFileBytes(src, PatternText(200000));
        if (existed) {
            test::WriteFileBytes(dst, "the previous backup");
            SetFileAttributesW(dst.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
            oldAttributes = test::FileInfo(dst).dwFileAttributes;
        }
        TCopyThread copy(src, dst, 50000);
        copy.SetOverwrite(true);
        RunWorker(copy, [&](const Report& r) {
            if (r.count != 50000) return;
            HANDLE h = CreateFileW(src.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
            LARGE_INTEGER at{};
            at.QuadPart = 120000;
            SetFilePointerEx(h, at, nullptr, FILE_BEGIN);
            SetEndOfFile(h);
            CloseHandle(h);
        });
        EXPECT_EQ(copy.ErrorCode(), 0x1104) << existed;
        if (existed) {
            EXPECT_EQ(test::ReadFileBytes(dst), "the previous backup");
            EXPECT_EQ(test::FileInfo(dst).dwFileAttributes, oldAttributes);
            EXPECT_EQ(test::FolderNames(dir.Path()).size(), 2u);
            SetFileAttributesW(dst.c_str(), FILE_ATTRIBUTE_NORMAL);
        } else {
            // A new target that stopped part way is removed: it would pass for a whole copy.
            EXPECT_FALSE(test::FileExists(dst));
        }
    }
}

// A process ended from outside while it copies or gzips a large file leaves no file under the
// destination's name, or the old one as it was. The source is sparse, so it takes a while.
TEST(CopyThread, ACopyCutOffByTheProcessEndLeavesNothingOrTheOldFile) {
    test::TempDir dir;
    const std::wstring src = dir.File(L"large.bin");
    {
        rtl::FileStream file(src, rtl::fmCreate);
        file.SetSize(0x7FF00000);
    }
    // The tool's list names files in UTF-8 with "%20" for a blank.
    const auto listed = [](const std::wstring& name) {
        std::string text = test::Narrow(name);
        for (std::size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at)) text.replace(at, 1, "%20");
        return text;
    };
    // The low part of a file's size; 0 for a file that is not there.
    const auto sizeOf = [](const std::wstring& name) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        return GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data) ? data.nFileSizeLow : 0u;
    };
    const auto namesIn = [](const std::wstring& folder) {
        const std::vector<std::wstring> names = test::FolderNames(folder);
        return std::set<std::wstring>(names.begin(), names.end());
    };
    for (const char* job : {"copy", "gzip"}) {
        for (const bool replace : {false, true}) {
            SCOPED_TRACE(std::string(job) + (replace ? " replacing" : " new"));
            const std::wstring out = dir.File(test::Widen(std::string(job) + (replace ? "-old" : "-new")));
            CreateDirectoryW(out.c_str(), nullptr);
            const std::wstring dest = out + L"\\dest.bin";
            std::set<std::wstring> before;
            if (replace) {
                test::WriteFileBytes(dest, "old content");
                SetFileAttributesW(dest.c_str(), FILE_ATTRIBUTE_READONLY);
                before = {L"dest.bin"};
            }
            const std::wstring list = dir.File(test::Widen(std::string(job) + (replace ? "-old.txt" : "-new.txt")));
            const bool copy = std::string(job) == "copy";
            test::WriteFileBytes(list, (copy ? "copy " : "gzip-over ") + listed(src) + " " + listed(dest) +
                                           (copy ? " 1 0\n" : " 0 -\n"));
            {
                test::ChildProcess tool(L"\"" + test::BinaryDir() + L"\\tests\\fileengine_copy_tool.exe\" \"" + list + L"\"", {});
                ASSERT_TRUE(tool.Started());
                // Until the job writes data into a file of its own (under whatever name) or into the
                // old one; the tool is ended with the scope. (Creating a file and marking it
                // delete-pending are two calls: an end between them is not what this shows.)
                const auto writing = [&] {
                    for (const std::wstring& name : namesIn(out))
                        if (!before.count(name) && sizeOf(out + L"\\" + name) > 0) return true;
                    return replace && sizeOf(dest) != 11u;
                };
                while (tool.Running() && !writing()) Sleep(1);
                ASSERT_TRUE(tool.Running()) << "the job ended before it could be cut off";
            }
            // The system removes a delete-pending file when the ended process's handles close.
            std::set<std::wstring> left = namesIn(out);
            for (int i = 0; i < 100 && left != before; ++i, Sleep(50)) left = namesIn(out);
            EXPECT_EQ(left, before);
            if (replace) {
                // Compared without printing: a changed file may hold gigabytes.
                EXPECT_TRUE(test::ReadFileBytes(dest) == "old content") << "the old file changed";
                EXPECT_EQ(test::FileInfo(dest).dwFileAttributes & FILE_ATTRIBUTE_READONLY, DWORD(FILE_ATTRIBUTE_READONLY));
                SetFileAttributesW(dest.c_str(), FILE_ATTRIBUTE_NORMAL);
            }
        }
    }
}

TEST(CopyThread, PauseHoldsTheWorkerResumeLetsItGoCancelStopsIt) {
    test::TempDir dir;
    const std::wstring src = dir.File(L"big.bin"), dst = dir.File(L"big.copy");
    test::WriteFileBytes(src, PatternText(4 << 20));
    TCopyThread copy(src, dst, 65536);
    enum { Running, Paused, Resumed, Cancelled } stage = Running;
    std::size_t reportsWhenPaused = 0, reportsSeen = 0;
    ULONGLONG pausedAt = 0;
    auto reports = RunWorker(
        copy,
        [&](const Report& r) {
            ++reportsSeen;
            if (stage == Running && r.count == 65536) {
                copy.SetPaused(true);
                stage = Paused;
                reportsWhenPaused = reportsSeen;
                pausedAt = GetTickCount64();
            } else if (stage == Resumed && r.count == 4 * 65536) {
                copy.CancelThread();
                stage = Cancelled;
            }
        },
        [&] {
            // While paused no report arrives and the worker does not end.
            if (stage == Paused && GetTickCount64() - pausedAt >= 200) {
                EXPECT_EQ(reportsSeen, reportsWhenPaused);
                EXPECT_FALSE(copy.Done());
                EXPECT_TRUE(copy.Paused());
                copy.SetPaused(false);
                stage = Resumed;
            }
            return false;
        });
    EXPECT_EQ(stage, Cancelled);
    EXPECT_EQ(copy.ErrorCode(), 0x1080);
    EXPECT_EQ(reports.back().count, 4 * 65536);  // the break comes after the current buffer
    EXPECT_FALSE(test::FileExists(dst));  // the part copied before the cancel is not left behind
    copy.SetPaused(true);  // no effect once the worker has ended
    EXPECT_FALSE(copy.Paused());
}

// Runs one data loop of the engine against a stream double.
class LoopProbe : public TCopyThread {
public:
    enum Loop { Copy, Compress };
    LoopProbe(Loop loop, rtl::Stream& source, rtl::Stream& dest)
        : TCopyThread(L"", L"", 65536), loop_(loop), source_(source), dest_(dest) {}
    ~LoopProbe() override { WaitFor(); }

protected:
    std::uint32_t RunJob() override {
        if (loop_ == Copy) return CopyData(source_, &dest_, source_.Size(), true);
        return CompressData(source_, dest_, true);
    }

private:
    Loop loop_;
    rtl::Stream& source_;
    rtl::Stream& dest_;
};

// A file that fits one buffer is copied inside Start, but not past a gate closed before it.
TEST(CopyThread, ASmallFilePausedBeforeStartWaitsForResume) {
    test::TempDir dir;
    const std::string data = PatternText(100);
    const std::wstring src = dir.File(L"small.txt"), dst = dir.File(L"small-copy.txt");
    test::WriteFileBytes(src, data);
    TCopyThread copy(src, dst, 65536);
    copy.SetPaused(true);
    copy.Start();
    int polls = 0;
    EXPECT_FALSE(rtl::PollUntilDone(copy, 10, [&] { return ++polls == 20; }));
    EXPECT_FALSE(copy.Done());
    copy.SetPaused(false);
    EXPECT_TRUE(rtl::PollUntilDone(copy, 10));
    EXPECT_EQ(copy.ErrorCode(), 0) << test::Narrow(copy.SysErrorMsg());
    EXPECT_EQ(test::ReadFileBytes(dst), data);
}

TEST(CopyThread, WriteFailuresOfTheDataLoops) {
    // 200 KB that deflate cannot shrink: the compressor writes two full 64 KiB buffers while
    // data flow and the rest when it finishes.
    const auto data = test::Pattern(200000, 7);
    struct Case {
        LoopProbe::Loop loop;
        std::size_t limit;
        std::int32_t code;  // 0: a short write
        std::int32_t result;
    } cases[] = {
        {LoopProbe::Copy, 100000, 0, 0x1107},
        {LoopProbe::Copy, 100000, 112, 0x1107},
        {LoopProbe::Copy, 100000, 5, 0x1105},
        // The last write of the deflate data fails after output has been stored.
        {LoopProbe::Compress, 131072, 0, 0x1107},
        {LoopProbe::Compress, 131072, 112, 0x1107},
        {LoopProbe::Compress, 131072, 5, 0x1105},
        {LoopProbe::Compress, 0, 0, 0x1107},
        {LoopProbe::Compress, 1 << 20, 0, 0},
    };
    for (const auto& c : cases) {
        rtl::MemoryStream source(data);
        test::FailingStream dest(c.limit, c.code);
        LoopProbe probe(c.loop, source, dest);
        RunWorker(probe);
        EXPECT_EQ(probe.ErrorCode(), c.result) << c.loop << " " << c.limit << " " << c.code;
        if (c.code == 112) {
            EXPECT_TRUE(probe.SysErrorMsg().ends_with(L"(0x00000070)"));
        }
    }
}

TEST(CopyStreamThread, CopiesARangeAndReportsAShortWrite) {
    const auto data = test::Pattern(100000, 3);
    {
        rtl::MemoryStream source(data), dest;
        source.SetPosition(1000);
        TCopyStreamThread copy(source, dest, 50000, true, false, 8192);
        auto reports = RunWorker(copy);
        EXPECT_EQ(copy.ErrorCode(), 0);
        EXPECT_EQ(dest.Data(), std::vector<std::uint8_t>(data.begin() + 1000, data.begin() + 51000));
        EXPECT_EQ(reports.back().count, 50000);
    }
    {
        rtl::MemoryStream source(data);
        test::FailingStream dest(10000, 0);
        TCopyStreamThread copy(source, dest, 50000, true, false, 8192);
        RunWorker(copy);
        EXPECT_EQ(copy.ErrorCode(), 0x1007);
    }
    {
        rtl::MemoryStream source(data), dest;
        TCopyStreamThread copy(source, dest, 200000, true, false, 8192);
        RunWorker(copy);
        EXPECT_EQ(copy.ErrorCode(), 0x1004);
    }
}

}  // namespace
