/*
 * Offers what the suite's programs share around the backup program: finding it and its settings,
 * taking over older settings files, building captions and messages, opening help and drawing
 * menus. Paths come from the registry, the program folder and the globals of BuConsts, so start-up
 * has to fill those globals before results such as the log folder or the captions are right. Help
 * requests pass from ShowHelpTopic to one viewer object that is created on first use and lives
 * until the process ends. The menu functions spread their handlers over a whole tree of items.
 */
#include "suite/core/settings/CvUtils.h"

#include <windows.h>

#include <memory>
#include <string>

#include "platform/i18n/TextMark.h"
#include "platform/i18n/Translate.h"
#include "platform/runtime/datetime/DateTimeFormat.h"
#include "platform/runtime/datetime/DateTimeParse.h"
#include "platform/runtime/files/FileNameParts.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/win32/Handles.h"
#include "suite/core/settings/BuConsts.h"
#include "suite/core/startup/InitProg.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/startup/CoreMessages.h"
#include "suite/core/system/WinApiUtils.h"
#include "suite/core/system/WinShell.h"

namespace {

constexpr const wchar_t* kBackupProgramKey = L"Software\\Corvane6";
constexpr const wchar_t* kBackupProgramExe = L"Corvex.exe";
constexpr std::uint32_t kExitMark = 0x20000000;

bool FileExists(const std::wstring& path) {
    DWORD attributes = sysfile::Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Accepts "C:\..." and "\\server...". "C:file" is refused, because Windows resolves it against the
// current folder of that drive.
bool IsFullPath(const std::wstring& path) {
    return (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') ||
           (path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\');
}

std::wstring ReadRegistryString(HKEY root, const wchar_t* subKey, const wchar_t* name, REGSAM view) {
    w32::RegKey key;
    if (RegOpenKeyExW(root, subKey, 0, KEY_READ | view, key.Put()) != ERROR_SUCCESS) return {};
    DWORD type = 0, size = 0;
    // The first query fetches only type and size. Values that are not strings count as missing,
    // and a REG_EXPAND_SZ value comes back with its %...% parts unexpanded.
    if (RegQueryValueExW(key.Get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0)
        return {};
    // The size is in bytes, and a registry string may lack its closing zero, so one extra
    // character guarantees it. "C:\x" stored with its zero takes 10 bytes: the buffer gets 6
    // characters, and wcsnlen then cuts the result to 4.
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) !=
        ERROR_SUCCESS)
        return {};
    value.resize(wcsnlen(value.c_str(), size / sizeof(wchar_t)));
    return value;
}

// Copies a settings file of an older folder; a failed copy leaves no partly written file behind,
// so the caller's settings start from defaults and the take-over is tried again next time.
bool CopySettingsFile(const std::wstring& source, const std::wstring& dest) {
    if (sysfile::Copy(source, dest, true)) return true;
    // Read at once, because the calls below would overwrite the thread's last error.
    DWORD error = GetLastError();
    // A destination that already exists was not written by this copy, so it must not be deleted.
    if (error != ERROR_FILE_EXISTS) {
        // The copy may have inherited a read-only attribute, which would make the deletion fail.
        sysfile::SetAttributes(dest, FILE_ATTRIBUTE_NORMAL);
        sysfile::Delete(dest);
    }
    return false;
}

}  // namespace

std::wstring GetBackupProgramIniPath(const std::wstring& defaultPath) {
    std::wstring value = ReadRegistryString(HKEY_CURRENT_USER, kBackupProgramKey, L"IniPath", 0);
    return value.empty() ? defaultPath : value;
}

std::wstring GetBackupProgramExePath() {
    // Never the current directory: a file planted there would be run, and a relative name
    // would land in tasks and shortcuts.
    std::wstring beside = PrgPath + kBackupProgramExe;
    // If PrgPath were empty, the name would be relative; the full-path test rejects it before the
    // disk is asked.
    if (IsFullPath(beside) && FileExists(beside)) return beside;
    std::wstring value = ReadRegistryString(HKEY_LOCAL_MACHINE, kBackupProgramKey, L"Program", 0);
    // The second look goes to the other registry view, since a program of the other bitness writes
    // its keys there.
    if (value.empty())
        value = ReadRegistryString(HKEY_LOCAL_MACHINE, kBackupProgramKey, L"Program",
                                   Is64BitWindows() ? KEY_WOW64_32KEY : KEY_WOW64_64KEY);
    // An entry that outlived its program gives an empty result, so callers have to test for that.
    return IsFullPath(value) && FileExists(value) ? value : std::wstring();
}

void GetBackupProgramFolders(std::wstring& settingsDir, std::wstring& documentsDir, std::wstring& programFilesDir) {
    settingsDir = GetAppDataSubFolder(L"Corvex6\\", false);
    documentsDir = AppendPathDelimiter(GetDocumentsFolder());
    programFilesDir = AppendPathDelimiter(GetProgramsFolder());
}

// True means that a file was copied just now. An existing fileName is never overwritten, so
// calling this at each start does no harm.
bool MigrateOldSettingsFile(const std::wstring& baseDir, const std::wstring& fileName) {
    if (FileExists(fileName)) return false;
    std::wstring old = JoinPath(baseDir, L"Corvex5\\") + rtl::ExtractFileName(fileName);
    return FileExists(old) && CopySettingsFile(old, fileName);
}

bool MigrateUserSettingsFile(const std::wstring& fileName) {
    std::wstring userFile = JoinPath(GetAppDataSubFolder(L"Corvex6\\", false), rtl::ExtractFileName(fileName));
    // This has to come before the existence tests, since an existing file would otherwise give
    // false. So true means "copied" or "already the user's own file". The ordinal comparison
    // ignores case in the same way for every locale.
    if (CompareStringOrdinal(userFile.c_str(), -1, fileName.c_str(), -1, TRUE) == CSTR_EQUAL) return true;
    if (FileExists(fileName) || !FileExists(userFile)) return false;
    return CopySettingsFile(userFile, fileName);
}

std::wstring GetDefaultLogDir() {
    if (!SuiteSettings.Directories.LogDir.empty()) return AppendPathDelimiter(SuiteSettings.Directories.LogDir);
    if (!BackupSettingsDir.empty()) return AppendPathDelimiter(BackupSettingsDir);
    return GetUserAppDataFolder();
}

std::wstring GetBackupResultText(int code) {
    // N_ only marks the texts for translation; the lookup happens once at the end. The "!" is
    // added after it and so must not be part of a text. Codes outside 1 to 6 keep this first text.
    const wchar_t* text = N_(L"Unexpected error");
    switch (code) {
    case 1: text = N_(L"Task not found"); break;
    case 2: text = N_(L"Destination path not found"); break;
    case 3: text = N_(L"Source directory not found"); break;
    case 4: text = N_(L"Errors during backup"); break;
    case 5: text = N_(L"The backup was aborted by the user or due to an error"); break;
    case 6: text = N_(L"Invalid task configuration"); break;
    default: break;
    }
    return _(text) + L"!";
}

// An unmarked code passes unchanged. 0x20000004 gives 4, and so does 0x20000104, as the low byte
// wins. 0x20000100 has a zero low byte and gives 0x100, so that it does not look like 0; the bare
// mark gives 0.
std::uint32_t BackupResultFromMarkedExit(std::uint32_t marked) {
    if (!(marked & kExitMark)) return marked;
    std::uint32_t code = marked & ~kExitMark;
    std::uint32_t low = code & 0xFF;
    return low != 0 || code == 0 ? low : code;
}

// Empty parts are left out together with their separators; of the file name only the last element
// appears.
std::wstring MakeWindowCaption(const std::wstring& text, const std::wstring& fileName) {
    std::wstring caption = VersionInfo.InternalName;
    if (!text.empty()) caption += L" - " + text;
    if (!fileName.empty()) caption += L" [" + rtl::ExtractFileName(fileName) + L"]";
    return caption;
}

std::wstring GetUserNameText() { return _(L"User name: ") + CurrentUserName; }

std::wstring GetBitnessSuffix() { return Windows64Bit ? L" - 64-bit" : L" - 32-bit"; }

std::wstring GetProgramTitle(int count) {
    std::wstring title = VersionInfo.InternalName + GetBitnessSuffix();
    if (count > 0) title += L" (" + GetProgramVersionText(count, L"0.0.0.0") + L")";
    return title;
}

std::wstring GetCopyrightText() { return L"\u00A9 " + CopyrightYears + L" " + _(L"The Corvane suite developers"); }

std::wstring GetCopyrightTextEx() { return GetCopyrightText() + L"\r\n" + _(L"Free software, without warranty"); }

std::wstring GetProgramInfoText(const std::wstring& otherExe, const std::wstring& extra, int count) {
    // The same version line as the program's title elsewhere (captions, bottom labels).
    std::wstring text = GetProgramTitle(count) + L" - " + extra + L"\r\n" + GetCopyrightTextEx();
    TFileVersionInfo other;
    // Without readable version information the whole block, heading included, is left out.
    if (!otherExe.empty() && ReadFileVersionInfo(otherExe, other)) {
        std::wstring part = other.InternalName + GetBitnessSuffix();
        if (count > 0) part += L" (" + MakeVersionText(other.Version, count) + L")";
        if (!part.empty()) text += L"\r\n" + _(L"Part of program package:") + L"\r\n" + part;
    }
    return text;
}

// The texts end in a blank, so the noun can follow directly.
std::wstring OrdinalStr(int n) {
    switch (n) {
    case 0: return _(L"no ");
    case 1: return _(L"1st ");
    case 2: return _(L"2nd ");
    case 3: return _(L"3rd ");
    default: return std::to_wstring(n) + _(L"th ");
    }
}

std::wstring DateTimeToDisplayStr(double value) {
    // Dates before 2000 count as "not set" and show as empty text; this covers the value 0.
    if (value < rtl::EncodeDate(2000, 1, 1)) return {};
    return rtl::FormatDateTime(SuiteDateFormat + L" " + SuiteShortTimeFormat, value);
}

int CompareDateTimeStrings(const std::wstring& s1, const std::wstring& s2) {
    rtl::TDateTime a = 0, b = 0;
    // An unreadable text counts as 0, whatever the failed parse left behind. It therefore sorts
    // before later dates, and two unreadable texts are equal.
    if (!rtl::TryStrToDateTime(s1, a)) a = 0;
    if (!rtl::TryStrToDateTime(s2, b)) b = 0;
    return a < b ? -1 : a > b ? 1 : 0;
}

namespace {

using HtmlHelpWFunc = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
constexpr UINT kHhDisplayTopic = 0x0000;
constexpr UINT kHhCloseAll = 0x0012;

// The help viewer, chosen once: the HTML Help viewer, loaded from the system folder on first use
// and asked to close all its windows when the program ends, or (in test builds with
// SUITE_TEST_HELP_VIEWER set) a double, since Wine has no engine to render help pages: it
// appends each page to the file named there; a file it cannot write is a viewer that cannot start.
class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    // Opens the page; false when the viewer cannot be started.
    virtual bool Open(const std::wstring& page) = 0;
};

class HtmlHelpViewer : public HelpViewer {
public:
    ~HtmlHelpViewer() override {
        // The destructor body runs before module_ is destroyed, so the function is still loaded
        // here. If help was never opened, entry_ is null and nothing happens.
        if (entry_) entry_(nullptr, nullptr, kHhCloseAll, 0);
    }
    bool Open(const std::wstring& page) override {
        HtmlHelpWFunc entry = Entry();
        return entry && entry(GetDesktopWindow(), page.c_str(), kHhDisplayTopic, 0) != nullptr;
    }

private:
    HtmlHelpWFunc Entry() {
        // After a failed load module_ stays empty, and the next request tries again. A library
        // without the function leaves entry_ null, which Open reports as false.
        if (!module_) {
            module_.Reset(LoadLibrarySafe(L"hhctrl.ocx", SEM_NOOPENFILEERRORBOX));
            if (module_)
                entry_ = reinterpret_cast<HtmlHelpWFunc>(
                    reinterpret_cast<void*>(GetProcAddress(module_.Get(), "HtmlHelpW")));
        }
        return entry_;
    }

    w32::Module module_;
    HtmlHelpWFunc entry_ = nullptr;
};

#ifdef SUITE_TEST_SEAMS
class JournalHelpViewer : public HelpViewer {
public:
    explicit JournalHelpViewer(std::wstring journal) : journal_(std::move(journal)) {}
    bool Open(const std::wstring& page) override {
        // Append access puts each write at the end of the file, and OPEN_ALWAYS creates it when
        // needed. The lines are written as UTF-16 without a byte order mark.
        w32::FileHandle file(sysfile::Open(journal_, FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS, 0));
        std::wstring line = page + L"\n";
        DWORD written = 0;
        return file &&
               WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)), &written, nullptr);
    }

private:
    std::wstring journal_;
};
#endif

std::unique_ptr<HelpViewer> ChooseHelpViewer() {
#ifdef SUITE_TEST_SEAMS
    wchar_t journal[MAX_PATH]{};
    DWORD n = GetEnvironmentVariableW(L"SUITE_TEST_HELP_VIEWER", journal, MAX_PATH);
    // For a value that does not fit, Windows returns the size needed, so n >= MAX_PATH is treated
    // like an unset variable.
    if (n > 0 && n < MAX_PATH) return std::make_unique<JournalHelpViewer>(journal);
#endif
    return std::make_unique<HtmlHelpViewer>();
}

HelpViewer& Viewer() {
    // C++ initialises a local static once, even with several threads calling, and destroys it at
    // normal program end, which closes the help windows.
    static const std::unique_ptr<HelpViewer> viewer = ChooseHelpViewer();
    return *viewer;
}

}  // namespace

std::wstring GetHelpFileName() {
    // The file name itself is translated, so a language can bring its own help file. If that one
    // is not installed, the untranslated name is returned without a check.
    std::wstring translated = PrgPath + _(L"cve-help.chm");
    return FileExists(translated) ? translated : PrgPath + L"cve-help.chm";
}

void ShowHelpTopic(const std::wstring& topic) {
    std::wstring page = GetHelpFileName();
    // "::/" separates the help file from a page inside it, as in "cve-help.chm::/intro.htm".
    // Without a topic the file opens at its default page.
    if (!topic.empty()) page += L"::/" + topic;
    if (!Viewer().Open(page)) ShowCoreErrorBox(_(L"Help is not available on this system!"));
}

// Reaches all descendants but leaves parent itself unchanged. Windows added later need another
// call.
void SetShowHints(ui::Window& parent, bool show) {
    for (ui::Window* child : parent.Children()) {
        child->SetShowHint(show);
        SetShowHints(*child, show);
    }
}

namespace {

void GiveHandlers(std::vector<ui::MenuItem>& items, const ui::MenuDrawItemEvent& onDrawItem,
                  const ui::MenuMeasureItemEvent& onMeasureItem) {
    // Taken by reference, since a copy would lose the handlers. The recursion ends at items
    // without a submenu.
    for (ui::MenuItem& item : items) {
        item.onDrawItem = onDrawItem;
        item.onMeasureItem = onMeasureItem;
        GiveHandlers(item.items, onDrawItem, onMeasureItem);
    }
}

}  // namespace

void SetPopupMenuOwnerDraw(ui::PopupMenu& menu, const ui::MenuDrawItemEvent& onDrawItem,
                           const ui::MenuMeasureItemEvent& onMeasureItem) {
    // Hot keys of our menus are always chosen by hand ("&" in the captions); nothing to switch.
    menu.SetOwnerDraw(true);
    // Only the items present now get the handlers; after adding items, call this again.
    GiveHandlers(menu.Items(), onDrawItem, onMeasureItem);
}

// True means that the item was a separator and is completely drawn; after false the caller still
// has to draw its content over the background.
bool DrawMenuItemBackground(HDC dc, const ui::MenuItem& item, const RECT& rect, bool selected, TColor lineColor, int inset) {
    w32::Brush brush(CreateSolidBrush(ColorToRGB(GetStyledSystemColor(selected ? clHighlight : clMenu))));
    FillRect(dc, &rect, brush.Get());
    if (item.caption != L"-") return false;
    w32::Pen pen(CreatePen(PS_SOLID, 1, ColorToRGB(GetStyledSystemColor(lineColor))));
    const HGDIOBJ old = SelectObject(dc, pen.Get());
    const int y = rect.top + (rect.bottom - rect.top) / 2;
    MoveToEx(dc, rect.left + inset, y, nullptr);
    // LineTo leaves out its end point. With left 0, right 100 and inset 4 the line covers 4 to 95,
    // which leaves four pixels free on both sides.
    LineTo(dc, rect.right - inset, y);
    // The old pen has to go back before the new one is destroyed, because GDI objects must not be
    // deleted while selected.
    SelectObject(dc, old);
    return true;
}

w32::Font CreateScaledMenuFont(int baseDpi, const ui::Window& form, LONG weight) {
    NONCLIENTMETRICSW metrics{};
    // Windows reads the size to tell which layout of the structure it gets, so it must be set
    // before the call.
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    // A negative height means character height, and MulDiv keeps the sign and rounds: -12 with
    // baseDpi 96 on a form at 144 becomes -18. baseDpi therefore has to be the DPI the system
    // metrics refer to.
    metrics.lfMenuFont.lfHeight = MulDiv(metrics.lfMenuFont.lfHeight, form.Dpi(), baseDpi);
    // A weight of 0 keeps that of the system's menu font.
    if (weight != 0) metrics.lfMenuFont.lfWeight = weight;
    return w32::Font(CreateFontIndirectW(&metrics.lfMenuFont));
}
