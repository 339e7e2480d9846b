/*
 * Converts between a shortcut's option string and the state that the dialog edits. Parsing cuts
 * the string into words; a known option sets its field, an unknown one is collected in Carried.
 * Building writes the fields as options and appends Carried. Both directions share kStatusWords
 * and EndActionWord, so a change to a word affects reading and writing alike.
 */
#include "suite/controls/shortcut/DesktopIconOptions.h"

#include "suite/core/startup/CommandOptions.h"
#include "suite/core/text/StringUtils.h"

namespace {

// The index is the Status value and also the position in the dialog's status group: "quiet" is 0,
// Not visible.
const wchar_t* const kStatusWords[] = {L"quiet", L"delay", L"wait", L"error", L"silent"};

bool IsNumber(const std::wstring& s) {
    // Nine digits at most, so std::stoi cannot overflow: 999999999 still fits into a 32-bit int.
    if (s.empty() || s.size() > 9) return false;
    for (wchar_t c : s)
        if (c < L'0' || c > L'9') return false;
    return true;
}

// Handles one word. Text without a leading slash or dash is dropped, not carried along. Each
// attempt starts again from a fresh copy in value, as ReadOptionValue changes its argument.
void ParseWord(std::wstring word, TShortcutOptionState& st) {
    if (word.empty() || (word[0] != L'/' && word[0] != L'-')) return;
    word.erase(0, 1);
    std::wstring value = word;
    if (ReadOptionValue(value, L"end")) {
        const TShortcutEndAction ends[] = {seLogoff, seRestart, seShutdown, seLockDown, seHybrid};
        for (TShortcutEndAction a : ends)
            if (MatchOption(value, EndActionWord(a))) {
                st.EndAction = a;
                break;
            }
    } else if (value = word; ReadOptionValue(value, L"suspend")) {
        if (MatchOption(value, L"standby"))
            st.EndAction = seStandby;
        else if (MatchOption(value, L"hibernate"))
            st.EndAction = seHibernate;
    } else if (value = word; ReadOptionValue(value, L"prompt")) {
        const int order[] = {0, 2, 3, 1, 4};  // quiet, wait, error, delay, silent
        for (int item : order)
            if (MatchOption(value, kStatusWords[item])) {
                st.Status = item;
                break;
            }
    } else if (MatchOption(word, L"hide")) {
        st.NoSplash = true;
    } else if (MatchOption(word, L"parallel")) {
        // The dialog writes these three from its controls: carrying the old word along would
        // override the user's new choice (a later option wins).
        st.Parallel = true;
    } else if (MatchOption(word, L"noaction")) {
        st.ActionChangeable = false;
    } else if (value = word; ReadOptionValue(value, L"erractions")) {
        // A value that is no plain number leaves ActErr as it was.
        if (IsNumber(value)) st.ActErr = std::stoi(value);
    } else {
        // As the option writer quotes it, so a carried "/dest:C:\My Files" stays one word.
        st.Carried += L" " + MakeQuotedStr(L"/" + word, L" ");
    }
}

}  // namespace

const wchar_t* EndActionWord(TShortcutEndAction action) {
    switch (action) {
        case seStandby:
            return L"standby";
        case seHibernate:
            return L"hibernate";
        case seLogoff:
            return L"logoff";
        case seRestart:
            return L"restart";
        case seShutdown:
            return L"shutdown";
        case seLockDown:
            return L"lockdown";
        case seHybrid:
            return L"hybrid";
        // Covers seNone, which has no option; BuildShortcutOptions does not ask for its word.
        default:
            return L"";
    }
}

// Only Carried and NoSplash are reset; the other fields keep their values unless an option sets
// them, so callers pass a fresh state.
void ParseShortcutOptions(const std::wstring& options, TShortcutOptionState& st) {
    st.Carried.clear();
    // A blank string, as for a new shortcut, starts with the splash screen off; otherwise only
    // "hide" turns it off.
    st.NoSplash = options.find_first_not_of(L' ') == std::wstring::npos;
    std::wstring rest = options;
    do {
        ParseWord(ReadNextQuotedItem(rest, L' ', L'"'), st);
    } while (!rest.empty());
}

std::wstring BuildShortcutOptions(const TShortcutOptionState& st) {
    // A status outside the table, such as -1 when no item is selected, falls back to 1, "delay".
    const int status = st.Status >= 0 && st.Status <= 4 ? st.Status : 1;
    std::wstring s = CmdOptionStr(L"prompt", kStatusWords[status]);
    if (st.Parallel) s += CmdOption(L"parallel");
    if (st.NoSplash) s += CmdOption(L"hide");
    // Left out for parallel runs, where the dialog hides the matching box.
    if (!st.ActionChangeable && !st.Parallel) s += CmdOption(L"noaction");
    // Standby and hibernate are written under "suspend", the other actions under "end", just as
    // ParseWord reads them.
    if (st.EndAction == seStandby || st.EndAction == seHibernate)
        s += CmdOptionStr(L"suspend", EndActionWord(st.EndAction));
    else if (st.EndAction != seNone)
        s += CmdOptionStr(L"end", EndActionWord(st.EndAction));
    if (st.ActErr > 0) s += CmdOptionInt(L"erractions", st.ActErr);
    // Carried needs no separator, as ParseWord puts a blank before each word.
    return s + st.Carried;
}
