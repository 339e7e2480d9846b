// The zlib streams: finishing that reports a failed write, reads that survive short sources and
// rewinds, and the stream operations each kind refuses. Python's zlib checks the bytes
// (zlib_interop.py).
#include <windows.h>
#include <process.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/runtime/files/FileStream.h"
#include "suite/fileengine/streams/ZlibStreams.h"
#include "tests/support/TestSupport.h"
#include "tests/suite/fileengine/StreamDoubles.h"

namespace {

using Data = std::vector<std::uint8_t>;

Data Compress(const Data& plain, int bits = -15) {
    rtl::MemoryStream dest;
    TZCompressionStream z(dest, zcDefault, bits);
    z.WriteBuffer(plain.data(), plain.size());
    z.Finish();
    return dest.Data();
}

Data ReadAll(rtl::Stream& z, std::size_t piece = 4096) {
    Data out, buffer(piece);
    for (;;) {
        std::size_t got = z.Read(buffer.data(), buffer.size());
        out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
        if (got < buffer.size()) return out;
    }
}

Data Text(std::size_t size) {
    Data out;
    for (std::size_t i = 0; out.size() < size; ++i) {
        std::string line = "entry " + std::to_string(i) + " of the daily log\r\n";
        out.insert(out.end(), line.begin(), line.end());
    }
    out.resize(size);
    return out;
}

// A failure of the last write must reach the caller: the output would be a truncated entry.
TEST(ZCompressionStream, FinishRaisesWhenTheLastWriteFails) {
    Data plain = Text(5000);
    {
        test::FaultyStream dest;
        dest.capacity = 10;  // the compressed data need more
        TZCompressionStream z(dest, zcDefault, -15);
        z.WriteBuffer(plain.data(), plain.size());
        try {
            z.Finish();
            ADD_FAILURE() << "Finish succeeded on a full destination";
        } catch (const zlibex::EWriteFileStreamError& e) {
            EXPECT_EQ(e.ErrorCode(), 112u);
            EXPECT_NE(e.Message().find(L" (0x00000070)"), std::wstring::npos);
        }
    }
    {
        test::FaultyStream dest;
        dest.failWrites = true;
        TZCompressionStream z(dest, zcMax, 15);
        z.WriteBuffer(plain.data(), plain.size());
        EXPECT_THROW(z.Finish(), zlibex::EWriteFileStreamError);
    }
    // Without Finish the destructor only releases zlib's state: it neither writes nor raises.
    rtl::MemoryStream dest;
    { TZCompressionStream z(dest); z.WriteBuffer(plain.data(), plain.size()); }
    EXPECT_EQ(dest.Size(), 0);
}

// A file destination is written through its handle: the failure carries the Windows code.
TEST(ZCompressionStream, HandleDestinationsReportTheWindowsCode) {
    test::TempDir dir;
    test::WriteFileBytes(dir.File(L"entry.z"), "");
    rtl::FileStream readOnly(dir.File(L"entry.z"), rtl::fmOpenRead);
    TZCompressionStream z(readOnly, zcDefault, -15);
    Data plain = Text(1000);
    z.WriteBuffer(plain.data(), plain.size());
    try {
        z.Finish();
        ADD_FAILURE() << "Finish succeeded on a read-only handle";
    } catch (const zlibex::EWriteFileStreamError& e) {
        EXPECT_EQ(e.ErrorCode(), static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
        EXPECT_NE(e.Message().find(L" (0x00000005)"), std::wstring::npos) << test::Narrow(e.Message());
    }

    rtl::FileStream file(dir.File(L"good.z"), rtl::fmCreate);
    TZCompressionStream good(file, zcDefault, -15);
    good.WriteBuffer(plain.data(), plain.size());
    good.Finish();
    file.SetPosition(0);
    TZDecompressionStream back(file, 0, -15);
    EXPECT_EQ(ReadAll(back), plain);
}

TEST(ZCompressionStream, WritesFullBuffersWhileWritingAndTheRestAtFinish) {
    Data plain = test::Pattern(200000);
    test::FaultyStream dest;
    TZCompressionStream z(dest, zcFastest, -15);
    z.WriteBuffer(plain.data(), plain.size());
    EXPECT_GT(dest.Size(), 0);
    EXPECT_EQ(dest.Size() % 65536, 0);
    EXPECT_EQ(z.Position(), 200000);
    z.Finish();
    EXPECT_GT(dest.Size(), 200000);  // incompressible data grow a little

    dest.SetPosition(0);
    TZDecompressionStream back(dest, 0, -15);
    EXPECT_EQ(ReadAll(back), plain);

    test::FaultyStream full;
    full.capacity = 70000;
    TZCompressionStream failing(full, zcFastest, -15);
    EXPECT_THROW(failing.WriteBuffer(plain.data(), plain.size()), zlibex::EWriteFileStreamError);
}

TEST(ZCompressionStream, RefusesReadsAndSeeksAndReportsItsRate) {
    rtl::MemoryStream dest;
    TZCompressionStream z(zcMax, dest);
    EXPECT_EQ(z.CompressionRate(), 0.0f);
    Data zeros(100000);
    z.WriteBuffer(zeros.data(), zeros.size());
    std::uint8_t byte;
    EXPECT_THROW(z.Read(&byte, 1), EZCompressionError);
    EXPECT_THROW(z.Seek(0, rtl::SeekOrigin::Begin), EZCompressionError);
    EXPECT_THROW(z.Seek(1, rtl::SeekOrigin::Current), EZCompressionError);
    z.Finish();
    EXPECT_GT(z.CompressionRate(), 99.0f);
    EXPECT_THROW(z.Write(zeros.data(), 1), EZCompressionError);
}

// Another user of the destination may move it between writes; the data still come out whole.
TEST(ZCompressionStream, ContinuesWhereItLeftTheDestination) {
    Data plain = Text(100000);
    rtl::MemoryStream dest;
    dest.WriteBuffer("HEAD", 4);
    TZCompressionStream z(dest, zcDefault, -15);
    z.WriteBuffer(plain.data(), 50000);
    dest.SetPosition(0);
    z.WriteBuffer(plain.data() + 50000, 50000);
    z.Finish();
    dest.SetPosition(4);
    TZDecompressionStream back(dest, 0, -15);
    EXPECT_EQ(ReadAll(back), plain);
}

// Streams in a row on one thread reuse one deflate state: each output must be what a fresh
// state gives (zlib itself, same settings), whatever the stream before used or left unfinished.
TEST(ZCompressionStream, StreamsInARowEachGiveAFreshStatesBytes) {
    struct Step {
        TZCompressionLevel level;
        int bits;
        std::size_t size;
        bool finish;
    } steps[] = {
        {zcDefault, -15, 70000, true}, {zcDefault, -15, 3000, true}, {zcMax, -15, 5000, true},
        {zcDefault, 15, 4000, true},   {zcDefault, -15, 90000, false}, {zcDefault, -15, 2500, true},
        {zcFastest, -15, 6000, true},
    };
    const int levels[] = {0, 1, Z_DEFAULT_COMPRESSION, 9};
    std::size_t seed = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(seed);
        Data plain = Text(step.size + seed++);
        rtl::MemoryStream dest;
        {
            TZCompressionStream z(dest, step.level, step.bits);
            z.WriteBuffer(plain.data(), plain.size());
            if (step.finish) z.Finish();
        }
        if (!step.finish) continue;
        z_stream fresh{};
        ASSERT_EQ(deflateInit2(&fresh, levels[step.level], Z_DEFLATED, step.bits, 8, Z_DEFAULT_STRATEGY), Z_OK);
        Data expected(deflateBound(&fresh, static_cast<uLong>(plain.size())));
        fresh.next_in = plain.data();
        fresh.avail_in = static_cast<uInt>(plain.size());
        fresh.next_out = expected.data();
        fresh.avail_out = static_cast<uInt>(expected.size());
        ASSERT_EQ(deflate(&fresh, Z_FINISH), Z_STREAM_END);
        expected.resize(fresh.total_out);
        deflateEnd(&fresh);
        EXPECT_EQ(dest.Data(), expected);
    }
}

// Ends the program with `text` on stderr, without touching the heap (gtest's report would).
[[noreturn]] void EndWithoutHeap(const char* text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(lstrlenA(text)), &written, nullptr);
    TerminateProcess(GetCurrentProcess(), 3);
    ExitProcess(3);
}

// Compression states outlive their streams and threads come and go (pooled workers leave when
// idle): threads that compressed side by side and then ended leave the process heap whole, and
// the states they kept still compress correctly on the main thread. The heap is checked from a
// plain thread with a time limit, since a heap lock left held by a dead thread blocks for good.
TEST(ZCompressionStream, ThreadsThatCompressedAndEndedLeaveTheHeapWhole) {
    const Data plain = Text(20000);
    const Data expected = Compress(plain);
    for (int round = 0; round < 20; ++round) {
        std::vector<HANDLE> threads;
        for (int k = 0; k < 6; ++k) {
            auto body = [](void* arg) -> unsigned {
                const Data& data = *static_cast<const Data*>(arg);
                for (int i = 0; i < 3; ++i) Compress(data, i == 1 ? 15 : -15);
                return 0;
            };
            auto h = reinterpret_cast<HANDLE>(
                _beginthreadex(nullptr, 0, body, const_cast<Data*>(&plain), 0, nullptr));
            ASSERT_NE(h, nullptr);
            threads.push_back(h);
        }
        if (WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, 120000) != WAIT_OBJECT_0)
            EndWithoutHeap("threads that compressed did not end (the process heap stays locked)\n");
        for (HANDLE h : threads) CloseHandle(h);
    }
    auto check = [](void*) -> DWORD {
        void* probe = HeapAlloc(GetProcessHeap(), 0, 4096);
        const BOOL whole = HeapValidate(GetProcessHeap(), 0, nullptr);
        HeapFree(GetProcessHeap(), 0, probe);
        return whole ? 1 : 0;
    };
    HANDLE checker = CreateThread(nullptr, 0, check, nullptr, 0, nullptr);
    ASSERT_NE(checker, nullptr);
    if (WaitForSingleObject(checker, 60000) != WAIT_OBJECT_0)
        EndWithoutHeap("the process heap stays locked after threads ended\n");
    DWORD whole = 0;
    GetExitCodeThread(checker, &whole);
    CloseHandle(checker);
    EXPECT_EQ(whole, 1u);
    EXPECT_EQ(Compress(plain), expected);
}

// The limit counts the bytes that arrived, and a rewind restores it.
TEST(ZDecompressionStream, ShortReadsAndRewindsKeepTheWholeData) {
    Data plain = Text(300000);
    Data packed = Compress(plain);
    Data source = packed;
    source.insert(source.end(), 5000, 0xEE);  // whatever follows in the archive
    test::FaultyStream in(source);
    in.maxRead = 7;
    TZDecompressionStream z(in, static_cast<std::int64_t>(packed.size()), -15);
    EXPECT_EQ(ReadAll(z, 1000), plain);
    EXPECT_EQ(in.Position(), static_cast<std::int64_t>(packed.size()));

    EXPECT_EQ(z.Seek(0, rtl::SeekOrigin::Begin), 0);
    EXPECT_EQ(ReadAll(z, 65536 * 3), plain);
    EXPECT_EQ(in.Position(), static_cast<std::int64_t>(packed.size()));
}

TEST(ZDecompressionStream, SeeksForwardOnlyAndRefusesWrites) {
    Data plain = Text(50000);
    Data packed = Compress(plain, 15);
    rtl::MemoryStream in(packed);
    TZDecompressionStream z(in);
    EXPECT_EQ(z.Seek(100, rtl::SeekOrigin::Current), 100);
    std::uint8_t byte;
    ASSERT_EQ(z.Read(&byte, 1), 1u);
    EXPECT_EQ(byte, plain[100]);
    EXPECT_EQ(z.Seek(20000, rtl::SeekOrigin::Begin), 20000);
    EXPECT_EQ(z.Seek(50, rtl::SeekOrigin::Begin), 20000);  // behind: nothing moves
    EXPECT_EQ(z.Seek(0, rtl::SeekOrigin::End), 50000);
    EXPECT_THROW(z.Seek(-1, rtl::SeekOrigin::Current), EZDecompressionError);
    EXPECT_THROW(z.Write(&byte, 1), EZDecompressionError);

    rtl::MemoryStream bad(test::Bytes("\x78\x9c not deflate data at all"));
    TZDecompressionStream broken(bad);
    EXPECT_THROW(ReadAll(broken), EZDecompressionError);
}

}  // namespace
