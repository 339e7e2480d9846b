/*
 * Checks the engine's result codes, its system error texts and its two file streams. Result codes
 * are put together from three fields and taken apart again, and error texts are compared with the
 * runtime's own message text. The write stream and the archive stream work on files in a temporary
 * folder, and the bytes that reached the disk are read back without them. The tests that need a
 * full disk skip themselves outside Wine, and WriteErrorOf turns a stream exception into the code
 * they compare.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/runtime/SysError.h"
#include "suite/fileengine/crypto/AesLib.h"
#include "suite/fileengine/ExtFileTools.h"
#include "tests/support/TestSupport.h"

namespace {

// Wine's ntdll exports wine_get_version and that of Windows does not, so finding the export is
// enough; it is not called.
bool OnWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }
// Under Wine, Linux's full device: every write fails with ENOSPC.
const wchar_t kFullDisk[] = L"Z:\\dev\\full";

// Runs f and returns the code carried by its EWriteFileStreamError. If f does not throw, the test
// is marked as failed and 0 comes back; message is filled only when the exception was caught.
template <typename F>
std::int32_t WriteErrorOf(F f, std::wstring* message = nullptr) {
    try {
        f();
    } catch (const EWriteFileStreamError& e) {
        if (message) *message = e.Message();
        return e.ErrorCode();
    }
    ADD_FAILURE() << "no EWriteFileStreamError";
    return 0;
}

TEST(ResultCodes, FieldsCombineAsTheEngineReportsThem) {
    const struct {
        std::uint32_t operation, severity, number, code;
    } cases[] = {
        {eoCopy, esError, errFileRead, 0x1104},
        {eoGZip, esError, errFileCreate, 0x2101},
        {eoZip, 0, errUserBreak, 0x4080},
        {eoCopy, 0, errUserBreak, 0x1080},
        {eoCopy, esError2, errSetTimestamp, 0x120F},
        {eoCopy, esError2, errCopySummary, 0x1210},
        {eoUnZip, esWarning, errZipFormat, 0x7328},
    };
    // The operation is the top hexadecimal digit, the severity the next one and the number the low
    // byte: 0x120F is operation 0x1000, severity 0x200 and number 0x0F. Taking the code apart must
    // give back the same constants.
    for (const auto& c : cases) {
        EXPECT_EQ(MakeResultCode(c.operation, c.severity, c.number), c.code);
        EXPECT_EQ(ResultOperation(c.code), c.operation);
        EXPECT_EQ(ResultSeverity(c.code), c.severity);
        EXPECT_EQ(ResultNumber(c.code), c.number);
    }
    // 528 is 0x210, that is 0x200 | 0x10: the constants already stand at their place in the code,
    // so a plain OR combines them.
    EXPECT_EQ(esError2 | errCopySummary, 528u);
}

TEST(ResultCodes, NumberTexts) {
    EXPECT_EQ(CopyErrorNumberText(errLowDiskSpace), L"Low disk space");
    EXPECT_EQ(CopyErrorNumberText(errCopyAltStreams), L"Error copying alternate data streams");
    EXPECT_EQ(CopyErrorNumberText(errZipFormat), L"Invalid zip format");
    EXPECT_EQ(CopyErrorNumberText(errUserBreak), L"Terminated by user");
    // A number without a text gives an empty string, whether it has a constant or, like 41 (one
    // above errZipFormat, 0x28), lies past it.
    EXPECT_EQ(CopyErrorNumberText(errRenameZip), L"");
    EXPECT_EQ(CopyErrorNumberText(41), L"");
}

TEST(FormatSystemError, PrefixSystemTextAndCode) {
    EXPECT_EQ(FormatSystemError(112), L"System error: " + rtl::SysErrorMessage(112) + L" (0x00000070)");
    // As a signed value this code is negative; it must still be printed as eight unsigned digits.
    EXPECT_EQ(FormatSystemError(static_cast<std::int32_t>(0x80070005u)),
              L"System error: " + rtl::SysErrorMessage(0x80070005u) + L" (0x80070005)");
    SetLastError(5);
    EXPECT_EQ(FormatLastSystemError(), FormatSystemError(5));
}

TEST(WriteFileStream, CreateModesAndErrors) {
    test::TempDir dir;
    const std::wstring name = dir.File(L"w.bin");
    {
        // The block closes the stream, so that the file can be opened again below. The stream only
        // writes, so reading from it raises.
        TWriteFileStream s(name, false);
        EXPECT_EQ(s.Write("abc", 3), 3u);
        char c;
        EXPECT_THROW(s.Read(&c, 1), rtl::EReadError);
    }
    std::wstring message;
    // With false an existing file is refused and keeps its bytes; with true, further down, it is
    // replaced.
    EXPECT_EQ(WriteErrorOf([&] { TWriteFileStream s(name, false); }, &message), ERROR_FILE_EXISTS);
    // Guards the next line: for a shorter message size() - 12 would wrap round and substr would
    // throw. 0x50 is 80, ERROR_FILE_EXISTS.
    ASSERT_GE(message.size(), 12u);
    EXPECT_EQ(message.substr(message.size() - 12), L"(0x00000050)");
    EXPECT_EQ(test::ReadFileBytes(name), "abc");
    { TWriteFileStream(name, true).WriteBuffer("xy", 2); }
    EXPECT_EQ(test::ReadFileBytes(name), "xy");
    // A missing folder is not created, even when overwriting is allowed.
    EXPECT_EQ(WriteErrorOf([&] { TWriteFileStream s(dir.File(L"no\\w.bin"), true); }), ERROR_PATH_NOT_FOUND);
    // Sharing is what the caller gives: none keeps other openers out.
    TWriteFileStream held(name, true, 0, 0);
    // This opener does offer sharing; the refusal comes from the share mode 0 of the stream still
    // held above.
    EXPECT_EQ(WriteErrorOf([&] { TWriteFileStream s(name, true, 0, FILE_SHARE_WRITE); }), ERROR_SHARING_VIOLATION);
}

TEST(WriteFileStream, AFullDiskRaisesWith112NeverAShortFile) {
    if (!OnWine()) GTEST_SKIP() << "needs Wine's view of /dev";
    TWriteFileStream s(kFullDisk, true);
    const std::string block(4096, 'q');
    EXPECT_EQ(WriteErrorOf([&] { s.Write(block.data(), block.size()); }), ERROR_DISK_FULL);
    // Through the plain stream interface as the cipher and the compressors use it.
    rtl::Stream& plain = s;
    // The call through the base class must end in the same exception, with the same code, as the
    // direct one.
    EXPECT_EQ(WriteErrorOf([&] { plain.WriteBuffer(block.data(), block.size()); }), ERROR_DISK_FULL);

    TZipStream zip(kFullDisk, rtl::fmOpenWrite);
    EXPECT_EQ(WriteErrorOf([&] { zip.WriteBuffer(block.data(), block.size()); }), ERROR_DISK_FULL);
}

TEST(WriteFileStream, AnEncryptedCopyOntoAFullDiskFails) {
    if (!OnWine()) GTEST_SKIP() << "needs Wine's view of /dev";
    TWriteFileStream dest(kFullDisk, true);
    rtl::MemoryStream source(std::vector<std::uint8_t>(5000, 0x5A));
    TEncryption cipher("pw", 1, 1024);
    // The cipher answers with a result code; an exception from the stream that got past it would
    // fail the test.
    EXPECT_EQ(cipher.EncryptStreamEx(source, dest, false), orError);
}

TEST(ZipStream, OpensWithTheLibraryModes) {
    test::TempDir dir;
    const std::wstring name = dir.File(L"a.zip");
    {
        // fmCreate must give a handle that can also read, since the two bytes are read back
        // through the same stream before it closes.
        TZipStream zip(name, rtl::fmCreate);
        zip.WriteBuffer("PK", 2);
        zip.SetPosition(0);
        char two[2];
        zip.ReadBuffer(two, 2);
        EXPECT_EQ(std::string(two, 2), "PK");
    }
    EXPECT_EQ(test::ReadFileBytes(name), "PK");
    EXPECT_THROW(TZipStream(dir.File(L"none.zip"), rtl::fmOpenRead), rtl::EFOpenError);
}

// The position the archive stream keeps for itself is the file's own after every kind of move,
// a failed write included.
TEST(ZipStream, ItsKeptPositionFollowsTheFile) {
    test::TempDir dir;
    const std::wstring name = dir.File(L"pos.zip");
    auto system = [](const TZipStream& zip) {
        LARGE_INTEGER zero{}, at{};
        // A move by zero from the current place changes nothing and returns the system's own file
        // pointer.
        EXPECT_TRUE(SetFilePointerEx(zip.Handle(), zero, &at, FILE_CURRENT));
        return at.QuadPart;
    };
    const std::string block(3000, 'z');
    char back[700];
    DWORD done = 0;
    {
        TZipStream zip(name, rtl::fmCreate);
        // Each step starts where the one before it stopped, so the order matters: 3000, 100, 800,
        // 750, 760, 3000, then 1200 after the cut, still 1200 after a read that finds nothing, and
        // 1277.
        const std::vector<std::pair<const char*, std::function<void()>>> steps = {
            {"write", [&] { zip.WriteBuffer(block.data(), block.size()); }},
            {"seek from the start", [&] { zip.SetPosition(100); }},
            {"read", [&] { zip.ReadBuffer(back, sizeof back); }},
            {"seek back from here", [&] { zip.Seek(-50, rtl::SeekOrigin::Current); }},
            {"write through the handle's own call", [&] { zip.TryWrite(block.data(), 10, done); }},
            {"seek to the end", [&] { zip.Seek(0, rtl::SeekOrigin::End); }},
            {"cut back", [&] { zip.SetSize(1200); }},
            {"read past the end", [&] { EXPECT_EQ(zip.Read(back, sizeof back), 0u); }},
            {"write again", [&] { zip.WriteBuffer(block.data(), 77); }},
        };
        for (const auto& [what, step] : steps) {
            step();
            EXPECT_EQ(zip.Position(), system(zip)) << what;
        }
        // The fixed number, 1200 + 77, catches the case where both positions agree but are wrong.
        EXPECT_EQ(zip.Position(), 1277);
    }

    // A write the system refuses (a read-only handle) leaves the position where the file has it.
    TZipStream reader(name, rtl::fmOpenRead | rtl::fmShareDenyNone);
    reader.SetPosition(500);
    // TryWrite returns the error code instead of raising. A position moved on by the refused bytes
    // would show as 510.
    EXPECT_NE(reader.TryWrite(block.data(), 10, done), 0u);
    EXPECT_EQ(reader.Position(), system(reader));
    EXPECT_EQ(reader.Position(), 500);
}

}  // namespace
