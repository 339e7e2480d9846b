#pragma once
// The parts of the backup program's stand-in (Corvex.cpp describes its interface): scenario,
// journal, and the backup and restore work.
#include <windows.h>

#include <initializer_list>
#include <string>

namespace corvex {

struct Scenario {
    bool hasExit = false;
    DWORD exitCode = 0;
    int sleepMs = 0;
    std::wstring waitFor;
    std::wstring started;
    bool work = true;
    std::wstring instance;  // "window" or "mutex": what a running instance holds
};

// The scenario in `path`; the defaults when the path is empty or the file is missing.
Scenario ReadScenario(const std::wstring& path);

// Holds the per-user mutex of a running instance and, for "window", its window, until the
// process ends.
void HoldInstance(const std::wstring& mode);

// Appends lines to the journal file; does nothing without a path.
class Journal {
public:
    explicit Journal(std::wstring path) : path_(std::move(path)) {}
    ~Journal() { Flush(); }
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    void Line(std::initializer_list<std::wstring> values);
    // Appends what was collected (the file is opened for each append, so several stand-ins
    // running at once keep their records whole).
    void Flush();

private:
    std::wstring path_;
    std::string pending_;
};

// The task file's bytes, its entries and its deciphered passwords.
void JournalTaskFile(Journal& journal, const std::wstring& task);

// Creates an empty file (and its folder).
void TouchFile(const std::wstring& path);

// The work of a backup or restore task; the result is the exit code.
DWORD RunBackup(const std::wstring& task);
DWORD RunRestore(const std::wstring& task);

// Single-file archives as the backup program writes them; false on any failure.
bool WriteZipOfFile(const std::wstring& source, const std::wstring& zipName);
bool ExtractZipOfFile(const std::wstring& zipName, const std::wstring& folder);
bool WriteGzipOfFile(const std::wstring& source, const std::wstring& gzName);
bool ExtractGzipFile(const std::wstring& gzName, const std::wstring& target);

// The task's log: "Corvane -" header and "  *** " error lines.
class TaskLog {
public:
    TaskLog(const std::wstring& task, const std::wstring& logName, const std::wstring& kind);
    ~TaskLog();
    TaskLog(const TaskLog&) = delete;
    TaskLog& operator=(const TaskLog&) = delete;
    void Error(const std::wstring& text);
    void Info(const std::wstring& text);

private:
    std::wstring path_;
    std::wstring text_;
};

}  // namespace corvex
