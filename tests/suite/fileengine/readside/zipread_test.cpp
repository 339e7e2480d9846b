// The zip reader on real archives: every kind the engine's writer makes is listed, extracted and
// compared byte for byte; broken archives (truncated, flipped bytes, directories pointing
// elsewhere, unsafe names, wrong passwords, lying sizes) give a clear error, write nothing
// outside the target folder and leave no partial file under the final name.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include <zlib.h>

#include "suite/fileengine/readside/DeviceFileUtils.h"
#include "suite/fileengine/zip/ZipFormat.h"
#include "suite/fileengine/zip/ZipWrite.h"
#include "suite/fileengine/readside/unpack/ZipRead.h"
#include "tests/suite/fileengine/StreamDoubles.h"
#include "tests/suite/fileengine/ZipTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Entry {
    std::wstring name;  // as given to the writer
    Bytes data;
};

// Tests address these entries by index, so the order and the count of five matter: entry 0 is the
// 14-byte text, and entry 1 is the 1,500,000-byte block used where a large entry is needed. The
// rest cover an empty file, a highly compressible one and a name beyond ASCII.
std::vector<Entry> SampleEntries() {
    return {{L"a.txt", test::Bytes("hello reader\r\n")},
            {L"sub\\big.bin", test::Pattern(1500000, 3)},
            {L"empty.txt", {}},
            {L"zeros.dat", Bytes(0x200001, 0)},  // inflate holds output after the last input
            {L"\u00fcber \u00e9t\u00e9.txt", test::Bytes("accented")}};
}

// Returns paths relative to dir, folders included, at any depth. Being a set, it compares with an
// expected list whatever order the file system reports, and a leftover temporary file shows up
// under whatever name it has.
std::set<std::wstring> FilesUnder(const std::wstring& dir) {
    std::set<std::wstring> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::filesystem::path(dir)))
        names.insert(std::filesystem::relative(e.path(), std::filesystem::path(dir)).wstring());
    return names;
}

// The error number (low byte) of what `work` raised; 0 when it returned.
template <class Work>
std::uint32_t ZipErrorOf(Work work) {
    try {
        work();
    } catch (const EZipError& e) {
        // The bits under 0xF000 must mark a zip error; the severity bits between them and the low
        // byte are dropped, so callers compare plain err... numbers. Exceptions of other types are
        // not caught here and fail the test.
        EXPECT_EQ(e.ZipError() & 0xF000, 0x4000u);
        return e.ZipError() & 0xFF;
    }
    return 0;
}

// A hand-made archive of stored entries, for the cases the writer never makes.
struct Crafted {
    std::string name;
    Bytes data;
    std::uint32_t dosTime = 0x5A215C00;
    // Tests set this to make the headers lie about the length while the data and the CRC stay
    // true.
    std::int64_t statedSize = -1;  // the size both headers claim; -1: the real one
    std::uint16_t attr = 0x20;     // external attributes (low word)
    std::uint16_t flags = 0;       // general-purpose flags (0x0800: the name is UTF-8)
};

// Builds the archive in one pass: headers and data go to zip, the matching central records to dir,
// which is appended at the end. Names are copied byte for byte, so unsafe paths and device names
// reach the reader unchanged.
Bytes Craft(const std::vector<Crafted>& entries) {
    Bytes zip, dir;
    for (const Crafted& e : entries) {
        // Taken before the local header is appended, since the central record must point at the
        // first byte of that header.
        const std::uint32_t offset = static_cast<std::uint32_t>(zip.size());
        std::uint32_t c = 0xFFFFFFFF;
        for (std::uint8_t b : e.data) {
            c ^= b;
            // CRC-32 one bit at a time. 0u - (c & 1) is all ones when the low bit is set and zero
            // otherwise, so the polynomial is mixed in only for a set bit, without a branch.
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
        }
        c ^= 0xFFFFFFFF;
        // The stated size goes into both the compressed and the uncompressed field of both
        // headers, because stored data have the same length in each. The CRC above is still that
        // of the real data.
        const auto size = static_cast<std::uint32_t>(e.statedSize >= 0 ? e.statedSize : static_cast<std::int64_t>(e.data.size()));
        PutU32(zip, kLocalHeaderSig);
        PutU16(zip, 20);
        PutU16(zip, e.flags);
        // Method 0 means stored, so the data can follow the header without any coding.
        PutU16(zip, 0);
        PutU32(zip, e.dosTime);
        PutU32(zip, c);
        PutU32(zip, size);
        PutU32(zip, size);
        PutU16(zip, static_cast<std::uint16_t>(e.name.size()));
        PutU16(zip, 0);
        zip.insert(zip.end(), e.name.begin(), e.name.end());
        zip.insert(zip.end(), e.data.begin(), e.data.end());
        PutU32(dir, kCentralHeaderSig);
        PutU16(dir, 20);
        PutU16(dir, 20);
        PutU16(dir, e.flags);
        PutU16(dir, 0);
        PutU32(dir, e.dosTime);
        PutU32(dir, c);
        PutU32(dir, size);
        PutU32(dir, size);
        PutU16(dir, static_cast<std::uint16_t>(e.name.size()));
        PutU32(dir, 0);  // extra and comment lengths
        PutU32(dir, 0);  // disk, internal attributes
        PutU32(dir, e.attr);
        PutU32(dir, offset);
        dir.insert(dir.end(), e.name.begin(), e.name.end());
    }
    const auto dirOffset = static_cast<std::uint32_t>(zip.size());
    zip.insert(zip.end(), dir.begin(), dir.end());
    // Without a comment the end record takes 22 bytes: the signature at 0, the disk numbers at 4,
    // the two entry counts at 8 and 10, the directory's size at 12, its offset at 16 and the
    // comment length at 20. The test of broken directories patches these positions.
    PutU32(zip, kEndOfCentralSig);
    PutU32(zip, 0);
    PutU16(zip, static_cast<std::uint16_t>(entries.size()));
    PutU16(zip, static_cast<std::uint16_t>(entries.size()));
    PutU32(zip, static_cast<std::uint32_t>(dir.size()));
    PutU32(zip, dirOffset);
    PutU16(zip, 0);
    return zip;
}

class ZipReadTest : public test::ZipFolderTest {
protected:
    // A maxSize of 0 gives a single file, a larger one a split set. Name encryption is chosen
    // before the first entry is added, and WriteDirectory comes last because it has to list what
    // was added.
    void WriteArchive(const std::wstring& zip, const std::vector<Entry>& entries, bool compress,
                      const std::string& password = {}, bool encNames = false, std::int64_t maxSize = 0) {
        TZipWrite writer(zip, Base(), maxSize, password, 3, 0);
        writer.SetEncryptNames(encNames);
        for (const Entry& e : entries) writer.AddStream(std::make_unique<rtl::MemoryStream>(e.data), e.name, compress);
        writer.WriteDirectory();
    }

    std::wstring OutDir(const std::wstring& name) {
        std::wstring out = dir_.File(name);
        // The result is ignored, so asking twice for the same folder gives the existing one with
        // its content. Tests that check for leftovers therefore use a name of their own.
        CreateDirectoryW(out.c_str(), nullptr);
        return out;
    }

    // Lists, extracts and compares every entry; the names as listed.
    void CheckReadBack(const std::wstring& zip, const std::vector<Entry>& entries, const std::string& password,
                       const std::wstring& label) {
        SCOPED_TRACE(test::Narrow(label));
        TZipRead reader(zip, password, 0, 0);
        reader.ReadDirectory();
        // A fatal check, since the loop below indexes the directory by the number of expected
        // entries.
        ASSERT_EQ(reader.Directory().size(), entries.size());
        const std::wstring out = OutDir(label);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const int index = static_cast<int>(i);
            EXPECT_EQ(reader.Filename(index), entries[i].name);
            EXPECT_EQ(reader.IsEncrypted(index), !password.empty());
            // Files are named by index, such as "1.out" for "sub\big.bin", so no subfolders have
            // to be made and the entry's name plays no part in the writing.
            const std::wstring dest = out + L"\\" + std::to_wstring(i) + L".out";
            reader.ExtractToFile(index, dest, false);
            EXPECT_EQ(test::ReadFileBytes(dest), std::string(entries[i].data.begin(), entries[i].data.end()));
            // The extracted file has just been found equal to the source data, so an error here
            // comes from the comparison routine itself.
            EXPECT_EQ(ZipErrorOf([&] { reader.CompareToFile(index, dest); }), 0u);
        }
    }
};

TEST_F(ZipReadTest, ReadsBackEveryKindOfArchiveTheWriterMakes) {
    const std::vector<Entry> entries = SampleEntries();
    struct Case {
        const wchar_t* label;
        bool compress;
        std::string password;
        bool encNames;
        std::int64_t maxSize;
    };
    // Crosses stored and deflated data with encryption, hidden names and splitting. At 200,000
    // bytes per segment the stored 1,500,000-byte entry has to run over several files, so reading
    // must go on from one segment to the next in the middle of an entry.
    const Case cases[] = {
        {L"stored", false, "", false, 0},
        {L"deflated", true, "", false, 0},
        {L"aes-stored", false, "Secret pass 42", false, 0},
        {L"aes-deflated", true, "Secret pass 42", false, 0},
        {L"aes-names", true, "Secret pass 42", true, 0},
        {L"split", true, "", false, 200000},
        {L"split-stored", false, "", false, 200000},
        {L"split-aes", false, "Secret pass 42", true, 200000},
    };
    for (const Case& c : cases) {
        const std::wstring zip = Zip(std::wstring(c.label) + L".zip");
        WriteArchive(zip, entries, c.compress, c.password, c.encNames, c.maxSize);
        CheckReadBack(zip, entries, c.password, c.label);
    }
}

TEST_F(ZipReadTest, SplitArchiveListsItsLastSegmentAndFailsWithoutAMissingOne) {
    const std::wstring zip = Zip(L"set.zip");
    WriteArchive(zip, SampleEntries(), false, {}, false, 200000);
    {
        TZipRead reader(zip, "", 0, 0);
        reader.ReadDirectory();
        // Segments count from zero, so a last segment of 1 already means two files.
        EXPECT_GE(reader.LastSegment(), 1);
    }
    ASSERT_TRUE(DeleteFileW(GetZipSegmentName(zip, 0).c_str()));
    TZipRead reader(zip, "", 0, 0);
    // Either step may notice the gap. Listing can succeed when the directory lies in a segment
    // that is still there; then extracting the large entry must fail. Both ways have to report
    // errNextSegment.
    const std::uint32_t listed = ZipErrorOf([&] { reader.ReadDirectory(); });
    if (listed == 0) {
        const std::wstring dest = OutDir(L"out") + L"\\big";
        EXPECT_EQ(ZipErrorOf([&] { reader.ExtractToFile(1, dest, false); }), errNextSegment);
        EXPECT_FALSE(test::FileExists(dest));
    } else {
        EXPECT_EQ(listed, errNextSegment);
    }
}

TEST_F(ZipReadTest, Zip64ByEntryCountListsEveryEntry) {
    const std::wstring zip = Zip(L"many.zip");
    {
        TZipWrite writer(zip, Base(), "", 0, 0);
        CreateDirectoryW((Base() + L"\\d").c_str(), nullptr);
        // 65,536 folder entries and one file make 65,537, more than the 16-bit count of the
        // ordinary end record can hold, so the reader has to take the count from the zip64
        // records. Cut to 16 bits it would be 1.
        for (int i = 0; i < 65536; ++i) writer.AddDir(Base() + L"\\d");
        writer.AddStream(std::make_unique<rtl::MemoryStream>(test::Bytes("last")), L"last.txt", true);
        writer.WriteDirectory();
    }
    TZipRead reader(zip, "", 0, 0);
    reader.ReadDirectory();
    ASSERT_EQ(reader.Directory().size(), 65537u);
    const std::wstring dest = OutDir(L"out") + L"\\last.txt";
    // Index 65536 is the entry added last. Its content shows that entries beyond the 16-bit range
    // still lead to their own data.
    reader.ExtractToFile(65536, dest, false);
    EXPECT_EQ(test::ReadFileBytes(dest), "last");
}

TEST_F(ZipReadTest, EncryptedNamesNeedTheRightPassword) {
    const std::wstring zip = Zip(L"names.zip");
    WriteArchive(zip, SampleEntries(), true, "right", true);
    {
        TZipRead reader(zip, "", 0, 0);
        reader.ReadDirectory();  // placeholders, no error
        ASSERT_EQ(reader.Directory().size(), 5u);
        // Without a password each hidden name is replaced by an eight-character placeholder; the
        // entries can be counted, but extracting one asks for the password and fails.
        EXPECT_EQ(reader.Filename(0).size(), 8u);
        EXPECT_EQ(ZipErrorOf([&] { reader.ExtractToFile(0, OutDir(L"o") + L"\\x", false); }), errDecrypt);
    }
    TZipRead reader(zip, "wrong", 0, 0);
    // A wrong password raises the error while listing, whereas an empty one does not. The
    // directory is still filled with all five entries when the exception leaves ReadDirectory.
    EXPECT_EQ(ZipErrorOf([&] { reader.ReadDirectory(); }), errDecrypt);
    EXPECT_EQ(reader.Directory().size(), 5u);
}

TEST_F(ZipReadTest, WrongPasswordLeavesNoFileAndKeepsAnOldOne) {
    const std::wstring zip = Zip(L"aes.zip");
    WriteArchive(zip, SampleEntries(), true, "right");
    TZipRead reader(zip, "wrong", 0, 0);
    // The names are not encrypted in this archive, so listing succeeds and the wrong password
    // first shows when data are read.
    reader.ReadDirectory();
    const std::wstring out = OutDir(L"out");
    // Entry 0 is 14 bytes and entry 1 is 1,500,000, so the check covers a small and a large
    // extraction.
    for (int i : {0, 1}) {
        EXPECT_EQ(ZipErrorOf([&] { reader.ExtractToFile(i, out + L"\\new", false); }), errDecrypt);
    }
    test::WriteFileBytes(out + L"\\old", "old content");
    EXPECT_EQ(ZipErrorOf([&] { reader.ExtractToFile(1, out + L"\\old", false); }), errDecrypt);
    EXPECT_EQ(test::ReadFileBytes(out + L"\\old"), "old content");
    // Looks for any name, so a temporary file left by one of the three failed extractions would be
    // found as well.
    EXPECT_EQ(FilesUnder(out), (std::set<std::wstring>{L"old"}));
    EXPECT_EQ(ZipErrorOf([&] { reader.CompareToFile(1, out + L"\\old"); }), errDecrypt);
}

TEST_F(ZipReadTest, ComparisonTellsSizeAndContent) {
    const std::wstring zip = Zip(L"c.zip");
    WriteArchive(zip, SampleEntries(), true);
    TZipRead reader(zip, "", 0, 0);
    reader.ReadDirectory();
    const std::wstring out = OutDir(L"out");
    test::WriteFileBytes(out + L"\\short", "hello");
    test::WriteFileBytes(out + L"\\other", "hello READER\r\n");
    // "hello" has 5 bytes against the entry's 14, so the size alone decides. "hello READER" with
    // its line end has 14 too, and only reading the content tells the two apart.
    EXPECT_EQ(ZipErrorOf([&] { reader.CompareToFile(0, out + L"\\short"); }), errSizeMismatch);
    EXPECT_EQ(ZipErrorOf([&] { reader.CompareToFile(0, out + L"\\other"); }), errDifferentContent);
    EXPECT_EQ(ZipErrorOf([&] { reader.CompareToFile(0, out + L"\\missing"); }), errFileNotFound);
}

TEST_F(ZipReadTest, ExtractToStreamFindsNamesInAnyCase) {
    const std::wstring zip = Zip(L"s.zip");
    WriteArchive(zip, SampleEntries(), true);
    TZipRead reader(zip, "", 0, 0);
    reader.ReadDirectory();
    rtl::MemoryStream sink;
    // An unknown name is reported by false, not by an exception, and nothing is written to the
    // sink.
    EXPECT_FALSE(reader.ExtractToStream(L"nothing", sink));
    EXPECT_EQ(sink.Size(), 0);
    ASSERT_TRUE(reader.ExtractToStream(L"SUB\\BIG.BIN", sink));
    // The sink is rewound after the extraction, so a caller can read from it at once; its size,
    // not its position, tells how much arrived.
    EXPECT_EQ(sink.Position(), 0);
    EXPECT_EQ(sink.Size(), 1500000);
}

TEST_F(ZipReadTest, TimeOutStopsTheWorkerAndLeavesNoFile) {
    const std::wstring zip = Zip(L"t.zip");
    WriteArchive(zip, {{L"big", test::Pattern(24 << 20, 5)}}, false);
    TZipRead reader(zip, "", 0, 0x1000);
    reader.ReadDirectory();
    // Returning true from the callback ends the extraction, which then reports errUserBreak. The
    // 24 MiB entry is stored uncompressed, so there is a long run of data to interrupt.
    reader.SetOnTimeout([] { return true; });
    const std::wstring out = OutDir(L"out");
    EXPECT_EQ(ZipErrorOf([&] { reader.ExtractToFile(0, out + L"\\big", false); }), errUserBreak);
    EXPECT_TRUE(FilesUnder(out).empty());
}

TEST_F(ZipReadTest, UnsafeNamesStayInsideTheTargetFolder) {
    const std::vector<Crafted> crafted = {{"../escape.txt", test::Bytes("1")},
                                          {"..\\..\\escape2.txt", test::Bytes("2")},
                                          {"C:/windows/evil.txt", test::Bytes("3")},
                                          {"/root.txt", test::Bytes("4")},
                                          {"a/../../b.txt", test::Bytes("5")}};
    const std::wstring zip = Zip(L"evil.zip");
    const Bytes bytes = Craft(crafted);
    test::WriteFileBytes(zip, std::string(bytes.begin(), bytes.end()));
    TZipRead reader(zip, "", 0, 0);
    reader.ReadDirectory();
    const std::wstring out = OutDir(L"deep");
    // The target lies one level below the folder that is searched at the end, so a name that
    // climbs one level lands where FilesUnder(out) sees it. Climbing two levels would leave that
    // folder too, which is why the names themselves are checked in the loop.
    const std::wstring target = out + L"\\target";
    CreateDirectoryW(target.c_str(), nullptr);
    for (std::size_t i = 0; i < crafted.size(); ++i) {
        const std::wstring name = reader.Filename(static_cast<int>(i));
        EXPECT_EQ(name.find(L".."), std::wstring::npos) << test::Narrow(name);
        EXPECT_EQ(name.find(L':'), std::wstring::npos) << test::Narrow(name);
        ASSERT_FALSE(name.empty());
        // A leading backslash would make the name rooted. The test joins target and name by hand,
        // as a caller would, and relies on Filename giving a relative path.
        EXPECT_NE(name[0], L'\\');
        const std::wstring dest = target + L"\\" + name;
        std::filesystem::create_directories(std::filesystem::path(dest).parent_path());
        reader.ExtractToFile(static_cast<int>(i), dest, false);
    }
    // rfind with start 0 tests for a prefix: each path found must begin with "target", and the
    // folder's own entry does as well.
    for (const std::wstring& f : FilesUnder(out)) EXPECT_EQ(f.rfind(L"target", 0), 0u) << test::Narrow(f);
}

// Device names and colons in entry names: on extraction they would open a device or write an
// alternate data stream. They come back as the device backup names them.
TEST_F(ZipReadTest, DeviceNamesAndColonsAreMadeSafe) {
    // Each path part is judged by itself, and an extension or a space before it does not hide a
    // device: "aux/prn/x.txt" gets two underscores and "lpt1 .txt" one. A longer name that merely
    // begins like a device, such as "COM10" or "console", stays as it is. Each closing dot or
    // space becomes an underscore, so "name. " turns into "name__", and slashes turn into
    // backslashes.
    const struct {
        const char* stored;
        const wchar_t* shown;
    } cases[] = {
        {"CON", L"_CON"},
        {"nul.txt", L"_nul.txt"},
        {"a/COM1.log", L"a\\_COM1.log"},
        {"CONIN$", L"_CONIN$"},
        {"lpt1 .txt", L"_lpt1 .txt"},
        {"a\\b:c.txt", L"a\\b_c.txt"},
        {"aux/prn/x.txt", L"_aux\\_prn\\x.txt"},
        {"name. ", L"name__"},
        {"dir/", L"dir\\"},
        {"plain/COM10.txt", L"plain\\COM10.txt"},
        {"console.txt", L"console.txt"},
        {"COM0", L"_COM0"},
        {"lpt0.txt", L"_lpt0.txt"},
        {"COM\u00b9", L"_COM\u00b9"},
        {"a/com\u00b2.log", L"a\\_com\u00b2.log"},
        {"LPT\u00b3", L"_LPT\u00b3"},
        {"COM\u2074", L"COM\u2074"},  // superscript four opens no port
    };
    // Stored as UTF-8, which the superscripts need.
    std::vector<Crafted> crafted;
    // The last value, 0x0800, marks the name as UTF-8; the four before it repeat the defaults or
    // are filler, since only the listed names are checked.
    for (const auto& c : cases) crafted.push_back({c.stored, test::Bytes("x"), 0x5A215C00, -1, 0x20, 0x0800});
    const std::wstring zip = Zip(L"devices.zip");
    const Bytes bytes = Craft(crafted);
    test::WriteFileBytes(zip, std::string(bytes.begin(), bytes.end()));
    TZipRead reader(zip, "", 0, 0);
    reader.ReadDirectory();
    ASSERT_EQ(reader.Directory().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(reader.Filename(static_cast<int>(i)), cases[i].shown) << cases[i].stored;
}

TEST_F(ZipReadTest, NoTimeStoredLeavesTheFileTimeAlone) {
    const std::wstring zip = Zip(L"t.zip");
    // All bits set is no valid DOS time, as its month field would read 15. Extraction must still
    // succeed: an exception here would end the test before the content is compared.
    const Bytes bytes = Craft({{"old.txt", test::Bytes("before 1980"), 0xFFFFFFFF}});
    test::WriteFileBytes(zip, std::string(bytes.begin(), bytes.end()));
    TZipRead reader(zip, "", 0, 0);
    reader.ReadDirectory();
    const std::wstring dest = OutDir(L"out") + L"\\old.txt";
    reader.ExtractToFile(0, dest, false);
    EXPECT_EQ(test::ReadFileBytes(dest), "before 1980");
}

// The time and attributes of the entry land on a new file and on one that replaces an old file
// (which was read-only), the same as the engine's routines set them by name.
TEST_F(ZipReadTest, NewAndReplacedFilesTakeTheEntrysTimeAndAttributes) {
    const std::uint32_t when = 0x5A215C00, other = 0x4E8A6B21;
    // The attribute 0x21 adds the read-only bit to the 0x20 of the second entry, so one file must
    // end up protected and the other must not.
    const Bytes bytes = Craft({{"ro.txt", test::Bytes("read only"), when, -1, 0x21},
                               {"plain.txt", test::Bytes("plain"), other, -1, 0x20}});
    const std::wstring zip = Zip(L"attr.zip");
    test::WriteFileBytes(zip, std::string(bytes.begin(), bytes.end()));
    const std::wstring out = OutDir(L"out");
    FILETIME want[2];
    for (int i : {0, 1}) {
        const std::wstring ref = out + L"\\ref" + std::to_wstring(i);
        test::WriteFileBytes(ref, "reference");
        // The expected time is not computed here. The engine's own routine stamps a reference file
        // and the result is read back, so the conversion from DOS time is the same on both sides.
        ASSERT_EQ(FileSetDosDateXL(ref, static_cast<std::int32_t>(i ? other : when), true), 0u);
        WIN32_FILE_ATTRIBUTE_DATA data{};
        ASSERT_TRUE(GetFileAttributesExW(ref.c_str(), GetFileExInfoStandard, &data));
        want[i] = data.ftLastWriteTime;
        // The reference files have to go, because the last check expects exactly two files in the
        // folder.
        DeleteFileW(ref.c_str());
    }
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replacing" : "new");
        const std::wstring ro = out + L"\\ro.txt", plain = out + L"\\plain.txt";
        if (replace) {
            test::WriteFileBytes(ro, "an older and longer content");
            // A read-only target cannot simply be overwritten, so this covers the extra work of
            // replacing one. The old text is longer than the new one, so a file rewritten without
            // being shortened would show its tail.
            SetFileAttributesW(ro.c_str(), FILE_ATTRIBUTE_READONLY);
            test::WriteFileBytes(plain, "old");
        }
        TZipRead reader(zip, "", 0, 0);
        reader.ReadDirectory();
        reader.ExtractToFile(0, ro, false);
        reader.ExtractToFile(1, plain, true);
        EXPECT_EQ(test::ReadFileBytes(ro), "read only");
        EXPECT_EQ(test::ReadFileBytes(plain), "plain");
        int i = 0;
        for (const std::wstring& name : {ro, plain}) {
            WIN32_FILE_ATTRIBUTE_DATA data{};
            ASSERT_TRUE(GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data));
            EXPECT_EQ(CompareFileTime(&data.ftLastWriteTime, &want[i]), 0) << test::Narrow(name);
            // Counter i follows the order of the list: 0 is ro.txt, which must be read-only, and 1
            // is plain.txt, which must not be.
            EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_READONLY, i == 0 ? FILE_ATTRIBUTE_READONLY : 0u);
            ++i;
        }
        EXPECT_EQ(FilesUnder(out), (std::set<std::wstring>{L"plain.txt", L"ro.txt"}));
    }
}

// A small entry is done on the caller's thread; the archive's thread priority is for workers and
// leaves the caller's own as it was.
TEST_F(ZipReadTest, SmallEntriesLeaveTheCallersThreadPriorityAlone) {
    const std::wstring zip = Zip(L"p.zip");
    WriteArchive(zip, {{L"small.txt", test::Bytes("a small entry")}}, true);
    TZipRead reader(zip, "", 0, 0);
    // A priority that differs from the usual one, so that a reader applying it to the calling
    // thread would change the value compared at the end.
    reader.SetThreadPriority(THREAD_PRIORITY_LOWEST);
    reader.ReadDirectory();
    // The current priority is read instead of assumed, since the test runner may have been started
    // with another one. The final check covers extraction and comparison together.
    const int before = GetThreadPriority(GetCurrentThread());
    const std::wstring dest = OutDir(L"out") + L"\\small.txt";
    reader.ExtractToFile(0, dest, false);
    reader.CompareToFile(0, dest);
    EXPECT_EQ(test::ReadFileBytes(dest), "a small entry");
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), before);
}

// A process that ends while it extracts (here: ended from outside) leaves no file under the
// entry's name. The entry is a large stored one in a sparse archive, so it takes a while.
TEST_F(ZipReadTest, AnExtractCutOffByTheProcessEndLeavesNothing) {
    // 2047 MiB, just under 2^31, so all sizes and offsets still fit the 32-bit fields and no zip64
    // records are needed. It is also an exact multiple of the 1 MiB block below, so the CRC loop
    // ends precisely at size.
    const std::uint32_t size = 0x7FF00000;
    Bytes head, tail;
    std::vector<std::uint8_t> zeros(1 << 20);
    // The entry needs a correct CRC, so that the extraction is stopped by the process ending and
    // not by a damage error. It is computed over zeros because the unwritten range of the file
    // reads as zeros.
    uLong crc = crc32(0, nullptr, 0);
    for (std::uint32_t done = 0; done < size; done += static_cast<std::uint32_t>(zeros.size()))
        crc = crc32(crc, zeros.data(), static_cast<uInt>(std::min<std::size_t>(zeros.size(), size - done)));
    // The two headers share most of their fields, so one loop writes both. The central one has an
    // additional version in front and, after the two lengths, the comment length, disk, attributes
    // and the offset of the local header, which is 0.
    for (Bytes* b : {&head, &tail}) {
        const bool central = b == &tail;
        PutU32(*b, central ? kCentralHeaderSig : kLocalHeaderSig);
        if (central) PutU16(*b, 20);
        for (std::uint16_t v : {20, 0, 0}) PutU16(*b, v);
        for (std::uint32_t v : {0x5A215C00u, static_cast<std::uint32_t>(crc), size, size}) PutU32(*b, v);
        PutU16(*b, 5);
        PutU16(*b, 0);
        if (central) {
            for (std::uint16_t v : {0, 0, 0}) PutU16(*b, v);
            PutU32(*b, 0x20);
            PutU32(*b, 0);
        }
        for (char c : std::string("z.bin")) b->push_back(static_cast<std::uint8_t>(c));
    }
    // The directory follows the local header and the data: 35 bytes of header and name plus size.
    // The file position is set to this value before the tail is written.
    const std::uint32_t dirAt = static_cast<std::uint32_t>(head.size()) + size;
    const std::uint32_t dirSize = static_cast<std::uint32_t>(tail.size());
    PutU32(tail, kEndOfCentralSig);
    PutU32(tail, 0);
    PutU16(tail, 1);
    PutU16(tail, 1);
    PutU32(tail, dirSize);
    PutU32(tail, dirAt);
    PutU16(tail, 0);
    const std::wstring zip = Zip(L"sparse.zip");
    {
        // The data between the headers are never written: the file system keeps them as a hole.
        rtl::FileStream file(zip, rtl::fmCreate);
        file.WriteBuffer(head.data(), head.size());
        file.SetPosition(dirAt);
        file.WriteBuffer(tail.data(), tail.size());
    }
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replacing" : "new");
        const std::wstring out = OutDir(replace ? L"cut-old" : L"cut-new");
        // Serves as the starting state and as the expected final one: empty for a new file, just
        // "0.bin" when an old one is being replaced.
        std::set<std::wstring> before;
        if (replace) {
            test::WriteFileBytes(out + L"\\0.bin", "old content");
            before = {L"0.bin"};
        }
        {
            test::ChildProcess tool(L"\"" + test::BinaryDir() + L"\\tests\\readside_zipread_tool.exe\" \"" + zip +
                                        L"\" - \"" + out + L"\"",
                                    {});
            ASSERT_TRUE(tool.Started());
            // Until the extract has made its file (under whatever name); the tool is ended with the scope.
            while (tool.Running() && FilesUnder(out) == before) Sleep(1);
            // The cut counts only if the tool was still working. Had it finished, the folder would
            // hold a complete file and the checks below would say nothing about an interrupted
            // extraction.
            ASSERT_TRUE(tool.Running()) << "the extract ended before it could be cut off";
        }
        // The system removes a delete-pending file when the ended process's handles close.
        std::set<std::wstring> left = FilesUnder(out);
        // Waits up to 100 times 50 ms, about five seconds, and stops as soon as the folder is back
        // in its starting state.
        for (int i = 0; i < 100 && left != before; ++i, Sleep(50)) left = FilesUnder(out);
        EXPECT_EQ(left, before);
        if (replace) {
            EXPECT_EQ(test::ReadFileBytes(out + L"\\0.bin"), "old content");
        }
    }
}

TEST_F(ZipReadTest, BrokenDirectoriesAndLyingSizesGiveClearErrors) {
    const Bytes good = Craft({{"a.txt", test::Bytes("alpha")}, {"b.txt", test::Bytes("bravo!")}});
    // The end record without a comment is 22 bytes long, so this is where it begins; the positions
    // used below are counted from here.
    const std::size_t endAt = good.size() - 22;
    // Returns a copy with four bytes replaced in little-endian order, the order of the zip fields,
    // so the good archive stays usable for the other cases.
    auto with = [&](std::size_t at, std::uint32_t value) {
        Bytes b = good;
        for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(value >> (8 * k));
        return b;
    };
    Bytes commented = good;
    // The comment length is set to match the three bytes added, so the end record is well formed
    // but no longer sits 22 bytes before the end of the file. The reader is expected to refuse
    // such an archive.
    commented[endAt + 20] = 3;
    for (char c : std::string("abc")) commented.push_back(static_cast<std::uint8_t>(c));
    Bytes zip64Loop = good;
    zip64Loop[endAt + 10] = 0xFF;  // 0xFFFF entries: the zip64 locator is wanted and missing
    zip64Loop[endAt + 11] = 0xFF;
    struct Case {
        const char* label;
        Bytes bytes;
        std::uint32_t error;
    } cases[] = {
        {"empty file", {}, errZipSignature},
        {"directory outside the file", with(endAt + 16, 0x7FFFFFF0), errFileRead},
        {"directory inside the data", with(endAt + 16, 4), errZipSignature},
        {"more entries than written", [&] { Bytes b = good; b[endAt + 10] = 9; return b; }(), errFileRead},
        {"archive comment", commented, errZipSignature},
        {"zip64 without locator", zip64Loop, errZipSignature},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::wstring zip = Zip(L"bad.zip");
        test::WriteFileBytes(zip, std::string(c.bytes.begin(), c.bytes.end()));
        TZipRead reader(zip, "", 0, 0);
        EXPECT_EQ(ZipErrorOf([&] { reader.ReadDirectory(); }), c.error);
    }

    // Sizes that do not match the data: larger than the file, or smaller than the data.
    for (std::int64_t stated : {std::int64_t{1} << 30, std::int64_t{2}}) {
        const Bytes liar = Craft({{"liar.txt", test::Bytes("the real content"), 0x5A215C00, stated}});
        const std::wstring zip = Zip(L"liar.zip");
        test::WriteFileBytes(zip, std::string(liar.begin(), liar.end()));
        TZipRead reader(zip, "", 0, 0);
        // The stated gibibyte may already be refused while listing, and that is accepted. If
        // listing succeeds, extraction has to fail: with 2 stated bytes out of 16, the CRC of the
        // whole text cannot fit what was read.
        if (ZipErrorOf([&] { reader.ReadDirectory(); }) != 0) continue;  // the directory no longer fits
        const std::wstring out = OutDir(L"liar");
        EXPECT_EQ(ZipErrorOf([&] { reader.ExtractToFile(0, out + L"\\liar.txt", false); }), errFileRead);
        EXPECT_TRUE(FilesUnder(out).empty());
    }
}

// An entry whose headers declare a small size but whose data inflate to far more is damaged:
// inflating stops one byte past the declared size (the caller's thread, which a small entry
// runs on, is not held), plain and inside the AES stream. An old file stays as it was, with its
// attributes.
TEST_F(ZipReadTest, DataLongerThanDeclaredStopAtTheDeclaredSizeAsDamaged) {
    constexpr std::uint32_t kDeclared = 1000;
    // 64 MiB of zeros deflate to very little, so a small archive can claim 1000 bytes and unfold
    // to about 67,000 times as much.
    const Bytes zeros(64 << 20, 0);
    for (const std::string password : {"", "secret"}) {
        SCOPED_TRACE(password.empty() ? "deflated" : "AES");
        const std::wstring zip = Zip(L"liar.zip");
        WriteArchive(zip, {{L"zeros.bin", zeros}}, true, password);
        // Both headers state the small size.
        std::string bytes = test::ReadFileBytes(zip);
        // The writer records true sizes, so the headers are changed afterwards in the finished
        // file. If the helper fails the test stops here, as an unpatched archive would extract
        // without error.
        ASSERT_NO_FATAL_FAILURE(
            test::DeclareUncompressedSize(bytes, static_cast<std::uint32_t>(zeros.size()), kDeclared));
        test::WriteFileBytes(zip, bytes);

        TZipRead reader(zip, password, 0, 0);
        reader.ReadDirectory();
        const std::wstring out = OutDir(password.empty() ? L"liar-plain" : L"liar-aes");
        const std::wstring old = out + L"\\old.bin";
        test::WriteFileBytes(old, "old content");
        // Both attributes must survive the failed replacement. That would not hold if the reader
        // cleared them before the new data were known to be good.
        SetFileAttributesW(old.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
        EXPECT_EQ(ZipErrorOf([&] { reader.ExtractToFile(0, out + L"\\new.bin", false); }), errCorruptFile);
        EXPECT_EQ(ZipErrorOf([&] { reader.ExtractToFile(0, old, false); }), errCorruptFile);
        EXPECT_EQ(FilesUnder(out), (std::set<std::wstring>{L"old.bin"}));
        EXPECT_EQ(test::ReadFileBytes(old), "old content");
        EXPECT_EQ(GetFileAttributesW(old.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
                  DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
        // Clears the read-only attribute so that the file can be deleted with the test's folder.
        SetFileAttributesW(old.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (password.empty()) {
            // What reached the destination: no more than the declared size.
            rtl::MemoryStream into;
            EXPECT_EQ(ZipErrorOf([&] { reader.ExtractToStream(L"zeros.bin", into); }), errCorruptFile);
            // A stream has no final name to hold back, so part of the data may already have
            // arrived when the error is raised; the declared 1000 bytes are the limit.
            EXPECT_LE(into.Size(), kDeclared);
        }
    }
}

// An entry whose name leaves nothing to extract to is listed without a name, and extracting it
// is refused with its name as stored, not as a fault of the archive.
TEST_F(ZipReadTest, EntriesWithoutAUsableNameAreRefusedByTheirStoredName) {
    const char* const names[] = {"..", "../..", "./", "C:/", "/"};
    std::vector<Crafted> crafted;
    // The data and headers are valid in all five entries, so the refusal can only come from the
    // name.
    for (const char* name : names) crafted.push_back({name, test::Bytes("payload")});
    const std::wstring zip = Zip(L"unnamed.zip");
    const Bytes bytes = Craft(crafted);
    test::WriteFileBytes(zip, std::string(bytes.begin(), bytes.end()));
    TZipRead reader(zip, "", 0, 0);
    reader.ReadDirectory();
    ASSERT_EQ(reader.Directory().size(), std::size(names));
    const std::wstring out = OutDir(L"unnamed");
    for (std::size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(names[i]);
        // The nameless entries keep their places in the directory, so indexes still agree with the
        // archive's own order.
        EXPECT_EQ(reader.Filename(static_cast<int>(i)), L"");
        try {
            reader.ExtractToFile(static_cast<int>(i), out + L"\\x.bin", false);
            ADD_FAILURE() << "extracted";
        } catch (const EZipError& e) {
            // Compares the whole number, not just the low byte as ZipErrorOf does, to pin the
            // severity as well.
            EXPECT_EQ(e.ZipError(), 0x4000u | esError | errExtract);
            // The message must quote the name as stored, for example "C:/", because the cleaned
            // name is empty and would tell the user nothing.
            EXPECT_NE(e.Message().find(L"\"" + test::Widen(names[i]) + L"\""), std::wstring::npos) << test::Narrow(e.Message());
        }
    }
    rtl::MemoryStream into;
    // An empty name does find one of these entries, so the answer is the same refusal and not the
    // false given for an unknown name.
    EXPECT_EQ(ZipErrorOf([&] { reader.ExtractToStream(L"", into); }), errExtract);
    EXPECT_TRUE(FilesUnder(out).empty());
}

// Every truncation and every flipped byte of a small archive: the reader either reads the
// entry's exact content or raises its error; it never crashes, hangs or leaves files behind.
TEST_F(ZipReadTest, FuzzTruncationsAndFlippedBytes) {
    const std::wstring source = Zip(L"small.zip");
    // One stored and one deflated entry, so that damage reaches both ways of reading while the
    // archive stays small enough to try each byte.
    const std::vector<Entry> entries = {{L"a.txt", test::Bytes("short text, stored")},
                                        {L"d\\b.txt", test::Bytes(std::string(200, 'x') + "deflated tail")}};
    {
        TZipWrite writer(source, Base(), "", 0, 0);
        writer.AddStream(std::make_unique<rtl::MemoryStream>(entries[0].data), entries[0].name, false);
        writer.AddStream(std::make_unique<rtl::MemoryStream>(entries[1].data), entries[1].name, true);
        writer.WriteDirectory();
    }
    const std::string good = test::ReadFileBytes(source);
    const std::wstring out = OutDir(L"fuzz");
    auto probe = [&](const std::string& bytes) {
        const std::wstring zip = Zip(L"probe.zip");
        test::WriteFileBytes(zip, bytes);
        // The time limit turns a reader that hangs on damaged input into a failure. An archive
        // refused while listing returns early, which counts as a good result.
        test::Within(60, [&] {
            TZipRead reader(zip, "", 0, 0);
            if (ZipErrorOf([&] { reader.ReadDirectory(); }) != 0) return 0;
            // Damaged bytes can change the number of entries, so the loop is bound both by what
            // was listed and by what was written.
            for (std::size_t i = 0; i < reader.Directory().size() && i < entries.size(); ++i) {
                const std::wstring dest = out + L"\\e" + std::to_wstring(i);
                const std::uint32_t error =
                    ZipErrorOf([&] { reader.ExtractToFile(static_cast<int>(i), dest, false); });
                // A file stands only when all its data arrived (its time or attributes may
                // still have failed).
                if (error == 0 || test::FileExists(dest)) {
                    const std::string got = test::ReadFileBytes(dest);
                    // The content may be that of either original entry, not necessarily of number
                    // i, since a changed directory can make a record lead to the other one. Mixed
                    // or shortened content fails.
                    const bool known = std::any_of(entries.begin(), entries.end(),
                                                   [&](const Entry& e) { return got == test::Text(e.data); });
                    EXPECT_TRUE(known) << "entry " << i << " error " << error;
                    // A flipped attribute byte can make the extracted file read-only, and
                    // DeleteFileW refuses such files. Without this line the file would stay and be
                    // reported as left behind.
                    SetFileAttributesW(dest.c_str(), FILE_ATTRIBUTE_NORMAL);
                    DeleteFileW(dest.c_str());
                }
            }
            return 0;
        });
        // Runs after each probe, also when listing failed, so a leftover is tied to the input that
        // caused it.
        for (const std::wstring& f : FilesUnder(out)) ADD_FAILURE() << "left behind: " << test::Narrow(f);
    };
    // Lengths run from 0, the empty file, to one byte short of the whole archive.
    for (std::size_t n = 0; n < good.size(); ++n) probe(good.substr(0, n));
    for (std::size_t i = 0; i < good.size(); ++i) {
        std::string flipped = good;
        // XOR with 0xFF inverts all eight bits, so the byte is sure to differ from the original
        // whatever its value.
        flipped[i] = static_cast<char>(flipped[i] ^ 0xFF);
        probe(flipped);
    }
}

}  // namespace
