/*
 * Turns a command line into the dialog's options and back. The parser takes the line apart item by
 * item and applies each one to the same options object, so Configs and LockScreenVisible must be
 * filled in before it runs. The builder puts the selected groups first and the switches after
 * them; its leading /force has no branch in the parser and is passed over.
 */
#include "suite/scheduling/options/ShortcutOptions.h"

#include <windows.h>

#include "platform/runtime/text/TextCase.h"
#include "suite/core/startup/CommandOptions.h"
#include "suite/core/text/StringUtils.h"

namespace {

void ParseCommandItem(TShortcutOptions& o, const std::wstring& item) {
    if (item.empty()) return;
    if (item[0] != L'/' && item[0] != L'-') {
        for (size_t i = 0; i < o.Configs.size(); ++i) {
            // The first group of that name is selected and the search ends; a name that fits no
            // group changes nothing.
            if (rtl::AnsiSameText(o.Configs[i], item)) {
                // Selected may still be shorter than Configs, so it grows before the index is
                // used.
                o.Selected.resize(o.Configs.size(), false);
                o.Selected[i] = true;
                break;
            }
        }
        return;
    }
    const std::wstring r = item.substr(1);
    // ReadOptionValue leaves the option's value in v, so v is set back to r before each later
    // test.
    std::wstring v = r;
    if (MatchOption(r, L"prompt")) {
        o.Action = 1;
    } else if (ReadOptionValue(v, L"suspend")) {
        if (MatchOption(v, L"standby")) o.Action = 2;
        else if (MatchOption(v, L"hibernate")) o.Action = 3;
    } else if (v = r; ReadOptionValue(v, L"end")) {
        if (MatchOption(v, L"logoff")) o.Action = 4;
        else if (MatchOption(v, L"restart")) o.Action = 6;
        else if (MatchOption(v, L"poweroff") || MatchOption(v, L"shutdown")) o.Action = 5;
    } else if (v = r; ReadOptionValue(v, L"erractions")) {
        o.ActErr = static_cast<int>(ReadNextInt(v, L' ', 0));
    } else if (MatchOption(r, L"term")) {
        o.Term = true;
    } else if (MatchOption(r, L"lockscreen")) {
        // A caller that does not offer the lock option cannot have it switched on by the line.
        if (o.LockScreenVisible) o.LockScreen = true;
    } else if (v = r; ReadOptionValue(v, L"ini")) {
        o.IniPath = v;
    } else if (v = r; ReadOptionValue(v, L"logmode")) {
        o.WriteLog = ReadNextInt(v, L' ', 1) != 0;
    }
}

}  // namespace

void ParseCommandLine(TShortcutOptions& o, const std::wstring& commandLine) {
    std::wstring rest = commandLine;
    while (!rest.empty()) ParseCommandItem(o, ReadNextQuotedItem(rest, L' ', L'"'));
}

std::wstring BuildCommandLine(const TShortcutOptions& o) {
    std::wstring s = L"/force";
    if (!o.IniPath.empty()) s += CmdOptionStr(L"ini", o.IniPath);
    if (o.WriteLog) s += L" /logmode:1";
    if (o.LockScreen) s += L" /lockscreen";
    // Action is the index into this table. With WriteLog, Term and Action 5 and nothing else set,
    // the line becomes "/force /logmode:1 /end:shutdown /term".
    static const wchar_t* actions[] = {L"", L" /prompt", L" /suspend:standby", L" /suspend:hibernate", L" /end:logoff",
                                       L" /end:shutdown", L" /end:restart"};
    if (o.Action >= 1 && o.Action <= 6) s += actions[o.Action];
    if (o.Action >= 4 && o.Action <= 6 && o.Term) s += L" /term";
    if (o.ActErr > 0) s += CmdOptionInt(L"erractions", o.ActErr);
    return s;
}

std::wstring ShortcutCommandLine(const TShortcutOptions& o) {
    std::wstring line;
    for (size_t i = 0; i < o.Configs.size(); ++i)
        if (i < o.Selected.size() && o.Selected[i]) line += MakeQuotedStr(o.Configs[i], L" ") + L" ";
    return line + BuildCommandLine(o);
}
