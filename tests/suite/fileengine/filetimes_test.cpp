// Runs with TZ=Europe/Berlin (see CMakeLists.txt); the expected Unix times were computed with
// Python's time.mktime under the same TZ, the DOS times with zipfile's layout.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "platform/win32/Handles.h"
#include "suite/fileengine/FileTimes.h"
#include "tests/support/TestSupport.h"

namespace {

// Turns calendar fields into a date-time, which counts days from 30 December 1899 with the time as
// fraction. The fields must form a real date from 1601 on, because the result of
// SystemTimeToFileTime is not looked at.
double LocalDate(int y, int mo, int d, int h, int mi, int s) {
    SYSTEMTIME st{};
    st.wYear = WORD(y);
    st.wMonth = WORD(mo);
    st.wDay = WORD(d);
    st.wHour = WORD(h);
    st.wMinute = WORD(mi);
    st.wSecond = WORD(s);
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    double dt = 0;
    FileTimeToDateTime(ft, dt);  // no zone conversion: the fields stay as given
    return dt;
}

// A FILETIME is a count of 100 ns steps split into two halves; joined into one number it can be
// added to and compared.
std::uint64_t Ticks(const FILETIME& ft) { return (std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }
// The first cast keeps just the low 32 bits, so this is the exact reverse of Ticks.
FILETIME FromTicks(std::uint64_t t) { return FILETIME{DWORD(t), DWORD(t >> 32)}; }
FILETIME Now() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return ft;
}
// 3600 seconds of 10,000,000 ticks each.
constexpr std::uint64_t kHour = 36000000000ull;

// Local calendar fields and the same moment as Unix and as DOS time. DOS times count in steps of
// two seconds, so the seconds of a case have to be even to match exactly.
struct LocalCase {
    int y, mo, d, h, mi, s;
    std::int64_t unix;
    std::uint32_t dos;
};

TEST(FileTimes, LocalTimesMatchPythonInBothSeasons) {
    // The DOS value holds the date in its high half and the time in its low half. 0x5822 is year
    // 44 after 1980, month 1, day 2; 0x1883 is 3 hours, 4 minutes and 3 double seconds, so
    // 03:04:06.
    const LocalCase cases[] = {
        {2024, 1, 2, 3, 4, 6, 1704161046, 0x58221883},      // winter, UTC+1
        {2024, 7, 15, 12, 0, 0, 1721037600, 0x58EF6000},    // summer, UTC+2
        {2023, 3, 26, 3, 30, 0, 1679794200, 0x567A1BC0},    // first hour after the switch
        {1980, 1, 1, 0, 0, 0, 315529200, 0x00210000},       // first DOS date
        {2107, 12, 31, 23, 59, 58, 4354815598, 0xFF9FBF7D}, // last DOS date
    };
    for (const LocalCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.mo << "-" << c.d);
        FILETIME utc = LocalDateTimeToFileTime(LocalDate(c.y, c.mo, c.d, c.h, c.mi, c.s));
        EXPECT_EQ(FileTimeToUnixTime(utc), c.unix);
        // The function returns a signed number, and from 2044 on the year sets its top bit: the
        // 2107 case is negative until it is cast.
        EXPECT_EQ(static_cast<std::uint32_t>(FileTimeToDosTime(utc)), c.dos);
        double back = 0;
        ASSERT_TRUE(FileTimeToLocalDateTime(utc, back));
        // 1e-9 of a day is about 0.09 ms, room for the rounding of the double but not for a lost
        // millisecond.
        EXPECT_NEAR(back, LocalDate(c.y, c.mo, c.d, c.h, c.mi, c.s), 1e-9);
    }
}

TEST(FileTimes, ConversionFailuresAndLimits) {
    // With its top bit set the tick count is out of range for the system's conversions, which
    // refuse it.
    const FILETIME invalid{0xFFFFFFFF, 0xFFFFFFFF};
    // The two functions report failure differently, -1 here and 0 in the next line, so a caller
    // has to know which one it uses.
    EXPECT_EQ(FileTimeToDosTime(invalid), -1);
    EXPECT_EQ(LocalFileTimeToDosTime(invalid), 0);
    double dt = 0;
    // On failure the result is false but dt is written all the same. 45000 is a day in March 2023,
    // which any current date exceeds.
    EXPECT_FALSE(FileTimeToDateTime(invalid, dt));
    EXPECT_GT(dt, 45000.0);  // the current date-time instead
    // Before 1980 there is no DOS date.
    EXPECT_EQ(FileTimeToDosTime(LocalDateTimeToFileTime(LocalDate(1975, 6, 1, 12, 0, 0))), -1);
    // A date-time before 1601 has no file time.
    EXPECT_EQ(Ticks(DateTimeToFileTime(-200000.0)), 0u);
    // 25569 is 1 January 1970 counted in days. Half a day more is 43200 seconds, and a quarter of
    // a day less gives a negative time instead of an error.
    EXPECT_EQ(DateTimeToUnixTime(25569.0), 0);
    EXPECT_EQ(DateTimeToUnixTime(25569.5), 43200);
    EXPECT_EQ(DateTimeToUnixTime(25568.75), -21600);
    // Milliseconds survive the trip through a date-time; 29 Dec 1899 06:00 is -1.25.
    const FILETIME precise = FromTicks(133000000001230000ull);
    ASSERT_TRUE(FileTimeToDateTime(precise, dt));
    EXPECT_EQ(Ticks(DateTimeToFileTime(dt)), Ticks(precise));
    // Below zero the fraction still counts forward from midnight: -1.25 is day -1 plus 6 hours.
    // Plain arithmetic would make it 18:00 on 28 December.
    ASSERT_TRUE(FileTimeToDateTime(DateTimeToFileTime(-1.25), dt));
    EXPECT_DOUBLE_EQ(dt, -1.25);
}

TEST(FileTimes, TimestampsOnDiskWithCheckTime) {
    test::TempDir dir;
    const std::wstring name = dir.File(L"t.txt");
    test::WriteFileBytes(name, "x");
    // Read once, so that all cases and the comparisons after them use the same reference time.
    const FILETIME now = Now();
    struct Case {
        const char* what;
        std::uint64_t write;
        bool checkTime;
        bool keptAsGiven;
    };
    // With the check on, 23 hours ahead passes and 48 hours ahead is replaced. The limit lies
    // somewhere between, and these cases do not fix it more closely.
    const Case cases[] = {
        {"two days ahead becomes now", Ticks(now) + 48 * kHour, true, false},
        {"23 hours ahead is kept", Ticks(now) + 23 * kHour, true, true},
        {"without the check the future is kept", Ticks(now) + 48 * kHour, false, true},
        {"a past time is kept", Ticks(now) - 1000 * kHour, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFileTimestamps ts;
        ts.Valid = true;
        ts.CreationTime = ts.LastAccessTime = ts.LastWriteTime = FromTicks(c.write);
        ASSERT_EQ(SetFileTimestamps(name, ts, c.checkTime, true, false), 0u);
        std::uint64_t got = Ticks(GetFileWriteTime(name));
        // Kept times are compared in whole seconds. For the others the smaller value is taken from
        // the larger, since the ticks are unsigned and a negative difference would wrap round;
        // less than a minute counts as now.
        if (c.keptAsGiven)
            EXPECT_EQ(got / 10000000, c.write / 10000000);
        else
            EXPECT_LT(got > Ticks(now) ? got - Ticks(now) : Ticks(now) - got, kHour / 60);

        // The function for the write time alone has to follow the same rule as the one for all
        // three times.
        ASSERT_EQ(SetFileWriteTime(name, FromTicks(c.write), c.checkTime), 0u);
        got = Ticks(GetFileWriteTime(name));
        if (c.keptAsGiven) EXPECT_EQ(got / 10000000, c.write / 10000000);
        else EXPECT_LT(got > Ticks(now) ? got - Ticks(now) : Ticks(now) - got, kHour / 60);
    }
    // An invalid record gives all three times the current time.
    TFileTimestamps none;
    ASSERT_EQ(SetFileTimestamps(name, none, true, true, false), 0u);
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_EQ(GetFileAttrData(name, data, true), 0u);
    for (const FILETIME& ft : {data.ftLastWriteTime, data.ftLastAccessTime})
        EXPECT_LT(Ticks(ft) > Ticks(now) ? Ticks(ft) - Ticks(now) : Ticks(now) - Ticks(ft), kHour / 60);
    EXPECT_EQ(SetFileTimestamps(dir.File(L"missing"), none, true, true, false), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(FileTimes, SetTimeStampsFromLocalDateTimesReadsBackAsUnixTime) {
    test::TempDir dir;
    const std::wstring name = dir.File(L"u.txt");
    test::WriteFileBytes(name, "x");
    TFileTimestamps ts;
    ts.SetTimeStamps(LocalDate(2024, 1, 2, 3, 4, 6), LocalDate(2024, 7, 15, 12, 0, 0));
    ASSERT_EQ(SetFileTimestamps(name, ts, false, true, false), 0u);
    // This is the July moment, so the second argument of SetTimeStamps is the one that becomes the
    // write time. January would mean that the two were swapped.
    EXPECT_EQ(FileTimeToUnixTime(GetFileWriteTime(name)), 1721037600);
    EXPECT_EQ(static_cast<std::uint32_t>(FileTimeToDosTime(GetFileWriteTime(name))), 0x58EF6000u);
}

TEST(FileTimes, DirectoryTimesAndFindData) {
    test::TempDir dir;
    const std::wstring sub = dir.File(L"sub");
    ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
    TFileTimestamps ts;
    ts.SetTimeStamps(LocalDate(1975, 5, 5, 10, 0, 0), LocalDate(1975, 5, 5, 10, 0, 0));
    ASSERT_EQ(SetFileTimestamps(sub, ts, false, true, false), 0u);
    // A folder whose date has no DOS form gives 0, while a path that is not a folder gives -1
    // further down.
    EXPECT_EQ(GetDirectoryDosTime(sub), 0);  // before 1980
    ts.SetTimeStamps(LocalDate(2024, 1, 2, 3, 4, 6), LocalDate(2024, 1, 2, 3, 4, 6));
    ASSERT_EQ(SetFileTimestamps(sub, ts, false, true, false), 0u);
    EXPECT_EQ(static_cast<std::uint32_t>(GetDirectoryDosTime(sub)), 0x58221883u);
    double age = 0;
    EXPECT_TRUE(GetDirectoryAge(sub, age));
    // 1e-6 of a day is just under a tenth of a second.
    EXPECT_NEAR(age, LocalDate(2024, 1, 2, 3, 4, 6), 1e-6);

    const std::wstring file = dir.File(L"f.bin");
    test::WriteFileBytes(file, std::string(70000, 'a'));
    EXPECT_EQ(GetDirectoryDosTime(file), -1);
    EXPECT_FALSE(GetDirectoryAge(file, age));
    WIN32_FIND_DATAW fd;
    ASSERT_TRUE(FindFileData(file, fd));
    EXPECT_EQ(FindDataFileSize(fd), 70000);
    // A pattern is accepted as well, and fd then describes the file that it matched.
    EXPECT_TRUE(FindFileData(dir.File(L"*.bin"), fd));
    EXPECT_FALSE(FindFileData(sub, fd));  // a directory is not a file
    EXPECT_FALSE(FindFileData(dir.File(L"none"), fd));
}

TEST(FileTimes, AttrDataOfAFileHeldExclusivelyComesFromTheDirectory) {
    test::TempDir dir;
    const std::wstring name = dir.File(L"locked.bin");
    test::WriteFileBytes(name, "12345");
    // Share mode 0 turns away every later attempt to open the file for its data, so held has to
    // live until the attributes have been read.
    w32::FileHandle held(CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    EXPECT_EQ(GetFileAttrData(name, data, true), 0u);
    EXPECT_EQ(FindDataFileSize(data), 5);
    EXPECT_NE(Ticks(data.ftLastWriteTime), 0u);
    // The way round a locked file must not hide a missing one, which still returns its own error.
    EXPECT_EQ(GetFileAttrData(dir.File(L"missing"), data, true), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(FileTimes, ModifyFileAttr) {
    test::TempDir dir;
    const std::wstring name = dir.File(L"a.txt");
    test::WriteFileBytes(name, "x");
    // The last two arguments choose the direction: false, true sets the given attributes and true,
    // false, below, clears them.
    ASSERT_EQ(ModifyFileAttr(name, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, false, true), 0u);
    EXPECT_EQ(GetFileAttributesW(name.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
              DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    // Asking for an attribute the file already has counts as success.
    EXPECT_EQ(ModifyFileAttr(name, FILE_ATTRIBUTE_READONLY, false, true), 0u);  // nothing to change
    ASSERT_EQ(ModifyFileAttr(name, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, true, false), 0u);
    EXPECT_EQ(GetFileAttributesW(name.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), 0u);
    // 2 is ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(ModifyFileAttr(dir.File(L"missing"), FILE_ATTRIBUTE_READONLY, false, true), 2u);
}

TEST(FileTimes, FileNameFromHandleIsTheDrivePath) {
    test::TempDir dir;
    const std::wstring name = dir.File(L"h.txt");
    test::WriteFileBytes(name, "");
    w32::FileHandle h(CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    std::wstring got;
    ASSERT_TRUE(GetFileNameFromHandle(h.Get(), got));
    // Compared without regard to case, because the path made from the handle may be spelled
    // differently from the one used to open the file.
    EXPECT_EQ(CompareStringOrdinal(got.c_str(), -1, name.c_str(), -1, TRUE), CSTR_EQUAL) << test::Narrow(got);
    std::wstring target;
    EXPECT_FALSE(GetReparseTarget(name, target));  // not a link
}

// Runs a program of the Linux host (Wine starts them; their process handle is signalled at once,
// so the caller waits for the effect) and waits up to 5 s for `done`.
bool RunOnHost(const wchar_t* program, std::wstring commandLine, const std::function<bool()>& done) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into the command line, so it gets the function's own copy. Closing
    // the two handles afterwards does not end the program.
    if (!CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // 500 rounds of 10 ms make up the limit. done() is asked once more after the loop, so an
    // effect seen during the last pause still counts.
    for (int i = 0; i < 500 && !done(); ++i) Sleep(10);
    return done();
}

// Wine shows a Linux symbolic link to a folder as a reparse point leading to its target, which
// is how a junction looks on Windows; Wine itself cannot make or remove one, the host's ln and
// rm do.
class FolderLink : public testing::Test {
protected:
    void SetUp() override {
        target_ = dir_.File(L"target");
        link_ = dir_.File(L"link");
        ASSERT_TRUE(CreateDirectoryW(target_.c_str(), nullptr));
        using ToUnix = char*(CDECL*)(const wchar_t*);
        auto toUnix = reinterpret_cast<ToUnix>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
        // The export exists only in Wine. A skip in SetUp also skips the test's body, while
        // TearDown still runs and then finds no link to remove.
        if (!toUnix) GTEST_SKIP() << "links are made through Wine's host here";
        char* unixDir = toUnix(dir_.Path().c_str());
        ASSERT_NE(unixDir, nullptr);
        unixLink_ = test::Widen(unixDir) + L"/link";
        // Wine allocates the returned path on the process heap and leaves it to the caller, who
        // may free it only after Widen has made its copy.
        HeapFree(GetProcessHeap(), 0, unixDir);
        // The link's text is the bare name "target", which Linux resolves from the folder holding
        // the link, so just the link needs a full path. The quotes keep a path with blanks in one
        // piece.
        ASSERT_TRUE(RunOnHost(L"Z:\\bin\\ln", L"ln -s target \"" + unixLink_ + L"\"", [&] { return Exists(); }));
        // Without the reparse flag the tests would be looking at an ordinary folder and prove
        // nothing about links.
        ASSERT_NE(GetFileAttributesW(link_.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    }
    void TearDown() override {
        // TearDown runs before the members are destroyed, so the link is gone by the time dir_ is.
        if (Exists()) {
            EXPECT_TRUE(RunOnHost(L"Z:\\bin\\rm", L"rm \"" + unixLink_ + L"\"", [&] { return !Exists(); }));
        }
    }
    bool Exists() const { return GetFileAttributesW(link_.c_str()) != INVALID_FILE_ATTRIBUTES; }

    test::TempDir dir_;
    std::wstring target_, link_, unixLink_;
};

TEST_F(FolderLink, FollowLinkReadsAndSetsTheTarget) {
    std::wstring resolved;
    ASSERT_TRUE(GetReparseTarget(link_, resolved));
    EXPECT_EQ(CompareStringOrdinal(resolved.c_str(), -1, target_.c_str(), -1, TRUE), CSTR_EQUAL) << test::Narrow(resolved);

    TFileTimestamps ts;
    ts.SetTimeStamps(LocalDate(2021, 2, 3, 4, 5, 6), LocalDate(2021, 2, 3, 4, 5, 6));
    // The last argument asks to follow the link. The times are then read from the target by its
    // own path, which shows that they arrived there and not on the link.
    ASSERT_EQ(SetFileTimestamps(link_, ts, false, true, true), 0u);
    WIN32_FILE_ATTRIBUTE_DATA onTarget, viaLink;
    ASSERT_EQ(GetFileAttrData(target_, onTarget, false), 0u);
    EXPECT_EQ(Ticks(onTarget.ftLastWriteTime), Ticks(ts.LastWriteTime));
    ASSERT_EQ(GetFileAttrData(link_, viaLink, true), 0u);
    EXPECT_EQ(Ticks(viaLink.ftLastWriteTime), Ticks(ts.LastWriteTime));
    // Followed, the attributes are the target's and carry no reparse flag; not followed, two lines
    // down, they are the link's and do. The pair shows that the argument really makes a
    // difference.
    EXPECT_EQ(viaLink.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    ASSERT_EQ(GetFileAttrData(link_, viaLink, false), 0u);
    EXPECT_NE(viaLink.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    // GetDirectoryDosTime has no such argument and must give the target's time for the link too.
    EXPECT_EQ(GetDirectoryDosTime(link_), GetDirectoryDosTime(target_));
    EXPECT_EQ(FileGetAttr(link_, true) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
}

}  // namespace
