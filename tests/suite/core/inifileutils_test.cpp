/*
 * Exercises the INI class on files in temporary folders, mostly by comparing the complete bytes on
 * disk with an expected text. An object opened for writing takes in the existing file, collects
 * changes in memory and puts them on disk when Commit is called; one opened for reading never
 * writes. Many tests keep the object in an inner block, so that its destruction has also happened
 * before the file is examined. The remaining cases cover number parsing, failed writes, texts that
 * could break the line structure, and the one-call boolean reader.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/win32/Handles.h"
#include "suite/core/settings/IniFileUtils.h"
#include "tests/support/TestSupport.h"

namespace {

// Builds the expected bytes by hand, independently of the encoder being tested: the mark FF FE,
// then the low byte of each unit before the high one. For example, "ä" (U+00E4) becomes E4 00.
std::string Utf16Le(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

TEST(UnicodeIniFile, NewFileByteForByte) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"settings.ini");
    {
        auto ini = TUnicodeIniFile::CreateForWrite(path, false);
        // Program details go into the "Unicode" section, behind the "Encoding" key that a new file
        // starts with.
        ini->WriteProgramInfo(L"Program", L"Quilmar");
        ini->WriteProgramInfo(L"Version", L"6.1.0");
        ini->WriteString(L"Task", L"Name", L"Tägliche Sicherung");
        // The size is above the 32-bit limit of 4294967295, so a narrowing on the way to the file
        // would show in the expected text.
        ini->WriteInt64(L"Task", L"Size", 5000000000LL);
        ini->WriteBool(L"Task", L"Enabled", true);
        ini->WriteInteger(L"Task", L"Mode", -3);
        EXPECT_FALSE(test::FileExists(path)) << "nothing reaches the disk before Commit";
        ini->Commit();
    }
    EXPECT_EQ(test::ReadFileBytes(path), Utf16Le(L"[Unicode]\r\nEncoding=UTF-16LE\r\nProgram=Quilmar\r\nVersion=6.1.0\r\n"
                                                 L"\r\n[Task]\r\nName=Tägliche Sicherung\r\nSize=5000000000\r\n"
                                                 L"Enabled=1\r\nMode=-3\r\n\r\n"));
}

TEST(UnicodeIniFile, Utf8TaskFileComesBackAsUtf16WithUnicodeSectionAtTheEnd) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"task.cvt");
    test::WriteFileBytes(path, "\xEF\xBB\xBF; written elsewhere\n[Task]\nName = Grüße\n[Dest]\nPath=D:\\\n");
    // A commit without any change still normalizes the file: the comment line is dropped, blanks
    // around "=" go, line ends become CR LF and a blank line follows each section. The added
    // "Unicode" section goes last here because other sections already exist, whereas a new file
    // begins with it.
    TUnicodeIniFile::CreateForWrite(path, false)->Commit();
    EXPECT_EQ(test::ReadFileBytes(path),
              Utf16Le(L"[Task]\r\nName=Grüße\r\n\r\n[Dest]\r\nPath=D:\\\r\n\r\n[Unicode]\r\nEncoding=UTF-16LE\r\n\r\n"));
}

TEST(UnicodeIniFile, ExistingEncodingIsKeptUnlessCleared) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"a.ini");
    // The stored value disagrees with the real encoding on purpose. It is kept as found and does
    // not decide how the bytes are written, which remain UTF-16.
    const std::string original = Utf16Le(L"[Unicode]\r\nEncoding=UTF-8\r\n[A]\r\nk=1\r\n");

    test::WriteFileBytes(path, original);
    TUnicodeIniFile::CreateForWrite(path, false)->Commit();
    EXPECT_EQ(test::ReadFileBytes(path), Utf16Le(L"[Unicode]\r\nEncoding=UTF-8\r\n\r\n[A]\r\nk=1\r\n\r\n"));

    test::WriteFileBytes(path, original);
    // Passing true discards the old content, so section "A" disappears and "Encoding" gets its
    // standard value.
    TUnicodeIniFile::CreateForWrite(path, true)->Commit();
    EXPECT_EQ(test::ReadFileBytes(path), Utf16Le(L"[Unicode]\r\nEncoding=UTF-16LE\r\n\r\n"));

    // A "Unicode" section without "Encoding" gets it.
    test::WriteFileBytes(path, Utf16Le(L"[Unicode]\r\nProgram=x\r\n"));
    TUnicodeIniFile::CreateForWrite(path, false)->Commit();
    EXPECT_EQ(test::ReadFileBytes(path), Utf16Le(L"[Unicode]\r\nProgram=x\r\nEncoding=UTF-16LE\r\n\r\n"));
}

TEST(UnicodeIniFile, OpenedForReadingIsNeverWrittenBack) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"Corvex.cfg");
    // Bare line feeds and a comment would not survive a rewrite, so even a commit that changed no
    // value would be noticed in the bytes.
    const std::string original = "[Language]\nLangID=de\n; comment\n";
    test::WriteFileBytes(path, original);
    {
        auto ini = TUnicodeIniFile::CreateForRead(path);
        EXPECT_TRUE(ini->ReadOnly());
        EXPECT_EQ(ini->ReadString(L"language", L"langid", L""), L"de");
        // Writing to a read-only object raises no error, and the Commit after it has no effect on
        // the disk.
        ini->WriteString(L"Language", L"LangID", L"fr");
        ini->Commit();
    }
    EXPECT_EQ(test::ReadFileBytes(path), original);

    // A missing file can be opened for reading without an error, and doing so must not create it.
    TUnicodeIniFile::CreateForRead(dir.File(L"missing.ini")).reset();
    EXPECT_FALSE(test::FileExists(dir.File(L"missing.ini")));
}

TEST(UnicodeIniFile, ReadInt64Table) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"n.ini");
    // Accepted are decimal and the prefixes "0x", "0X" and "$". A prefix without digits, trailing
    // letters, an empty value and a number out of range all give the default. Key "h" is one above
    // the largest 64-bit value and must not wrap round to a negative number, while "g" is the
    // smallest value and still valid.
    test::WriteFileBytes(path, "[N]\na=0x1F\nb=0X1f\nc=$1F\nd=0x\ne=12abc\nf=\ng=-9223372036854775808\n"
                               "h=9223372036854775808\ni=0x7FFFFFFFFFFFFFFF\n");
    auto ini = TUnicodeIniFile::CreateForRead(path);
    struct Case {
        const wchar_t* key;
        std::int64_t value;
    };
    // The first element names its type because the list's type is deduced from it; the bare braces
    // after it could not supply one. The default of -1 is stored under no key, so it can only mean
    // a fallback.
    for (const Case& c : {Case{L"a", 31}, {L"b", 31}, {L"c", 31}, {L"d", -1}, {L"e", -1}, {L"f", -1},
                          {L"g", INT64_MIN}, {L"h", -1}, {L"i", INT64_MAX}, {L"none", -1}}) {
        EXPECT_EQ(ini->ReadInt64(L"N", c.key, -1), c.value) << test::Narrow(c.key);
    }
}

TEST(UnicodeIniFile, EraseSectionValuesKeepsTheHeader) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"h.ini");
    test::WriteFileBytes(path, Utf16Le(L"[History]\r\nHistory0=a\r\nHistory1=b\r\nHistory2=c\r\n[Next]\r\nx=1\r\n"));
    {
        auto ini = TUnicodeIniFile::CreateForWrite(path, false);
        // The section is found in spite of the different case. It keeps its place before "Next" as
        // an empty header, unlike a section that is erased entirely.
        ini->EraseSectionValues(L"history");
        ini->Commit();
    }
    EXPECT_EQ(test::ReadFileBytes(path),
              Utf16Le(L"[History]\r\n\r\n[Next]\r\nx=1\r\n\r\n[Unicode]\r\nEncoding=UTF-16LE\r\n\r\n"));
}

TEST(UnicodeIniFile, CommitReportsTheFileAndFreeingDoesNotWrite) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"missing\\settings.ini");
    // Opening succeeds although the folder does not exist; the problem surfaces only at Commit,
    // with the full path in the message.
    auto ini = TUnicodeIniFile::CreateForWrite(path, false);
    ini->WriteString(L"A", L"k", L"v");
    try {
        ini->Commit();
        FAIL() << "no error";
    } catch (const rtl::EWriteError& e) {
        EXPECT_EQ(e.Message(), L"Error writing to \"" + path + L"\"");
    }
    // Freeing after a failed commit, or without one, neither raises nor crashes.
    ini.reset();
    auto other = TUnicodeIniFile::CreateForWrite(path, false);
    other->WriteString(L"A", L"k", L"v");
    EXPECT_NO_THROW(other.reset());
    EXPECT_FALSE(test::FileExists(path));
}

TEST(UnicodeIniFile, FailedWriteLeavesThePreviousFileIntact) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"task.cvt");
    const std::string original = Utf16Le(L"[Task]\r\nName=old\r\n");
    test::WriteFileBytes(path, original);
    auto ini = TUnicodeIniFile::CreateForWrite(path, false);
    ini->WriteString(L"Task", L"Name", L"new");

    // Held open by another program without sharing.
    w32::FileHandle holder(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    // Without the exclusive handle the commit would succeed and the test would prove nothing.
    ASSERT_TRUE(holder);
    EXPECT_THROW(ini->Commit(), rtl::EWriteError);
    // The handle must go before the file is read, since it shares no access, not even for reading.
    holder.Reset();
    EXPECT_EQ(test::ReadFileBytes(path), original);

    // After the error the caller may try again.
    ini->Commit();
    auto back = TUnicodeIniFile::CreateForRead(path);
    EXPECT_EQ(back->ReadString(L"Task", L"Name", L""), L"new");
}

// A save that stops half way (an exception between the first change and Commit) must not
// leave a half-written file: freeing the object writes nothing.
TEST(UnicodeIniFile, OnlyCommitWrites) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"p.ini");
    const std::string original = Utf16Le(L"[Task00]\r\nCount=1\r\nTaskFile00=C:\\a.buj\r\n\r\n");
    test::WriteFileBytes(path, original);
    {
        auto ini = TUnicodeIniFile::CreateForWrite(path, false);
        // Erasing first is the worst moment to stop: if this state reached the disk, the count and
        // the task file entry would be lost.
        ini->EraseSection(L"Task00");
        ini->WriteString(L"Task00", L"Description", L"half");
    }
    EXPECT_EQ(test::ReadFileBytes(path), original);
    TUnicodeIniFile::CreateForWrite(dir.File(L"new.ini"), true).reset();
    EXPECT_FALSE(test::FileExists(dir.File(L"new.ini")));

    // Changes after the last Commit are dropped likewise.
    {
        auto ini = TUnicodeIniFile::CreateForWrite(path, false);
        ini->WriteString(L"A", L"k", L"1");
        ini->Commit();
        ini->WriteString(L"A", L"k", L"2");
    }
    EXPECT_EQ(TUnicodeIniFile::CreateForRead(path)->ReadString(L"A", L"k", L""), L"1");
}

TEST(UnicodeIniFile, LineBreaksAndNulCannotInjectKeys) {
    using namespace std::string_view_literals;
    test::TempDir dir;
    const std::wstring path = dir.File(L"task.cvt");
    {
        auto ini = TUnicodeIniFile::CreateForWrite(path, false);
        // Line breaks in a value are replaced, one blank for each character: CR LF turns into two
        // blanks and the single LF into one. The text stays on its own line and cannot start a key
        // or a section.
        ini->WriteString(L"Task", L"Description", L"x\r\nDestination=C:\\elsewhere\n[Other]");
        // Names are refused instead of altered. A line break would start a new line, and an "="
        // would end the key early, so that "Destination=C:\x" would read back as key
        // "Destination".
        EXPECT_THROW(ini->WriteString(L"Task", L"LogName\r\nDestination", L"v"), rtl::EWriteError);
        EXPECT_THROW(ini->WriteString(L"Task", L"Destination=C:\\x", L"v"), rtl::EWriteError);
        // A NUL is trimmed away on reading: the key would come back as "Destination", ahead of
        // the real one, and a section as "Task".
        try {
            // The suffix keeps the text's full length. Passed as a plain pointer, the name would
            // end at its leading NUL and arrive empty.
            ini->WriteString(L"Task", L"\0Destination"sv, L"C:\\elsewhere");
            ADD_FAILURE() << "a key holding NUL was accepted";
        } catch (const rtl::EWriteError& e) {
            EXPECT_EQ(e.Message(), L"Error writing to \"" + path + L"\"");
        }
        EXPECT_THROW(ini->WriteString(L"Task\0"sv, L"Destination", L"C:\\elsewhere"), rtl::EWriteError);
        // Refused writes leave the object usable, and the key lists read back below show that they
        // left nothing behind.
        ini->WriteString(L"Task", L"Destination", L"D:\\Backup");
        ini->Commit();
    }
    auto back = TUnicodeIniFile::CreateForRead(path);
    EXPECT_EQ(back->ReadSection(L"Task"), (std::vector<std::wstring>{L"Description", L"Destination"}));
    EXPECT_EQ(back->ReadString(L"Task", L"Description", L""), L"x  Destination=C:\\elsewhere [Other]");
    EXPECT_EQ(back->ReadString(L"Task", L"Destination", L""), L"D:\\Backup");
    EXPECT_EQ(back->ReadSections(), (std::vector<std::wstring>{L"Unicode", L"Task"}));
}

TEST(UnicodeIniFile, ReadIniFileBool) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"Corvex.cfg");
    const std::string original = "[Config]\r\nDarkMode=1\r\nIconStyle=0\r\n";
    test::WriteFileBytes(path, original);
    // Each default is the opposite of the stored value, so a lookup that failed because of the
    // different case could not pass by accident.
    EXPECT_TRUE(ReadIniFileBool(path, L"config", L"darkmode", false));
    EXPECT_FALSE(ReadIniFileBool(path, L"Config", L"IconStyle", true));
    EXPECT_TRUE(ReadIniFileBool(path, L"Config", L"Missing", true));
    EXPECT_FALSE(ReadIniFileBool(dir.File(L"none.cfg"), L"Config", L"DarkMode", false));
    // The path names a folder, which cannot be read as a file; the caller gets the default and no
    // exception.
    EXPECT_TRUE(ReadIniFileBool(dir.Path(), L"Config", L"DarkMode", true)) << "unreadable: the default";
    EXPECT_EQ(test::ReadFileBytes(path), original);
}

}  // namespace
