/*
 * Translates between a scheduled task's settings and the argument line of its program.
 * ParseOptions cuts a line into items and ParseOption sorts each into a field, the task list or
 * the user options. BuildArgumentLine checks the quotes of the tasks, then joins them with the
 * text from BuildOptions and the user options. Both directions share the numeric codes of Prompt,
 * EndAction and Priority, so a table changed in one must be changed in the other.
 */
#include "suite/scheduling/options/CvOptions.h"

#include "platform/i18n/Translate.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/startup/CommandOptions.h"
#include "suite/core/text/StringUtils.h"
#include "suite/scheduling/service/WinTaskText.h"

namespace {

// The first of `words` that `value` abbreviates (its index), -1 for none.
int MatchWord(const std::wstring& value, std::initializer_list<const wchar_t*> words) {
    int index = 0;
    for (const wchar_t* word : words) {
        // The first match wins, so the order of the words decides when an abbreviation fits
        // several.
        if (MatchOption(value, word)) return index;
        ++index;
    }
    return -1;
}

int ReadNumber(std::wstring value, int fallback) {
    return static_cast<int>(ReadNextInt(value, L' ', fallback));
}

// One item of an argument line.
void ParseOption(TCvOptions& o, const std::wstring& item, std::wstring& tasks, std::wstring& user) {
    if (item.empty()) return;
    if (item[0] != L'/' && item[0] != L'-') {
        // An item without a leading "/" or "-" is a task. It is kept relative to o.Path and quoted
        // when it holds a comma, which would otherwise split it in the list.
        if (!tasks.empty()) tasks += L",";
        tasks += MakeQuotedStr(MakeRelativePath(o.Path, item), L" ,");
        return;
    }
    const std::wstring r = item.substr(1);
    // ReadOptionValue leaves the option's value in v, so each test starts again from the whole
    // text in r.
    std::wstring v = r;
    if (ReadOptionValue(v, L"end")) {
        // EndAction codes by word position: "restart" at position 1 gives 5. "poweroff" and
        // "shutdown" share 4, which BuildOptions writes as "/end:shutdown".
        static const int actions[] = {3, 5, 4, 4};
        if (int i = MatchWord(v, {L"logoff", L"restart", L"poweroff", L"shutdown"}); i >= 0) o.EndAction = actions[i];
    } else if (v = r; ReadOptionValue(v, L"suspend")) {
        if (int i = MatchWord(v, {L"standby", L"hibernate"}); i >= 0) o.EndAction = i + 1;
    } else if (v = r; ReadOptionValue(v, L"erractions")) {
        o.ActErr = ReadNumber(v, 0);
    } else if (v = r; ReadOptionValue(v, L"speed")) {
        if (int i = MatchWord(v, {L"fast", L"slow"}); i >= 0) o.Priority = i == 0 ? 2 : 1;
    } else if (v = r; ReadOptionValue(v, L"ini")) {
        o.IniFile = v;
    } else if (v = r; ReadOptionValue(v, L"wait")) {
        // The seconds edit keeps its limits.
        int seconds = ReadNumber(v, 5);
        o.Wait = seconds < 1 ? 1 : seconds > 99 ? 99 : seconds;
    } else if (v = r; ReadOptionValue(v, L"logmode")) {
        // An index the log-mode list does not have selects nothing, which writes no option.
        int mode = ReadNumber(v, 0);
        o.LogMode = mode >= 0 && mode <= 3 ? mode : 0;
    } else if (v = r; ReadOptionValue(v, L"prompt")) {
        // "error" is word 2 but code 3, and "quiet" is word 3 but code 2; the codes are the
        // positions in the table of BuildOptions.
        static const int prompts[] = {0, 1, 3, 2, 4};
        if (int i = MatchWord(v, {L"wait", L"delay", L"error", L"quiet", L"silent"}); i >= 0) o.Prompt = prompts[i];
    } else if (MatchOption(r, L"quiet")) {
        o.Prompt = 2;
    } else if (MatchOption(r, L"hide")) {
        o.Hide = true;
    } else if (MatchOption(r, L"parallel")) {
        o.Parallel = true;
    } else if (MatchOption(r, L"force")) {
        // BuildOptions writes "force" for paQmBackup as well, so that kind reads back as paBackup.
        o.CvAction = TCvAction::paBackup;
    } else if (MatchOption(r, L"clean")) {
        o.CvAction = TCvAction::paCleanup;
    } else if (MatchOption(r, L"restore")) {
        o.CvAction = TCvAction::paRestore;
    } else if (MatchOption(r, L"verify")) {
        o.CvAction = TCvAction::paVerify;
    } else if (MatchOption(r, L"mode")) {
        o.CvAction = TCvAction::paSchedule;
    } else if (v = r; MatchOption(r, L"sched") || ReadOptionValue(v, L"startapp")) {
        // Written by the wizard itself; dropped.
    } else {
        // Quoted again as a whole, so a value with blanks stays one item on the next save.
        user += L" " + MakeQuotedStr(L"/" + r, L" ");
    }
}

// True when a task-list item, as the list stores it, is bare without a double quote, or one
// quoted text with its inner quotes doubled.
bool QuotesMatch(std::wstring_view item) {
    while (!item.empty() && item.front() == L' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == L' ') item.remove_suffix(1);
    if (item.empty() || item.front() != L'"') return item.find(L'"') == std::wstring_view::npos;
    // The first quote that is not doubled must end the item: "a""b" passes, "a"b fails, and a
    // single quote alone never closes.
    for (size_t i = 1; i < item.size(); ++i) {
        if (item[i] != L'"') continue;
        if (i + 1 < item.size() && item[i + 1] == L'"') {
            ++i;
            continue;
        }
        return i + 1 == item.size();
    }
    return false;
}

// Every item of a comma list (commas inside quotes belong to their item) has matching quotes.
bool ListQuotesMatch(std::wstring_view list) {
    bool inside = false;
    size_t start = 0;
    // Runs one step past the end so that the last item is checked too. An unclosed quote makes the
    // rest one item, which QuotesMatch rejects.
    for (size_t i = 0; i <= list.size(); ++i) {
        // A doubled quote toggles twice and changes nothing, so commas stay inside until the
        // closing quote.
        if (i < list.size() && list[i] == L'"') inside = !inside;
        if (i == list.size() || (list[i] == L',' && !inside)) {
            if (!QuotesMatch(list.substr(start, i - start))) return false;
            start = i + 1;
        }
    }
    return true;
}

std::wstring Trimmed(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return L"";
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

}  // namespace

std::wstring BuildOptions(const TCvOptions& o, bool addIni) {
    std::wstring s;
    // Schedules and starters have no option for their kind; their blank keeps a schedule's name
    // apart from what follows it.
    switch (o.CvAction) {
    case TCvAction::paBackup:
    case TCvAction::paQmBackup: s = CmdOption(L"force") + CmdOptionStr(L"startapp", L"scheduler"); break;
    case TCvAction::paRestore: s = CmdOption(L"restore"); break;
    case TCvAction::paCleanup: s = CmdOption(L"clean"); break;
    case TCvAction::paVerify: s = CmdOption(L"verify"); break;
    case TCvAction::paSchedule:
    case TCvAction::paStarter: s = L" "; break;
    }
    if (o.Hide) s += CmdOption(L"hide");
    if (o.Parallel) s += CmdOption(L"parallel");
    static const wchar_t* prompts[] = {L"wait", L"delay", L"quiet", L"error", L"silent"};
    // Prompt is the index into the table, so a value outside 0 to 4 writes no option.
    if (o.Prompt >= 0 && o.Prompt <= 4) s += CmdOptionStr(L"prompt", prompts[o.Prompt]);
    if (WaitControlsEnabled(o)) s += CmdOptionInt(L"wait", o.Wait);
    if (o.ActErr > 0) s += CmdOptionInt(L"erractions", o.ActErr);
    if (o.Priority == 1) s += CmdOptionStr(L"speed", L"slow");
    if (o.Priority == 2) s += CmdOptionStr(L"speed", L"fast");
    if (addIni && !o.IniFile.empty()) s += CmdOptionStr(L"ini", o.IniFile);
    if (o.LogMode > 0) s += CmdOptionInt(L"logmode", o.LogMode);
    // The position is the EndAction code; the empty text fills place 0, for which nothing is
    // written.
    static const wchar_t* ends[] = {L"", L"/suspend:standby", L"/suspend:hibernate", L"/end:logoff", L"/end:shutdown",
                                    L"/end:restart"};
    if (o.EndAction >= 1 && o.EndAction <= 5) s += std::wstring(L" ") + ends[o.EndAction];
    return s;
}

void ParseOptions(TCvOptions& o, const std::wstring& line) {
    std::wstring tasks, user;
    // The line can only switch these two on, so they are cleared first. Other fields whose option
    // is absent keep the caller's values, and o.Path must be set beforehand because task paths are
    // made relative to it.
    o.Hide = false;
    o.Parallel = false;
    std::wstring rest = line;
    while (!rest.empty()) ParseOption(o, ReadNextQuotedItem(rest, L' ', L'"'), tasks, user);
    o.Tasks = tasks;
    // Takes off the blank that ParseOption puts before each user option; BuildArgumentLine adds
    // one again.
    o.UserOptions = Trimmed(user);
}

std::optional<std::wstring> BuildArgumentLine(const TCvOptions& o) {
    std::wstring line;
    if (o.CvAction == TCvAction::paSchedule) {
        std::wstring tasks = o.Tasks;
        // A schedule task uses only the first entry of the list, and its text goes into the line
        // without a path change.
        std::wstring schedule = ReadNextItem(tasks, L',');
        if (!QuotesMatch(schedule)) return std::nullopt;
        line = schedule + BuildOptions(o, true);
    } else {
        if (!ListQuotesMatch(o.Tasks)) return std::nullopt;
        std::wstring tasks = o.Tasks;
        while (!tasks.empty()) {
            std::wstring item = ReadNextQuotedItem(tasks, L',', L'"');
            // An empty entry, as between two commas, must not become an argument.
            if (item.empty()) continue;
            // Undoes the relative path made by ParseOption, so the line carries full paths; names
            // with blanks or commas are quoted.
            line += MakeQuotedStr(MakeAbsolutePath(o.Path, item), L" ,") + L" ";
        }
        line += BuildOptions(o, true);
    }
    if (!o.UserOptions.empty()) line += L" " + o.UserOptions;
    return line;
}

TTaskListDisplay ShowTaskList(const TCvOptions& o) {
    TTaskListDisplay display;
    int count = 0;
    display.hint = SplitToLines(o.Tasks, L',', L'"', count);
    display.showHint = count > 1;
    // A single task is shown by its own text; several are shown as a count, with their names one
    // per line in the hint.
    display.text = count > 1 ? wintask::FormatText(_(L"%u selected tasks"), {static_cast<unsigned>(count)}) : o.Tasks;
    return display;
}

// Codes 1 and 3 are "delay" and "error"; for the others BuildOptions leaves the "wait" option out.
bool WaitControlsEnabled(const TCvOptions& o) { return o.Prompt == 1 || o.Prompt == 3; }
