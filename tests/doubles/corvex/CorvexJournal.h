#pragma once
// Reads the journal of the backup program's stand-in (format: tests/doubles/corvex/Corvex.cpp).
// Link corvex_journal; the stand-in itself is the target "corvex", built as
// <build>/tests/corvex/Corvex.exe.
#include <string>
#include <vector>

namespace corvex {

struct IniEntry {
    std::wstring section, key, value;
};

// One task file's work as it ended.
struct Done {
    std::wstring task;
    long long result = 0;
};

struct Start {
    unsigned long pid = 0;
    std::wstring cmdline, cwd;
    std::wstring task;                // the first task file
    std::vector<std::wstring> tasks;  // every task file, in command-line order
    std::vector<Done> done;
    std::vector<std::wstring> args;
    bool hasTaskBytes = false;
    std::string taskBytes;            // of the first task file, as are the entries and passwords
    std::vector<IniEntry> entries;  // in file order
    std::vector<IniEntry> passwords;  // deciphered; value "!error" when that failed
    bool hasResult = false;
    long long result = 0;

    // The entry's value ("" when missing) and whether it is there.
    std::wstring Value(const std::wstring& section, const std::wstring& key) const;
    bool Has(const std::wstring& section, const std::wstring& key) const;
    // The keys of a section in file order.
    std::vector<std::wstring> Keys(const std::wstring& section) const;
    std::wstring Password(const std::wstring& section, const std::wstring& key) const;
};

// Every start recorded in the journal, oldest first; empty when the file is missing.
std::vector<Start> ReadJournal(const std::wstring& path);

}  // namespace corvex
