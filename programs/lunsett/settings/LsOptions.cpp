/*
 * Turns the program's arguments into one TLsOptions. Text without a leading slash or dash names a
 * group; everything else runs through a chain of keyword tests in which the first match wins, and
 * a word that matches none of them changes nothing. Later arguments are applied on top of earlier
 * ones, so of two end options with known values the second decides LogOffMode.
 */
#include "programs/lunsett/settings/LsOptions.h"

#include <cwchar>

#include "suite/core/startup/CommandOptions.h"

namespace lunsett {
namespace {

bool IsOptionWord(const std::wstring& w) { return !w.empty() && (w[0] == L'/' || w[0] == L'-'); }

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(towlower(c));
    return s;
}

// A word with a colon carries a value and is refused here, so "force:1" does not set Force.
bool MatchWord(const std::wstring& word, const wchar_t* keyword) {
    return word.find(L':') == std::wstring::npos && MatchOption(Lower(word), keyword);
}

// True unless the text begins (up to its first blank) with the number 0; no number counts as 1.
bool LogModeOn(const std::wstring& text) {
    // Without a blank the whole text is taken. "0 x" gives "0" and so off, while a text that
    // starts with a blank gives an empty string and so on.
    std::wstring t = text.substr(0, text.find(L' '));
    wchar_t* end = nullptr;
    long n = std::wcstol(t.c_str(), &end, 10);
    return t.empty() || end == t.c_str() || n != 0;
}

}  // namespace

TLsOptions ParseLsOptions(const std::vector<std::wstring>& args) {
    TLsOptions o;
    for (const std::wstring& arg : args) {
        if (!IsOptionWord(arg)) {
            if (o.LastTask.empty()) o.LastTask = arg;
            // Groups "a" and "b" make "a,b" here, while LastTask stays "a".
            o.ConfigList += (o.ConfigList.empty() ? L"" : L",") + arg;
            continue;
        }
        // s is set back to the whole word before each value test, and is read as the value after a
        // match.
        std::wstring word = arg.substr(1), s = word;
        if (MatchWord(word, L"force")) {
            o.Force = true;
        } else if (MatchWord(word, L"term")) {
            o.TermProgs = true;
        } else if (ReadOptionValue(s = word, L"logmode")) {
            o.WriteLog = LogModeOn(s);
        } else if (MatchWord(word, L"prompt")) {
            o.ActPrompt = true;
        } else if (MatchWord(word, L"lockscreen")) {
            o.LockScreen = true;
        } else if (MatchWord(word, L"dark")) {
            o.UseDarkMode = true;
        } else if (ReadOptionValue(s = word, L"end")) {
            std::wstring v = Lower(s);
            if (MatchOption(v, L"shutdown")) {
                o.LogOffMode = TDownMode::dmShutdown;
            } else if (MatchOption(v, L"lockdown")) {
                o.LogOffMode = TDownMode::dmShutdown;
                o.LockScreen = true;
            } else if (MatchOption(v, L"logoff")) {
                o.LogOffMode = TDownMode::dmLogOff;
            } else if (MatchOption(v, L"restart")) {
                o.LogOffMode = TDownMode::dmRestart;
            } else if (MatchOption(v, L"poweroff")) {
                o.LogOffMode = TDownMode::dmPowerOff;
            }
        } else if (ReadOptionValue(s = word, L"suspend")) {
            std::wstring v = Lower(s);
            if (MatchOption(v, L"standby")) o.SuspendMode = TSuspendMode::smStandby;
            else if (MatchOption(v, L"hibernate")) o.SuspendMode = TSuspendMode::smHibernate;
        } else if (ReadOptionValue(s = word, L"ini")) {
            o.IniGiven = true;
            o.IniName = s;
        }
    }
    return o;
}

}  // namespace lunsett
