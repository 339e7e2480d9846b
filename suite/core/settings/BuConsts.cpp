/*
 * Holds the suite's shared values and computes those that depend on the system, such as the
 * Windows version flags, during static initialisation. Static objects in other source files must
 * not read them while they are being built, since C++ fixes no order between source files. Later
 * InitLocaleFormats and SetLocaleDateTimeFormats overwrite the format values for a chosen locale,
 * and SetFileDateFormat switches the file-date format.
 */
#include "suite/core/settings/BuConsts.h"

#include <ctime>

#include "suite/core/system/WinApiUtils.h"

namespace {

bool PlatformNT() { return IsNT4OrLater() || IsWin2000OrLater(); }

bool AtLeast(DWORD major, DWORD minor) {
    DWORD ma = WindowsMajorVersion(), mi = WindowsMinorVersion();
    return PlatformNT() && (ma > major || (ma == major && mi >= minor));
}

std::wstring ThisYear() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return std::to_wstring(now.wYear);
}

int LocaleNumber(LCID locale, LCTYPE type, int defaultValue) {
    wchar_t text[16]{};
    if (!GetLocaleInfoW(locale, type, text, 16) || !text[0]) return defaultValue;
    wchar_t* end = nullptr;
    long value = wcstol(text, &end, 10);
    // The text must be a number to its last character; "1x" gives the default, as do a failed
    // query and an empty text.
    return *end == L'\0' ? static_cast<int>(value) : defaultValue;
}

// Masks written with "#" for "?" (runs of "?" would read as trigraphs).
std::wstring Mask(std::wstring text) {
    for (auto& c : text)
        if (c == L'#') c = L'?';
    return text;
}

}  // namespace

const std::array<TFileDateFormat, 3> FileDateFormats{{
    {L"yyyy-mm-dd-hh-nn", Mask(L"####-##-##-##-##")},
    {L"yyyy-mm-dd_hh-nn", Mask(L"####-##-##_##-##")},
    {L"yyyymmdd_hhnn", Mask(L"########_####")},
}};

const std::array<const wchar_t*, 10> CommandPlaceholders{
    L"%taskname%", L"%dest%",     L"%zipname%",  L"%sysdir%",  L"%taskdir%",
    L"%progpath%", L"%username%", L"%password%", L"%logfile%", L"%status%"};

const std::array<const wchar_t*, 10> LogNamePlaceholders{
    L"%date%", L"%time%", L"%yaw%", L"%yam%", L"%year%", L"%username%", L"%computername%", L"%dest%",
    L"%drive%", L"%volume%"};

TCvSettings SuiteSettings;
std::wstring BackupSettingsDir;
std::wstring BackupIniName;
std::wstring DefaultLogName;
std::wstring CurrentUserName;
std::wstring AttachDir;
std::wstring CopyrightYears = ThisYear();
bool ScreenReaderActive = IsScreenReaderActive();
bool Win2000OrLater = AtLeast(5, 0);
bool VistaOrLater = AtLeast(6, 0);
bool Win7OrLater = AtLeast(6, 1);
bool Win8OrLater = AtLeast(6, 2);
bool Win10OrLater = AtLeast(10, 0);
bool Processor64Bit = Is64BitProcessor();
bool Windows64Bit = Is64BitWindows();
std::wstring SuiteDateFormat = L"yyyy-mm-dd";
std::wstring SuiteLongTimeFormat = L"hh:nn:ss";
std::wstring SuiteShortTimeFormat = L"hh:nn";
std::wstring PickerDateFormat = L"yyyy-MM-dd";
std::wstring PickerTimeFormat = L"HH:mm";
TFileDateFormat CurrentFileDateFormat = {L"yyyy-mm-dd-hh-nn", Mask(L"####-##-##-##-##")};
rtl::FormatSettings SuiteFormatSettings = rtl::CurrentFormatSettings();

void TCvSecCopySettings::SetFileDateFormat(int n) {
    // The test also keeps the array index below in range.
    if (n != 1 && n != 2) return;
    FileDateFormat = n;
    CurrentFileDateFormat = FileDateFormats[static_cast<std::size_t>(n)];
}

void SetLocaleDateTimeFormats(LCID locale) {
    // Windows reports "0" for a 12-hour clock and "1" for 24 hours; a locale that cannot be read
    // is treated as 24 hours.
    bool twentyFourHours = LocaleNumber(locale, LOCALE_ITIME, 1) != 0;
    SuiteShortTimeFormat = twentyFourHours ? L"hh:nn" : L"hh:nn am/pm";
    SuiteLongTimeFormat = twentyFourHours ? L"hh:nn:ss" : L"hh:nn:ss am/pm";
    PickerTimeFormat = L"HH:mm";
    // LOCALE_IDATE is "0" for month first and "1" for day first. "2", an unknown value or a failed
    // query all end in the year-first default.
    switch (LocaleNumber(locale, LOCALE_IDATE, 2)) {
    case 0:
        PickerDateFormat = L"MM/dd/yyyy";
        break;
    case 1:
        PickerDateFormat = L"dd.MM.yyyy";
        break;
    default:
        PickerDateFormat = L"yyyy-MM-dd";
    }
    // Display and date picker share one date pattern, so this has to come after the switch.
    SuiteDateFormat = PickerDateFormat;
}

void InitLocaleFormats(LCID locale) {
    rtl::FormatSettings settings;
    // When the locale's settings cannot be read, the previous SuiteFormatSettings stay, but the
    // pattern strings are still set below.
    if (rtl::GetLocaleFormatSettings(locale, settings)) SuiteFormatSettings = settings;
    SetLocaleDateTimeFormats(locale);
}

bool IsScreenReaderActive() {
    BOOL running = FALSE;
    return SystemParametersInfoW(SPI_GETSCREENREADER, 0, &running, 0) && running;
}
