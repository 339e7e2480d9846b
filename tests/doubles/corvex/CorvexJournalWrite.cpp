// The stand-in's scenario, journal and log files.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/runtime/files/MemIniFile.h"
#include "platform/runtime/text/Unicode.h"
#include "suite/fileengine/crypto/SettingPasswords.h"
#include "tests/doubles/corvex/CorvexWork.h"

namespace fs = std::filesystem;

namespace corvex {
namespace {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::wstring& path) {
    std::ifstream in(fs::path(path), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Works on UTF-8 bytes. The loop variable must be unsigned, or bytes of non-ASCII characters could
// be negative and pass for control characters. "%" itself is escaped too, so that Unescape can
// tell it from a code: TAB becomes "%09", "%" becomes "%25".
std::string Escape(const std::wstring& value) {
    std::string utf8 = rtl::WideToUtf8(value), out;
    for (unsigned char c : utf8) {
        if (c < 0x20 || c == '%' || c == 0x7F) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Also strips a trailing CR, which getline leaves on the lines of a CRLF file.
std::wstring Trim(std::wstring s) {
    while (!s.empty() && (s.back() == L' ' || s.back() == L'\r' || s.back() == L'\t')) s.pop_back();
    std::size_t start = s.find_first_not_of(L" \t");
    return start == std::wstring::npos ? std::wstring() : s.substr(start);
}

}  // namespace

// Keys must match in lower case, unknown ones are ignored and a repeated key takes its last value.
// No path, or an unreadable file, leaves the defaults of Scenario.
Scenario ReadScenario(const std::wstring& path) {
    Scenario s;
    if (path.empty()) return s;
    std::string bytes = ReadAll(path);
    // A byte order mark left in place would become part of the first key, which would then match
    // nothing.
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
    std::wistringstream lines(rtl::Utf8ToWide(bytes));
    std::wstring line;
    while (std::getline(lines, line)) {
        line = Trim(line);
        std::size_t eq = line.find(L'=');
        if (line.empty() || line[0] == L'#' || eq == std::wstring::npos) continue;
        // Only the first "=" separates, so a value may contain more of them.
        std::wstring key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
        if (key == L"exit") {
            s.hasExit = true;
            // Base 0 lets the "0x" prefix choose hexadecimal. The unsigned conversion is needed
            // for 0xC0000005, which is above the range of a signed 32-bit long.
            s.exitCode = static_cast<DWORD>(std::wcstoul(value.c_str(), nullptr, 0));
        } else if (key == L"sleep") {
            s.sleepMs = static_cast<int>(std::wcstol(value.c_str(), nullptr, 10));
        } else if (key == L"waitfor") {
            s.waitFor = value;
        } else if (key == L"started") {
            s.started = value;
        } else if (key == L"work") {
            s.work = value != L"0";
        } else if (key == L"instance") {
            s.instance = value;
        }
    }
    return s;
}

// Only collects the line in pending_; nothing reaches the file before Flush.
void Journal::Line(std::initializer_list<std::wstring> values) {
    if (path_.empty()) return;
    bool first = true;
    for (const std::wstring& v : values) {
        if (!first) pending_ += '\t';
        pending_ += Escape(v);
        first = false;
    }
    pending_ += '\n';
}

void Journal::Flush() {
    if (path_.empty() || pending_.empty()) return;
    // FILE_APPEND_DATA makes each write land at the end, also with other writers.
    HANDLE h = CreateFileW(path_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // pending_ is kept here, so the next Flush tries these lines again.
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(h, pending_.data(), static_cast<DWORD>(pending_.size()), &written, nullptr);
    CloseHandle(h);
    pending_.clear();
}

// Adds lines to the journal without flushing; the caller does that. The raw bytes go in ahead of
// parsing, so they are recorded even if the ini reader throws.
void JournalTaskFile(Journal& journal, const std::wstring& task) {
    if (GetFileAttributesW(task.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    std::string bytes = ReadAll(task);
    static const char* digits = "0123456789abcdef";
    std::wstring hex;
    for (unsigned char c : bytes) {
        hex += static_cast<wchar_t>(digits[c >> 4]);
        hex += static_cast<wchar_t>(digits[c & 15]);
    }
    journal.Line({L"taskbytes", hex});
    try {
        rtl::MemIniFile ini(task);
        for (const std::wstring& section : ini.ReadSections()) {
            for (const std::wstring& line : ini.ReadSectionValues(section)) {
                std::size_t eq = line.find(L'=');
                // Lines without "=" have no key and value to record.
                if (eq == std::wstring::npos) continue;
                journal.Line({L"ini", section, line.substr(0, eq), line.substr(eq + 1)});
            }
        }
        const std::pair<const wchar_t*, const wchar_t*> secrets[] = {
            {L"Global", L"Password"}, {L"Mail", L"Password"}, {L"Mail", L"Encrypt"}};
        for (const auto& [section, key] : secrets) {
            // A missing key gets no password line, which keeps it apart from an empty password and
            // from one that fails to decipher.
            if (!ini.ValueExists(section, key)) continue;
            std::wstring plain;
            bool ok = DecryptSettingPassword(ini.ReadString(section, key, L""), plain);
            journal.Line({L"password", section, key, ok ? plain : L"!error"});
        }
    } catch (...) {
        // Entries journalled before the exception stay in the record, followed by this mark.
        journal.Line({L"ini", L"!error"});
    }
}

// Creates missing parent folders and empties a file that already exists. Folder errors end up in
// ec and are not reported.
void TouchFile(const std::wstring& path) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream(fs::path(path), std::ios::binary);
}

TaskLog::TaskLog(const std::wstring& task, const std::wstring& logName, const std::wstring& kind) {
    std::wstring name = logName.empty() ? L"%taskname%.log" : logName;
    std::wstring stem = fs::path(task).stem().wstring();
    // 10 is the length of "%taskname%". For the task C:\t\Daily.ini and no log name,
    // "%taskname%.log" becomes Daily.log, and the step below makes it C:\t\Daily.log.
    for (std::size_t p; (p = name.find(L"%taskname%")) != std::wstring::npos;) name.replace(p, 10, stem);
    fs::path path(name);
    if (!path.has_parent_path()) path = fs::path(task).parent_path() / path;
    path_ = path.wstring();
    text_ = L"Corvane - " + kind + L" of " + stem + L"\r\n";
}

// The log reaches the disk only here, replacing an earlier one, so the object must be destroyed
// before anyone reads the file. Binary mode keeps the CRLF line ends as they were built.
TaskLog::~TaskLog() {
    std::error_code ec;
    fs::create_directories(fs::path(path_).parent_path(), ec);
    std::ofstream out(fs::path(path_), std::ios::binary);
    std::string utf8 = rtl::WideToUtf8(text_);
    out.write(utf8.data(), static_cast<std::streamsize>(utf8.size()));
}

void TaskLog::Error(const std::wstring& text) { text_ += L"  *** " + text + L"\r\n"; }
void TaskLog::Info(const std::wstring& text) { text_ += L"    " + text + L"\r\n"; }

}  // namespace corvex
