// Kalvo's units on their own: the command line, the settings file as the window writes it back
// while unattended steps move counters on, the logon-session query through a fake table, and the
// window's place kept inside the work area.
#include <windows.h>
#include <ntsecapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/kalvo/KalvoMain.h"
#include "programs/kalvo/KalvoPlanner.h"
#include "programs/kalvo/KalvoReports.h"
#include "programs/kalvo/KalvoSchedules.h"
#include "suite/core/settings/IniFileUtils.h"
#include "tests/support/TestSupport.h"

namespace {

// Switches are taken with a slash or a dash and in shortened form, so /del:12 sets the delay and
// -inter turns interactive on. Words starting with a slash or dash that Kalvo does not know are
// gathered in OtherOptions in the order given.
TEST(KalvoOptions, ScheduleNameAndOptions) {
    TKalvoOptions o = ParseKalvoOptions({L"first", L"/del:12", L"-inter", L"/prompt:on error", L"-nosound",
                                         L"/ini:my", L"/dark", L"second"});
    // Of two bare words the later one wins, so "first" is dropped without an error.
    EXPECT_EQ(o.SchedName, L"second");
    EXPECT_EQ(o.Wait, 12);
    EXPECT_TRUE(o.IntAct);
    EXPECT_TRUE(o.UseDarkMode);
    EXPECT_EQ(o.IniFile, L"my");
    // A value with a blank stays one word for the backup program.
    EXPECT_EQ(o.OtherOptions, L" \"/prompt:on error\" -nosound");
    // A delay that is not a number leaves the wait at 5 instead of turning it into 0.
    EXPECT_EQ(ParseKalvoOptions({L"/delay:soon"}).Wait, 5);
}

TEST(KalvoPlace, TheWindowIsKeptInsideTheWorkArea) {
    // A work area right of a taskbar on the left: 100..1900 x 0..1000; the window is 600 x 400.
    const RECT work{100, 0, 1900, 1000};
    struct Case {
        const char* what;
        // The margin arrives already scaled, at 144 DPI as 50 * 144 / 96 = 75, because
        // KeepRectInWorkArea is given no DPI of its own.
        int left, top, margin;
        POINT expected;
    };
    // With a margin of 50 a window too far out lands at x = 1900 - 600 - 50 = 1250 or y = 1000 -
    // 400 - 50 = 550, and one too far left or up at x = 100 + 50 = 150 or y = 0 + 50 = 50. The
    // edges are not treated alike: a window lying on the left or top edge is moved in by the
    // margin, while one that just touches right and bottom (1300 + 600 = 1900, 600 + 400 = 1000)
    // stays.
    const Case cases[] = {
        {"inside stays", 300, 200, 50, {300, 200}},
        {"beyond the right edge", 1500, 200, 50, {1900 - 600 - 50, 200}},
        {"beyond the bottom", 300, 700, 50, {300, 1000 - 400 - 50}},
        {"beyond both", 5000, 3000, 50, {1250, 550}},
        {"left of the area", -700, 200, 50, {150, 200}},
        {"on the left edge", 100, 200, 50, {150, 200}},
        {"above the area", 300, -50, 50, {300, 50}},
        {"on the top edge", 300, 0, 50, {300, 50}},
        {"margin scaled to 144 DPI", 5000, -10, 75, {1900 - 600 - 75, 75}},
        {"touching right and bottom stays", 1300, 600, 50, {1300, 600}},
    };
    for (const Case& c : cases) {
        const RECT rect{c.left, c.top, c.left + 600, c.top + 400};
        const POINT at = KeepRectInWorkArea(work, c.margin, rect);
        EXPECT_EQ(at.x, c.expected.x) << c.what;
        EXPECT_EQ(at.y, c.expected.y) << c.what;
    }
}

// Each test gets its own fixture object and so its own folder. The member dir must stay declared
// before file, since members are initialized in that order and file takes its path from dir.
struct SettingsCase : ::testing::Test {
    test::TempDir dir;
    std::wstring file = dir.File(L"Kalvo.ini");

    // Three cycles of 5 steps make 15 the highest valid step number. FirstDay 0 ties the schedule
    // to no weekday, and LastDay is a day number in the count where 46040 is 2026-01-18.
    TSchedTask Schedule(const std::wstring& name, int next) {
        TSchedTask s;
        s.SName = name;
        s.Task = L"C:\\Tasks\\" + name + L".buj";
        s.Cycles = 3;
        s.Steps = 5;
        s.FirstDay = 0;
        s.NextCyc = next;
        s.LastDay = 46000;
        return s;
    }
};

// The save merges with the file instead of replacing it. For a schedule not marked Edited the
// counters in the file win over the window's older copy; for an edited one the window's values
// win.
TEST_F(SettingsCase, WindowKeepsCountersOfStepsRunMeanwhileAndOtherSettings) {
    {
        // The block ends this object's life after Commit, before WritePlannerSettings opens the
        // same file.
        auto ini = TUnicodeIniFile::CreateForWrite(file, true);
        ini->WriteString(L"Backup", L"Destination", L"D:\\Kept");
        ini->WriteString(L"Config", L"Other", L"kept too");
        ini->WriteInteger(L"Config", L"Count", 3);
        ini->WriteString(L"Sched00", L"Name", L"kept");
        ini->WriteInteger(L"Sched00", L"NextCycle", 9);
        ini->WriteInteger(L"Sched00", L"LastDay", 46100);
        ini->WriteString(L"Sched01", L"Name", L"replaced");
        ini->WriteInteger(L"Sched01", L"NextCycle", 4);
        ini->WriteString(L"Sched02", L"Name", L"removed");
        ini->Commit();
    }
    // "KEPT" differs from the name in the file by case alone and still counts as the same
    // schedule, so its NextCycle stays 9 and does not fall back to the 2 given here. The new
    // spelling is saved all the same.
    TSchedules schedules{Schedule(L"KEPT", 2), Schedule(L"replaced", 0), Schedule(L"added", 0)};
    schedules[1].Edited = true;
    schedules[2].Edited = true;
    // Erasing the added schedule leaves two, so Count has to drop from 3 to 2 and the old Sched02
    // section has to go.
    schedules.erase(schedules.begin() + 2);
    WritePlannerSettings(file, {.Top = 10, .Left = 20, .JobDir = L"C:\\Tasks\\"}, schedules, L"Kalvo", L"3.11");

    auto ini = TUnicodeIniFile::CreateForRead(file);
    EXPECT_EQ(ini->ReadString(L"Backup", L"Destination", L""), L"D:\\Kept");
    EXPECT_EQ(ini->ReadString(L"Config", L"Other", L""), L"kept too");
    EXPECT_EQ(ini->ReadInteger(L"Config", L"Count", 0), 2);
    EXPECT_FALSE(ini->SectionExists(L"Sched02"));
    EXPECT_EQ(ini->ReadString(L"Sched00", L"Name", L""), L"KEPT");
    EXPECT_EQ(ini->ReadInteger(L"Sched00", L"NextCycle", 0), 9);
    EXPECT_EQ(ini->ReadInteger(L"Sched00", L"LastDay", 0), 46100);
    // The default of -1 tells a written 0 from a missing key.
    EXPECT_EQ(ini->ReadInteger(L"Sched01", L"NextCycle", -1), 0);
    EXPECT_EQ(ini->ReadString(L"Sched01", L"Task", L""), L"C:\\Tasks\\replaced.buj");
    EXPECT_EQ(ini->ReadString(L"Unicode", L"Program", L""), L"Kalvo");
}

TEST_F(SettingsCase, AtMost99SchedulesAreWrittenAndRead) {
    TSchedules schedules;
    for (int i = 0; i < 120; ++i) schedules.push_back(Schedule(L"s" + std::to_wstring(i), 0));
    WritePlannerSettings(file, {}, schedules, L"Kalvo", L"3.11");
    auto ini = TUnicodeIniFile::CreateForWrite(file, false);
    EXPECT_EQ(ini->ReadInteger(L"Config", L"Count", 0), 99);
    // Sections count from 00, so the 99th and last schedule written is Sched98, and s99 to s119
    // are dropped.
    EXPECT_EQ(ini->ReadString(L"Sched98", L"Name", L""), L"s98");
    // The reader needs a limit of its own, because a count in the file can be larger than what the
    // save would write.
    ini->WriteInteger(L"Config", L"Count", 150);
    EXPECT_EQ(ReadSchedules(*ini).size(), 99u);
}

TEST_F(SettingsCase, BrokenCountersStartAnew) {
    auto ini = TUnicodeIniFile::CreateForWrite(file, true);
    ini->WriteInteger(L"Config", L"Count", 4);
    // With 3 * 5 = 15 steps, a next step of 3 is kept. "abc" is no number, 16 lies past the end
    // and a last full of -1 is negative; each of these resets the counters.
    struct Row {
        const wchar_t *next, *full, *day;
        int wantNext;
    } rows[] = {{L"3", L"0", L"46000", 3}, {L"abc", L"0", L"46000", 0}, {L"16", L"0", L"1", 0}, {L"3", L"-1", L"1", 0}};
    for (int i = 0; i < 4; ++i) {
        const std::wstring section = ScheduleSection(i);
        ini->WriteInteger(section, L"Cycles", 3);
        ini->WriteInteger(section, L"Steps", 5);
        ini->WriteString(section, L"NextCycle", rows[i].next);
        ini->WriteString(section, L"LastFull", rows[i].full);
        ini->WriteString(section, L"LastDay", rows[i].day);
    }
    // The rows are read from the object that wrote them, so no Commit is needed in between.
    TSchedules s = ReadSchedules(*ini);
    ASSERT_EQ(s.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s[i].NextCyc, rows[i].wantNext) << i;
        // The last day is cleared together with the step, so the restarted schedule carries no day
        // left over from the broken state.
        if (rows[i].wantNext == 0) {
            EXPECT_EQ(s[i].LastDay, 0) << i;
        }
    }
    // The rows have no Name key, and the section name stands in for it.
    EXPECT_EQ(s[0].SName, L"Sched00");
}

// A count far beyond the sections the file holds (also one that an added 1 would overflow): the
// save ends at once and removes every schedule section past the new count, nothing else.
TEST_F(SettingsCase, ASaveRemovesTheStaleSchedulesWhateverCountTheFileAnnounces) {
    // The counts are the largest int, a huge one, a negative one and the true number of low
    // sections. None of them leads to Sched150, so the stale sections must be found by their
    // names, not by counting up.
    for (const wchar_t* count : {L"2147483647", L"2000000000", L"-5", L"3"}) {
        SCOPED_TRACE(test::Narrow(count));
        test::WriteFileBytes(file, test::Utf16File(std::wstring(L"[Config]\r\nCount=") + count +
                                                   L"\r\n[Sched00]\r\nName=a\r\n[Sched01]\r\nName=b\r\n[Sched02]\r\nName=c\r\n"
                                                   L"[Sched150]\r\nName=far\r\n[Sched2]\r\nName=not ours\r\n"));
        WritePlannerSettings(file, {}, {Schedule(L"a", 0)}, L"Kalvo", L"3.11");
        auto ini = TUnicodeIniFile::CreateForRead(file);
        EXPECT_EQ(ini->ReadInteger(L"Config", L"Count", 0), 1);
        EXPECT_EQ(ini->ReadString(L"Sched00", L"Name", L""), L"a");
        for (const wchar_t* gone : {L"Sched01", L"Sched02", L"Sched150"}) EXPECT_FALSE(ini->SectionExists(gone)) << test::Narrow(gone);
        // Schedule sections have at least two digits, so Sched2 belongs to someone else and must
        // survive.
        EXPECT_EQ(ini->ReadString(L"Sched2", L"Name", L""), L"not ours");
    }
}

// A fake of the two Lsa functions: one answer of the given size and logon type.
struct FakeLsa {
    static inline ULONG size = 0, type = 0;
    static inline LONG status = 0;
    static inline int freed = 0;
    // Get hands out a pointer to this object, so it must outlive the call; being static, it leaves
    // Free nothing to release.
    static inline SECURITY_LOGON_SESSION_DATA data{};
    static LONG WINAPI Get(PLUID, void** out) {
        data = {};
        data.Size = size;
        data.LogonType = type;
        *out = &data;
        return status;
    }
    static LONG WINAPI Free(void*) {
        ++freed;
        return 0;
    }
};

TEST(KalvoLogonSession, TypeOfTheOwnSessionThroughTheLsaTable) {
    TLsaFunctions lsa{&FakeLsa::Get, &FakeLsa::Free};
    // The reported Size decides whether LogonType may be read. In a 64-bit build that field begins
    // at byte 64, so an answer of 64 bytes ends just before it and gives 0. A failed status gives
    // 0 too, even with the data filled in.
    struct Row {
        ULONG size, type;
        LONG status;
        ULONG want;
    } rows[] = {{0x88, 4, 0, 4},  // as much as Wine fills
                {sizeof(SECURITY_LOGON_SESSION_DATA), 2, 0, 2},
                {64, 4, 0, 0},  // too short to hold the type
                {0x88, 4, static_cast<LONG>(0xC0000022), 0}};
    for (const Row& r : rows) {
        FakeLsa::size = r.size;
        FakeLsa::type = r.type;
        FakeLsa::status = r.status;
        EXPECT_EQ(QueryLogonSessionType(lsa, LUID{}), r.want) << r.size;
    }
    // Both functions are needed: with either pointer null the answer is 0, the value for an
    // unknown type.
    EXPECT_EQ(QueryLogonSessionType(TLsaFunctions{nullptr, &FakeLsa::Free}, LUID{}), 0u);
    EXPECT_EQ(QueryLogonSessionType(TLsaFunctions{&FakeLsa::Get, nullptr}, LUID{}), 0u);
}

TEST(KalvoLogonSession, WineAnswersNoBatchSession) {
    // Without the test seam the real query runs: Wine gives no logon type.
    SetEnvironmentVariableW(L"SUITE_TEST_LOGON_TYPE", nullptr);
    EXPECT_FALSE(IsBatchLogon());
}

}  // namespace
