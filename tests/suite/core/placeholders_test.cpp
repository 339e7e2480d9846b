// Placeholders with a fixed clock: date and week forms at year ends, counters, folders,
// environment variables, destinations and log names.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/runtime/datetime/DateTimeFormat.h"
#include "suite/core/paths/PlaceHolders.h"
#include "suite/core/paths/VolumePaths.h"
#include "suite/core/settings/BuConsts.h"
#include "suite/core/startup/CoreMessages.h"
#include "suite/core/startup/InitProg.h"
#include "suite/core/startup/LangUtils.h"
#include "suite/core/system/WinApiUtils.h"
#include "suite/core/system/WinShell.h"
#include "tests/support/TestSupport.h"

namespace {

// FixedClock takes no arguments, so the time it reports lives out here, where At can move it while
// the clock stays installed.
rtl::TDateTime fixedNow = 0;
rtl::TDateTime FixedClock() { return fixedNow; }

class Placeholders : public testing::Test {
protected:
    void SetUp() override { SetPlaceholderClock(FixedClock); }
    // Runs after a failed assertion too, so the fixed clock does not outlast its test.
    void TearDown() override { SetPlaceholderClock(nullptr); }
    // Tests that give a date alone get 10:20:30, which is the 102030 expected for %time%.
    void At(int y, int m, int d, int hh = 10, int nn = 20, int ss = 30) {
        fixedNow = rtl::EncodeDateTime(y, m, d, hh, nn, ss, 0);
    }
};

struct Case {
    const wchar_t* text;
    int counter;
    const wchar_t* expected;
};

// The default is a freshly built FormatSettings and not the settings in force, so the day and
// month names do not change with the locale of the machine. The trace names the text and the
// counter of a failing row.
void Check(std::initializer_list<Case> cases, const rtl::FormatSettings& fmt = rtl::FormatSettings()) {
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.text) + " counter " + std::to_string(c.counter));
        EXPECT_EQ(ReplaceDatePlaceholdersFmt(c.text, fmt, c.counter), c.expected);
    }
}

TEST_F(Placeholders, DateAndTimeNamesAtTheTurnOfTheYear) {
    At(2021, 1, 3);  // a Sunday in ISO week 53 of 2020
    // Names match in any case, and a name that is not known stays in the text with its percent
    // signs. Numbers are padded to fixed widths, three digits for the day of the year, and Sunday
    // is day 7, the last of the week.
    Check({
        {L"%date%", 0, L"2021-01-03"},
        {L"%DATE%-%Date%", 0, L"2021-01-03-2021-01-03"},
        {L"%yaw%", 0, L"2020-53"},
        {L"%week%", 0, L"53"},
        {L"%dnw%", 0, L"7"},
        {L"%day%", 0, L"003"},
        {L"%dom%.%month%.%year%", 0, L"03.01.2021"},
        {L"%wom%", 0, L"5"},  // the week's Thursday is 2020-12-31, in December's fifth week
        {L"%dow% %ldow% %lmonth%", 0, L"Sun Sunday January"},
        {L"%time% %hour%:%minute%", 0, L"102030 10:20"},
        {L"%mode%%volume%%d#?%%v#?%", 0, L""},
        {L"no placeholder %unknown%", 0, L"no placeholder %unknown%"},
    });
    At(2024, 12, 30);  // a Monday in ISO week 1 of 2025: the backup program's own rule gives 2024-01
    // The week's Thursday is 2025-01-02, so %wom% counts from January and gives 1. December 30 is
    // day 365 because 2024 has 366 days.
    Check({{L"%yaw%", 0, L"2024-01"}, {L"%week%", 0, L"01"}, {L"%wom%", 0, L"1"}, {L"%day%", 0, L"365"}});
    At(2024, 2, 29);
    // 31 + 29 = 60 gives the day of the year, and the 29th is February's fifth Thursday.
    Check({{L"%day% %week% %wom% %dnw%", 0, L"060 09 5 4"}});
}

// Two rules for one year-and-week text: the placeholder keeps the backup program's January-only
// rule (the names of its logs are looked up by it); the suite's own folders take the year the ISO
// week belongs to.
TEST(YearAndWeek, JanuaryRuleAndIsoWeekYear) {
    // This local type hides the Case of the enclosing namespace, which holds placeholder texts.
    struct Case {
        int y, m, d;
        const wchar_t *january, *iso;
    };
    const Case cases[] = {
        {2025, 12, 29, L"2025-01", L"2026-01"},  // Monday of ISO week 1 of 2026
        {2025, 12, 31, L"2025-01", L"2026-01"},
        {2024, 12, 30, L"2024-01", L"2025-01"},
        {2027, 1, 1, L"2026-53", L"2026-53"},     // Friday of ISO week 53 of 2026
        {2021, 1, 3, L"2020-53", L"2020-53"},
        {2026, 1, 5, L"2026-02", L"2026-02"},
        {2026, 6, 15, L"2026-25", L"2026-25"},
    };
    for (const Case& c : cases) {
        const rtl::TDateTime day = rtl::EncodeDateTime(c.y, c.m, c.d, 12, 0, 0, 0);
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
        // The two texts part in late December: 2025-12-29 is already in week 1, which the first
        // puts with the calendar year 2025 and the second with 2026. In early January both step
        // back, so 2027-01-01 gives 2026-53 either way.
        EXPECT_EQ(YearAndWeekText(day), c.january);
        EXPECT_EQ(IsoYearAndWeekText(day), c.iso);
    }
}

TEST_F(Placeholders, CyclicCounters) {
    At(2021, 1, 3);
    // A cycle of length n turns a number c into (c - 1) mod n + 1, so it runs from 1 to n and
    // never shows 0: counter 5 in a cycle of 3 gives 4 mod 3 + 1 = 2. The result is padded to as
    // many digits as the length has, hence 05 for 12 and 005 for 100. The same arithmetic puts
    // week 53 at 01 in a cycle of 52.
    Check({
        {L"%v#3%|%d#7%", 0, L"%v#3%|%d#7%"},  // counters only with a counter above 0
        {L"%v#3%", 5, L"2"},
        {L"%v#12%", 5, L"05"},
        {L"%v#100%", 5, L"005"},
        {L"%V#3%_%v#3%", 5, L"2_2"},
        {L"%d#7%", 1, L"3"},
        {L"%w#52%", 1, L"01"},  // week 53 in a cycle of 52
        {L"%m#2%-%y#4%", 1, L"1-1"},
        // One cycle length per kind and call: the first one wins.
        {L"%d#7%-%d#30%", 1, L"3-%d#30%"},
        // Lengths that are no positive integer give the empty text (0 would divide by zero).
        {L"[%v#0%]", 5, L"[]"},
        {L"[%v#-2%]", 5, L"[]"},
        {L"[%v#x%]", 5, L"[]"},
        {L"[%v#3", 5, L"[%v#3"},
    });
}

TEST_F(Placeholders, DayAndMonthNamesLoseTheirDots) {
    At(2021, 1, 3);
    rtl::FormatSettings german;
    // Index 0 is Sunday, the weekday of 2021-01-03, and index 0 of the months is January.
    german.ShortDayNames[0] = L"So.";
    german.LongDayNames[0] = L"Sonntag";
    // The dot sits inside the name to show that dots go wherever they stand, not just at the end
    // of an abbreviation.
    german.LongMonthNames[0] = L"Jan.uar";
    Check({{L"%dow%|%ldow%|%lmonth%", 0, L"So|Sonntag|Januar"}}, german);
    EXPECT_EQ(RemoveDots(L"a.b..c."), L"abc");
}

TEST_F(Placeholders, UserAndComputer) {
    At(2021, 1, 3);
    std::wstring user = GetCurrentUserName(), computer = GetLocalComputerName();
    // The joined strings are temporaries that live until the end of this full expression, so the
    // pointers in the list stay valid during the call. Keeping the cases in a variable first would
    // leave them dangling.
    Check({{L"%user%@%computer%", 0, (user + L"@" + computer).c_str()},
           {L"%username%@%computername%", 0, (user + L"@" + computer).c_str()}});
}

TEST(FolderPlaceholders, ShellAndSystemFolders) {
    // PrgPath ends in a backslash, while the placeholder's value does not; without the cut the
    // expected text would have two in a row.
    std::wstring prg = PrgPath.substr(0, PrgPath.size() - 1);
    EXPECT_EQ(ReplaceFolderPlaceholders(L"%progpath%\\x"), prg + L"\\x");
    EXPECT_EQ(ReplaceFolderPlaceholders(L"%APPDATA%|%apppath%"), GetUserAppDataFolder() + L"|" + GetUserAppDataFolder());
    EXPECT_EQ(ReplaceFolderPlaceholders(L"%perspath%"), GetShellDocumentsFolder());
    EXPECT_EQ(ReplaceFolderPlaceholders(L"%userprofile%"), GetProfileFolder());
    EXPECT_EQ(ReplaceFolderPlaceholders(L"%user%"), GetCurrentUserName());
    // The value is given a trailing backslash on purpose: it has to be dropped, so that the one
    // after the placeholder is not doubled.
    SetEnvironmentVariableW(L"ProgramFiles(x86)", L"D:\\Apps32\\");
    EXPECT_EQ(ReplaceFolderPlaceholders(L"%programfiles(x86)%\\x"), L"D:\\Apps32\\x");
    EXPECT_EQ(ReplaceFolderPlaceholders(L""), L"");
    // Date names are not handled by this function and pass through for a later replacement.
    EXPECT_EQ(ReplaceFolderPlaceholders(L"%date%"), L"%date%");
}

TEST(FolderPlaceholders, PathBeforePlaceholderAndEnvironmentValues) {
    // The result ends at the last backslash before the first percent sign, giving the part of the
    // path that is fixed.
    EXPECT_EQ(GetPathBeforePlaceholder(L"D:\\Backup\\%date%\\x"), L"D:\\Backup\\");
    EXPECT_EQ(GetPathBeforePlaceholder(L"%appdata%\\x"), L"");
    EXPECT_EQ(GetPathBeforePlaceholder(L"D:\\Backup\\x"), L"D:\\Backup\\x");
    // A single percent sign without a partner is enough to cut, and the cut falls at the folder
    // and not in the middle of the name.
    EXPECT_EQ(GetPathBeforePlaceholder(L"D:\\Backup\\x%"), L"D:\\Backup\\");
    SetEnvironmentVariableW(L"SUITE_PH_TEST", L"value");
    EXPECT_EQ(GetEnvVarPlaceholderValue(L"%evar(SUITE_PH_TEST)%"), L"value");
    EXPECT_EQ(GetEnvVarPlaceholderValue(L"%evar(SUITE_PH_NOT_SET)%"), L"");
    EXPECT_EQ(GetEnvVarPlaceholderValue(L"%evar(SUITE_PH_TEST%"), L"");
}

TEST_F(Placeholders, DestinationPlaceholders) {
    At(2021, 1, 3);
    SetEnvironmentVariableW(L"SUITE_PH_TEST", L"Nightly");
    // Variables are replaced at each place they occur, with evar matched in any case, and the date
    // names are filled in by the same call.
    EXPECT_EQ(ReplaceDestPlaceholders(L"E:\\%evar(SUITE_PH_TEST)%\\%date%\\%EVAR(SUITE_PH_TEST)%", L"", 0),
              L"E:\\Nightly\\2021-01-03\\Nightly");
    // A variable that is not set leaves its placeholder standing, so the path keeps its number of
    // folders.
    EXPECT_EQ(ReplaceDestPlaceholders(L"E:\\%evar(SUITE_PH_NOT_SET)%\\x", L"", 0), L"E:\\%evar(SUITE_PH_NOT_SET)%\\x");
    // Counter 4 in a cycle of 3 starts over: 3 mod 3 + 1 = 1.
    EXPECT_EQ(ReplaceDestPlaceholders(L"%volume%\\%v#3%", L"BACKUP", 4), L"BACKUP\\1");
}

TEST(LogNames, PlaceholdersFromTheLastBackup) {
    // The moment is passed in as an argument, so these checks need neither the fixture nor its
    // clock.
    rtl::TDateTime last = rtl::EncodeDateTime(2024, 12, 30, 13, 5, 9, 0);
    // The year-and-week part follows the January-only rule and gives 2024-01, although the same
    // day's year and month read 2024-12.
    EXPECT_EQ(ReplaceLogNamePlaceholders(L"%date%_%time%_%YAW%_%yam%_%year%", L"D:\\B", last),
              L"2024-12-30_130509_2024-01_2024-12_2024");
    EXPECT_EQ(ReplaceLogNamePlaceholders(L"%dest%|%drive%", L"D:\\Backups", last), L"D:\\Backups|D:");
    // For a network path the server and share together stand in for the drive.
    EXPECT_EQ(ReplaceLogNamePlaceholders(L"%drive%", L"\\\\srv\\share\\x", last), L"\\\\srv\\share");
    EXPECT_EQ(ReplaceLogNamePlaceholders(L"[%volume%]", L":NO-SUCH-LABEL:\\x", last), L"[]");
    EXPECT_EQ(ReplaceLogNamePlaceholders(L"[%volume%]", L"C:\\x", last), L"[]");  // C: has no label here
}

TEST(LogNames, TaskLogFileName) {
    test::TempDir dir;
    SuiteSettings.Directories.LogDir = dir.Path();
    std::wstring task = dir.File(L"Nightly.buj");
    // These two bytes are the UTF-16 little-endian byte order mark, which has to open the file
    // before the first line is added.
    std::string utf16 = "\xFF\xFE";
    // The lambda holds a reference to utf16, so it keeps appending to that variable after its
    // contents are swapped or replaced below.
    auto add = [&utf16](const std::wstring& line) {
        std::wstring l = line + L"\r\n";
        // size() counts UTF-16 units and append wants bytes; wchar_t has two bytes on Windows.
        utf16.append(reinterpret_cast<const char*>(l.data()), l.size() * 2);
    };
    add(L"[Global]");
    add(L"LogName=%taskname%.log");
    test::WriteFileBytes(task, utf16);
    // The task name is the file name without its extension, and a log name without a folder is
    // placed in LogDir.
    EXPECT_EQ(GetTaskLogFileName(task), dir.Path() + L"\\Nightly.log");

    add(L"[Other]");
    test::WriteFileBytes(task, utf16);
    std::string withDate = "\xFF\xFE";
    // After the swap utf16 holds just the byte order mark, so the following lines build a new file
    // instead of extending the old one.
    utf16.swap(withDate);
    add(L"[Global]");
    add(L"LogName=D:\\Logs\\%yaw%-%dest%.txt");
    add(L"Destination=E:");
    add(L"LastBackup=" + rtl::DateTimeToStr(rtl::EncodeDateTime(2021, 1, 3, 8, 0, 0, 0)));
    test::WriteFileBytes(task, utf16);
    // The last backup on 2021-01-03 falls in week 53 of 2020. The log name has its own drive, so
    // LogDir is not put in front.
    EXPECT_EQ(GetTaskLogFileName(task), L"D:\\Logs\\2020-53-E:.txt");

    // A log name beginning with %dest% takes the destination with its own placeholders expanded
    // (volume of the first folder, the backup counter); any other keeps it as written.
    struct DestCase {
        const wchar_t* logName;
        const wchar_t* destination;
        std::wstring expected;
    };
    // With BackupCount=5, %v#3% becomes 4 mod 3 + 1 = 2, and the volume comes from [Dir000], which
    // gives Disk7-2 in the first row. In the third row no drive carries the label, and the
    // destination then stays entirely as written, its counter included. In the last row the log
    // name has text before %dest%, so nothing inside the destination is expanded.
    const DestCase destCases[] = {
        {L"%dest%\\run.log", L"D:\\Backups\\%volume%-%v#3%", L"D:\\Backups\\Disk7-2\\run.log"},
        {L"%DEST%\\run.log", L"D:\\Backups\\%volume%", L"D:\\Backups\\Disk7\\run.log"},
        {L"%dest%\\run.log", L":NO-SUCH-LABEL:\\Set%v#3%", L":NO-SUCH-LABEL:\\Set%v#3%\\run.log"},
        {L"L-%dest%", L"D:%v#3%", L"L-D:%v#3%"},
    };
    for (const DestCase& c : destCases) {
        SCOPED_TRACE(test::Narrow(c.logName));
        // Each row starts again from the bare mark, otherwise the settings of earlier rows would
        // still be in the file.
        utf16 = "\xFF\xFE";
        add(L"[Global]");
        add(std::wstring(L"LogName=") + c.logName);
        add(std::wstring(L"Destination=") + c.destination);
        add(L"BackupCount=5");
        add(L"[Dir000]");
        add(L"Volume=Disk7");
        test::WriteFileBytes(task, utf16);
        EXPECT_EQ(GetTaskLogFileName(task), c.expected);
    }

    DefaultLogName = L"default.log";
    // A task file that does not exist falls back to the default log name, again below LogDir.
    EXPECT_EQ(GetTaskLogFileName(dir.File(L"missing.buj")), dir.Path() + L"\\default.log");
    DefaultLogName.clear();
    // LogDir and DefaultLogName are globals, and the folder in LogDir belongs to this test alone,
    // so both are emptied for the tests that follow.
    SuiteSettings.Directories.LogDir.clear();
}

TEST(VolumePaths, DriveWordFollowsTheLanguage) {
    const std::wstring saved = LangCode;
    // The language is decided by its two leading letters in any case, so "DE-at" counts as German
    // and a lone "d" does not. Just the first entry names std::pair; it fixes the type the other
    // braced entries convert to.
    for (const auto& [code, word] : {std::pair{L"de", L"Lw"}, {L"DE-at", L"Lw"}, {L"en", L"Drv"}, {L"", L"Drv"},
                                     {L"fr", L"Drv"}, {L"d", L"Drv"}}) {
        LangCode = code;
        EXPECT_EQ(GetDriveWord(), word) << test::Narrow(code);
    }
    LangCode = saved;
}

TEST(VolumePaths, DriveNamesAsFolders) {
    EXPECT_EQ(DriveToFolderName(L"Drv", L"c:\\x"), L"DrvC\\");
    // A question mark in the word marks the place of the drive letter; without one the letter goes
    // to the end. The letter is put in upper case either way.
    EXPECT_EQ(DriveToFolderName(L"Drive-?", L"c:\\x"), L"Drive-C\\");
    // The leading double backslash is dropped, which turns the network path into a relative folder
    // that can be put below another one.
    EXPECT_EQ(DriveToFolderName(L"Drv", L"\\\\srv\\share\\x"), L"srv\\share\\x\\");
    EXPECT_EQ(DriveToFolderName(L"Drv", L"folder"), L"folder\\");
}

TEST(VolumePaths, MissingEmptyAndOrdinaryPaths) {
    struct VolumeCase {
        const wchar_t* path;
        // 0 means the path names no volume and needs no resolving, 2 that no drive was found for
        // it; a resolved path gives 1, as the labelled drive test shows.
        int result;
    } cases[] = {
        {L":MISSING:\\x", 2},
        {L"::\\Data", 2},  // an empty label never matches an unlabelled drive
        {L":C", 2},  // no closing colon: the label is taken as it stands, and no drive has it
        {L"", 2},
        {L"D:\\x", 0},
        {L"relative\\x", 0},
    };
    for (const VolumeCase& c : cases) {
        SCOPED_TRACE(test::Narrow(c.path));
        // The stale text proves that the call resets the volume itself instead of leaving what the
        // caller had there.
        std::wstring path = c.path, volume = L"stale";
        EXPECT_EQ(ResolveVolumePath(path, volume, false), c.result);
        // A failed search must not touch the path, so that the caller can still show it or try
        // again.
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(volume, L"");
        EXPECT_EQ(IsValidVolumePath(c.path), c.result != 2);
        EXPECT_EQ(ExpandVolumePath(c.path, false), c.path);
    }
}

// Records the messages core routines show, answering retry questions from a list.
class RecordedMessages {
public:
    explicit RecordedMessages(std::vector<bool> retryAnswers = {}) : answers_(std::move(retryAnswers)) {
        // Both handlers capture this and write to one list, so a test can check the order of
        // errors and questions together. The object has to stay alive for as long as they are
        // installed.
        SetCoreMessageHandlers([this](const std::wstring& text) { shown.push_back(L"error: " + text); },
                               [this](const std::wstring& text) {
                                   shown.push_back(L"retry: " + text);
                                   // Once the listed answers are used up the reply is false, which
                                   // ends a retry loop that would otherwise never stop.
                                   bool retry = next_ < answers_.size() && answers_[next_];
                                   ++next_;
                                   return retry;
                               });
    }
    // Takes the handlers out before the members are destroyed; a later message would otherwise be
    // written to a dead object.
    ~RecordedMessages() { SetCoreMessageHandlers(nullptr, nullptr); }
    std::vector<std::wstring> shown;

private:
    std::vector<bool> answers_;
    std::size_t next_ = 0;
};

TEST(VolumePaths, MissingVolumeAsksUntilCancelled) {
    RecordedMessages messages({true, false});
    std::wstring path = L":MISSING:\\x", volume;
    EXPECT_EQ(ResolveVolumePath(path, volume, true), 2);
    std::wstring question = L"retry: Volume \"MISSING\" not found!\r\nPlease insert medium!";
    // The first answer repeats the search, the second cancels it, so the same question appears
    // twice.
    EXPECT_EQ(messages.shown, (std::vector<std::wstring>{question, question}));
    // An empty label is not asked for: no drive could ever answer it.
    path = L"::\\Data";
    EXPECT_EQ(ResolveVolumePath(path, volume, true), 2);
    EXPECT_EQ(MakeVolumePath(L"::\\Data"), L"");
    // Still the two questions from above: neither call on the empty label has shown anything.
    EXPECT_EQ(messages.shown.size(), 2u);
}

TEST(VolumePaths, UnlabelledDriveHasNoVolumePath) {
    RecordedMessages messages;
    // Holds as long as drive C: of the machine running the tests has no label, which the log name
    // test also relies on.
    EXPECT_EQ(MakeVolumePath(L"C:\\Data"), L"");
    EXPECT_EQ(messages.shown, std::vector<std::wstring>{L"error: No volume name available for C:"});
}

// Run by labelled_drive_host.py, which maps a drive with a volume label into the prefix and
// names it in SUITE_TEST_LABELLED_DRIVE ("Q:BACKUP-DISK").
TEST(VolumePaths, LabelledDrive) {
    wchar_t value[64]{};
    // The call returns 0 when the variable is not set, and the test is then skipped instead of
    // failed. The value has to fit the buffer with its terminator, which leaves 61 characters for
    // the label after the drive.
    if (!GetEnvironmentVariableW(L"SUITE_TEST_LABELLED_DRIVE", value, 64)) GTEST_SKIP() << "no labelled drive";
    // The first two characters are the drive with its colon, and the rest is the label.
    std::wstring drive(value, 2), label(value + 2);
    std::wstring path = L":" + label + L":\\Data\\x", volume;
    // The later checks compare the path this call rewrites in place, so there is no point in going
    // on if it fails.
    ASSERT_EQ(ResolveVolumePath(path, volume, false), 1);
    EXPECT_EQ(path, drive + L"\\Data\\x");
    EXPECT_EQ(volume, label);
    // The way back: a drive path is turned into the form that starts with the label.
    EXPECT_EQ(MakeVolumePath(drive + L"\\Data"), L":" + label + L":\\Data");
    EXPECT_EQ(ReplaceLogNamePlaceholders(L"%volume%", drive + L"\\Data", 0), label);
    // The label is found from a drive letter and equally from a destination that already names the
    // volume.
    EXPECT_EQ(ReplaceLogNamePlaceholders(L"%volume%", L":" + label + L":\\Data", 0), label);
}

}  // namespace
