// The gzip writer: the stored name's encoding, the result codes of short header and trailer
// writes, a source that grows, and encryption in the same pass as deflating (no work copy,
// cancel between buffers). The files themselves are checked by Python and gzip in
// gzip_interop.py.
#include <windows.h>

#include <gtest/gtest.h>

#include "suite/fileengine/crypto/AesLib.h"
#include "suite/fileengine/gzip/GZipThread.h"
#include "tests/suite/fileengine/CopyTestSupport.h"
#include "tests/suite/fileengine/StreamDoubles.h"
#include "tests/support/TestSupport.h"

namespace {

using test::Report;
using test::RunWorker;

TEST(GzipHeaderName, AnsiOnlyWhenLosslessElseUtf8) {
    const struct {
        std::wstring name;
        UINT codePage;
        std::uint8_t os;
        std::string bytes;
    } cases[] = {
        {L"B\u00fccher.txt", 1252, 0, "\x42\xfc\x63\x68\x65\x72.txt"},
        {L"M\u00fcller.txt", 1252, 0, "M\xfcller.txt"},
        // Windows-1251 has no "ü": UTF-8 instead of a look-alike.
        {L"M\u00fcller.txt", 1251, 11, "M\xc3\xbcller.txt"},
        {L"plain.txt", 1251, 0, "plain.txt"},
        {L"\u0416.txt", 1251, 11, "\xd0\x96.txt"},  // above U+00FF: always UTF-8
        {L"\u65e5\u672c.txt", 1252, 11, "\xe6\x97\xa5\xe6\x9c\xac.txt"},
        {L"", 1252, 0, ""},
    };
    for (const auto& c : cases) {
        std::string bytes;
        EXPECT_EQ(GzipHeaderName(c.name, c.codePage, bytes), c.os) << test::Narrow(c.name) << " " << c.codePage;
        EXPECT_EQ(bytes, c.bytes) << test::Narrow(c.name) << " " << c.codePage;
    }
}

// A stream that refuses the size patch at offset 16 (a short count), as a full disk might.
class RefusePatchStream : public rtl::MemoryStream {
public:
    std::size_t Write(const void* buffer, std::size_t count) override {
        if (Position() == 16) return 0;
        return rtl::MemoryStream::Write(buffer, count);
    }
};

class HeaderProbe : public TGZipThread {
public:
    HeaderProbe(rtl::Stream& dest, bool trailer, std::int64_t uTotal = 0, std::int64_t cTotal = 0)
        : TGZipThread(L"x", L"y", nullptr, 4096), dest_(dest), trailer_(trailer) {
        uTotal_ = uTotal;
        cTotal_ = cTotal;
    }
    ~HeaderProbe() override { WaitFor(); }

protected:
    std::uint32_t RunJob() override {
        if (std::uint32_t err = WriteGzipHeader(dest_, L"name.txt", 0, -1)) return err;
        return trailer_ ? WriteGzipTrailer(dest_, 0) : 0;
    }

private:
    rtl::Stream& dest_;
    bool trailer_;
};

TEST(GZipThread, ShortHeaderAndTrailerWritesFailWithLowDiskSpace) {
    {
        test::FailingStream dest(20, 0);
        HeaderProbe probe(dest, false);
        RunWorker(probe);
        EXPECT_EQ(probe.ErrorCode(), 0x2107);
    }
    {
        test::FailingStream dest(20, 5);
        HeaderProbe probe(dest, false);
        RunWorker(probe);
        EXPECT_EQ(probe.ErrorCode(), 0x2105);
    }
    {
        RefusePatchStream dest;
        HeaderProbe probe(dest, true);
        RunWorker(probe);
        EXPECT_EQ(probe.ErrorCode(), 0x2107);
    }
    {
        // Sizes past 4 GiB: ISIZE keeps the low 32 bits, the subfield the whole values.
        rtl::MemoryStream dest;
        HeaderProbe probe(dest, true, 0x140000003ll, 0x100000010ll);
        RunWorker(probe);
        EXPECT_EQ(probe.ErrorCode(), 0);
        const auto& b = dest.Data();
        ASSERT_EQ(b.size(), 32u + 9 + 8);
        EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 16, b.begin() + 32),
                  test::FromHex("1000000001000000 0300004001000000"));
        EXPECT_EQ(std::vector<std::uint8_t>(b.end() - 4, b.end()), test::FromHex("03000040"));
    }
}

TEST(GZipThread, ASourceThatGrowsWhileCompressedFails) {
    test::TempDir dir;
    const std::wstring src = dir.File(L"log.txt"), dst = dir.File(L"log.txt.gz");
    auto data = test::Pattern(300000);
    test::WriteFileBytes(src, std::string(data.begin(), data.end()));
    TGZipThread gz(src, dst, nullptr, 65536);
    bool grown = false;
    RunWorker(gz, [&](const Report& r) {
        if (grown || r.count <= 0) return;
        HANDLE h = CreateFileW(src.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        DWORD done = 0;
        WriteFile(h, "more lines\r\n", 12, &done, nullptr);
        CloseHandle(h);
        grown = true;
    });
    EXPECT_EQ(gz.ErrorCode(), 0x2104);
}

TEST(GZipThread, AnExistingDestinationIsNotReplacedWithoutOverwrite) {
    test::TempDir dir;
    test::WriteFileBytes(dir.File(L"a.txt"), "data");
    test::WriteFileBytes(dir.File(L"a.txt.gz"), "older archive");
    TGZipThread gz(dir.File(L"a.txt"), dir.File(L"a.txt.gz"), nullptr, 4096);
    RunWorker(gz);
    EXPECT_EQ(gz.ErrorCode(), 0x2101);
    EXPECT_EQ(test::ReadFileBytes(dir.File(L"a.txt.gz")), "older archive");
}

// The deflated data go through the cipher straight into the gzip file: no work copy appears,
// whatever the size, and a cancel stops the job between buffers.
TEST(GZipThread, EncryptionNeedsNoWorkFileAndStopsOnCancel) {
    test::TempDir dir, work;
    const std::wstring src = dir.File(L"big.bin"), dst = dir.File(L"big.bin.gz");
    test::WriteFileBytes(src, std::string(8 << 20, 'z'));
    TEncryption cipher("secret", 3, 0);
    TGZipThread gz(src, dst, &cipher, 1 << 20);
    gz.SetCompressionLevel(zcFastest);
    gz.SetTempDir(work.Path());
    std::size_t filesSeen = 0;
    auto reports = RunWorker(gz, [&](const Report& r) {
        filesSeen += test::FolderNames(work.Path()).size();
        if (r.count == 4 << 20) gz.CancelThread();
    });
    EXPECT_EQ(filesSeen, 0u);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0].action, acCompress);
    for (const auto& r : reports) EXPECT_TRUE(r.onMainThread);
    EXPECT_EQ(gz.ErrorCode(), 0x2080);
}

}  // namespace
