// The combined copy thread with a file source: every kind of copy with read-back verification,
// unpacked again by our threads; encrypted copies, encrypted gzip files and AES zip entries;
// damaged input (a tampered encrypted copy, a truncated archive, a data descriptor, an entry
// longer than its headers declare) gives its result and leaves no file and no decrypted data
// behind; targets that take fewer bytes than given; the retries of the verification's
// reopening; the block comparison.
#include <windows.h>

#include <gtest/gtest.h>

#include "suite/fileengine/crypto/AesLib.h"
#include "suite/fileengine/readside/copy/WinCopyThread.h"
#include "suite/fileengine/readside/unpack/UnpackThreads.h"
#include "tests/suite/fileengine/CopyTestSupport.h"
#include "tests/suite/fileengine/StreamDoubles.h"
#include "tests/suite/fileengine/ZipTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Drives TWinCopyThread from files and hands its output to the project's own unpacking threads, so
// that writer and readers are checked against each other. kJobs pairs option sets with the
// operation bits, by which UnpackFile picks the reader. Most tests of damaged input make a good
// copy first, change its bytes on disk and expect a certain code and no file under the
// destination's name. Where a separate work folder is used, it must be empty at the end. Single
// steps with chosen targets run through StepProbe, whose job is set before the worker starts.
std::string Sample(std::size_t size) {
    std::vector<std::uint8_t> data = test::Pattern(size, 3);
    // Every second byte is 'x', so the data shrink when deflated, while the pattern between them
    // keeps positions distinguishable.
    for (std::size_t i = 0; i < size; i += 2) data[i] = 'x';
    return {data.begin(), data.end()};
}

bool FolderIsEmpty(const std::wstring& dir) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
    // A folder that cannot be searched counts as empty; an existing one normally yields at least
    // the dot entries.
    if (h == INVALID_HANDLE_VALUE) return true;
    bool empty = true;
    // FindFirstFileW has already filled `fd` with the first entry, so it must be looked at before
    // the next one is fetched.
    do {
        std::wstring name = fd.cFileName;
        if (name != L"." && name != L"..") empty = false;
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return empty;
}

struct Job {
    const char* name;
    TCopyOptions options;
    bool encrypted;
    std::uint32_t operation;
};

// A cipher changes the operation just for the copy that is neither gzip nor zip: that one becomes
// eoEncrypt, the others keep theirs. No row has coOverwrite, so the destination must not exist
// beforehand.
const Job kJobs[] = {
    {"plain", CopyOptions({coVerify, coTimeStamp, coAttributes}), false, eoCopy},
    {"gzip", CopyOptions({coVerify, coCompress}), false, eoGZip},
    {"zip", CopyOptions({coVerify, coZipCompress, coCompress}), false, eoZip},
    {"stored zip", CopyOptions({coVerify, coZipCompress}), false, eoZip},
    {"encrypted", CopyOptions({coVerify}), true, eoEncrypt},
    {"encrypted gzip", CopyOptions({coVerify, coCompress}), true, eoGZip},
    // An encrypted entry is deflated with or without coCompress.
    {"encrypted zip", CopyOptions({coVerify, coZipCompress}), true, eoZip},
};

// Of the job only the operation is used, so a caller may leave the other fields at 0. The cipher
// is passed separately, which lets a test unpack with a wrong password or with none.
std::uint32_t UnpackFile(const Job& job, const std::wstring& copy, const std::wstring& out, TEncryption* cipher,
                         const std::wstring& tempDir, std::wstring* message = nullptr) {
    std::unique_ptr<TDeviceCopyThread> t;
    if (job.operation == eoGZip) {
        auto g = std::make_unique<TGUnZipThread>(copy, out, cipher, true, 4096);
        // Must be set before the worker runs. The tests look into this folder afterwards for
        // decrypted data left behind.
        g->SetTempDir(tempDir);
        test::RunWorker(*g);
        if (message) *message = g->SysErrorMsg();
        return static_cast<std::uint32_t>(g->ErrorCode());
    }
    if (job.operation == eoZip) {
        TUnZipThread z(copy, out, cipher, true, 4096);
        z.SetTempDir(tempDir);
        test::RunWorker(z);
        if (message) *message = z.SysErrorMsg();
        return static_cast<std::uint32_t>(z.ErrorCode());
    }
    // Plain copies end up here as well, with a null cipher, and must come back unchanged.
    TDecryptThread d(copy, out, cipher, true, 4096);
    test::RunWorker(d);
    if (message) *message = d.SysErrorMsg();
    return static_cast<std::uint32_t>(d.ErrorCode());
}

TEST(FileCopy, EveryKindVerifiedAndUnpacked) {
    // 0 gives a copy without any data. 150000 bytes need 18 full buffers of 8192 and a last one of
    // 2544, so the loops run many times and end on a part.
    for (std::size_t size : {std::size_t{0}, std::size_t{19}, std::size_t{20}, std::size_t{150000}}) {
        for (const Job& job : kJobs) {
            // The work folder is kept apart from the files of the test; otherwise a forgotten
            // temporary file could not be told from them.
            test::TempDir dir, work;
            const std::string data = Sample(size);
            test::WriteFileBytes(dir.File(L"src.dat"), data);
            TEncryption cipher("secret password", 3, 0);
            TWinCopyThread copy(dir.File(L"src.dat"), dir.File(L"copy"), job.encrypted ? &cipher : nullptr,
                                job.options, true, 8192);
            copy.SetTempDir(work.Path());
            test::RunWorker(copy);
            ASSERT_EQ(copy.ErrorCode(), 0) << job.name << " " << size << ": " << test::Narrow(copy.SysErrorMsg());
            // The reader is a fresh object, given 0 where the writer had 3. Whatever it needs
            // beyond the password must therefore come from the copy itself.
            TEncryption reader("secret password", 0, 0);
            ASSERT_EQ(UnpackFile(job, dir.File(L"copy"), dir.File(L"back"), job.encrypted ? &reader : nullptr,
                                 work.Path()),
                      0u)
                << job.name << " " << size;
            EXPECT_EQ(test::ReadFileBytes(dir.File(L"back")), data) << job.name << " " << size;
            EXPECT_TRUE(FolderIsEmpty(work.Path())) << job.name;
        }
    }
}

TEST(FileCopy, OperationPartIsFixedAtCreation) {
    test::TempDir dir;
    TEncryption cipher("pw", 1, 0);
    // Missing source: 270 with the operation of the options.
    const struct {
        TCopyOptions options;
        bool encrypted;
        // 0x10E is 270 and the top digit is the operation: 4 for zip, 2 for gzip, 5 for encrypted,
        // 1 for plain. Zip wins over coCompress and over the cipher, and the cipher shows only
        // when neither compression is asked for.
        std::uint32_t code;
    } cases[] = {
        {CopyOptions({coZipCompress}), true, 0x410E},
        {CopyOptions({coCompress}), true, 0x210E},
        {0, true, 0x510E},
        {0, false, 0x110E},
        {CopyOptions({coZipCompress, coCompress}), false, 0x410E},
    };
    for (const auto& c : cases) {
        TWinCopyThread copy(dir.File(L"missing"), dir.File(L"copy"), c.encrypted ? &cipher : nullptr, c.options, true,
                            4096);
        test::RunWorker(copy);
        EXPECT_EQ(static_cast<std::uint32_t>(copy.ErrorCode()), c.code);
    }
}

TEST(FileCopy, EncryptedCopyLayout) {
    test::TempDir dir;
    test::WriteFileBytes(dir.File(L"src"), "");
    SetFileAttributesW(dir.File(L"src").c_str(), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN);
    TEncryption cipher("pw", 2, 0);
    TWinCopyThread copy(dir.File(L"src"), dir.File(L"copy"), &cipher, CopyOptions({coResetArchive}), true, 4096);
    test::RunWorker(copy);
    ASSERT_EQ(copy.ErrorCode(), 0);
    const std::string bytes = test::ReadFileBytes(dir.File(L"copy"));
    // Header, salt of 12 bytes, verifier, authentication code.
    ASSERT_EQ(bytes.size(), 10u + 12 + 2 + 10);
    EXPECT_EQ(bytes.substr(0, 4), std::string("NXE\x53", 4));
    // Byte 8 holds the source's attributes without the archive bit: 0x22 at the source becomes
    // 0x02. The decrypted file below must be hidden again.
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[8]), FILE_ATTRIBUTE_HIDDEN);

    TEncryption reader("pw", 0, 0);
    TDecryptThread back(dir.File(L"copy"), dir.File(L"back"), &reader, true, 4096);
    test::RunWorker(back);
    ASSERT_EQ(back.ErrorCode(), 0);
    EXPECT_EQ(test::ReadFileBytes(dir.File(L"back")), "");
    EXPECT_TRUE(GetFileAttributesW(dir.File(L"back").c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST(FileCopy, TamperedEncryptedCopiesLeaveNothingBehind) {
    const std::string data = Sample(3 * 0x100000);  // above the memory limit of the gzip unpacker
    for (const Job& job : kJobs) {
        if (!job.encrypted) continue;
        test::TempDir dir, work;
        test::WriteFileBytes(dir.File(L"src"), data);
        TEncryption cipher("pw", 3, 0);
        TWinCopyThread copy(dir.File(L"src"), dir.File(L"copy"), &cipher, job.options, true, 65536);
        copy.SetTempDir(work.Path());
        test::RunWorker(copy);
        ASSERT_EQ(copy.ErrorCode(), 0) << job.name;
        std::string bytes = test::ReadFileBytes(dir.File(L"copy"));
        // One flipped bit in the middle lies in the encrypted data, far from the header. The
        // password check still passes there, so the damage has to be found by the authentication
        // code.
        bytes[bytes.size() / 2] ^= 0x01;
        test::WriteFileBytes(dir.File(L"copy"), bytes);

        TEncryption reader("pw", 0, 0);
        // Unpacking has operations of its own: eoDecrypt for the encrypted copy, eoGUnZip for gzip
        // and zip alike.
        EXPECT_EQ(UnpackFile(job, dir.File(L"copy"), dir.File(L"back"), &reader, work.Path()),
                  (job.operation == eoEncrypt ? eoDecrypt : eoGUnZip) | 0x10Bu)
            << job.name;
        EXPECT_FALSE(test::FileExists(dir.File(L"back"))) << job.name;
        EXPECT_TRUE(FolderIsEmpty(work.Path())) << job.name;

        // A wrong password fails the same way; no password at all as well.
        TEncryption wrong("wrong", 0, 0);
        // The mask removes the operation, so one expected value serves all three kinds.
        EXPECT_EQ(UnpackFile(job, dir.File(L"copy"), dir.File(L"back"), &wrong, work.Path()) & 0xFFF, 0x10Bu);
        EXPECT_FALSE(test::FileExists(dir.File(L"back"))) << job.name;
        // The copy that is encrypted but not compressed is left out, because TDecryptThread
        // without a cipher is the reader of plain copies.
        if (job.operation != eoEncrypt) {
            EXPECT_EQ(UnpackFile(job, dir.File(L"copy"), dir.File(L"back"), nullptr, work.Path()) & 0xFFF, 0x10Bu);
            EXPECT_FALSE(test::FileExists(dir.File(L"back"))) << job.name;
        }
    }
}

TEST(FileCopy, DamagedPlainCopiesFailToUnpack) {
    test::TempDir dir;
    const std::string data = Sample(100000);
    test::WriteFileBytes(dir.File(L"src"), data);
    TWinCopyThread gz(dir.File(L"src"), dir.File(L"a.gz"), nullptr, CopyOptions({coCompress}), true, 4096);
    test::RunWorker(gz);
    TWinCopyThread zip(dir.File(L"src"), dir.File(L"a.zip"), nullptr, CopyOptions({coZipCompress, coCompress}), true,
                       4096);
    test::RunWorker(zip);
    TWinCopyThread stored(dir.File(L"src"), dir.File(L"s.zip"), nullptr, CopyOptions({coZipCompress}), true, 4096);
    test::RunWorker(stored);
    // The codes joined by OR are 0 only if all three copies succeeded.
    ASSERT_EQ(gz.ErrorCode() | zip.ErrorCode() | stored.ErrorCode(), 0);

    const std::string gzip = test::ReadFileBytes(dir.File(L"a.gz"));
    const std::string archive = test::ReadFileBytes(dir.File(L"a.zip"));
    const std::string storedArchive = test::ReadFileBytes(dir.File(L"s.zip"));
    std::string badCrc = gzip;
    // A gzip file ends in eight bytes, the CRC-32 and then the length, both with the low byte
    // first. This changes the first byte of the CRC; the next case changes the low byte of the
    // length.
    badCrc[badCrc.size() - 8] ^= 0x55;
    std::string badSize = gzip;
    badSize[badSize.size() - 4] ^= 0x01;
    std::string storedBadByte = storedArchive;
    // Offset 200 lies beyond the local header, in the stored data. Nothing is inflated there that
    // could stumble, so the checksum alone can notice the change.
    storedBadByte[200] ^= 0x01;
    const struct {
        const char* name;
        std::string bytes;
        bool gzip;
        // A start that is not accepted as a header gives 0x3008; 20 bytes are too few for a zip's
        // 30-byte local header. Once the header is read, damage gives 0x3109 for gzip and 0x3104
        // for these zip files.
        std::uint32_t code;
    } cases[] = {
        {"gzip CRC", badCrc, true, 0x3109},
        {"gzip size", badSize, true, 0x3109},
        {"gzip cut", gzip.substr(0, gzip.size() / 2), true, 0x3109},
        {"not gzip", "PK\x03\x04 not a gzip file", true, 0x3008},
        {"zip cut", archive.substr(0, archive.size() / 2), false, 0x3104},
        {"zip header only", archive.substr(0, 20), false, 0x3008},
        {"stored zip byte", storedBadByte, false, 0x3104},
    };
    for (const auto& c : cases) {
        test::WriteFileBytes(dir.File(L"damaged"), c.bytes);
        const Job job = {c.name, 0, false, c.gzip ? eoGZip : eoZip};
        std::wstring message;
        EXPECT_EQ(UnpackFile(job, dir.File(L"damaged"), dir.File(L"back"), nullptr, dir.Path(), &message), c.code)
            << c.name << ": " << test::Narrow(message);
        EXPECT_FALSE(test::FileExists(dir.File(L"back"))) << c.name;
    }
}

// A foreign archive whose local header leaves CRC and sizes to a data descriptor (bit 3).
TEST(FileCopy, DataDescriptorEntryIsRefused) {
    test::TempDir dir;
    // The length is given because the literal holds zero bytes and would otherwise end at the
    // first. After the signature come version 20, the flags with bit 3, method 8 for deflate, time
    // 0 and the date 1 January 1980.
    std::string zip("PK\x03\x04\x14\x00\x08\x00\x08\x00\x00\x00\x21\x00", 14);
    zip += std::string(12, '\0');  // CRC and sizes 0
    zip += std::string("\x05\x00\x00\x00", 4) + "a.txt";
    zip += std::string("\x4b\x04\x00", 3);  // deflated "a"
    // The descriptor itself is sound: its signature, the CRC of "a", 3 packed bytes and 1 unpacked
    // byte.
    zip += std::string("PK\x07\x08", 4) + std::string("\x43\xbe\xb7\xe8\x03\x00\x00\x00\x01\x00\x00\x00", 12);
    test::WriteFileBytes(dir.File(L"dd.zip"), zip);
    TUnZipThread t(dir.File(L"dd.zip"), dir.File(L"out"), nullptr, true, 4096);
    test::RunWorker(t);
    // The code is that of an unusable header: the entry is turned away for its form, although its
    // data could be inflated.
    EXPECT_EQ(static_cast<std::uint32_t>(t.ErrorCode()), 0x3008u);
    EXPECT_FALSE(test::FileExists(dir.File(L"out")));
}

// A one-entry zip copy whose headers declare a small size over data that inflate to far more is
// damaged, plain and inside the AES stream: inflating stops one byte past the declared size, the
// progress never counts past it, and nothing is left under the destination's name.
TEST(FileCopy, ZipEntryLongerThanDeclaredStopsAtTheDeclaredSizeAsDamaged) {
    constexpr std::uint32_t kDeclared = 1000;
    // 8 MiB of zeros pack into a tiny entry, so the real length is more than 8000 times the
    // declared one, and a reader without a limit would show it clearly.
    constexpr std::uint32_t kActual = 8 << 20;
    test::TempDir dir, work;
    test::WriteFileBytes(dir.File(L"zeros"), std::string(kActual, '\0'));
    for (const bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted ? "AES" : "deflated");
        TEncryption cipher("pw", 3, 0);
        // coOverwrite lets the second round replace copy.zip from the first. The unpacked files
        // have names of their own instead.
        TWinCopyThread copy(dir.File(L"zeros"), dir.File(L"copy.zip"), encrypted ? &cipher : nullptr,
                            CopyOptions({coOverwrite, coZipCompress, coCompress}), true, 65536);
        copy.SetTempDir(work.Path());
        test::RunWorker(copy);
        ASSERT_EQ(copy.ErrorCode(), 0);
        std::string bytes = test::ReadFileBytes(dir.File(L"copy.zip"));
        // A failed ASSERT inside a helper leaves just the helper. The wrapper ends this test too,
        // so that it does not go on with headers that were not changed.
        ASSERT_NO_FATAL_FAILURE(test::DeclareUncompressedSize(bytes, kActual, kDeclared));
        test::WriteFileBytes(dir.File(L"copy.zip"), bytes);

        const std::wstring back = dir.File(encrypted ? L"back-aes" : L"back");
        TEncryption reader("pw", 0, 0);
        TUnZipThread unzip(dir.File(L"copy.zip"), back, encrypted ? &reader : nullptr, true, 65536);
        unzip.SetTempDir(work.Path());
        std::int64_t inflated = 0;
        test::RunWorker(unzip, [&](const test::Report& r) {
            // The highest count of the inflating reports is kept; other actions count something
            // else and are passed over.
            if (r.action == acUnCompress) inflated = std::max(inflated, r.count);
        });
        EXPECT_EQ(static_cast<std::uint32_t>(unzip.ErrorCode()), 0x3109u) << test::Narrow(unzip.SysErrorMsg());
        EXPECT_LE(inflated, std::int64_t{kDeclared});
        EXPECT_FALSE(test::FileExists(back));
        EXPECT_TRUE(FolderIsEmpty(work.Path()));
    }
}

// Reaches the thread's steps with targets that a test chooses.
class StepProbe final : public TDeviceCopyThread {
public:
    StepProbe(const std::wstring& source, const std::wstring& dest, TEncryption* cipher)
        : TDeviceCopyThread(source, dest, cipher, 4096, THREAD_PRIORITY_NORMAL) {
        compress_ = false;
        // The probe sets this itself, whatever step it runs, so the codes of the zip steps start
        // with 1 here and not with 4.
        errFlag_ = eoCopy;
    }
    // The worker calls Job and through it job_. It has to end before this part of the object is
    // destroyed, or it would run on members that are gone.
    ~StepProbe() override { WaitFor(); }

    // The zip writer or the encrypted data loop into a stream that takes only `limit` bytes.
    void WriteInto(bool zip, std::size_t limit) {
        // Values are captured by copy because the worker runs this after WriteInto has returned.
        job_ = [this, zip, limit] {
            if (std::uint32_t err = OpenStreams()) return err;
            // OpenStreams comes first since the steps read the source it opens. Its target is then
            // replaced, so what the step writes goes into the limited stream and not into a file.
            sDest = std::make_unique<test::FailingStream>(limit, 0);
            return zip ? WriteSingleFileZip(true) : EncryptData(*sDest);
        };
    }
    void ReopenForVerify() {
        job_ = [this] {
            // The reopened stream is closed again when the job returns; the result code is all the
            // test wants.
            std::unique_ptr<rtl::Stream> s;
            return OpenDestForVerify(s);
        };
    }
    void Compare(std::string a, std::string b) {
        job_ = [this, a, b] {
            rtl::MemoryStream sa(std::vector<std::uint8_t>(a.begin(), a.end()));
            test::FaultyStream sb(std::vector<std::uint8_t>(b.begin(), b.end()));
            // One side delivers 7 bytes at a time and the other is not held back, so the
            // comparison must cope with reads of unequal length and not take a short one for the
            // end.
            sb.maxRead = 7;
            return CompareStreams(sa, sb, false);
        };
    }

protected:
    // A job must have been chosen before the worker starts: calling an empty std::function throws.
    std::uint32_t Job() override { return job_(); }

private:
    std::function<std::uint32_t()> job_;
};

TEST(FileCopy, ShortWritesOfTheTarget) {
    test::TempDir dir;
    test::WriteFileBytes(dir.File(L"src"), Sample(50000));
    TEncryption cipher("pw", 1, 0);
    const struct {
        bool zip;
        bool encrypted;
        // 10 bytes end inside the zip's 30-byte local header and 5 inside the header of an
        // encrypted copy. 1000 and 3000 are past the headers but far below the 50000 bytes of
        // data, so there the data loop meets the limit.
        std::size_t limit;
        std::uint32_t code;
    } cases[] = {
        {true, false, 10, 0x1005},     // local header
        {true, false, 1000, 0x1107},   // entry data: a full disk
        {true, true, 1000, 0x1107},    // encrypted entry data: the cause stays a full disk
        {false, true, 5, 0x110A},      // AES header of an encrypted copy
        {false, true, 3000, 0x1107},   // its data
    };
    for (const auto& c : cases) {
        StepProbe probe(dir.File(L"src"), dir.File(L"out"), c.encrypted ? &cipher : nullptr);
        probe.WriteInto(c.zip, c.limit);
        test::RunWorker(probe);
        EXPECT_EQ(static_cast<std::uint32_t>(probe.ErrorCode()), c.code) << c.zip << " " << c.limit;
        EXPECT_FALSE(test::FileExists(dir.File(L"out")));
    }
    // The central directory and the end record after the data (the writes count the 12 bytes
    // of the header patches too).
    TWinCopyThread whole(dir.File(L"src"), dir.File(L"whole.zip"), nullptr, CopyOptions({coZipCompress, coCompress}),
                         true, 4096);
    test::RunWorker(whole);
    ASSERT_EQ(whole.ErrorCode(), 0);
    const std::size_t written = test::ReadFileBytes(dir.File(L"whole.zip")).size() + 12;
    // The end record of a zip without a comment takes 22 bytes. Stopping 10 bytes early cuts into
    // it; stopping 30 bytes early ends 8 bytes before it, in the central directory.
    for (std::size_t limit : {written - 10, written - 30}) {
        StepProbe probe(dir.File(L"src"), dir.File(L"out"), nullptr);
        probe.WriteInto(true, limit);
        test::RunWorker(probe);
        EXPECT_EQ(static_cast<std::uint32_t>(probe.ErrorCode()) & 0xFFF, 0x005u) << limit;
    }
}

TEST(FileCopy, ReopeningForVerificationRetries) {
    test::TempDir dir;
    test::WriteFileBytes(dir.File(L"out"), "data");
    // Sharing nothing, this handle makes other openings of the file for reading fail until it is
    // released below.
    w32::FileHandle held(CreateFileW(dir.File(L"out").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    // The source "src" does not exist here, which does not matter: this job skips OpenStreams and
    // touches just the destination.
    StepProbe probe(dir.File(L"src"), dir.File(L"out"), nullptr);
    probe.SetVerifyDelay(1);  // 40 ms between attempts
    probe.ReopenForVerify();
    const ULONGLONG start = GetTickCount64();
    test::RunWorker(probe);
    // The message names 1000 ms, which is 25 waits of 40 ms. The lower bound of 900 leaves room
    // for the coarse steps of GetTickCount64.
    EXPECT_GE(GetTickCount64() - start, 900u);
    EXPECT_EQ(static_cast<std::uint32_t>(probe.ErrorCode()), 0x1116u);
    EXPECT_NE(probe.SysErrorMsg().find(L" (1000ms)"), std::wstring::npos) << test::Narrow(probe.SysErrorMsg());
    held.Reset();
    StepProbe again(dir.File(L"src"), dir.File(L"out"), nullptr);
    again.ReopenForVerify();
    test::RunWorker(again);
    EXPECT_EQ(again.ErrorCode(), 0);
}

TEST(FileCopy, CompareStreams) {
    const std::string a = Sample(20000);
    std::string lastDiffers = a;
    // The difference sits in the last byte, so a comparison that stopped early or skipped the
    // final part block would miss it.
    lastDiffers.back() ^= 1;
    const struct {
        std::string b;
        // Different content gives 0x111E and different length 0x1115. The text without its first
        // byte differs in both and must be reported by its length.
        std::uint32_t code;
    } cases[] = {{a, 0}, {lastDiffers, 0x111E}, {a.substr(1), 0x1115}};
    for (const auto& c : cases) {
        StepProbe probe(L"", L"", nullptr);
        probe.Compare(a, c.b);
        std::vector<test::Report> reports = test::RunWorker(probe);
        EXPECT_EQ(static_cast<std::uint32_t>(probe.ErrorCode()), c.code);
        ASSERT_FALSE(reports.empty());
        // The first report carries the size of the data as a negative number, ahead of any
        // progress. It comes even when the comparison then fails.
        EXPECT_EQ(reports.front().count, -20000);
    }
}

}  // namespace
