#pragma once
// Hendra's settings as "Hendra.ini" and the ".hnj" task files hold them: the overwrite policy,
// archive bit, compression, the extensions never compressed, the name filter and the time slot;
// the command line; the placeholders of the destination folder.
#include <set>
#include <string>
#include <vector>

#include "platform/runtime/datetime/DateTime.h"
#include "platform/runtime/files/MemIniFile.h"
#include "suite/fileengine/readside/filter/TextFilter.h"

enum TTimeMode : unsigned char { tmAll, tmNewer, tmOlder, tmSpan, tmToday, tmLastDays, tmPrevDays };
enum TTimeRef : unsigned char { trModify, trCreate, trBoth };

struct TTimePeriod {
    TTimeMode Mode = tmAll;
    TTimeRef TmRef = trModify;
    int Days = 7;
    rtl::TDateTime DayTime = 0.25;
    rtl::TDateTime Dat1 = 0;
    rtl::TDateTime Dat2 = 0;
};
// Defaults: all files; the span runs from today minus 12 months to today.
TTimePeriod DefaultTimePeriod();
// Whether a UTC time x lies in the slot; today is the whole current date.
bool MatchesTimeSlot(const TTimePeriod& period, rtl::TDateTime x, rtl::TDateTime today);

// Extensions without dot, compared without case.
struct TNoCompList {
    std::set<std::wstring> items;
    bool Contains(const std::wstring& ext) const;
    std::wstring Text() const;  // comma list, "#" when empty
    void SetText(const std::wstring& text);
};
extern const wchar_t* const kDefaultNoCompTypes;

struct THendraOptions {
    int Overwrite = 0;  // 0 when older, 1 always, 2 never
    bool ArchBit = false;
    bool Compress = false;
    bool CompressAsZip = false;
    TNoCompList NoComp;
    TTimePeriod TmPeriod = DefaultTimePeriod();
};

// Reads the settings keys of Config, FileFilter and TimeSlot. forTask: an empty NoCompTypes and
// a missing TimeMode or Days keep the current values.
void ReadHendraOptions(const rtl::MemIniFile& ini, bool forTask, THendraOptions& options, TTextFilter& filter);
void WriteHendraOptions(rtl::MemIniFile& ini, const THendraOptions& options, const TTextFilter& filter);

struct THendraCommandLine {
    bool DarkMode = false;
    bool CloseProg = false;
    bool ForceTask = false;
    std::wstring TaskName;  // absolute, with extension "hnj"; empty when none
};
THendraCommandLine ParseHendraCommandLine(const std::vector<std::wstring>& args, const std::wstring& taskFolder);

// %device%, %date%, %yaw% (ISO week-numbering year), %dow%, ... for today.
std::wstring ExpandDeviceDestination(const std::wstring& text, const std::wstring& deviceName);
