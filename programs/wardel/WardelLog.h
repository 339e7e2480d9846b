#pragma once
// The daily log "Wardel yyyy-mm-dd.log": UTF-8 with a byte-order mark when created, lines
// ending in CR LF, always appended; the date is the day the file was opened.
#include <string>

#include "platform/win32/Handles.h"
#include "suite/core/settings/PrinterSettings.h"

class TDailyLog {
public:
    // Opens (or creates) the file of today in `dir`; false when that fails.
    bool Open(const std::wstring& dir);
    void Close() { file_.Reset(); }
    bool IsOpen() const { return static_cast<bool>(file_); }
    // False when the line could not be written.
    bool Write(const std::wstring& line);

private:
    w32::FileHandle file_;
};

std::wstring DailyLogName(const std::wstring& dir);

// Shows a daily log in the suite's text viewer, captioned `caption`, with buttons that step
// through the runs ("Corvane -") and the errors ("  *** "), printing with `printer`.
void ShowDailyLogFile(const std::wstring& caption, const std::wstring& file, const TPrinterSettings& printer);
