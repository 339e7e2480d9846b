// Reading the stand-in's journal back for tests.
#include "tests/doubles/corvex/CorvexJournal.h"

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace corvex {
namespace {

// Undoes Escape of the writing side. The %XX codes stand for bytes, so they are resolved first and
// the result is then decoded as UTF-8. "50%25" becomes "50%"; a "%" without two characters after
// it is kept as it is.
std::wstring Unescape(const std::string& field) {
    std::string raw;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '%' && i + 2 < field.size()) {
            raw += static_cast<char>(std::strtol(field.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            raw += field[i];
        }
    }
    int n = MultiByteToWideChar(CP_UTF8, 0, raw.data(), static_cast<int>(raw.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, raw.data(), static_cast<int>(raw.size()), out.data(), n);
    return out;
}

// Splits before unescaping, so a TAB inside a value, written as %09, does not separate. Empty
// fields are kept, and even an empty line gives one field, which lets ReadJournal use f[0]
// unchecked.
std::vector<std::wstring> Fields(const std::string& line) {
    std::vector<std::wstring> fields;
    std::size_t start = 0;
    while (true) {
        std::size_t tab = line.find('\t', start);
        fields.push_back(Unescape(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return fields;
}

// Two digits make one byte, "4d5a" giving 0x4D 0x5A; a single digit left at the end is dropped.
std::string FromHex(const std::wstring& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::wcstol(hex.substr(i, 2).c_str(), nullptr, 16));
    return bytes;
}

// Compares without regard to case, and the first of several equal entries wins. The pointer leads
// into the list and is valid only while that list is unchanged.
const IniEntry* Find(const std::vector<IniEntry>& list, const std::wstring& section, const std::wstring& key) {
    for (const IniEntry& e : list)
        if (_wcsicmp(e.section.c_str(), section.c_str()) == 0 && _wcsicmp(e.key.c_str(), key.c_str()) == 0) return &e;
    return nullptr;
}

}  // namespace

std::wstring Start::Value(const std::wstring& section, const std::wstring& key) const {
    const IniEntry* e = Find(entries, section, key);
    return e ? e->value : std::wstring();
}

bool Start::Has(const std::wstring& section, const std::wstring& key) const {
    return Find(entries, section, key) != nullptr;
}

// Keys come back as spelled in the journal, repeated ones included.
std::vector<std::wstring> Start::Keys(const std::wstring& section) const {
    std::vector<std::wstring> keys;
    for (const IniEntry& e : entries)
        if (_wcsicmp(e.section.c_str(), section.c_str()) == 0) keys.push_back(e.key);
    return keys;
}

std::wstring Start::Password(const std::wstring& section, const std::wstring& key) const {
    const IniEntry* e = Find(passwords, section, key);
    return e ? e->value : std::wstring();
}

// A "start" line opens a new record and each later line goes to the newest one. Lines before the
// first start, lines with too few fields and unknown names are skipped.
std::vector<Start> ReadJournal(const std::wstring& path) {
    std::vector<Start> starts;
    std::ifstream in(path.c_str(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::wstring> f = Fields(line);
        const std::wstring& name = f[0];
        if (name == L"start") {
            starts.emplace_back();
            if (f.size() > 1) starts.back().pid = std::wcstoul(f[1].c_str(), nullptr, 10);
            continue;
        }
        if (starts.empty() || f.size() < 2) continue;
        Start& s = starts.back();
        if (name == L"cmdline") s.cmdline = f[1];
        else if (name == L"cwd") s.cwd = f[1];
        else if (name == L"arg") s.args.push_back(f[1]);
        else if (name == L"task") {
            if (s.tasks.empty()) s.task = f[1];
            // The value is parsed as long long because codes such as 0xC0000005 are journalled as
            // unsigned decimals, here 3221225477, which a 32-bit long cannot hold.
            s.tasks.push_back(f[1]);
        } else if (name == L"done" && f.size() >= 3) s.done.push_back({f[1], std::wcstoll(f[2].c_str(), nullptr, 10)});
        else if (name == L"taskbytes") {
            s.hasTaskBytes = true;
            s.taskBytes = FromHex(f[1]);
        } else if (name == L"ini" && f.size() >= 4) s.entries.push_back({f[1], f[2], f[3]});
        else if (name == L"password" && f.size() >= 4) s.passwords.push_back({f[1], f[2], f[3]});
        else if (name == L"result") {
            // Stays false when the start ended before writing its last line, which tells that case
            // from a result of 0.
            s.hasResult = true;
            s.result = std::wcstoll(f[1].c_str(), nullptr, 10);
        }
    }
    return starts;
}

}  // namespace corvex
