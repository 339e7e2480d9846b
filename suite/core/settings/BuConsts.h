/*
 * Gathers the settings in nested plain records that start as zero, false or empty text, so a new
 * TCvSettings has defined values before anything is loaded. The globals are declared here and
 * defined once in BuConsts.cpp. They carry no lock, so a write must not overlap a read on another
 * thread. Other code uses the members directly; the one setter, SetFileDateFormat, exists because
 * a global has to change with its field.
 */
#pragma once
// What every program of the suite shares about the backup program's settings and about dates:
// the settings record, end and suspend actions, file-date formats, the suite's date and time
// formats, the placeholder tables of commands and log names, and values fixed at start-up.
#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/runtime/datetime/DateTime.h"
#include "platform/runtime/format/FormatSettings.h"
#include "suite/core/settings/PrinterSettings.h"

// The values count from 0 in the order written. A new one in the middle renumbers those behind it,
// which matters wherever a value is kept as a number; the same holds for the enumerations below.
enum class TDownMode : std::uint8_t { dmNone, dmPowerOff, dmShutdown, dmLogOff, dmRestart, dmIdleOff, dmHybrid };
enum class TSuspendMode : std::uint8_t { smNone, smStandby, smHibernate };
enum class TIniLoc : std::uint8_t { ilNormal, ilRegistry, ilCommand };
// Each value is also a bit position in TWindowActions, whose single byte has room for the values 0
// to 7.
enum class TWindowAction : std::uint8_t { waDefPos, waChangeSize, waToolTips };
enum class TSVGFactory : std::uint8_t { svgImage32, svgDirect2D };

// A set of TWindowAction in one byte.
class TWindowActions {
public:
    bool Has(TWindowAction a) const { return (bits_ >> static_cast<int>(a)) & 1u; }
    // waToolTips has the value 2 and so sets bit 4; together with waDefPos (bit 1) Bits() returns
    // 5.
    void Include(TWindowAction a) { bits_ = static_cast<std::uint8_t>(bits_ | (1u << static_cast<int>(a))); }
    // The complement sets the high bits of the wider type too, and the cast drops them: 5 without
    // waDefPos is 4. Removing an absent action changes nothing.
    void Exclude(TWindowAction a) { bits_ = static_cast<std::uint8_t>(bits_ & ~(1u << static_cast<int>(a))); }
    std::uint8_t Bits() const { return bits_; }

private:
    std::uint8_t bits_ = 0;
};

struct TDateSelection {
    int Mode = 0;
    int Count = 0;
    int Auto = 0;
    rtl::TDateTime Date = 0;
};

struct TProxyParams {
    bool UseProxy = false;
    std::wstring Server;
    std::wstring Username;
    std::wstring Password;
    int Port = 0;
};

struct TFileDateFormat {
    std::wstring Fmt;
    std::wstring Mask;
};

struct TCvCopySettings {
    std::wstring NoCompress;
    int CompMode = 0;
    int BufferSize = 0;
    int FTPBufferSize = 0;
};

// SetFileDateFormat on any instance, even a temporary copy, changes the process-wide
// CurrentFileDateFormat.
struct TCvSecCopySettings {
    std::wstring BakPrefix;
    std::wstring SyncPrefix;
    std::wstring BakSuffix;
    std::wstring SyncSuffix;
    // An index into FileDateFormats. Assigning it directly leaves CurrentFileDateFormat on the old
    // format.
    int FileDateFormat = 0;
    // 1 or 2 select that format (also for CurrentFileDateFormat); anything else changes nothing.
    void SetFileDateFormat(int n);
};

struct TCvViewSettings {
    TWindowActions WindowActions;
    bool SizeProgress = false;
    bool InstantShowTask = false;
    bool StatusOnTop = false;
    bool PlaySound = false;
    bool ShowNotifications = false;
    bool ShowToolTips = false;
    bool DarkMode = false;
    int ViewStyle = 0;
    int AutoWaitTime = 0;
    int ComBgCol = 0;
    int ComFgCol = 0;
    std::wstring CustomCols;
    TSVGFactory SvgFactory = TSVGFactory::svgImage32;
};

struct TCvStartSettings {
    bool NoSplashScreen = false;
    bool FailNotification = false;
    bool ScanOnStart = false;
    bool UpdateChg = false;
    bool CheckUpdates = false;
    bool ForceUpdate = false;
    TProxyParams ProxySettings;
    int StartupDelay = 0;
};

struct TCvShutdownSettings {
    TDownMode DownMode = TDownMode::dmNone;
    bool LockComputer = false;
    int ShutdownDelay = 0;
};

struct TCvLogSettings {
    int LogMode = 0;
    int LogSize = 0;
    bool DecimalSizes = false;
    std::wstring MailLogPrefix;
    TDateSelection LogDelSettings;
};

struct TCvOtherSettings {
    std::wstring DefaultTask;
    std::wstring DefDriveId;
    int MinPwdLength = 0;
    int MaxWaitTime = 0;
    bool ContextMenu = false;
    bool UseWizard = false;
    bool VssLog = false;
    bool SMTPLog = false;
};

struct TCvDirectories {
    std::wstring TaskDir;
    // When this is empty, GetDefaultLogDir falls back to BackupSettingsDir and then to the user's
    // application data folder.
    std::wstring LogDir;
    std::wstring TempDir;
    TIniLoc IniLoc = TIniLoc::ilNormal;
    bool UseTaskDir = false;
    bool UseLogDir = false;
    bool UseTempDir = false;
};

struct TCvSettings {
    TCvCopySettings CopySettings;
    TCvSecCopySettings SecCopySettings;
    TCvViewSettings ViewSettings;
    TCvStartSettings StartSettings;
    TCvShutdownSettings ShutdownSettings;
    TPrinterSettings PrinterSettings;
    TCvLogSettings LogSettings;
    TCvOtherSettings OtherSettings;
    TCvDirectories Directories;
};

extern const std::array<TFileDateFormat, 3> FileDateFormats;
extern const std::array<const wchar_t*, 10> CommandPlaceholders;
// ReplaceLogNamePlaceholders has one replacement for each entry, so a new entry needs one there
// too. %taskname% is not listed because GetTaskLogFileName fills it beforehand.
extern const std::array<const wchar_t*, 10> LogNamePlaceholders;

// Process-wide values: set at start-up (mostly by the main form), read afterwards.
extern TCvSettings SuiteSettings;
extern std::wstring BackupSettingsDir;
extern std::wstring BackupIniName;
// The log name of a task that names none or cannot be read.
extern std::wstring DefaultLogName;
extern std::wstring CurrentUserName;
extern std::wstring AttachDir;
extern std::wstring CopyrightYears;
extern bool ScreenReaderActive;
// Each version flag means that version or a newer one, so on Windows 10 the earlier flags are true
// as well.
extern bool Win2000OrLater;
extern bool VistaOrLater;
extern bool Win7OrLater;
extern bool Win8OrLater;
extern bool Win10OrLater;
extern bool Processor64Bit;
extern bool Windows64Bit;
// The Suite patterns write minutes as "nn", the Picker patterns follow Windows with "HH" and "mm",
// so the time patterns cannot be exchanged between them.
extern std::wstring SuiteDateFormat;
extern std::wstring SuiteLongTimeFormat;
extern std::wstring SuiteShortTimeFormat;
extern std::wstring PickerDateFormat;
extern std::wstring PickerTimeFormat;
extern TFileDateFormat CurrentFileDateFormat;
// A copy of the run-time library's format settings at start; InitLocaleFormats replaces it.
extern rtl::FormatSettings SuiteFormatSettings;

// SuiteFormatSettings := the settings of the locale, then SetLocaleDateTimeFormats(locale).
void InitLocaleFormats(LCID locale);

// Sets the five date and time pattern strings above and leaves SuiteFormatSettings alone.
void SetLocaleDateTimeFormats(LCID locale);
bool IsScreenReaderActive();
