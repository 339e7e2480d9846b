// The zip writer on real files: result codes of failed adds and what they leave behind, the
// worker runs (cancel, pause, time-out), verification, split archives and their segments; and
// the causes of failures on every data path, the copy's and the gzip writer's beside the zip's.
// The bytes themselves are checked by outside tools in zip_interop.py.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/runtime/threads/Synchronize.h"
#include "suite/fileengine/TempWorkFile.h"
#include "suite/fileengine/copy/CopyThread.h"
#include "suite/fileengine/gzip/GZipThread.h"
#include "suite/fileengine/zip/ZipWrite.h"
#include "tests/suite/fileengine/CopyTestSupport.h"
#include "tests/suite/fileengine/StreamDoubles.h"
#include "tests/suite/fileengine/ZipTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// The archive stream read back through a bad spot: reads from `at` on fail (CRC error 23).
class BadSpotStream : public rtl::Stream {
public:
    // Takes over the inner stream; `at` is an absolute position in it, not a distance from the
    // current one.
    BadSpotStream(std::unique_ptr<rtl::Stream> inner, std::int64_t at) : inner_(std::move(inner)), at_(at) {}
    std::size_t Read(void* b, std::size_t n) override {
        // The asked length counts, so a read that only ends beyond the spot fails as a whole: with
        // the spot at 100, reading 20 bytes at 90 throws and delivers nothing, while reading 10
        // succeeds.
        if (inner_->Position() + static_cast<std::int64_t>(n) > at_) throw rtl::EReadError(L"bad spot", 23);
        return inner_->Read(b, n);
    }
    std::size_t Write(const void* b, std::size_t n) override { return inner_->Write(b, n); }
    std::int64_t Seek(std::int64_t o, rtl::SeekOrigin w) override { return inner_->Seek(o, w); }
    std::int64_t Size() override { return inner_->Size(); }

private:
    std::unique_ptr<rtl::Stream> inner_;
    std::int64_t at_;
};

// Puts faults between the writer and its archive by wrapping the stream the writer already holds.
// The wrapping happens after construction, so a test can first write good entries and then let
// just the next step fail.
class TestZip : public TZipWrite {
public:
    using TZipWrite::TZipWrite;
    std::int64_t freeSpace = -2;  // -2: the real drive's

    void FailReadsFrom(std::int64_t at) { stream_ = std::make_unique<BadSpotStream>(std::move(stream_), at); }

    // The budget starts with this call, so bytes written earlier do not count. With `raise` the
    // stream throws once the budget is used up; otherwise it stores less than given.
    void LimitWrites(std::size_t budget, bool raise) {
        stream_ = std::make_unique<test::BudgetStream>(std::move(stream_), budget, raise);
    }
    void SetByte(std::int64_t at, std::uint8_t b) {
        stream_->SetPosition(at);
        stream_->WriteBuffer(&b, 1);
        // Back to the end, because the writer goes on from wherever the stream stands.
        stream_->Seek(0, rtl::SeekOrigin::End);
    }
    void FlipByte(std::int64_t at) {
        std::uint8_t b;
        stream_->SetPosition(at);
        stream_->ReadBuffer(&b, 1);
        // Flipping one bit always changes the byte, whatever it held: 'a' (0x61) becomes 0x21.
        b ^= 0x40;
        // The read moved the position on by one, so it is set again before writing.
        stream_->SetPosition(at);
        stream_->WriteBuffer(&b, 1);
        stream_->Seek(0, rtl::SeekOrigin::End);
    }

protected:
    // Any value but -2 stands in for the drive's answer, so a test can have a nearly full disk
    // without filling one.
    std::int64_t FreeDiskSpace(const std::wstring& root) override {
        return freeSpace == -2 ? TZipWrite::FreeDiskSpace(root) : freeSpace;
    }
};

// test::Within for work that waits on workers: the watched thread takes the main thread's part
// (it runs the workers' synchronised calls) while it works.
template <class Work>
auto AsMainThread(int seconds, Work work) {
    // The role is taken inside the watched work because it belongs to the calling thread. The
    // result is kept in a variable, so the work must return a value; work without one returns 0.
    auto result = test::Within(seconds, [&] {
        rtl::SetMainThread();
        auto r = work();
        return r;
    });
    // The test's own thread takes the role back, so that later synchronised calls do not wait for
    // a thread that has finished its work.
    rtl::SetMainThread();
    return result;
}

// What a failed call reported; code 0 with empty texts means that nothing was thrown.
struct Failure {
    std::uint32_t code = 0;
    std::wstring message, sysMessage;
};

// Catches only the zip writer's own error. Any other exception passes through and fails the test,
// so a wrong exception type is not mistaken for success.
Failure FailureOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const EZipError& e) {
        return {e.ZipError(), e.Message(), e.SysErrorMsg()};
    }
    return {};
}

// A stream that says when it is freed.
class WatchedStream : public rtl::MemoryStream {
public:
    // The flag is held by reference and set in the destructor, so it must outlive the stream.
    WatchedStream(std::vector<std::uint8_t> bytes, bool& freed) : rtl::MemoryStream(std::move(bytes)), freed_(freed) {}
    ~WatchedStream() override { freed_ = true; }

private:
    bool& freed_;
};

using ZipWriteTest = test::ZipFolderTest;

// The source is missed before the archive suffers, so the error flag stays clear and no entry is
// recorded. The message names the archive, not just the source.
TEST_F(ZipWriteTest, MissingFileFailsWith410EAndNoWriteError) {
    TZipWrite zip(Zip(), Base(), "", 0, 0);
    Failure f = FailureOf([&] { zip.AddFile(dir_.File(L"absent.txt"), true); });
    EXPECT_EQ(f.code, 0x410Eu);
    EXPECT_NE(f.message.find(Zip()), std::wstring::npos);
    EXPECT_FALSE(zip.ErrorFlag());
    EXPECT_TRUE(zip.IsEmpty());
}

// The constructor itself creates the file, so it is what throws, and the system's text comes
// along.
TEST_F(ZipWriteTest, ArchiveThatCannotBeCreatedFailsWith4101) {
    Failure f = FailureOf([&] { TZipWrite zip(dir_.File(L"no such folder\\out.zip"), Base(), "", 0, 0); });
    EXPECT_EQ(f.code, 0x4101u);
    EXPECT_FALSE(f.sysMessage.empty());
}

// The encryption version depends on the size: 0 and 10 bytes get version 2, 20 bytes get version
// 1. Although every file is added with compression off, the non-empty ones are recorded as
// deflated (8) inside the AES data; only the empty one is stored (0).
TEST_F(ZipWriteTest, EntryRecordsOfAPasswordArchive) {
    std::wstring empty = File(L"empty.txt", {}), ten = File(L"ten.txt", test::Bytes("0123456789"));
    std::wstring twenty = File(L"twenty.txt", test::Bytes("01234567890123456789"));
    TZipWrite zip(Zip(), Base(), "pw", 3, 0);
    for (const auto& f : {empty, ten, twenty}) zip.AddFile(f, false);
    struct Expect {
        std::uint16_t encVers, encMeth;
    } expect[] = {{2, 0}, {2, 8}, {1, 8}};
    for (std::size_t i = 0; i < 3; ++i) {
        const TPkHeader& h = zip.Directory()[i].Header;
        EXPECT_EQ(h.CompMethod, kMethodAes);
        EXPECT_EQ(h.PkVersion, 51);
        EXPECT_EQ(h.GpFlag & kFlagEncrypted, kFlagEncrypted);
        EXPECT_EQ(h.EncMode, 3);
        EXPECT_EQ(h.EncVers, expect[i].encVers) << i;
        EXPECT_EQ(h.EncMeth, expect[i].encMeth) << i;
    }
    EXPECT_EQ(zip.Directory()[0].Header.CRC, 0u);
}

// The setter is accepted without a password but has no effect, which the getter shows.
TEST_F(ZipWriteTest, EncryptNamesNeedsAPassword) {
    TZipWrite plain(Zip(), Base(), "", 0, 0);
    plain.SetEncryptNames(true);
    EXPECT_FALSE(plain.EncryptNames());
}

// Taking back a folder must also remove its bytes. This is shown by comparing the archive, byte
// for byte, with one that never had the folder.
TEST_F(ZipWriteTest, RemLastDirTakesBackOnlyWhatAddDirMade) {
    std::wstring f = File(L"f.txt", test::Bytes("data")), empty = File(L"empty.txt", {});
    CreateDirectoryW(dir_.File(L"folder").c_str(), nullptr);
    {
        TZipWrite zip(Zip(L"a.zip"), Base(), "", 0, 0);
        zip.AddFile(f, true);
        zip.AddDir(dir_.File(L"folder"));
        EXPECT_EQ(zip.RemLastDir(), L"folder");
        // The last entry is a file now, so nothing is removed and the name is empty.
        EXPECT_EQ(zip.RemLastDir(), L"");
        // A folder that does not exist is passed over without an error or an entry.
        zip.AddDir(dir_.File(L"missing"));
        EXPECT_EQ(zip.Directory().size(), 1u);
        zip.WriteDirectory();
    }
    {
        TZipWrite zip(Zip(L"b.zip"), Base(), "", 0, 0);
        zip.AddFile(f, true);
        zip.WriteDirectory();
    }
    EXPECT_EQ(test::ReadFileBytes(Zip(L"a.zip")), test::ReadFileBytes(Zip(L"b.zip")));

    TZipWrite zip(Zip(L"c.zip"), Base(), "", 0, 0);
    zip.AddFile(empty, false);  // sizes 0 like a folder, but a file
    std::int64_t end = zip.FilePosition();
    // Both sizes are 0, which is also how a folder's header looks, so the sizes alone must not
    // decide what is taken back.
    EXPECT_EQ(zip.RemLastDir(), L"");
    EXPECT_EQ(zip.Directory().size(), 1u);
    EXPECT_EQ(zip.FilePosition(), end);
}

TEST_F(ZipWriteTest, NamesThatCannotBeStoredFailTheAdd) {
    // 70,000 characters: too long for the name field, and for the encrypted-name field.
    std::wstring huge(70000, L'n');
    struct Case {
        const char* password;
        bool encNames;
        std::uint32_t code;
    } cases[] = {{"", false, 0x410D}, {"pw", true, 0x410A}};
    for (const auto& c : cases) {
        TZipWrite zip(Zip(), Base(), c.password, 1, 0);
        zip.SetEncryptNames(c.encNames);
        // Read rather than assumed, since the failed add must bring the archive back to exactly
        // this position.
        std::int64_t start = zip.FilePosition();
        bool freed = false;
        Failure f = FailureOf([&] { zip.AddStream(std::make_unique<WatchedStream>(test::Bytes("x"), freed), huge, true); });
        EXPECT_EQ(f.code, c.code);
        // The writer owns the stream from the call on, so it is freed also when the add throws.
        EXPECT_TRUE(freed);
        EXPECT_EQ(zip.FilePosition(), start);
        EXPECT_TRUE(zip.IsEmpty());
    }
}

TEST_F(ZipWriteTest, AddStreamTakesTheStreamAndEncryptsInAPasswordArchive) {
    bool freed = false;
    TZipWrite zip(Zip(), Base(), "pw", 2, 0);
    zip.SetEncryptNames(true);
    zip.AddStream(std::make_unique<WatchedStream>(test::Pattern(3000), freed), L"log\\stream.txt", true);
    EXPECT_TRUE(freed);
    const TPkHeader& h = zip.Directory()[0].Header;
    EXPECT_EQ(h.CompMethod, kMethodAes);
    // The header's plain name is a number standing in for the real one, which is kept encrypted;
    // the second flag says so.
    EXPECT_EQ(h.FName, "00000001");
    EXPECT_EQ(h.GpFlag, kFlagEncrypted | kFlagNameEncrypted);
    EXPECT_EQ(h.USize, 3000);
    zip.WriteDirectory();
    zip.Verify();
}

// Writes that store less than given (a full disk) or fail, at each step of an entry.
TEST_F(ZipWriteTest, FailedWritesOfAnEntryEndWithTheirNumbers) {
    // A short write gives 0x4107 and a raising one 0x4105, at whichever step it happens. In both
    // cases the error flag is set and the entry is left out of the directory.
    std::wstring f = File(L"f.bin", test::Pattern(100));
    const std::size_t header = 30 + 5;
    struct Case {
        const char* what;
        std::size_t budget;
        bool raise;
        std::uint32_t code;
        bool cutBack;
    } cases[] = {
        {"local header short", 10, false, 0x4107, false},
        {"data short", header + 50, false, 0x4107, false},
        {"CRC and sizes short", header + 100 + 5, false, 0x4107, false},
        {"local header fails", 10, true, 0x4105, true},
        {"data fail", header + 50, true, 0x4105, true},
    };
    for (const auto& c : cases) {
        TestZip zip(Zip(), Base(), "", 0, 0);
        zip.AddFile(f, false);
        std::int64_t before = zip.FilePosition();
        // Limited only now, so the first entry is complete and the budget applies to the second
        // alone.
        zip.LimitWrites(c.budget, c.raise);
        Failure fail = FailureOf([&] { zip.AddFile(f, L"second.bin", false); });
        EXPECT_EQ(fail.code, c.code) << c.what;
        EXPECT_TRUE(zip.ErrorFlag()) << c.what;
        EXPECT_EQ(zip.Directory().size(), 1u) << c.what;
        // Only the raising cases are held to the old position.
        if (c.cutBack) {
            EXPECT_EQ(zip.FilePosition(), before) << c.what;
        }
    }
}

// A copy or gzip worker whose destination has the same write budget as the archives below and
// whose source may fail every read.
template <class Worker>
class BudgetWorker : public Worker {
public:
    // The first three arguments set up the faults; the rest go unchanged to the worker's own
    // constructor.
    template <class... Args>
    BudgetWorker(std::size_t budget, bool raise, bool failReads, Args&&... args)
        : Worker(std::forward<Args>(args)...), budget_(budget), raise_(raise), failReads_(failReads) {}
    // The thread uses the overrides and fields of this class, so it must have ended before they
    // are destroyed; waiting in the base destructor would be too late.
    ~BudgetWorker() override { this->WaitFor(); }

protected:
    std::uint32_t OpenSource() override {
        std::uint32_t code = Worker::OpenSource();
        if (code == 0 && failReads_) {
            auto source = std::make_unique<test::FaultyStream>(test::Pattern(10));
            source->failReads = true;
            this->sSource = std::move(source);
        }
        return code;
    }
    std::uint32_t OpenStreams() override {
        std::uint32_t code = Worker::OpenStreams();
        // Wrapped after opening, so the budget covers what is written through the wrapper and not
        // the opening itself.
        if (code == 0) this->sDest = std::make_unique<test::BudgetStream>(std::move(this->sDest), budget_, raise_);
        return code;
    }

private:
    std::size_t budget_;
    bool raise_;
    bool failReads_;
};

// A full disk, a failing target and a failing source keep their cause on every data path of
// every worker: the zip writer's, the copy's and the gzip writer's.
TEST_F(ZipWriteTest, FailuresKeepTheirCauseOnEveryDataPath) {
    // Far larger than the budget of 1000, so the budget runs out within this file's data, and long
    // before the split limit of 150000.
    std::wstring f = File(L"f.bin", test::Pattern(200000));
    enum Path { Stored, Deflated, Encrypted, Split, Copy, GZip, GZipEncrypted };
    enum Fault { ShortWrite, RaisingWrite, FailingRead };
    // The last two digits of a code name the fault (07 short, 05 raising, 04 read) and the digits
    // before them the worker: 41 zip, 11 copy, 21 gzip. The hex number in the text and winCode are
    // the same Windows error: 0x70 is 112 and 0x21 is 33.
    struct Case {
        Path path;
        Fault fault;
        std::uint32_t code;
        const wchar_t* textEnd;
        DWORD winCode;  // the worker's record; the zip writer's EZipError carries none
    } cases[] = {
        {Stored, ShortWrite, 0x4107, L"(0x00000070)", 0},     {Deflated, ShortWrite, 0x4107, L"(0x00000070)", 0},
        {Encrypted, ShortWrite, 0x4107, L"(0x00000070)", 0},  {Split, ShortWrite, 0x4107, L"(0x00000070)", 0},
        {Stored, RaisingWrite, 0x4105, L"(0x00000021)", 0},   {Deflated, RaisingWrite, 0x4105, L"(0x00000021)", 0},
        {Encrypted, RaisingWrite, 0x4105, L"(0x00000021)", 0}, {Split, RaisingWrite, 0x4105, L"(0x00000021)", 0},
        {Stored, FailingRead, 0x4104, L"read failed", 0},     {Deflated, FailingRead, 0x4104, L"read failed", 0},
        {Encrypted, FailingRead, 0x4104, L"read failed", 0},
        {Copy, ShortWrite, 0x1107, L"(0x00000070)", 112},     {Copy, RaisingWrite, 0x1105, L"(0x00000021)", 33},
        {Copy, FailingRead, 0x1104, L"read failed", 23},      {GZip, ShortWrite, 0x2107, L"(0x00000070)", 112},
        {GZip, RaisingWrite, 0x2105, L"(0x00000021)", 33},    {GZip, FailingRead, 0x2104, L"read failed", 23},
        {GZipEncrypted, ShortWrite, 0x2107, L"(0x00000070)", 112},
        {GZipEncrypted, RaisingWrite, 0x2105, L"(0x00000021)", 33},
        {GZipEncrypted, FailingRead, 0x2104, L"read failed", 23},
    };
    int run = 0;
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.path) + "/" + std::to_string(c.fault);
        // A new target for each run, so no copy or gzip meets the file of an earlier case.
        const std::wstring out = dir_.File(L"out" + std::to_wstring(++run) + L".bin");
        const bool raise = c.fault == RaisingWrite, failReads = c.fault == FailingRead;
        Failure fail;
        DWORD winCode = 0;
        // Generic because the copy and gzip workers are different types; it must be called while
        // the worker still exists.
        auto runWorker = [&](auto& worker) {
            test::RunWorker(worker);
            fail = {static_cast<std::uint32_t>(worker.ErrorCode()), {}, worker.SysErrorMsg()};
            winCode = worker.Error().winCode;
        };
        if (c.path == Copy) {
            BudgetWorker<TCopyThread> copy(1000, raise, failReads, f, out, 65536);
            runWorker(copy);
        } else if (c.path == GZip || c.path == GZipEncrypted) {
            // Declared before the worker that holds its address, so it is destroyed after it.
            TEncryption cipher("pw", 3, 65536);
            BudgetWorker<TGZipThread> gz(1000, raise, failReads, f, out,
                                         c.path == GZipEncrypted ? &cipher : nullptr, 65536);
            runWorker(gz);
        } else {
            TestZip zip(Zip(), Base(), c.path == Split ? 150000 : 0, c.path == Encrypted ? "pw" : "", 3, 0);
            const bool compress = c.path != Stored && c.path != Split;
            if (failReads) {
                // AddFile opens its source itself, so a failing source can only be handed in as a
                // stream.
                auto source = std::make_unique<test::FaultyStream>(test::Pattern(200000));
                source->failReads = true;
                fail = FailureOf([&] { zip.AddStream(std::move(source), L"s.bin", compress); });
            } else {
                zip.LimitWrites(1000, raise);
                fail = FailureOf([&] { zip.AddFile(f, compress); });
            }
        }
        EXPECT_EQ(fail.code, c.code) << what;
        EXPECT_TRUE(fail.sysMessage.ends_with(c.textEnd)) << what << ": " << test::Narrow(fail.sysMessage);
        EXPECT_EQ(winCode, c.winCode) << what;
    }
}

// Counts the files directly in the folder. Subfolders are left out, and with them the "." and ".."
// that the search returns; a folder that cannot be searched counts as 0.
int CountFiles(const std::wstring& dir) {
    int n = 0;
    WIN32_FIND_DATAW data;
    w32::FindHandle find(FindFirstFileW((dir + L"\\*").c_str(), &data));
    if (find) {
        do {
            n += !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        } while (FindNextFileW(find.Get(), &data));
    }
    return n;
}

// A copy or gzip file that a full disk or a failing target stops part way: a new target is removed
// (a partial file under the final name would pass for a backup), an older file stays as it was.
TEST_F(ZipWriteTest, AFailedCopyOrGzipRemovesItsNewTargetAndKeepsAnOldOne) {
    const std::wstring f = File(L"f.bin", test::Pattern(200000));
    const std::wstring out = dir_.File(L"target.bin");
    for (bool gzip : {false, true}) {
        for (bool raise : {false, true}) {
            for (bool existing : {false, true}) {
                const std::string what = std::string(gzip ? "gzip" : "copy") + (raise ? " raising" : " short") +
                                         (existing ? " over an old file" : " new");
                // Removes what the previous round left, so that a "new" case really starts without
                // a target.
                DeleteFileW(out.c_str());
                if (existing) test::WriteFileBytes(out, "older backup");
                std::int32_t code = 0;
                if (gzip) {
                    BudgetWorker<TGZipThread> gz(1000, raise, false, f, out, nullptr, 65536);
                    // Allowed in every round, so an existing target is not refused before the
                    // write failure under test can occur.
                    gz.SetOverwrite(true);
                    test::RunWorker(gz);
                    code = gz.ErrorCode();
                } else {
                    BudgetWorker<TCopyThread> copy(1000, raise, false, f, out, 65536);
                    copy.SetOverwrite(true);
                    test::RunWorker(copy);
                    code = copy.ErrorCode();
                }
                EXPECT_NE(code, 0) << what;
                if (existing) {
                    EXPECT_EQ(test::ReadFileBytes(out), "older backup") << what;
                } else {
                    EXPECT_FALSE(test::FileExists(out)) << what;
                }
                // Nothing else is left beside it (no temporary file).
                EXPECT_EQ(CountFiles(dir_.Path()), existing ? 2 : 1) << what;
            }
        }
    }
}

// A directory entry takes 46 + 5 bytes here, so 20 bytes end within it, and ten more than its full
// length end within the end record. The message tells the step, the code tells how the write
// failed.
TEST_F(ZipWriteTest, FailedWritesOfTheDirectoryAndEndRecord) {
    std::wstring f = File(L"f.bin", test::Pattern(10));
    struct Case {
        std::size_t budget;
        bool raise;
        std::uint32_t code;
        const wchar_t* message;
    } cases[] = {
        {20, false, 0x4107, L"Error writing directory entry: \"f.bin\""},
        {20, true, 0x4105, L"Error writing directory entry: \"f.bin\""},
        {46 + 5 + 10, false, 0x4107, L"Error writing end record"},
        {46 + 5 + 10, true, 0x4105, L"Error writing end record"},
    };
    for (const auto& c : cases) {
        TestZip zip(Zip(), Base(), "", 0, 0);
        zip.AddFile(f, false);
        zip.LimitWrites(c.budget, c.raise);
        Failure fail = FailureOf([&] { zip.WriteDirectory(); });
        EXPECT_EQ(fail.code, c.code) << c.budget;
        EXPECT_EQ(fail.message, c.message);
    }
}

// A cancel is lasting: the running add fails and is cut back, and a later add on the same writer
// fails with the same code. It is not a write error, so the flag stays clear.
TEST_F(ZipWriteTest, CancelFailsTheRunningAndEveryLaterAdd) {
    std::wstring big = File(L"big.bin", test::Pattern(3 << 20)), small = File(L"small.txt", test::Bytes("s"));
    TZipWrite zip(Zip(), Base(), "", 0, 65536);
    std::int64_t start = zip.FilePosition();
    int reports = 0;
    zip.SetOnProgress([&](TFileAction, std::int64_t count, bool) {
        // Cancelled from within a report, while the add is under way; reports without a positive
        // count are passed over.
        if (count > 0 && ++reports == 2) zip.Cancel();
    });
    EXPECT_EQ(FailureOf([&] { zip.AddFile(big, true); }).code, 0x4180u);
    EXPECT_EQ(zip.FilePosition(), start);
    EXPECT_FALSE(zip.ErrorFlag());
    EXPECT_EQ(FailureOf([&] { zip.AddFile(small, true); }).code, 0x4180u);
    EXPECT_TRUE(zip.IsEmpty());
}

TEST_F(ZipWriteTest, TimeOutStopsTheWorkerAndFailsWith17) {
    std::wstring big = File(L"big.bin", test::Pattern(2 << 20)), small = File(L"small.txt", test::Bytes("s"));
    TZipWrite zip(Zip(), Base(), "", 0, 4096);
    std::int64_t start = zip.FilePosition();
    // The worker blocks in its reports while the window thread answers the time-out question.
    zip.SetOnProgress([](TFileAction, std::int64_t, bool) { Sleep(1); });
    // The callback holds this by reference, so changing it later also changes the answer for the
    // second add.
    bool timeout = true;
    zip.SetOnTimeout([&] { return timeout; });
    // The limit of 60 seconds turns a worker that never stops into a failed test instead of a
    // hanging one.
    Failure f = AsMainThread(60, [&] { return FailureOf([&] { zip.AddFile(big, true); }); });
    // 0x11 is 17, the number in the test's name.
    EXPECT_EQ(f.code, 0x4111u);
    EXPECT_EQ(zip.FilePosition(), start);
    timeout = false;
    zip.AddFile(small, true);  // the writer is not cancelled by a time-out
    EXPECT_EQ(zip.Directory().size(), 1u);
}

// The pause begins in the third report with a positive count. A held worker sends no reports, so
// the time-out question, which is still asked during the pause, is used to count to twenty and
// then resume.
TEST_F(ZipWriteTest, SuspendHoldsTheWorkerUntilResume) {
    std::wstring big = File(L"big.bin", test::Pattern(1 << 20));
    TZipWrite zip(Zip(), Base(), "", 0, 65536);
    int reports = 0, reportsWhilePaused = 0, polls = 0;
    bool paused = false;
    zip.SetOnProgress([&](TFileAction, std::int64_t count, bool) {
        // The report that pauses has already passed this line when `paused` is set, so it does not
        // count itself.
        if (paused) ++reportsWhilePaused;
        if (count > 0 && ++reports == 3) {
            zip.Suspend();
            paused = true;
        }
    });
    zip.SetOnTimeout([&] {
        // Polls are counted only during the pause, since the count is not reached while `paused`
        // is false.
        if (paused && ++polls == 20) {
            // Cleared before resuming; otherwise a report from the released worker could be
            // counted as one made during the pause.
            paused = false;
            zip.Resume();
        }
        return false;
    });
    AsMainThread(60, [&] { zip.AddFile(big, true); return 0; });
    EXPECT_GE(polls, 20);
    EXPECT_EQ(reportsWhilePaused, 0);
    // The file is 16 times the 65536 given to the constructor, so the reports went on after the
    // pause.
    EXPECT_GT(reports, 16);
    EXPECT_EQ(zip.Directory()[0].Header.USize, 1 << 20);
}

// A failed copy is returned as a code with a text instead of being thrown. The source archive has
// no entries yet, so it cannot supply the 100 bytes asked for.
TEST_F(ZipWriteTest, CopyToZipReportsAFailedCopy) {
    TZipWrite from(Zip(L"a.zip"), Base(), "", 0, 0), to(Zip(L"b.zip"), Base(), "", 0, 0);
    std::wstring text;
    EXPECT_EQ(from.CopyToZip(to, 100, text), errFileRead);
    EXPECT_FALSE(text.empty());
}

TEST_F(ZipWriteTest, VerifyFindsAChangedByte) {
    std::wstring text = File(L"text.txt", std::vector<std::uint8_t>(20000, 'a'));
    std::wstring data = File(L"data.bin", test::Pattern(5000));
    // Stored data fail on their CRC-32, encrypted data on their authentication code, deflate
    // data that cannot be inflated with the read error of the inflating.
    struct Case {
        const char* password;
        bool compress;
        std::int64_t at;  // from the start of the entry's data; -1: the middle
        std::uint32_t code;
    } cases[] = {{"", false, -1, 0x410C}, {"pw", true, -1, 0x410C}, {"", true, 0, 0x4104}};
    for (const auto& c : cases) {
        TestZip zip(Zip(), Base(), c.password, 1, 0);
        zip.AddFile(text, c.compress);
        zip.AddFile(data, c.compress);
        zip.WriteDirectory();
        // The archive passes first, so the failure below can only come from the changed byte.
        zip.Verify();
        const TPkHeader& second = zip.Directory()[1].Header;
        // The entry's data follow the 30 fixed bytes, the 8 of "data.bin" and, with a password, an
        // AES extra field of 11 bytes.
        const std::int64_t start = second.Offset + 30 + 8 + (*c.password ? 11 : 0);
        if (c.at < 0) {
            zip.FlipByte(start + 20 + second.CSize / 2);
        } else {
            // In the first byte of deflate data the lowest bit marks the last block and the next
            // two give its type: 7 is a last block of type 3.
            zip.SetByte(start + c.at, 0x07);  // a block of the reserved type 3
        }
        Failure f = FailureOf([&] { zip.Verify(); });
        EXPECT_EQ(f.code, c.code) << c.password << c.compress;
        // The first entry is undamaged, so the message must name the second.
        EXPECT_EQ(f.message, L"Error verifying \"data.bin\"");
        if (c.code == 0x4104) {
            EXPECT_EQ(f.sysMessage, L"data error");  // zlib's text
        }
    }
}

// Data that cannot be read back fail the verification with the read's cause, encrypted or not.
TEST_F(ZipWriteTest, VerifyReportsAReadFailureWithItsCause) {
    std::wstring data = File(L"data.bin", test::Pattern(300000));
    for (const char* password : {"", "pw"}) {
        TestZip zip(Zip(), Base(), password, 1, 0);
        zip.AddFile(data, true);
        zip.WriteDirectory();
        // Set only once the archive is complete, so writing it is not disturbed. Half the
        // compressed size lies within the only entry's data.
        zip.FailReadsFrom(zip.Directory()[0].Header.CSize / 2);
        Failure f = FailureOf([&] { zip.Verify(); });
        // The password case must give the read error too, and not 0x410C, which would blame the
        // data for what the disk did.
        EXPECT_EQ(f.code, 0x4104u) << *password;
        EXPECT_EQ(f.sysMessage, L"bad spot") << *password;
    }
}

// Entries without data and a folder must pass beside real data, in a plain and in a password
// archive alike.
TEST_F(ZipWriteTest, VerifyOfEmptyEntriesAndMixedPasswordEntries) {
    std::wstring empty = File(L"empty.txt", {}), f = File(L"f.txt", test::Pattern(3000));
    CreateDirectoryW(dir_.File(L"folder").c_str(), nullptr);
    for (const char* password : {"", "pw"}) {
        TZipWrite zip(Zip(), Base(), password, 1, 0);
        zip.AddFile(empty, false);
        zip.AddDir(dir_.File(L"folder"));
        zip.AddFile(f, false);
        zip.AddStream(std::make_unique<rtl::MemoryStream>(test::Pattern(700)), L"s.bin", false);
        zip.WriteDirectory();
        int checked = 0;
        zip.SetOnVerifyProgress([&](TFileAction a, std::int64_t, bool) { checked += a == acZipVerify; });
        zip.Verify();
        // Four entries give five verify reports, so a further entry changes this number.
        EXPECT_EQ(checked, 5);
    }
}

// Adds nothing to the fixture; it only gives the tests of split archives a suite name of their
// own.
class ZipSplitTest : public ZipWriteTest {};

TEST_F(ZipSplitTest, LockedStoredSourceFailsWithOpenErrorAndCutsBack) {
    // The first file is larger than a segment, so the failed add must be cut back in an archive
    // that has already been split.
    std::wstring first = File(L"a.bin", test::Pattern(1500)), locked = File(L"locked.bin", test::Pattern(800));
    TZipWrite zip(Zip(), Base(), 1000, "", 0, 0);
    zip.AddFile(first, false);
    std::int64_t end = zip.FilePosition();
    // Share mode 0 keeps others from opening the file while this handle lives.
    w32::FileHandle lock(CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(lock);
    Failure f = FailureOf([&] { zip.AddFile(locked, false); });
    EXPECT_EQ(f.code, 0x4102u);
    EXPECT_FALSE(f.sysMessage.empty());
    // Failing to open a source leaves the archive usable, which the second attempt after the
    // release proves.
    EXPECT_FALSE(zip.ErrorFlag());
    EXPECT_EQ(zip.FilePosition(), end);
    lock.Reset();
    zip.AddFile(locked, false);
    zip.WriteDirectory();
    zip.Verify();
}

// The checksum of a stored file is taken before its data are copied, so the file can change in
// between. Rewriting its first 7 bytes keeps the size but not the checksum; shrinking it from 2500
// to 1200 bytes makes the data end early. Both fail the add as a read error.
TEST_F(ZipSplitTest, StoredSourceChangedAfterItsCrcFails) {
    enum Change { Rewrite, Shrink };
    for (Change change : {Rewrite, Shrink}) {
        std::wstring f = File(L"changing.bin", test::Pattern(2500));
        TZipWrite zip(Zip(), Base(), 1000, "", 0, 0);
        std::int64_t start = zip.FilePosition();
        zip.SetOnProgress([&](TFileAction a, std::int64_t count, bool) {
            // The change is made in the copy report with a negative count; acting on the later
            // ones would come too late for a clean "before the copy".
            if (a != acZipCopy || count >= 0) return;
            // Sharing is allowed for reading and writing, so this opening also works if another
            // handle to the file exists.
            w32::FileHandle h(CreateFileW(f.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(h);
            if (change == Shrink) {
                SetFilePointer(h.Get(), 1200, nullptr, FILE_BEGIN);
                SetEndOfFile(h.Get());
            } else {
                DWORD done;
                WriteFile(h.Get(), "changed", 7, &done, nullptr);
            }
        });
        Failure fail = FailureOf([&] { zip.AddFile(f, false); });
        EXPECT_EQ(fail.code, 0x4104u) << change;
        EXPECT_TRUE(zip.IsEmpty());
        (void)start;
    }
}

TEST_F(ZipSplitTest, GivingUpOnAFullDiskKeepsTheArchive) {
    std::wstring f = File(L"f.bin", test::Pattern(2500));
    TestZip zip(Zip(), Base(), 1000, "", 0, 0);
    // Too little for another segment, so the writer has to ask when the first one is full.
    zip.freeSpace = 10;
    int asked = 0;
    // Returning true gives up. The comparison holds on every call, so the counter only records how
    // often the question was asked, which must be once.
    zip.SetOnFullDisk([&] { return ++asked > 0; });
    Failure fail = FailureOf([&] { zip.AddFile(f, false); });
    EXPECT_EQ(fail.code, 0x4107u);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(zip.ErrorFlag());
    // The first segment was closed with the entry's start in it and not cut back.
    EXPECT_EQ(test::ReadFileBytes(zip.FileName()).size(), 1000u);
}

TEST_F(ZipSplitTest, SegmentsAreVerifiedDeletedAndRenamedTogether) {
    std::wstring f = File(L"f.bin", test::Pattern(2500)), g = File(L"g.bin", test::Pattern(900, 2));
    // Each block needs a full set of its own, since the first ends by deleting it. The 2500 stored
    // bytes at a limit of 1000 run through set.z01 and set.z02 into set.zip.
    auto make = [&] {
        auto zip = std::make_unique<TZipWrite>(Zip(L"set.zip"), Base(), 1000, "", 0, 0);
        zip->AddFile(f, false);
        zip->AddFile(g, true);
        zip->WriteDirectory();
        return zip;
    };
    {
        auto zip = make();
        zip->Verify();
        ASSERT_TRUE(test::FileExists(Zip(L"set.z02")));
        // Moved aside rather than deleted, so the set can be made whole again before the deletion
        // is tested.
        MoveFileW(Zip(L"set.z02").c_str(), Zip(L"gone.z02").c_str());
        Failure fail = FailureOf([&] { zip->Verify(); });
        EXPECT_EQ(fail.code, 0x4024u);
        // The missing segment holds part of f.bin, so the verification stops at that entry.
        EXPECT_EQ(fail.message, L"Error verifying \"f.bin\"");
        MoveFileW(Zip(L"gone.z02").c_str(), Zip(L"set.z02").c_str());
        zip->DeleteZipFile();
        for (const wchar_t* name : {L"set.zip", L"set.z01", L"set.z02"}) EXPECT_FALSE(test::FileExists(Zip(name)));
    }
    {
        auto zip = make();
        // Read before the renaming, so the comparison shows that the segment was moved and not
        // written anew.
        std::string z01 = test::ReadFileBytes(Zip(L"set.z01"));
        zip->RenameZipFile(Zip(L"moved.zip"));
        for (const wchar_t* name : {L"set.zip", L"set.z01", L"set.z02"}) EXPECT_FALSE(test::FileExists(Zip(name)));
        for (const wchar_t* name : {L"moved.zip", L"moved.z01", L"moved.z02"}) EXPECT_TRUE(test::FileExists(Zip(name)));
        EXPECT_EQ(test::ReadFileBytes(Zip(L"moved.z01")), z01);
    }
}

TEST_F(ZipWriteTest, WorkFilesAreUniqueUnsharedAndLeaveNothing) {
    std::wstring temp = dir_.File(L"temp");
    CreateDirectoryW(temp.c_str(), nullptr);
    {
        // Same folder and prefix, and both alive at once, so only a unique name keeps them apart.
        TTempWorkFile a(temp, L"szw"), b(temp, L"szw");
        EXPECT_NE(a.FileName(), b.FileName());
        // Even an opening that shares everything is refused, because the work file's own handle
        // shares nothing.
        EXPECT_FALSE(w32::FileHandle(CreateFileW(a.FileName().c_str(), GENERIC_READ,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                 OPEN_EXISTING, 0, nullptr)));
        EXPECT_EQ(CountFiles(temp), 2);
    }
    // Both files go with their objects at the end of the block.
    EXPECT_EQ(CountFiles(temp), 0);

    // Leftovers of fixed names from earlier runs do not matter; the deflated data of a large
    // encrypted entry go through the cipher straight into the archive, without a work file.
    test::WriteFileBytes(temp + L"\\encrypt.tmp", "old");
    test::WriteFileBytes(temp + L"\\zip.tmp", "old");
    // One byte more than 50 MiB (0x3200000).
    std::wstring big = File(L"big.bin", std::vector<std::uint8_t>(0x3200001, 0));
    TZipWrite zip(Zip(), Base(), "pw", 3, 0);
    zip.SetTempDir(temp);
    int most = 0;
    // Counted in every report, since a work file could be gone again once the add returns. The two
    // leftovers are the starting level: a work file would raise the highest count to 3, and 0
    // would mean that no report came.
    zip.SetOnProgress([&](TFileAction, std::int64_t, bool) { most = std::max(most, CountFiles(temp)); });
    zip.AddFile(big, true);
    EXPECT_EQ(most, 2);
    EXPECT_EQ(CountFiles(temp), 2);
    zip.WriteDirectory();
    zip.Verify();
}

}  // namespace
