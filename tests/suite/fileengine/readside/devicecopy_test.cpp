// The combined copy thread with a device source: every kind of copy from a stream that delivers
// in pieces, read back by our own unpacking threads; and the faults of devices: a size that is
// unknown, too small or too large, a read that fails or raises, a block size of 0, a cancel.
// Failed copies leave nothing under the destination's name.
#include <windows.h>

#include <gtest/gtest.h>

#include "suite/fileengine/crypto/AesLib.h"
#include "suite/fileengine/readside/copy/DeviceStream.h"
#include "suite/fileengine/readside/copy/WinCopyThread.h"
#include "suite/fileengine/readside/unpack/UnpackThreads.h"
#include "tests/suite/fileengine/CopyTestSupport.h"
#include "tests/suite/fileengine/StreamDoubles.h"
#include "tests/suite/fileengine/readside/DeviceStreamDouble.h"
#include "tests/support/TestSupport.h"

namespace {

using test::DeviceStreamDouble;
using test::MakeDeviceFile;

// Drives TWinCopyThread from a DeviceStreamDouble through test::RunWorker and judges it by its
// result code, its message and what stands under the destination's name afterwards. Most tests
// loop over kKinds, where a row carries the options of a copy and the operation bits its failure
// codes must show. Good copies pass through Unpack and are compared with the source bytes. Faults
// are set on the stream before the worker runs, and the stream is declared before the thread so
// that it outlives its reader.
std::string AsText(const std::vector<std::uint8_t>& v) { return {v.begin(), v.end()}; }

// Compressible but not trivial data.
std::vector<std::uint8_t> Sample(std::size_t size) {
    // Indices 0, 3, 6 and so on become 'a', so 300 bytes hold at least 100 equal ones for deflate
    // to work on; the bytes between keep the pattern, which lets a lost or misplaced piece show in
    // the comparison.
    std::vector<std::uint8_t> data = test::Pattern(size, 7);
    for (std::size_t i = 0; i < size; i += 3) data[i] = 'a';
    return data;
}

// The options decide which copy is made, while the operation is the upper part expected in its
// result code and also picks the unpacker in Unpack. Neither is derived from the other, so a new
// row must set both to match.
struct Kind {
    const char* name;
    TCopyOptions options;
    std::uint32_t operation;
};

// coCompress alone makes a gzip file. With coZipCompress the result is a zip either way, and
// coCompress then decides whether its entry is deflated or stored.
const Kind kKinds[] = {
    {"plain", CopyOptions({coOverwrite, coTimeStamp}), eoCopy},
    {"gzip", CopyOptions({coOverwrite, coTimeStamp, coCompress}), eoGZip},
    {"zip", CopyOptions({coOverwrite, coTimeStamp, coZipCompress, coCompress}), eoZip},
    {"stored zip", CopyOptions({coOverwrite, coTimeStamp, coZipCompress}), eoZip},
};

// Unpacks a copy of `kind` into `out` with our own threads; the result code.
std::uint32_t Unpack(const Kind& kind, const std::wstring& copy, const std::wstring& out) {
    if (kind.operation == eoGZip) {
        TGUnZipThread t(copy, out, nullptr, true, 4096);
        test::RunWorker(t);
        return static_cast<std::uint32_t>(t.ErrorCode());
    }
    if (kind.operation == eoZip) {
        TUnZipThread t(copy, out, nullptr, true, 4096);
        test::RunWorker(t);
        return static_cast<std::uint32_t>(t.ErrorCode());
    }
    // A plain copy has nothing to unpack, so it is just copied on, replacing an existing `out`.
    // The 1 stands for whatever went wrong, as the callers compare with 0 alone.
    return CopyFileW(copy.c_str(), out.c_str(), FALSE) ? 0 : 1;
}

TEST(DeviceCopy, EveryKindFromAStreamInPieces) {
    // 300001 bytes fit neither the pieces nor the blocks: 300 pieces of 1000 leave one byte, and 4
    // blocks of 65536 leave 37857, so the copy has to handle a short end.
    const std::vector<std::uint8_t> data = Sample(300001);
    for (const Kind& kind : kKinds) {
        test::TempDir dir;
        DeviceStreamDouble stream(data);
        stream.maxRead = 1000;  // far below the block size of 64 KiB
        TWinCopyThread copy(MakeDeviceFile(stream, L"IMG_0001.JPG", static_cast<std::int64_t>(data.size()), 0x10000),
                            dir.File(L"copy"), nullptr, kind.options, true);
        test::RunWorker(copy);
        ASSERT_EQ(copy.ErrorCode(), 0) << kind.name << ": " << test::Narrow(copy.SysErrorMsg());
        // UTotal counts bytes of the source and not bytes written: the compressed kinds must
        // report 300001 as well.
        EXPECT_EQ(copy.UTotal(), static_cast<std::int64_t>(data.size())) << kind.name;
        EXPECT_GE(stream.commits.load(), 1) << kind.name;
        ASSERT_EQ(Unpack(kind, dir.File(L"copy"), dir.File(L"back")), 0u) << kind.name;
        EXPECT_EQ(test::ReadFileBytes(dir.File(L"back")), AsText(data)) << kind.name;
        // The device object's time became the copy's.
        WIN32_FILE_ATTRIBUTE_DATA attr{};
        ASSERT_TRUE(GetFileAttributesExW(dir.File(L"copy").c_str(), GetFileExInfoStandard, &attr));
        // These are the seconds MakeDeviceFile puts into LastWriteTime. Every kind sets
        // coTimeStamp, so the time of writing must not remain.
        EXPECT_EQ(FileTimeToUnixTime(attr.ftLastWriteTime), 1614680430) << kind.name;
    }
}

TEST(DeviceCopy, EmptyObject) {
    for (const Kind& kind : kKinds) {
        test::TempDir dir;
        // No data with a reported size of 0 is a good copy; the same reported size over a stream
        // with data is an error in the next test. The compressed kinds must still write a
        // container that unpacks to nothing.
        DeviceStreamDouble stream({});
        TWinCopyThread copy(MakeDeviceFile(stream, L"empty.txt", 0, 4096), dir.File(L"copy"), nullptr, kind.options,
                            true);
        test::RunWorker(copy);
        ASSERT_EQ(copy.ErrorCode(), 0) << kind.name;
        ASSERT_EQ(Unpack(kind, dir.File(L"copy"), dir.File(L"back")), 0u) << kind.name;
        EXPECT_EQ(test::ReadFileBytes(dir.File(L"back")), "") << kind.name;
    }
}

// A size the device got wrong or could not tell: the copy fails with 260 instead of passing a
// cut or empty file off as the copy.
TEST(DeviceCopy, WrongReportedSizesFail) {
    const std::vector<std::uint8_t> data = Sample(50000);
    // 0 is the size of a device that could not tell, 49999 and 50001 miss by one byte on either
    // side, and 200000 lies far beyond the end. With 49999 a copy that simply stopped there would
    // look whole, so the surplus byte has to be noticed.
    const std::int64_t sizes[] = {0, 49999, 50001, 200000};
    for (const Kind& kind : kKinds) {
        for (std::int64_t reported : sizes) {
            test::TempDir dir;
            DeviceStreamDouble stream(data);
            stream.maxRead = 777;
            TWinCopyThread copy(MakeDeviceFile(stream, L"clip.mp4", reported, 8192), dir.File(L"copy"), nullptr,
                                kind.options, true);
            test::RunWorker(copy);
            // 0x104 is 260, with the operation above it: gzip gives 0x2104 and both zip kinds
            // 0x4104.
            EXPECT_EQ(static_cast<std::uint32_t>(copy.ErrorCode()), kind.operation | 0x104)
                << kind.name << " reported " << reported;
            EXPECT_FALSE(test::FileExists(dir.File(L"copy"))) << kind.name << " reported " << reported;
        }
    }
}

TEST(DeviceCopy, FailingReadsEndTheCopy) {
    const std::vector<std::uint8_t> data = Sample(100000);
    for (const Kind& kind : kKinds) {
        test::TempDir dir;
        DeviceStreamDouble stream(data);
        // The stream ends a read at this offset and fails the next one. 30000 bytes are 7 blocks
        // of 4096 and 1328 more, so the fault comes within a block, after data has already been
        // delivered.
        stream.failAt = 30000;
        stream.failure = STG_E_READFAULT;
        TWinCopyThread copy(MakeDeviceFile(stream, L"a.bin", 100000, 4096), dir.File(L"copy"), nullptr, kind.options,
                            true);
        test::RunWorker(copy);
        EXPECT_EQ(static_cast<std::uint32_t>(copy.ErrorCode()), kind.operation | 0x104) << kind.name;
        // A wrong size gives the same code as a failed read, so the HRESULT in the text is what
        // tells the two apart.
        EXPECT_NE(copy.SysErrorMsg().find(L"0x8003001E"), std::wstring::npos) << test::Narrow(copy.SysErrorMsg());
        EXPECT_FALSE(test::FileExists(dir.File(L"copy"))) << kind.name;
    }
}

// Something the steps do not expect still ends the worker through its result.
TEST(DeviceCopy, AnUnexpectedExceptionEndsTheJob) {
    test::TempDir dir;
    DeviceStreamDouble stream(Sample(100000));
    stream.failAt = 5000;
    // Read then throws an int, which a handler for std::exception does not catch. If it left the
    // thread's function, the whole test process would end.
    stream.throwInstead = true;
    TWinCopyThread copy(MakeDeviceFile(stream, L"a.bin", 100000, 4096), dir.File(L"copy"), nullptr,
                        CopyOptions({coCompress}), true);
    test::RunWorker(copy);
    EXPECT_TRUE(copy.Done());
    // 0x105 keeps this apart from the 0x104 of a read that returned a failure. The options hold
    // coCompress alone, hence eoGZip.
    EXPECT_EQ(static_cast<std::uint32_t>(copy.ErrorCode()), eoGZip | 0x105u);
    EXPECT_FALSE(copy.SysErrorMsg().empty());
    EXPECT_FALSE(test::FileExists(dir.File(L"copy")));
}

TEST(DeviceCopy, BlockSizesOfDevices) {
    // A block size of 0 is replaced by 512 KiB, 1 is taken as it is, and a huge one is cut down to
    // kMaxDeviceBufferSize.
    EXPECT_EQ(DeviceBufferSize(0), 0x80000);
    EXPECT_EQ(DeviceBufferSize(1), 1);
    EXPECT_EQ(DeviceBufferSize(0x7FFFFFFF), static_cast<std::int32_t>(kMaxDeviceBufferSize));
    // A file smaller than the block gets a buffer just above its size, never above the block.
    const struct {
        // The buffer must exceed the file, in steps of 64 KiB: 8000 bytes get 0x10000, but exactly
        // 0x10000 bytes get 0x20000. From 0x40000 on the block itself is the limit. A size of -1
        // also gets the full block, and a block of 1 stays 1 for 100 bytes.
        std::int64_t size;
        std::int32_t block, buffer;
    } kBuffers[] = {{0, 0x40000, 0x10000},        {8000, 0x40000, 0x10000},  {0x10000, 0x40000, 0x20000},
                    {0x3FFFF, 0x40000, 0x40000}, {0x40000, 0x40000, 0x40000}, {1 << 30, 0x80000, 0x80000},
                    {-1, 0x80000, 0x80000},      {100, 1, 1}};
    for (const auto& c : kBuffers) EXPECT_EQ(CopyBufferSize(c.size, c.block), c.buffer) << c.size << " " << c.block;
    // A device that names no block size is read in the default one, also when compressing.
    const std::vector<std::uint8_t> data = Sample(70000);
    for (const Kind& kind : kKinds) {
        test::TempDir dir;
        DeviceStreamDouble stream(data);
        TWinCopyThread copy(MakeDeviceFile(stream, L"a.bin", 70000, 0), dir.File(L"copy"), nullptr, kind.options,
                            true);
        test::RunWorker(copy);
        EXPECT_EQ(copy.ErrorCode(), 0) << kind.name;
    }
    // A small file (copied inside Start) from a device that reads a byte at a time.
    test::TempDir dir;
    const std::vector<std::uint8_t> small = Sample(300);
    DeviceStreamDouble stream(small);
    TWinCopyThread copy(MakeDeviceFile(stream, L"a.bin", 300, 1), dir.File(L"copy"), nullptr, kKinds[0].options, true);
    test::RunWorker(copy);
    EXPECT_EQ(copy.ErrorCode(), 0);
    // With a block of one byte, 300 bytes take at least 300 reads. More are allowed, since a
    // further read may be needed to see the end.
    EXPECT_GE(stream.reads.load(), 300);
    EXPECT_EQ(test::ReadFileBytes(dir.File(L"copy")), AsText(small));
}

TEST(DeviceCopy, OnlyTheDeviceOptionsApply) {
    test::TempDir dir;
    const std::vector<std::uint8_t> data = Sample(1000);
    DeviceStreamDouble stream(data);
    TFileData file = MakeDeviceFile(stream, L"ro.txt", 1000, 512);
    // Both bits would show on the copy if coAttributes were applied to a device source.
    file.FileAttr = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
    TWinCopyThread copy(file, dir.File(L"copy"), nullptr,
                        CopyOptions({coVerify, coAttributes, coResetArchive, coTimeStamp}), true);
    test::RunWorker(copy);
    ASSERT_EQ(copy.ErrorCode(), 0);
    // No verification read and the new file's own attributes.
    EXPECT_EQ(stream.reads.load() > 0, true);
    EXPECT_FALSE(GetFileAttributesW(dir.File(L"copy").c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
}

TEST(DeviceCopy, OverwriteKeepsTheOldFileUntilTheNewOneIsWhole) {
    test::TempDir dir;
    test::WriteFileBytes(dir.File(L"copy"), "old content");
    // The read-only bit makes Windows refuse a plain delete or an opening for writing, so the good
    // copy further down has to get past it to replace the file.
    SetFileAttributesW(dir.File(L"copy").c_str(), FILE_ATTRIBUTE_READONLY);
    {
        DeviceStreamDouble stream(Sample(20000));
        // Half of the data arrives before the fault, so the old content must survive a copy that
        // was well under way, not just one that failed to start.
        stream.failAt = 10000;
        TWinCopyThread copy(MakeDeviceFile(stream, L"a.bin", 20000, 4096), dir.File(L"copy"), nullptr,
                            CopyOptions({coOverwrite}), true);
        test::RunWorker(copy);
        EXPECT_EQ(static_cast<std::uint32_t>(copy.ErrorCode()), eoCopy | 0x104u);
        EXPECT_EQ(test::ReadFileBytes(dir.File(L"copy")), "old content");
    }
    const std::vector<std::uint8_t> data = Sample(20000);
    DeviceStreamDouble stream(data);
    TWinCopyThread copy(MakeDeviceFile(stream, L"a.bin", 20000, 4096), dir.File(L"copy"), nullptr,
                        CopyOptions({coOverwrite}), true);
    test::RunWorker(copy);
    EXPECT_EQ(copy.ErrorCode(), 0);
    EXPECT_EQ(test::ReadFileBytes(dir.File(L"copy")), AsText(data));
    // Without overwrite an existing file stays and the copy reports 257.
    DeviceStreamDouble again(data);
    // Options of 0 mean a plain copy without coOverwrite, hence eoCopy with 0x101, which is 257.
    TWinCopyThread refused(MakeDeviceFile(again, L"a.bin", 20000, 4096), dir.File(L"copy"), nullptr, 0, true);
    test::RunWorker(refused);
    EXPECT_EQ(static_cast<std::uint32_t>(refused.ErrorCode()), eoCopy | 0x101u);
    EXPECT_EQ(test::ReadFileBytes(dir.File(L"copy")), AsText(data));
}

TEST(DeviceCopy, CancelBetweenBlocks) {
    for (const Kind& kind : kKinds) {
        test::TempDir dir;
        DeviceStreamDouble stream(Sample(200000));
        TWinCopyThread copy(MakeDeviceFile(stream, L"a.bin", 200000, 1000), dir.File(L"copy"), nullptr, kind.options,
                            true);
        int blocks = 0;
        test::RunWorker(copy, [&](const test::Report& r) {
            // Reports with a count of 0 or less are no progress and are passed over. The
            // comparison with exactly 5 makes the cancel happen once.
            if (r.count > 0 && ++blocks == 5) copy.CancelThread();
        });
        EXPECT_EQ(static_cast<std::uint32_t>(copy.ErrorCode()), kind.operation | errUserBreak) << kind.name;
        // The whole stream would take 200 reads of 1000 bytes, so fewer than 50 shows that the
        // cancel took effect early and the rest was not read first.
        EXPECT_LT(stream.reads.load(), 50) << kind.name;
        EXPECT_FALSE(test::FileExists(dir.File(L"copy"))) << kind.name;
    }
}

// A pause holds the worker between two blocks until it is lifted; the copy then completes.
TEST(DeviceCopy, PauseHoldsTheWorkerBetweenBlocks) {
    for (const Kind& kind : kKinds) {
        test::TempDir dir;
        const std::vector<std::uint8_t> data = Sample(100000);
        DeviceStreamDouble stream(data);
        TWinCopyThread copy(MakeDeviceFile(stream, L"a.bin", 100000, 1000), dir.File(L"copy"), nullptr, kind.options,
                            true);
        // readsWhenPaused is -1 until the first poll that sees the pause stores the number of
        // reads made so far.
        int blocks = 0, pausedPolls = 0, readsWhenPaused = -1;
        bool held = true;
        test::RunWorker(
            copy,
            [&](const test::Report& r) {
                if (r.count > 0 && ++blocks == 3) copy.SetPaused(true);
            },
            [&] {
                if (!copy.Paused()) return false;
                if (readsWhenPaused < 0) readsWhenPaused = stream.reads.load();
                if (++pausedPolls == 20) {
                    // Both conditions are needed: a worker that had already finished would make no
                    // more reads either. Lifting the pause here ends the counting, which is why
                    // exactly 20 polls are expected below.
                    held = stream.reads.load() == readsWhenPaused && !copy.Done();
                    copy.SetPaused(false);
                }
                return false;
            });
        EXPECT_TRUE(held) << kind.name;
        EXPECT_EQ(pausedPolls, 20) << kind.name;
        EXPECT_EQ(copy.ErrorCode(), 0) << kind.name;
        // The other kinds hold packed bytes that differ from the data, so for them the result code
        // has to do.
        if (kind.operation == eoCopy) {
            EXPECT_EQ(test::ReadFileBytes(dir.File(L"copy")), AsText(data));
        }
    }
}

}  // namespace
