/*
 * Puts INI files into temporary folders, opens them through rtl::MemIniFile and compares the
 * answers with exact texts, or the saved file with exact bytes. Reading tests build their input
 * byte by byte, so encodings, line ends and damage are under the test's control. Writing tests
 * change the object in memory, call UpdateFile and then look at the disk, in places through a
 * second object on the same path that shows what a later reader gets. Date and float formats come
 * from settings shared by the process, which one test changes and puts back.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/datetime/DateTime.h"
#include "platform/runtime/files/MemIniFile.h"
#include "platform/runtime/format/FormatSettings.h"
#include "tests/support/TestSupport.h"

namespace {

using Texts = std::vector<std::wstring>;

// Low byte first and without a byte order mark, which callers put in front themselves: "ü"
// (U+00FC) becomes FC 00.
std::string Utf16Le(const std::wstring& text) {
    std::string bytes;
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// High byte first, so "ü" becomes 00 FC.
std::string Utf16Be(const std::wstring& text) {
    std::string bytes;
    for (wchar_t c : text) {
        bytes += static_cast<char>(c >> 8);
        bytes += static_cast<char>(c & 0xFF);
    }
    return bytes;
}

// One file in every encoding and with every line end the reader accepts.
TEST(MemIniFile, ReadsEveryEncodingAndLineEnd) {
    const std::wstring body =
        L"; a comment\n"
        L"stray=before any section\n"
        L"  [ Main ]  \n"
        L"   Name  =  Grüße, ä  \n"
        L"Empty=\n"
        L"\n"
        L"just text\n"
        L"Path=C:\\a=b\n"
        L"[Other]\n"
        L"n=1";
    struct Case {
        const char* what;
        std::string bytes;
        rtl::TextEncoding encoding;
    };
    std::vector<Case> cases;
    // The "\n" in the body stands for the line end under test, so three line ends times four
    // encodings give twelve cases.
    for (const wchar_t* eol : {L"\r\n", L"\n", L"\r"}) {
        std::wstring text;
        for (wchar_t c : body) {
            if (c == L'\n') {
                text += eol;
            } else {
                text += c;
            }
        }
        cases.push_back({"UTF-8", "\xEF\xBB\xBF" + test::Narrow(text), rtl::TextEncoding::Utf8});
        cases.push_back({"UTF-16 LE", "\xFF\xFE" + Utf16Le(text), rtl::TextEncoding::Utf16LE});
        cases.push_back({"UTF-16 BE", "\xFE\xFF" + Utf16Be(text), rtl::TextEncoding::Utf16BE});
        // The test prefix's ANSI code page is 1252: FC is "ü", E4 is "ä".
        std::string ansi;
        // "ß" needs no branch of its own: its code point DF is also its byte in 1252, so the cast
        // keeps it.
        for (wchar_t c : text) ansi += c == L'ü' ? '\xFC' : c == L'ä' ? '\xE4' : static_cast<char>(c);
        cases.push_back({"ANSI", ansi, rtl::TextEncoding::Ansi});
    }

    test::TempDir dir;
    const std::wstring path = dir.File(L"read.ini");
    for (const auto& c : cases) {
        test::WriteFileBytes(path, c.bytes);
        rtl::MemIniFile ini(path);
        EXPECT_EQ(ini.Encoding(), c.encoding) << c.what;
        // Blanks inside and around the brackets are dropped, so "  [ Main ]  " is section Main.
        EXPECT_EQ(ini.ReadSections(), (Texts{L"Main", L"Other"})) << c.what;
        // Section and key are found without regard to case, and blanks around the key and the
        // value are cut off.
        EXPECT_EQ(ini.ReadString(L"main", L"NAME", L"x"), L"Grüße, ä") << c.what;
        // A key with nothing after "=" exists, so its empty text wins over the default.
        EXPECT_EQ(ini.ReadString(L"Main", L"Empty", L"default"), L"") << c.what;
        // The first "=" splits the line; later ones belong to the value.
        EXPECT_EQ(ini.ReadString(L"Main", L"Path", L""), L"C:\\a=b") << c.what;
        // A key ahead of the first section belongs to none, so the default comes back.
        EXPECT_EQ(ini.ReadString(L"Main", L"stray", L"none"), L"none") << c.what;
        // A line without "=" stays among the section's values, but ReadSection below leaves it out
        // because it has no key. The blank line appears in neither.
        EXPECT_EQ(ini.ReadSectionValues(L"Main"), (Texts{L"Name=Grüße, ä", L"Empty=", L"just text", L"Path=C:\\a=b"}))
            << c.what;
        EXPECT_EQ(ini.ReadSection(L"Main"), (Texts{L"Name", L"Empty", L"Path"})) << c.what;
        EXPECT_EQ(ini.ReadInteger(L"Other", L"n", 0), 1) << c.what;
    }
}

TEST(MemIniFile, NumbersAndBooleans) {
    test::TempDir dir;
    test::WriteFileBytes(dir.File(L"n.ini"),
                         "[N]\r\na=0x1F\r\nb=0X1f\r\nc=$1F\r\nd=0x\r\ne=12abc\r\nf=-7\r\ng=\r\nh=9999999999\r\n"
                         "t=1\r\nu=0\r\nv=yes\r\nw=-1\r\n");
    rtl::MemIniFile ini(dir.File(L"n.ini"));
    struct Case {
        const wchar_t* key;
        std::int32_t value;
    };
    // 99 is the default and marks a text refused as a whole: "12abc" is not read as 12, "0x" has
    // no digits, and 9999999999 is above the 32-bit limit of 2147483647. Hex may start with 0x, 0X
    // or $, and 1F is 1 * 16 + 15 = 31.
    for (const Case& c : {Case{L"a", 31}, {L"b", 31}, {L"c", 31}, {L"d", 99}, {L"e", 99}, {L"f", -7}, {L"g", 99},
                          {L"h", 99}, {L"missing", 99}}) {
        EXPECT_EQ(ini.ReadInteger(L"N", c.key, 99), c.value) << test::Narrow(c.key);
    }
    EXPECT_EQ(ini.ReadInt64(L"N", L"h", 0), 9999999999LL);
    EXPECT_TRUE(ini.ReadBool(L"N", L"t", false));
    EXPECT_FALSE(ini.ReadBool(L"N", L"u", true));
    // "yes" is no number, so the answer follows the default, which is why both defaults are tried.
    // Below, -1 counts as true just as 1 does.
    EXPECT_TRUE(ini.ReadBool(L"N", L"v", true));
    EXPECT_FALSE(ini.ReadBool(L"N", L"v", false));
    EXPECT_TRUE(ini.ReadBool(L"N", L"w", false));
}

// Dates, times and numbers follow the process's format settings, here German ones.
TEST(MemIniFile, DatesTimesAndFloats) {
    rtl::FormatSettings& current = rtl::CurrentFormatSettings();
    // A copy, not a reference: the changes below go into the shared settings, and the last line of
    // the test needs the old values to put them back for later tests.
    const rtl::FormatSettings saved = current;
    current.DecimalSeparator = L',';
    current.ThousandSeparator = L'.';
    current.DateSeparator = L'.';
    // The "/" stands for DateSeparator, so the date comes out as 17.12.2026.
    current.ShortDateFormat = L"dd/mm/yyyy";
    current.LongTimeFormat = L"hh:nn:ss";
    test::TempDir dir;
    const std::wstring path = dir.File(L"d.ini");
    // 17 cannot be a month, so a mix-up of day and month would show.
    const rtl::TDateTime when = rtl::EncodeDateTime(2026, 12, 17, 8, 5, 9, 0);
    {
        rtl::MemIniFile ini(path);
        ini.WriteDate(L"T", L"Date", when);
        ini.WriteTime(L"T", L"Time", when);
        ini.WriteDateTime(L"T", L"Both", when);
        // A time of zero is left out on writing, and a text without a time reads back as midnight.
        ini.WriteDateTime(L"T", L"Midnight", rtl::EncodeDate(2026, 1, 2));
        ini.WriteFloat(L"T", L"Ratio", 1234.5);
        ini.WriteFloat(L"T", L"Tiny", -2.5e-7);
        ini.UpdateFile();
    }
    EXPECT_EQ(test::ReadFileBytes(path),
              "[T]\r\nDate=17.12.2026\r\nTime=08:05:09\r\nBoth=17.12.2026 08:05:09\r\nMidnight=02.01.2026\r\n"
              "Ratio=1234,5\r\nTiny=-2,5E-7\r\n\r\n");
    // February has no day 31, there is no hour 25, "x" is not a time, and 1.234,5 carries a
    // thousand separator, which ReadFloat does not accept.
    test::WriteFileBytes(path, test::ReadFileBytes(path) +
                                   "[Bad]\r\nDate=31.02.2026\r\nTime=25:00\r\nBoth=17.12.2026 x\r\nRatio=1.234,5\r\n"
                                   "Empty=\r\n");
    rtl::MemIniFile ini(path);
    EXPECT_EQ(ini.ReadDate(L"T", L"Date", 0), rtl::EncodeDate(2026, 12, 17));
    EXPECT_EQ(ini.ReadTime(L"T", L"Time", 0), rtl::EncodeTime(8, 5, 9, 0));
    EXPECT_EQ(ini.ReadDateTime(L"T", L"Both", 0), when);
    EXPECT_EQ(ini.ReadDateTime(L"T", L"Midnight", 0), rtl::EncodeDate(2026, 1, 2));
    EXPECT_EQ(ini.ReadFloat(L"T", L"Ratio", 0), 1234.5);
    EXPECT_EQ(ini.ReadFloat(L"T", L"Tiny", 0), -2.5e-7);
    // Keys are crossed with readers, so the float reader also meets date texts. Defaults of 42 and
    // 4.5 cannot be mistaken for a zero left by a failed conversion.
    for (const wchar_t* key : {L"Date", L"Time", L"Both", L"Ratio", L"Empty", L"Missing"}) {
        SCOPED_TRACE(test::Narrow(key));
        EXPECT_EQ(ini.ReadDate(L"Bad", key, 42), 42);
        EXPECT_EQ(ini.ReadDateTime(L"Bad", key, 42), 42);
        EXPECT_EQ(ini.ReadFloat(L"Bad", key, 4.5), 4.5);
    }
    EXPECT_EQ(ini.ReadTime(L"Bad", L"Time", 0.5), 0.5);
    current = saved;
}

// Saving rebuilds the file from the sections in memory: the comment line is not kept, and a blank
// line follows each section although the source had none.
TEST(MemIniFile, WritesSectionsInOrderByteForByte) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"w.ini");
    test::WriteFileBytes(path, "[B]\r\nx=1\r\n; gone\r\n[A]\r\ny=2\r\n");
    rtl::MemIniFile ini(path);
    // Lower-case "a" finds the existing [A], which keeps its spelling and place. "C" is not there
    // yet and is added at the end.
    ini.WriteString(L"a", L"Y", L"3");
    // Blanks at the ends of a value reach the file, although reading a file cuts them off.
    ini.WriteString(L"C", L"z", L" padded ");
    ini.WriteBool(L"b", L"flag", true);
    ini.WriteInt64(L"C", L"big", -5000000000LL);
    ini.DeleteKey(L"B", L"x");
    ini.UpdateFile();
    // The key keeps its first spelling's place but takes the new spelling, as written.
    EXPECT_EQ(test::ReadFileBytes(path),
              "[B]\r\nflag=1\r\n\r\n[A]\r\nY=3\r\n\r\n[C]\r\nz= padded \r\nbig=-5000000000\r\n\r\n");

    // The encoding set here survives Clear, so the next save starts with the byte order mark FF
    // FE.
    ini.SetEncoding(rtl::TextEncoding::Utf16LE);
    ini.Clear();
    ini.WriteString(L"S", L"k", L"ä");
    ini.UpdateFile();
    EXPECT_EQ(test::ReadFileBytes(path), "\xFF\xFE" + Utf16Le(L"[S]\r\nk=ä\r\n\r\n"));
}

TEST(MemIniFile, NeverWritesARawLineBreak) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"task.ini");
    rtl::MemIniFile ini(path);
    // Each CR and each LF in a value becomes one blank, so "\r\n" leaves two. Written raw, the
    // text after them would read back as a section header or as further keys.
    ini.WriteString(L"Task", L"Name", L"evil\r\n[Task]\r\nDestination=C:\\steal\rLogName=x\ny");
    ini.UpdateFile();
    EXPECT_EQ(test::ReadFileBytes(path), "[Task]\r\nName=evil  [Task]  Destination=C:\\steal LogName=x y\r\n\r\n");
    rtl::MemIniFile back(path);
    EXPECT_EQ(back.ReadSection(L"Task"), (Texts{L"Name"}));

    struct Case {
        const wchar_t* section;
        const wchar_t* key;
    };
    // These names would not read back as themselves: a line break splits the line, "=" ends the
    // key early, and a leading ";" or "[" turns the line into something other than a key. Blanks
    // before the ";" make no difference.
    for (const Case& c : {Case{L"Task\r\n[Other]", L"k"}, {L"Task", L"k\nDestination"}, {L"Task", L"k\r"},
                          {L"Task", L"Destination=C:\\x"}, {L"Task", L";hidden"}, {L"Task", L"  ;hidden"},
                          {L"Task", L"[a"}, {L"Task", L"[k]x"}}) {
        // The message with the path is checked too, which EXPECT_THROW alone could not do.
        try {
            ini.WriteString(c.section, c.key, L"v");
            ADD_FAILURE() << "accepted " << test::Narrow(c.key);
        } catch (const rtl::EWriteError& e) {
            EXPECT_EQ(e.Message(), L"Error writing to \"" + path + L"\"");
        }
    }
    // A refused write leaves nothing in memory, not even a new section.
    EXPECT_EQ(ini.ReadSections(), (Texts{L"Task"}));
    EXPECT_EQ(ini.ReadSection(L"Task"), (Texts{L"Name"}));
    // Such characters later in a key read back as they were written.
    ini.WriteString(L"Task", L"a;[b]", L"[c]");
    ini.UpdateFile();
    // A fresh object reads from disk, so the answer cannot come from what ini holds in memory.
    EXPECT_EQ(rtl::MemIniFile(path).ReadString(L"Task", L"a;[b]", L""), L"[c]");
}

TEST(MemIniFile, BrokenFilesReadWhatTheyCan) {
    struct Case {
        const char* what;
        std::string bytes;
        const wchar_t* name;
    };
    // The NUL case states its length of 13, because a plain literal would end at the NUL after ten
    // bytes. C3 needs a following byte from 80 to BF; 28 is not one, so C3 turns into U+FFFD and
    // "(" stays. An unclosed "[S" opens no section S, so Name=2 is found and not Name=1. The last
    // case has no byte order mark and is read as 1252, where 80 is U+20AC.
    const Case cases[] = {
        {"empty", "", L""},
        {"BOM only", "\xFF\xFE", L""},
        {"UTF-16 cut mid-character", "\xFF\xFE" + Utf16Le(L"[S]\r\nName=ab") + "c", L"ab"},
        {"UTF-16 BE cut mid-character", "\xFE\xFF" + Utf16Be(L"[S]\nName=ab") + "\x00", L"ab"},
        {"invalid UTF-8", "\xEF\xBB\xBF[S]\nName=a\xC3\x28z\n", L"a\xFFFD(z"},
        {"unclosed section", "[S\nName=1\n[S]\nName=2\n", L"2"},
        {"NUL bytes", std::string("[S]\nName=a\0b\n", 13), L"a"},
        {"lone brackets", "[\n]\n[]\nName=3\n[S]\nName=4", L"4"},
        {"control characters", "\x01\x02[S]\x03\nName=\x80\x81\x7F\n", L"\x20AC\x81\x7F"},
    };
    test::TempDir dir;
    const std::wstring path = dir.File(L"broken.ini");
    for (const auto& c : cases) {
        test::WriteFileBytes(path, c.bytes);
        rtl::MemIniFile ini(path);
        std::wstring name = ini.ReadString(L"S", L"Name", L"");
        // Compares just the start of the name, so what follows a damaged spot is left open. An
        // empty expectation asks no more than that opening and reading do not throw.
        EXPECT_EQ(name.substr(0, std::wstring(c.name).size()), c.name) << c.what;
    }
}

TEST(MemIniFile, MissingFileIsEmptyAndUnreadableFileRaises) {
    test::TempDir dir;
    // The folder "no" does not exist either, and opening still succeeds.
    rtl::MemIniFile missing(dir.File(L"no\\such.ini"));
    EXPECT_TRUE(missing.ReadSections().empty());
    // A folder in place of the file cannot be read: an error, not an empty file.
    EXPECT_THROW(rtl::MemIniFile folder(dir.Path()), rtl::EInOutError);
}

TEST(MemIniFile, FailedUpdateKeepsThePreviousFile) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"keep.ini");
    test::WriteFileBytes(path, "[Old]\r\nk=1\r\n");
    rtl::MemIniFile ini(path);
    ini.WriteString(L"New", L"k", L"2");
    // ASSERT, because without the attribute the save would go through and the checks below would
    // prove nothing.
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    try {
        ini.UpdateFile();
        ADD_FAILURE() << "read-only file written";
    } catch (const rtl::EWriteError& e) {
        EXPECT_EQ(e.Message(), L"Error writing to \"" + path + L"\"");
        EXPECT_EQ(e.ErrorCode(), static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
    }
    // Windows refuses to delete a read-only file, so the attribute comes off again before the test
    // ends.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    // The old bytes are whole: the failed save neither emptied the file nor left part of the new
    // section in it.
    EXPECT_EQ(test::ReadFileBytes(path), "[Old]\r\nk=1\r\n");
}

}  // namespace
