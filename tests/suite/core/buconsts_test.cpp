// Settings types and the suite's date and time formats from Windows locales.
#include <gtest/gtest.h>

#include "suite/core/settings/BuConsts.h"
#include "suite/core/startup/InitProg.h"
#include "tests/support/TestSupport.h"

namespace {

// SetFileDateFormat writes two places, the field of the settings object and the global
// CurrentFileDateFormat. The first check reads the global before a call has changed it, so it
// depends on earlier tests having left it alone.
TEST(BuConsts, FileDateFormatSelection) {
    TCvSecCopySettings settings;
    EXPECT_EQ(CurrentFileDateFormat.Fmt, L"yyyy-mm-dd-hh-nn");
    settings.SetFileDateFormat(2);
    EXPECT_EQ(settings.FileDateFormat, 2);
    EXPECT_EQ(CurrentFileDateFormat.Fmt, L"yyyymmdd_hhnn");
    // The mask keeps literal characters and puts "?" for each digit: eight for yyyymmdd, the
    // underscore, four for hhnn, 13 characters like the format itself.
    EXPECT_EQ(CurrentFileDateFormat.Mask, std::wstring(8, L'?') + L"_" + std::wstring(4, L'?'));
    // These numbers select nothing. Field and global must both stay at selection 2, so that the
    // two never disagree after a bad value.
    for (int ignored : {0, 3, -1}) {
        settings.SetFileDateFormat(ignored);
        EXPECT_EQ(settings.FileDateFormat, 2);
        EXPECT_EQ(CurrentFileDateFormat.Fmt, L"yyyymmdd_hhnn");
    }
    settings.SetFileDateFormat(1);
    EXPECT_EQ(CurrentFileDateFormat.Fmt, L"yyyy-mm-dd_hh-nn");
    // The setter ignores 0, so the first table entry is put back by direct assignment. Otherwise
    // selection 1 would leak into later tests of this process.
    CurrentFileDateFormat = FileDateFormats[0];
    // Each mask has a "?" wherever its format produces a character.
    for (const TFileDateFormat& f : FileDateFormats) EXPECT_EQ(f.Mask.size(), f.Fmt.size());
}

// SetLocaleDateTimeFormats returns its results in globals, so each case overwrites those of the
// case before. In the suite's formats "nn" stands for minutes because "mm" is the month; the
// picker formats use the Windows spelling, "MM" for months and "mm" for minutes.
TEST(BuConsts, DateAndTimeFormatsOfALocale) {
    struct Case {
        LCID locale;
        const wchar_t *shortTime, *longTime, *pickerDate;
    } cases[] = {
        {0x0409, L"hh:nn am/pm", L"hh:nn:ss am/pm", L"MM/dd/yyyy"},  // en-US: 12-hour, month first
        {0x0407, L"hh:nn", L"hh:nn:ss", L"dd.MM.yyyy"},               // de-DE
        {0x0411, L"hh:nn", L"hh:nn:ss", L"yyyy-MM-dd"},               // ja-JP: year first
        {0x7FFF, L"hh:nn", L"hh:nn:ss", L"yyyy-MM-dd"},               // unknown: the defaults
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        SetLocaleDateTimeFormats(c.locale);
        EXPECT_EQ(SuiteShortTimeFormat, c.shortTime);
        EXPECT_EQ(SuiteLongTimeFormat, c.longTime);
        EXPECT_EQ(PickerDateFormat, c.pickerDate);
        EXPECT_EQ(SuiteDateFormat, c.pickerDate);
        // The picker's time stays at 24 hours even for en-US, where the suite's own time formats
        // carry am/pm.
        EXPECT_EQ(PickerTimeFormat, L"HH:mm");
    }
    // The loop ended with the year-first format, so finding dd.MM.yyyy below shows that this call
    // sets the date formats as well as the month names. The names count from 0, which makes index
    // 2 March.
    InitLocaleFormats(0x0407);
    EXPECT_EQ(SuiteFormatSettings.LongMonthNames[2], L"März");
    EXPECT_EQ(SuiteDateFormat, L"dd.MM.yyyy");
}

// The flags describe the running machine: the test passes only on 64-bit Windows 10 or later.
TEST(BuConsts, ValuesFixedAtStart) {
    EXPECT_TRUE(Win10OrLater && Win8OrLater && Win7OrLater && VistaOrLater && Win2000OrLater);
    EXPECT_TRUE(Windows64Bit);
    EXPECT_TRUE(Processor64Bit);
    EXPECT_EQ(CopyrightYears.size(), 4u);
    TCvSettings settings;
    EXPECT_EQ(settings.ShutdownSettings.DownMode, TDownMode::dmNone);
    EXPECT_EQ(settings.PrinterSettings.FontName, L"Courier New");
    EXPECT_EQ(settings.PrinterSettings.Margins.left, 200);
    EXPECT_EQ(std::wstring(LogNamePlaceholders[9]), L"%volume%");
}

// The number is an upper limit of fields, not a fixed width: "6.2" with 3 stays "6.2" and is not
// padded with zeros.
TEST(InitProg, VersionTexts) {
    EXPECT_EQ(MakeVersionText(L"6.2.7.0", 3), L"Version 6.2.7");
    EXPECT_EQ(MakeVersionText(L"6.2", 3), L"Version 6.2");
    EXPECT_EQ(MakeVersionText(L"6.2.7.0", 1), L"Version 6");
    std::wstring title, date;
    InitProgramInfo(L"Quilmar", L"6.2.7.0", L"(c) us", 0, 3, title, date);
    // The test program has no version resource: the arguments stand in.
    EXPECT_EQ(title, L"Quilmar (Version 6.2.7)");
    EXPECT_EQ(VersionInfo.Comments, L"Version 6.2.7");
    EXPECT_EQ(VersionInfo.Copyright, L"(c) us");
    EXPECT_FALSE(date.empty());
    // Clears what InitProgramInfo stored, so that the next call has to use its fallback argument,
    // cut from four fields to three.
    VersionInfo = TFileVersionInfo{};
    EXPECT_EQ(GetProgramVersionText(3, L"0.0.0.0"), L"Version 0.0.0");
}

TEST(InitProg, ProgramIdentityAndFolders) {
    wchar_t exe[MAX_PATH]{};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path(exe);
    EXPECT_EQ(PrgPath, path.substr(0, path.rfind(L'\\') + 1));
    EXPECT_EQ(PrgName, L"suite_core_buconsts_test");
    // Two levels, so the parent has to be created too. The process id keeps simultaneous runs
    // apart.
    std::wstring sub = L"suite-initprog-" + std::to_wstring(GetCurrentProcessId()) + L"\\deeper";
    std::wstring created = GetAppDataSubFolder(sub, true);
    EXPECT_EQ(created, GetAppDataFolder() + L"\\" + sub);
    EXPECT_NE(GetFileAttributesW(created.c_str()), INVALID_FILE_ATTRIBUTES);
    // RemoveDirectoryW removes only empty folders, hence the inner one first.
    RemoveDirectoryW(created.c_str());
    RemoveDirectoryW(created.substr(0, created.rfind(L'\\')).c_str());
    // A folder that cannot be made falls back to the program folder.
    EXPECT_EQ(GetAppDataSubFolder(L"bad<name>\\x", true), PrgPath);
    // So does a file that already holds the folder's name: settings could never be written there.
    std::wstring blocked = GetAppDataFolder() + L"\\suite-initprog-file-" + std::to_wstring(GetCurrentProcessId());
    HANDLE h = CreateFileW(blocked.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Closed before the call, so that the mere existence of the file is tested and not a sharing
    // conflict.
    CloseHandle(h);
    EXPECT_EQ(GetAppDataSubFolder(blocked.substr(blocked.rfind(L'\\') + 1), true), PrgPath);
    DeleteFileW(blocked.c_str());
}

}  // namespace
