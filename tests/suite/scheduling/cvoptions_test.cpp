// The backup program's options as the wizard builds, stores and reads them back, and the task
// starter's group command line.
#include <gtest/gtest.h>

#include <functional>

#include "suite/scheduling/options/CvOptions.h"
#include "suite/scheduling/options/ShortcutOptions.h"
#include "tests/support/TestSupport.h"

namespace {

// The values every wizard run starts from, with the task folder.
TCvOptions StartValues() {
    // Only the folder is set here. The other fields keep their defaults, which build /hide,
    // /prompt:delay and /wait:3.
    TCvOptions o;
    o.Path = L"C:\\Tasks\\";
    return o;
}

// Path is not compared, since both sides take it from StartValues and not from the line. The
// checks do not stop at the first difference, so one run shows every field that was lost. A new
// option needs its own comparison here, or the round trips will not notice its loss.
void ExpectSame(const TCvOptions& a, const TCvOptions& b) {
    EXPECT_EQ(a.CvAction, b.CvAction);
    EXPECT_EQ(a.Hide, b.Hide);
    EXPECT_EQ(a.Parallel, b.Parallel);
    EXPECT_EQ(a.Prompt, b.Prompt);
    EXPECT_EQ(a.Wait, b.Wait);
    EXPECT_EQ(a.Priority, b.Priority);
    EXPECT_EQ(a.LogMode, b.LogMode);
    EXPECT_EQ(a.EndAction, b.EndAction);
    EXPECT_EQ(a.IniFile, b.IniFile);
    EXPECT_EQ(a.ActErr, b.ActErr);
    EXPECT_EQ(a.UserOptions, b.UserOptions);
    EXPECT_EQ(a.Tasks, b.Tasks);
}

TEST(CvOptions, StartValuesBuildTheKnownLine) {
    TCvOptions o = StartValues();
    o.CvAction = TCvAction::paQmBackup;
    // The blanks in front belong to the expected text: this call gives one, while the schedule
    // calls with false in the next test give two.
    EXPECT_EQ(BuildOptions(o, true), L" /force /startapp:scheduler /hide /prompt:delay /wait:3");

    o = StartValues();
    o.Tasks = L"a.buj,\"my task.buj\"";
    // A relative task name gets the task folder put in front, and quotes are added just where the
    // path holds a blank. The comma of the stored list becomes a blank on the line: a.buj turns
    // into C:\Tasks\a.buj, and "my task.buj" into one quoted path.
    EXPECT_EQ(BuildArgumentLine(o),
              L"C:\\Tasks\\a.buj \"C:\\Tasks\\my task.buj\"  /force /startapp:scheduler /hide /prompt:delay /wait:3");

    // For a schedule the item is a name and not a file, so no folder is added. Of
    // "Weekdays,Weekend" the first name alone is written, and /force and /startapp are left out.
    o.CvAction = TCvAction::paSchedule;
    o.Tasks = L"Weekdays,Weekend";
    EXPECT_EQ(BuildArgumentLine(o), L"Weekdays  /hide /prompt:delay /wait:3");
}

// The backup program reads these words: a swap in builder and parser together would still read
// back, so each end action is compared with its exact option text.
TEST(CvOptions, EachEndActionBuildsItsOptionWord) {
    // The index is the EndAction value. 0 writes no option, 1 and 2 become /suspend, and 3 to 5
    // become /end, so the order of this array must match the numbers.
    const wchar_t* const words[] = {L"", L" /suspend:standby", L" /suspend:hibernate", L" /end:logoff",
                                    L" /end:shutdown", L" /end:restart"};
    for (int action = 0; action <= 5; ++action) {
        TCvOptions o = StartValues();
        o.CvAction = TCvAction::paSchedule;
        o.EndAction = action;
        EXPECT_EQ(BuildOptions(o, false), std::wstring(L"  /hide /prompt:delay /wait:3") + words[action]) << action;
    }
}

// One row of the round trip: a name for the failure message and a change made to the start values
// before the line is built.
struct RoundTrip {
    const char* name;
    std::function<void(TCvOptions&)> change;
};

// Every row is built into a line, parsed into fresh values, compared field by field and built
// again. Comparing the second line as well catches differences in writing that the fields do not
// show.
TEST(CvOptions, EveryOptionSurvivesStoringAndReading) {
    // The rows with blanks, quotes and commas test how the line is split. In the task list row
    // "x,y.buj" is one file whose comma must not separate, and the names relative to the task
    // folder must come back without it, while D:\Other\z.buj keeps its full path.
    const RoundTrip cases[] = {
        {"start values", [](TCvOptions&) {}},
        {"prompt wait", [](TCvOptions& o) { o.Prompt = 0; }},
        {"prompt quiet", [](TCvOptions& o) { o.Prompt = 2; }},
        {"prompt error, wait 42", [](TCvOptions& o) { o.Prompt = 3; o.Wait = 42; }},
        {"prompt silent", [](TCvOptions& o) { o.Prompt = 4; }},
        {"wait 99", [](TCvOptions& o) { o.Wait = 99; }},
        {"no splash switch off", [](TCvOptions& o) { o.Hide = false; }},
        {"parallel", [](TCvOptions& o) { o.Parallel = true; }},
        {"error actions", [](TCvOptions& o) { o.ActErr = 21; }},
        {"error actions without end action", [](TCvOptions& o) { o.ActErr = 3; o.EndAction = 0; }},
        {"slow", [](TCvOptions& o) { o.Priority = 1; }},
        {"fast", [](TCvOptions& o) { o.Priority = 2; }},
        {"ini", [](TCvOptions& o) { o.IniFile = L"C:\\Settings\\cv.ini"; }},
        {"ini with blanks", [](TCvOptions& o) { o.IniFile = L"C:\\My Settings\\my cv.ini"; }},
        {"log short", [](TCvOptions& o) { o.LogMode = 1; }},
        {"log long", [](TCvOptions& o) { o.LogMode = 2; }},
        {"log verbose", [](TCvOptions& o) { o.LogMode = 3; }},
        {"standby", [](TCvOptions& o) { o.EndAction = 1; }},
        {"hibernate", [](TCvOptions& o) { o.EndAction = 2; }},
        {"logoff", [](TCvOptions& o) { o.EndAction = 3; }},
        {"shutdown", [](TCvOptions& o) { o.EndAction = 4; }},
        {"restart", [](TCvOptions& o) { o.EndAction = 5; }},
        {"restore", [](TCvOptions& o) { o.CvAction = TCvAction::paRestore; }},
        {"cleanup", [](TCvOptions& o) { o.CvAction = TCvAction::paCleanup; }},
        {"verify", [](TCvOptions& o) { o.CvAction = TCvAction::paVerify; }},
        {"user option", [](TCvOptions& o) { o.UserOptions = L"/nodrive"; }},
        {"user option with blanks", [](TCvOptions& o) { o.UserOptions = L"\"/x:C:\\My Files\""; }},
        {"user options with quotes", [](TCvOptions& o) { o.UserOptions = L"\"/t:say \"\"hello world\"\"\" /u:a\"b"; }},
        {"tasks with blanks and commas",
         [](TCvOptions& o) { o.Tasks = L"a.buj,\"my task.buj\",\"x,y.buj\",sub\\b.buj,D:\\Other\\z.buj"; }},
        {"everything at once",
         [](TCvOptions& o) {
             o.Prompt = 3;
             o.Wait = 10;
             o.Parallel = true;
             o.ActErr = 31;
             o.Priority = 2;
             o.IniFile = L"C:\\My Settings\\cv.ini";
             o.LogMode = 3;
             o.EndAction = 5;
             o.UserOptions = L"\"/x:C:\\My Files\" /y";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCvOptions written = StartValues();
        // Set before the change, so that a row can replace the task list with its own.
        written.Tasks = L"a.buj";
        c.change(written);
        // An empty optional makes value() throw, so a line refused by mistake fails the test here.
        const std::wstring line = BuildArgumentLine(written).value();
        // Reading starts from the defaults and not from the written values. With Hide switched off
        // the line has no /hide, and the parser must then clear the Hide that the start values
        // have set.
        TCvOptions read = StartValues();
        ParseOptions(read, line);
        ExpectSame(read, written);
        EXPECT_EQ(BuildArgumentLine(read), line) << "a second save must not change the line";
    }
}

TEST(CvOptions, ScheduleNameKeepsItsQuotes) {
    TCvOptions written = StartValues();
    written.CvAction = TCvAction::paSchedule;
    // The quotes are part of the stored name. They go onto the line as they are and must still be
    // there after reading, unlike a file path, whose quotes are set anew by its blanks.
    written.Tasks = L"\"Office days\"";
    written.UserOptions = L"/x";
    const std::wstring line = BuildArgumentLine(written).value();
    EXPECT_EQ(line, L"\"Office days\"  /hide /prompt:delay /wait:3 /x");
    // The kind comes from the wizard for schedules (no option names it); the rest reads back.
    TCvOptions read = StartValues();
    read.CvAction = TCvAction::paSchedule;
    ParseOptions(read, line);
    ExpectSame(read, written);
}

// An unclosed quote would run on into the options behind it and swallow them, so such an item
// gives no line at all.
TEST(CvOptions, TaskItemWithAnOpenQuoteIsRefused) {
    struct Case {
        TCvAction kind;
        const wchar_t* tasks;
        bool written;
    };
    // Refused are a quote never closed, a quote in the middle of a word and text after the closing
    // quote. Doubled quotes inside a quoted name are allowed, as are blanks around the comma
    // between two quoted items.
    for (const Case& c : {Case{TCvAction::paSchedule, L"\"Office days", false},
                          {TCvAction::paSchedule, L"Office\"days", false},
                          {TCvAction::paSchedule, L"\"Office\" days", false},
                          {TCvAction::paSchedule, L"\"Say \"\"hi\"\"\",Other", true},
                          {TCvAction::paBackup, L"a.buj,\"my task.buj", false},
                          {TCvAction::paBackup, L"\"a.buj", false},
                          {TCvAction::paBackup, L"a\"b.buj", false},
                          {TCvAction::paBackup, L"\"x,y.buj\" , \"my task.buj\"", true}}) {
        SCOPED_TRACE(test::Narrow(c.tasks));
        TCvOptions written = StartValues();
        written.CvAction = c.kind;
        written.Tasks = c.tasks;
        // An option with a value behind the task item shows after reading whether the item ended
        // where it should.
        written.IniFile = L"C:\\cv.ini";
        const std::optional<std::wstring> line = BuildArgumentLine(written);
        // A mismatch leaves the whole test, so the rows after it do not run.
        ASSERT_EQ(line.has_value(), c.written);
        if (!line) continue;
        // What is written reads back with every option in place.
        TCvOptions read = StartValues();
        read.CvAction = c.kind;
        ParseOptions(read, *line);
        EXPECT_EQ(read.IniFile, written.IniFile);
        EXPECT_EQ(read.Wait, written.Wait);
    }
}

TEST(CvOptions, ParsesAForeignLine) {
    TCvOptions o = StartValues();
    // The quoted /ini option stays one item despite its blank. -x is accepted as an option and
    // kept as /x, while /startapp and /sched are recognised and must not turn up among the user
    // options.
    ParseOptions(o, L"a.buj \"/ini:C:\\My Settings\\settings.ini\" -x /startapp:anything /sched");
    EXPECT_EQ(o.Tasks, L"a.buj");
    EXPECT_EQ(o.IniFile, L"C:\\My Settings\\settings.ini");
    EXPECT_EQ(o.UserOptions, L"/x");
}

TEST(CvOptions, AbbreviationsAndBadValues) {
    // Names and values may be shortened: /e:rest is read as the restart action, 5. An empty /end:
    // gives 3 and an unknown word 0. Numbers are limited, so /wait:500 becomes 99, while /wait:abc
    // gives 5 and not the start value 3. A bare /s sets no user option, and "/" alone gives prompt
    // 2 although the start value is 1.
    struct Case {
        const wchar_t* line;
        std::function<void(const TCvOptions&)> check;
    } cases[] = {
        {L"/end:", [](const TCvOptions& o) { EXPECT_EQ(o.EndAction, 3); }},
        {L"/end:p", [](const TCvOptions& o) { EXPECT_EQ(o.EndAction, 4); }},
        {L"/e:rest", [](const TCvOptions& o) { EXPECT_EQ(o.EndAction, 5); }},
        {L"/end:never", [](const TCvOptions& o) { EXPECT_EQ(o.EndAction, 0); }},
        {L"/s:hib", [](const TCvOptions& o) { EXPECT_EQ(o.EndAction, 2); }},
        {L"/wait:abc", [](const TCvOptions& o) { EXPECT_EQ(o.Wait, 5); }},
        {L"/wait:500", [](const TCvOptions& o) { EXPECT_EQ(o.Wait, 99); }},
        {L"/erractions:", [](const TCvOptions& o) { EXPECT_EQ(o.ActErr, 0); }},
        {L"/speed:turbo", [](const TCvOptions& o) { EXPECT_EQ(o.Priority, 0); }},
        {L"/p", [](const TCvOptions& o) { EXPECT_TRUE(o.Parallel); }},
        {L"/", [](const TCvOptions& o) { EXPECT_EQ(o.Prompt, 2); }},
        {L"/s", [](const TCvOptions& o) { EXPECT_EQ(o.UserOptions, L""); }},
        {L"/mode", [](const TCvOptions& o) { EXPECT_EQ(o.CvAction, TCvAction::paSchedule); }},
        {L"/logmode:9", [](const TCvOptions& o) { EXPECT_EQ(o.LogMode, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::Narrow(c.line));
        TCvOptions o = StartValues();
        ParseOptions(o, c.line);
        c.check(o);
    }
    // An empty value reads as 0, and 0 must then not be written, or saving would add an option
    // without meaning.
    TCvOptions o = StartValues();
    ParseOptions(o, L"/erractions:");
    EXPECT_EQ(BuildOptions(o, false).find(L"erractions"), std::wstring::npos);
}

TEST(CvOptions, TaskListShowsOneTaskOrACount) {
    TCvOptions o = StartValues();
    // A single task is shown just as it is stored, quotes included, and needs no hint.
    o.Tasks = L"\"my task.buj\"";
    TTaskListDisplay one = ShowTaskList(o);
    EXPECT_EQ(one.text, L"\"my task.buj\"");
    EXPECT_FALSE(one.showHint);

    // The quoted comma does not separate, so the count is 3 and not 4. The hint lists one name per
    // line with the quotes removed.
    o.Tasks = L"a.buj,\"my task.buj\",\"x,y.buj\"";
    TTaskListDisplay three = ShowTaskList(o);
    EXPECT_EQ(three.text, L"3 selected tasks");
    EXPECT_EQ(three.hint, L"a.buj\r\nmy task.buj\r\nx,y.buj");
    EXPECT_TRUE(three.showHint);
}

TEST(CvOptions, WaitSecondsApplyToDelayAndErrorPrompts) {
    TCvOptions o;
    // The same two prompts, 1 (delay) and 3 (error), enable the wait controls and write /wait. If
    // the two conditions drifted apart, a value the user can set would be lost, or one that is
    // disabled would be written.
    for (int prompt = 0; prompt <= 4; ++prompt) {
        o.Prompt = prompt;
        EXPECT_EQ(WaitControlsEnabled(o), prompt == 1 || prompt == 3) << prompt;
        EXPECT_EQ(BuildOptions(o, false).find(L"/wait:") != std::wstring::npos, prompt == 1 || prompt == 3);
    }
}

// Selected runs parallel to Configs, so both need the same length. LockScreenVisible is on because
// /lockscreen is ignored without it, as the last test shows.
TShortcutOptions Groups() {
    TShortcutOptions o;
    o.Configs = {L"Office", L"My Photos", L"Mail"};
    o.Selected = {false, false, false};
    o.LockScreenVisible = true;
    return o;
}

TEST(ShortcutOptions, CommandLineRoundTrip) {
    // The path ending in a backslash is a special case: once quoted, the backslash stands right
    // before the closing quote, which the usual Windows rules read as an escaped quote. Term is
    // set together with the actions 4 and 6, since it is not written without an end action.
    const std::function<void(TShortcutOptions&)> cases[] = {
        [](TShortcutOptions&) {},
        [](TShortcutOptions& o) { o.Selected = {true, true, false}; },
        [](TShortcutOptions& o) { o.IniPath = L"C:\\My Settings\\"; },
        [](TShortcutOptions& o) { o.IniPath = L"C:\\Settings"; o.WriteLog = true; },
        [](TShortcutOptions& o) { o.LockScreen = true; },
        [](TShortcutOptions& o) { o.Action = 1; },
        [](TShortcutOptions& o) { o.Action = 2; },
        [](TShortcutOptions& o) { o.Action = 3; },
        [](TShortcutOptions& o) { o.Action = 4; o.Term = true; },
        [](TShortcutOptions& o) { o.Action = 5; },
        [](TShortcutOptions& o) { o.Action = 6; o.Term = true; o.ActErr = 7; },
    };
    int n = 0;
    for (const auto& change : cases) {
        // The rows have no names, so the trace gives the row number, counted from 0.
        SCOPED_TRACE(n++);
        TShortcutOptions written = Groups();
        change(written);
        // The group names on the line are looked up in Configs, so the reading side needs the same
        // list before it parses.
        TShortcutOptions read = Groups();
        ParseCommandLine(read, ShortcutCommandLine(written));
        EXPECT_EQ(read.Selected, written.Selected);
        EXPECT_EQ(read.Action, written.Action);
        EXPECT_EQ(read.Term, written.Term);
        EXPECT_EQ(read.WriteLog, written.WriteLog);
        EXPECT_EQ(read.LockScreen, written.LockScreen);
        EXPECT_EQ(read.ActErr, written.ActErr);
        EXPECT_EQ(read.IniPath, written.IniPath);
    }
}

TEST(ShortcutOptions, BuildsTheKnownForms) {
    TShortcutOptions o = Groups();
    o.IniPath = L"C:\\My Settings";
    o.WriteLog = true;
    // The quotes go around the whole option and not just the path, and they are left out when the
    // path has no blank.
    EXPECT_EQ(BuildCommandLine(o), L"/force \"/ini:C:\\My Settings\" /logmode:1");
    o.IniPath = L"C:\\Settings";
    EXPECT_EQ(BuildCommandLine(o), L"/force /ini:C:\\Settings /logmode:1");

    o = Groups();
    o.Term = true;
    // Action counts one higher than EndAction of the backup options: hibernate is 3 here and 2
    // there.
    o.Action = 3;
    EXPECT_EQ(BuildCommandLine(o), L"/force /suspend:hibernate") << "no /term without an end action";
    // The chosen groups come before the options in list order, and "My Photos" alone needs quotes.
    o.Selected = {false, true, true};
    EXPECT_EQ(ShortcutCommandLine(o), L"\"My Photos\" Mail /force /suspend:hibernate");

    TShortcutOptions hidden = Groups();
    hidden.LockScreenVisible = false;
    // A name that is not in Configs selects nothing, /lockscreen has no effect while its control
    // is hidden, and /logmode:0 means no log.
    ParseCommandLine(hidden, L"unknown /lockscreen /logmode:0 /end:p");
    EXPECT_FALSE(hidden.LockScreen);
    EXPECT_FALSE(hidden.WriteLog);
    EXPECT_EQ(hidden.Action, 5);
    EXPECT_EQ(hidden.Selected, (std::vector<bool>{false, false, false}));
}

}  // namespace
