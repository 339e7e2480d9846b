// Wardel's window end to end: editing a task in the backup program's stand-in, the menus, the
// splash screen, the countdown clock, the German texts, the folder list's lines and check marks
// and the interval controls, through the real program.
#include "platform/ui/look/ControlStyle.h"
#include "tests/doubles/corvex/CorvexJournal.h"
#include "tests/programs/wardel/WardelFixture.h"
#include "tests/support/Gui.h"
#include "tests/support/CaptionIcon.h"
#include "tests/support/VersionResource.h"

#include <functional>

namespace {

using namespace wardel_test;


// The pixels of a screen rectangle as the display shows them (windows of other processes
// cannot be drawn into memory from here).
std::vector<COLORREF> ScreenPixels(const RECT& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    std::vector<COLORREF> pixels;
    if (w <= 0 || h <= 0) return pixels;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(mem, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bitmap);
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    const auto* v = static_cast<const std::uint32_t*>(bits);
    for (int i = 0; i < w * h; ++i) pixels.push_back(RGB((v[i] >> 16) & 0xFF, (v[i] >> 8) & 0xFF, v[i] & 0xFF));
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// The pop-up menu that process `pid` shows, or null.
HWND MenuOf(DWORD pid) {
    HWND found = nullptr;
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w && !found;
         w = FindWindowExW(nullptr, w, L"#32768", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid && IsWindowVisible(w)) found = w;
    }
    return found;
}

// Keys typed into the open menu of the thread that owns `window`, one at a time.
void TypeKeys(HWND window, std::initializer_list<UINT> keys) {
    for (UINT key : keys) {
        Sleep(300);
        PostMessageW(window, WM_KEYDOWN, key, 0);
        PostMessageW(window, WM_KEYUP, key, 0xC0000000);
    }
}

class WardelWindow : public Wardel {
protected:
    // The stand-in backup program where Wardel finds it (the machine's registry entry, in this
    // test's own prefix), recording each start and waiting for `go_` before it ends.
    void InstallBackupProgram() {
        const std::wstring folder = dir_.File(L"Program Files");
        CreateDirectoryW(folder.c_str(), nullptr);
        corvexExe_ = helpers_test::CopyProgram(L"tests\\corvex\\Corvex.exe", folder, L"Corvex.exe");
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Corvane6", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, L"Program", 0, REG_SZ, reinterpret_cast<const BYTE*>(corvexExe_.c_str()),
                       static_cast<DWORD>((corvexExe_.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
        SetEnvironmentVariableW(L"CORVEX_JOURNAL", corvexJournal_.c_str());
        SetEnvironmentVariableW(L"CORVEX_SCENARIO", scenario_.c_str());
    }
    void TearDown() override {
        Wardel::TearDown();
        SetEnvironmentVariableW(L"CORVEX_JOURNAL", nullptr);
        SetEnvironmentVariableW(L"CORVEX_SCENARIO", nullptr);
    }
    void Scenario(int exitCode) {
        test::WriteFileBytes(scenario_, "work=0\nexit=" + std::to_string(exitCode) + "\nstarted=" + test::Narrow(started_) +
                                            "\nwaitfor=" + test::Narrow(go_) + "\n");
    }
    bool Enabled(const std::wstring& caption) {
        HWND control = helpers_test::ChildWithText(Window(), caption);
        return control && IsWindowEnabled(control);
    }
    bool Shows(const std::wstring& text) { return helpers_test::ChildWithText(Window(), text) != nullptr; }
    // Opens a menu of Wardel with `open`, looks for `color` in its picture and chooses an item
    // with `keys`, until `done`. The display is shared with other tests: a window of theirs
    // that comes up takes the activation and closes the menu, so the whole command is tried
    // again then (and only when it had no effect).
    bool MenuCommand(const std::function<void()>& open, std::initializer_list<UINT> keys, const std::function<bool()>& done,
                     COLORREF color = CLR_INVALID, bool* sawColor = nullptr) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!helpers_test::WaitUntil([&] { return MenuOf(wardel_->Id()) == nullptr; }, 5000))
                TypeKeys(Window(), {VK_ESCAPE, VK_ESCAPE});
            open();
            HWND menu = nullptr;
            if (!helpers_test::WaitUntil([&] { return (menu = MenuOf(wardel_->Id())) != nullptr; }, 10000)) continue;
            if (color != CLR_INVALID && sawColor && !*sawColor) *sawColor = MenuShows(menu, color);
            TypeKeys(Window(), keys);
            if (helpers_test::WaitUntil(done, 10000)) return true;
        }
        return false;
    }
    static bool MenuShows(HWND menu, COLORREF color) {
        return helpers_test::WaitUntil(
            [&] {
                RECT r{};
                GetWindowRect(menu, &r);
                const auto pixels = ScreenPixels(r);
                return std::find(pixels.begin(), pixels.end(), color) != pixels.end();
            },
            5000);
    }
    void StartHidden() {
        wardel_ = std::make_unique<helpers_test::Process>(helpers_test::Quoted(test::BinaryDir() + L"\\bin\\wardel.exe") +
                                                          L" /hide /force");
        ASSERT_TRUE(wardel_->Started());
        ASSERT_TRUE(helpers_test::WaitUntil([&] { return Window() != nullptr; }, 30000));
    }

    std::wstring corvexExe_;
    std::wstring corvexJournal_ = dir_.File(L"corvex-journal.txt");
    std::wstring scenario_ = dir_.File(L"corvex-scenario.txt");
    std::wstring started_ = dir_.File(L"started");
    std::wstring go_ = dir_.File(L"go");
};

TEST_F(WardelWindow, EditingATaskRunsTheBackupProgramAndTakesTheEditedTask) {
    WriteTask({.interval = -1});
    InstallBackupProgram();
    Scenario(0);
    StartWithJournal();
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return Shows(L"No compression") && Enabled(L"Edit backup task"); }, 20000))
        << Memo();

    // While the backup program edits the task, the command waits and cannot be given again.
    Click(L"Edit backup task");
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return test::FileExists(started_); }, 20000)) << Journal();
    EXPECT_FALSE(Enabled(L"Edit backup task"));
    test::WriteFileBytes(task_, Utf16File(L"[Global]\r\nDestination=" + dest_ + L"\r\nDestMode=1\r\nDirCount=1\r\nCompress=1\r\n"
                                          L"[Dir000]\r\nSource=" + src_ + L"\r\nBackupMode=1\r\n"));
    test::WriteFileBytes(go_, "");
    // The edited task is taken at once.
    EXPECT_TRUE(helpers_test::WaitUntil([&] { return Shows(L"Compress files as gz") && Enabled(L"Edit backup task"); }, 20000))
        << Memo();
    auto starts = corvex::ReadJournal(corvexJournal_);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].cmdline, L"\"" + corvexExe_ + L"\" " + task_ + L" /edit");

    // A failed edit is reported with the backup program's own text.
    Scenario(6);
    Click(L"Edit backup task");
    EXPECT_TRUE(helpers_test::WaitUntil(
        [&] { return Journal().find("Error on executing Corvane: Invalid task configuration!") != std::string::npos; }, 20000))
        << Journal();

    // A task edited into one Wardel cannot use makes its folder invalid, with the conditions.
    Scenario(0);
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return Enabled(L"Edit backup task"); }, 20000));
    test::WriteFileBytes(task_, Utf16File(L"[Global]\r\nDestination=" + dest_ + L"\r\nDestMode=2\r\nDirCount=1\r\n"
                                          L"[Dir000]\r\nSource=" + src_ + L"\r\n"));
    Click(L"Edit backup task");
    EXPECT_TRUE(helpers_test::WaitUntil(
        [&] { return Journal().find("The following conditions must be met for Wardel:") != std::string::npos; }, 20000))
        << Journal();
    EXPECT_EQ(corvex::ReadJournal(corvexJournal_).size(), 3u);
    Quit();
    EXPECT_NE(SettingsText().find(L"Enabled=0"), std::wstring::npos) << test::Narrow(SettingsText());
}

TEST_F(WardelWindow, WithoutTheBackupProgramEditingSaysSoAndStartsNothing) {
    WriteTask({.interval = -1});
    StartWithJournal();
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return Enabled(L"Edit backup task"); }, 20000)) << Memo();
    Click(L"Edit backup task");
    EXPECT_TRUE(helpers_test::WaitUntil(
        [&] { return Journal().find("\"Corvex.exe\" not found on this system!") != std::string::npos; }, 20000))
        << Journal();
    EXPECT_TRUE(helpers_test::WaitUntil([&] { return Enabled(L"Edit backup task"); }, 20000));
}

// The pictures of the menu items, drawn by Wardel itself.
constexpr COLORREF kBackupIconBlue = RGB(0x1e, 0x63, 0xc8);
constexpr COLORREF kCheckedArrowRed = RGB(0xd4, 0x20, 0x20);

TEST_F(WardelWindow, TheTrayMenuIsDrawnByWardelAndItsCommandsAct) {
    WriteTask({.interval = -1});
    InstallBackupProgram();
    StartHidden();
    // Monitoring has started once the count shows.
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return Shows(L"No files"); }, 20000));
    test::WriteFileBytes(src_ + L"\\t.txt", "tray");
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return Shows(L"1 file"); }, 20000)) << Memo();

    // What the notification area sends for a press of the right button on the icon.
    auto open = [&] { PostMessageW(Window(), WM_USER + 1, 2, WM_RBUTTONDOWN); };
    // "Start immediate backup", the second item. The first names the backup program in bold
    // beside its picture.
    bool sawIcon = false;
    EXPECT_TRUE(MenuCommand(open, {VK_DOWN, VK_DOWN, VK_RETURN}, [&] { return Content(Target(L"t.txt")) == "tray"; },
                            kBackupIconBlue, &sawIcon))
        << Memo();
    EXPECT_TRUE(sawIcon);
    EXPECT_FALSE(IsWindowVisible(Window()));

    // "Quit monitoring", the one above "Cancel": the program ends.
    EXPECT_TRUE(MenuCommand(open, {VK_UP, VK_UP, VK_RETURN}, [&] { return wardel_->Wait(0) == 0; }));
    wardel_.reset();
}

TEST_F(WardelWindow, TheSettingsMenuWritesTheLogonLinkAndShowsTheVersion) {
    WriteTask({.interval = -1});
    wchar_t startup[MAX_PATH]{};
    SHGetFolderPathW(nullptr, CSIDL_STARTUP | CSIDL_FLAG_CREATE, nullptr, 0, startup);
    const std::wstring link = std::wstring(startup) + L"\\Wardel.lnk";
    StartWithJournal();
    auto open = [&] { Click(L"Settings"); };

    // "Start on logon": the link starts Wardel hidden and monitoring.
    ASSERT_TRUE(MenuCommand(open, {VK_DOWN, VK_RETURN}, [&] { return test::FileExists(link); })) << Journal() << Memo();
    const std::string bytes = Content(link);
    const std::wstring args = L"/hide /force";
    EXPECT_NE(bytes.find(std::string(reinterpret_cast<const char*>(args.data()), args.size() * 2)), std::string::npos);

    // Now checked, it is drawn in red with its arrow. "Version info", the one above "Cancel".
    bool sawArrow = false;
    EXPECT_TRUE(MenuCommand(open, {VK_UP, VK_UP, VK_RETURN},
                            [&] { return Journal().find("Wardel - 64-bit (Version") != std::string::npos; }, kCheckedArrowRed,
                            &sawArrow))
        << Journal();
    EXPECT_TRUE(sawArrow);

    // Unchecked again: the link goes.
    EXPECT_TRUE(MenuCommand(open, {VK_DOWN, VK_RETURN}, [&] { return !test::FileExists(link); }));
}

// One version, the resource's, in the caption and the information box (three fields) and in
// Wardel.ini (all four); and the program's own icon in the title bar and the task bar.
TEST_F(WardelWindow, TheCaptionTheInformationBoxAndTheSettingsShowTheResourcesVersion) {
    const std::wstring version = test::FileVersionOf(test::BinaryDir() + L"\\bin\\wardel.exe");
    ASSERT_FALSE(version.empty());
    WriteTask({.interval = -1});
    StartWithJournal();
    wchar_t caption[256]{};
    GetWindowTextW(Window(), caption, 256);
    EXPECT_EQ(std::wstring(caption), L"File change monitoring with direct backup (Wardel - 64-bit Version " +
                                         test::VersionFields(version, 3) + L")");
    // The red of its folder, once the frame is drawn.
    EXPECT_TRUE(helpers_test::WaitUntil([&] { return test::CaptionIconShows(Window(), RGB(0xdc, 0x14, 0x3c), 24); }, 10000));
    auto open = [&] { Click(L"Settings"); };
    const std::string about = "Wardel - 64-bit (Version " + test::Narrow(test::VersionFields(version, 3)) + ") - ";
    EXPECT_TRUE(MenuCommand(open, {VK_UP, VK_UP, VK_RETURN}, [&] { return Journal().find(about) != std::string::npos; }))
        << Journal();
    Quit();
    EXPECT_NE(SettingsText().find(L"[Unicode]"), std::wstring::npos);
    EXPECT_NE(SettingsText().find(L"Program=Wardel\r\n"), std::wstring::npos) << test::Narrow(SettingsText());
    EXPECT_NE(SettingsText().find(L"Version=" + version + L"\r\n"), std::wstring::npos) << test::Narrow(SettingsText());
}

// The task and destination fields show the end of a path longer than they are (the destination
// field names the folder's own place below the task's destination).
TEST_F(WardelWindow, TheTaskAndDestinationFieldsShowTheEndOfTheirPaths) {
    const std::wstring destination = dir_.File(L"backups of the whole office\\documents of the accounts");
    WriteTask({.destination = destination, .interval = -1});
    StartWithJournal();
    for (const std::wstring& path : {task_, destination}) {
        HWND field = nullptr;
        const auto find = [&] {
            for (HWND edit : test::Children(Window(), L"Edit"))
                if (EditText(edit).rfind(path, 0) == 0) field = edit;
            return field != nullptr;
        };
        ASSERT_TRUE(helpers_test::WaitUntil(find, 10000)) << test::Narrow(path) << Memo();
        EXPECT_FALSE(test::EditShowsTextStart(field)) << test::Narrow(path);
        EXPECT_TRUE(test::EditShowsTextEnd(field)) << test::Narrow(path);
    }
    Quit();
}

TEST_F(WardelWindow, TheWindowSpeaksGermanWhenAskedTo) {
    WriteTask({.interval = -1});
    Start(L" /force /lang:de");
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return Shows(L"Keine Dateien"); }, 20000)) << Memo();
    wchar_t caption[256]{};
    GetWindowTextW(Window(), caption, 256);
    EXPECT_EQ(std::wstring(caption).rfind(L"Dateiänderungsüberwachung mit direkter Sicherung (Wardel", 0), 0u)
        << test::Narrow(caption);
    for (const wchar_t* text : {L"Verzeichnis hinzufügen", L"Sicherungsauftrag bearbeiten", L"Im Hintergrund weiterlaufen",
                                L"Frühere Dateiversionen behalten", L"Keine Komprimierung"})
        EXPECT_TRUE(Shows(text)) << test::Narrow(text);
    test::WriteFileBytes(src_ + L"\\de.txt", "de");
    EXPECT_TRUE(helpers_test::WaitUntil([&] { return Shows(L"1 Datei") && Shows(L"Nächste Sicherung: auf Anforderung"); }, 20000))
        << Memo();
}

TEST_F(WardelWindow, AStartIntoTheNotificationAreaShowsTheSplashForAWhile) {
    WriteTask({.interval = 30});
    StartHidden();
    HWND splash = nullptr;
    ASSERT_TRUE(helpers_test::WaitUntil(
        [&] { return (splash = helpers_test::TopWindowOf(wardel_->Id(), L"TStartScreen", true)) != nullptr; }, 20000));
    const auto texts = ChildTexts(splash);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind(L"Version ", 0), 0u) << test::Narrow(texts[0]);
    EXPECT_TRUE(helpers_test::WaitUntil([&] { return !IsWindow(splash) || !IsWindowVisible(splash); }, 20000));
    // Monitoring runs in the background, the clock counting down, the window hidden.
    EXPECT_FALSE(IsWindowVisible(Window()));
    HWND clock = FindWindowExW(Window(), nullptr, L"SuiteProgress", nullptr);
    ASSERT_NE(clock, nullptr);
    EXPECT_TRUE(GetWindowLongW(clock, GWL_STYLE) & WS_VISIBLE);
    // Kept in the background, it ends with the session.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(Window(), WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG, 30000, &ignored);
    EXPECT_EQ(wardel_->Wait(30000), 0);
    wardel_.reset();
}

// The folder list as the display shows it: one band of pixels per line, in the list's client
// coordinates.
class FolderList {
public:
    explicit FolderList(HWND window) : list_(FindWindowExW(window, nullptr, L"ListBox", nullptr)) {
        DWORD_PTR height = 0;
        SendMessageTimeoutW(list_, LB_GETITEMHEIGHT, 0, 0, SMTO_ABORTIFHUNG, 5000, &height);
        lineHeight_ = static_cast<int>(height);
    }
    HWND Handle() const { return list_; }
    int LineHeight() const { return lineHeight_; }
    void Capture() {
        pixels_ = test::ScreenPixels(list_);
        RECT window{};
        GetWindowRect(list_, &window);
        POINT origin{0, 0};
        ClientToScreen(list_, &origin);
        dx_ = origin.x - window.left;
        dy_ = origin.y - window.top;
        RECT client{};
        GetClientRect(list_, &client);
        width_ = client.right;
    }
    // Reads the display until it shows what `seen` looks for.
    bool WaitToShow(const std::function<bool()>& seen, DWORD timeoutMs = 20000) {
        return helpers_test::WaitUntil(
            [&] {
                Capture();
                return seen();
            },
            timeoutMs);
    }
    COLORREF At(int x, int line, int y) const { return pixels_.At(dx_ + x, dy_ + line * lineHeight_ + y); }
    bool Shows(int line, COLORREF color) const {
        return pixels_.Contains(RECT{dx_, dy_ + line * lineHeight_, dx_ + width_, dy_ + (line + 1) * lineHeight_}, color);
    }
    // The columns and rows of the line where `color` is, or an empty rectangle.
    RECT Extent(int line, COLORREF color) const {
        RECT r{width_, lineHeight_, -1, -1};
        for (int y = 0; y < lineHeight_; ++y)
            for (int x = 0; x < width_; ++x)
                if (At(x, line, y) == color) r = {std::min<LONG>(r.left, x), std::min<LONG>(r.top, y),
                                                  std::max<LONG>(r.right, x + 1), std::max<LONG>(r.bottom, y + 1)};
        return r.right < 0 ? RECT{} : r;
    }
    // Toggles a line's check mark with the space bar, as a user does.
    void ToggleCheck(int line) const {
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(list_, LB_SETCURSEL, static_cast<WPARAM>(line), 0, SMTO_ABORTIFHUNG, 5000, &ignored);
        // Sent, not posted: a posted key could still wait in the queue when the next line is
        // selected, and then switch that line instead.
        SendMessageTimeoutW(list_, WM_KEYDOWN, VK_SPACE, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
        SendMessageTimeoutW(list_, WM_KEYUP, VK_SPACE, 0xC0000000, SMTO_ABORTIFHUNG, 5000, &ignored);
    }

private:
    HWND list_;
    int lineHeight_ = 0;
    test::Pixels pixels_;
    int dx_ = 0, dy_ = 0, width_ = 0;
};

// The pictures of the lines, as drawn by Wardel, and the style's colours.
constexpr COLORREF kWatchBlue = RGB(0x1c, 0x6e, 0xe0);
constexpr COLORREF kBackupRed = RGB(0xe0, 0x28, 0x1c);
constexpr COLORREF kInvalidBall = RGB(0xc8, 0x14, 0x1e);
constexpr COLORREF kSelectedBack = RGB(0xa6, 0xca, 0xf0);
constexpr COLORREF kSelectedText = RGB(0, 0, 0x80);
constexpr COLORREF kDarkWindow = RGB(25, 25, 25);
constexpr COLORREF kDarkText = RGB(240, 240, 240);

struct Folder {
    std::wstring task;
    std::wstring dir;
    bool enabled = true;
    int retain = 0;
    std::vector<std::wstring> pending{};
};

class WardelFolders : public WardelWindow {
protected:
    // Wardel.ini with these folders in this order (a task file is not made here).
    void WriteSettings(const std::vector<Folder>& folders, int interval = -1) {
        std::wstring text = L"[Config]\r\nInterval=" + std::to_wstring(interval) + L"\r\nSysTray=0\r\nCount=" +
                            std::to_wstring(folders.size()) + L"\r\n";
        for (std::size_t i = 0; i < folders.size(); ++i) {
            const Folder& f = folders[i];
            wchar_t section[32];
            swprintf(section, 32, L"[Monitor%02u]\r\n", static_cast<unsigned>(i));
            text += section + (L"BackupTask=" + f.task + L"\r\nDirectory=" + f.dir + L"\r\nRetainBak=" +
                               std::to_wstring(f.retain) + L"\r\nEnabled=" + (f.enabled ? L"1" : L"0") + L"\r\nCount=" +
                               std::to_wstring(f.pending.size()) + L"\r\n");
            for (std::size_t j = 0; j < f.pending.size(); ++j) {
                wchar_t key[16];
                swprintf(key, 16, L"File%03u=", static_cast<unsigned>(j));
                text += key + f.pending[j] + L"\r\n";
            }
        }
        test::WriteFileBytes(config_ + L"\\Wardel.ini", Utf16File(text));
    }
    // A second watched tree with its own task file.
    std::wstring MakeSource(const std::wstring& name, const std::wstring& task) {
        const std::wstring dir = dir_.File(name);
        CreateDirectoryW(dir.c_str(), nullptr);
        WriteTaskWithSources(task, {dir});
        return dir;
    }
    // The value of `key` in Wardel's section `section` as written last.
    std::wstring Saved(const std::wstring& section, const std::wstring& key) {
        const std::wstring text = SettingsText();
        std::size_t at = text.find(L"[" + section + L"]");
        if (at == std::wstring::npos) return L"<no section>";
        const std::size_t end = text.find(L"\r\n[", at);
        at = text.find(L"\r\n" + key + L"=", at);
        if (at == std::wstring::npos || at > end) return L"<no key>";
        at += key.size() + 3;
        return text.substr(at, text.find(L"\r\n", at) - at);
    }
};

TEST_F(WardelFolders, EachLineShowsItsFoldersStateByItsIconAndCheckMark) {
    WriteTask({.retain = 1, .interval = -1});
    const std::wstring otherTask = dir_.File(L"other.buj");
    const std::wstring other = MakeSource(L"other", otherTask);
    // 01 watched, 02 invalid (its task file is missing), 03 switched off.
    WriteSettings({{task_, src_, true, 1}, {dir_.File(L"missing.buj"), other, true}, {otherTask, other, false}});
    Start();
    FolderList list(Window());
    ASSERT_NE(list.Handle(), nullptr);
    ASSERT_GT(list.LineHeight(), 0);
    EXPECT_TRUE(list.WaitToShow([&] {
        return list.Shows(0, kWatchBlue) && list.Shows(0, kSelectedText) && list.Shows(1, kInvalidBall);
    }));
    EXPECT_TRUE(list.Shows(0, kSelectedBack));
    EXPECT_FALSE(list.Shows(1, kSelectedBack));
    for (COLORREF icon : {kWatchBlue, kBackupRed, kInvalidBall}) EXPECT_FALSE(list.Shows(2, icon));

    // The icon is centred in its line; the text begins one line height right of the icon's
    // column (a glyph may keep a pixel or two of its own space, or start a pixel before its cell).
    const RECT icon = list.Extent(0, kWatchBlue);
    EXPECT_LE(std::abs(static_cast<int>(icon.top) - (list.LineHeight() - static_cast<int>(icon.bottom))), 2);
    const RECT text = list.Extent(0, kSelectedText);
    const int iconColumn = static_cast<int>(icon.left) - 1;
    EXPECT_GE(text.left - iconColumn, list.LineHeight() - 2);
    EXPECT_LE(text.left - iconColumn, list.LineHeight() + 4);
    EXPECT_GE(text.top, 1);
    EXPECT_LE(text.bottom, list.LineHeight() - 1);
    // Only the enabled folder has the mark in its box, left of the icon.
    auto darkInBox = [&](int line) {
        int n = 0;
        for (int y = 0; y < list.LineHeight(); ++y)
            for (int x = 0; x < iconColumn; ++x)
                if (GetRValue(list.At(x, line, y)) < 64 && GetGValue(list.At(x, line, y)) < 64) ++n;
        return n;
    };
    EXPECT_GT(darkInBox(0), darkInBox(2) + 3);

    // While a copy runs the arrow turns red: a reader holds the backup that must make way, so
    // the copy waits for it.
    const std::wstring held = Target(L"held.txt");
    SHCreateDirectoryExW(nullptr, held.substr(0, held.rfind(L'\\')).c_str(), nullptr);
    test::WriteFileBytes(held, "old");
    HANDLE reader = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    test::WriteFileBytes(src_ + L"\\held.txt", "new");
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return Shows(L"1 file"); }, 20000)) << Memo();
    EXPECT_EQ(Force(), 1);
    EXPECT_TRUE(list.WaitToShow([&] { return list.Shows(0, kBackupRed); })) << Memo();
    EXPECT_FALSE(list.Shows(0, kWatchBlue));
    CloseHandle(reader);
    EXPECT_TRUE(ForceUntil([&] { return Content(held) == "new"; })) << Memo();
    EXPECT_TRUE(list.WaitToShow([&] { return list.Shows(0, kWatchBlue) && !list.Shows(0, kBackupRed); }));
}

TEST_F(WardelFolders, InTheDarkStyleTheListTakesTheDarkColours) {
    WriteTask({.interval = -1});
    const std::wstring otherTask = dir_.File(L"other.buj");
    WriteSettings({{task_, src_}, {otherTask, MakeSource(L"other", otherTask), false}});
    Start(L" /force /dark");
    FolderList list(Window());
    // The dark style lifts the picture's blue to read on its dark ground.
    const COLORREF watchBlue = ui::DarkStyleGlyphColor(kWatchBlue, true, true);
    EXPECT_TRUE(list.WaitToShow(
        [&] { return list.Shows(0, watchBlue) && list.Shows(1, kDarkWindow) && list.Shows(1, kDarkText); }));
    EXPECT_FALSE(list.Shows(0, kSelectedBack));
}

TEST_F(WardelFolders, CheckMarksSwitchFoldersOnAndOffOnlyWhileMonitoringIsOff) {
    WriteTask({.interval = -1});
    const std::wstring otherTask = dir_.File(L"other.buj");
    const std::wstring other = MakeSource(L"other", otherTask);
    WriteSettings({{task_, src_, true, 0, {L"kept.txt"}}, {otherTask, other, false}});
    StartWithJournal();
    FolderList list(Window());
    // Off: 01 loses its pending file, 02 is switched on.
    list.ToggleCheck(0);
    list.ToggleCheck(1);
    // Monitoring: the marks stay as they are.
    Click(L"Start");
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return Enabled(L"Stop"); }, 20000)) << Memo() << Journal();
    list.ToggleCheck(1);
    Quit();
    EXPECT_EQ(Saved(L"Monitor00", L"Enabled"), L"0");
    EXPECT_EQ(Saved(L"Monitor00", L"Count"), L"0");
    EXPECT_EQ(Saved(L"Monitor01", L"Enabled"), L"1");
}

// What the interval controls show: "Automatic backup every", the number and the unit.
struct IntervalShown {
    bool periodic = false;
    std::wstring value;
    std::wstring unit;
    bool enabled = false;
};

class WardelInterval : public WardelFolders {
protected:
    HWND Periodic() { return helpers_test::ChildWithText(Window(), L"Automatic backup every"); }
    // The number field sits in the row of "Automatic backup every", the unit box beside it.
    HWND NumberField() {
        RECT row{};
        GetWindowRect(Periodic(), &row);
        for (HWND edit = nullptr; (edit = FindWindowExW(Window(), edit, L"Edit", nullptr));) {
            RECT r{};
            GetWindowRect(edit, &r);
            if (r.top < row.bottom && r.bottom > row.top) return edit;
        }
        return nullptr;
    }
    HWND UnitBox() { return FindWindowExW(Window(), nullptr, L"ComboBox", nullptr); }
    IntervalShown Shown() {
        IntervalShown shown;
        DWORD_PTR check = 0, index = 0;
        SendMessageTimeoutW(Periodic(), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &check);
        shown.periodic = check == BST_CHECKED;
        wchar_t text[64]{};
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(NumberField(), WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &ignored);
        shown.value = text;
        SendMessageTimeoutW(UnitBox(), CB_GETCURSEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &index);
        wchar_t unit[64]{};
        SendMessageTimeoutW(UnitBox(), CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(unit), SMTO_ABORTIFHUNG, 5000, &ignored);
        shown.unit = unit;
        shown.enabled = IsWindowEnabled(NumberField()) && IsWindowEnabled(UnitBox());
        return shown;
    }
    // A unit chosen in the box, as the box tells its window.
    void ChooseUnit(int index) {
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(UnitBox(), CB_SETCURSEL, static_cast<WPARAM>(index), 0, SMTO_ABORTIFHUNG, 5000, &ignored);
        SendMessageTimeoutW(Window(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(UnitBox()), CBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(UnitBox()), SMTO_ABORTIFHUNG, 5000, &ignored);
    }
    void StartShown(const wchar_t* options = L"") {
        Start(options);
        ASSERT_NE(NumberField(), nullptr);
        ASSERT_NE(UnitBox(), nullptr);
    }
};

TEST_F(WardelInterval, TheStoredIntervalIsShownInItsUnitAndWrittenBackAsSeconds) {
    WriteTask({.interval = -1});
    struct Case {
        int stored;
        bool withFolder;
        const wchar_t* options;
        IntervalShown shown;
        int written;
    };
    const Case cases[] = {
        {7260, true, L"", {true, L"2", L"hour(s)", true}, 7200},
        {3600, true, L"", {true, L"1", L"hour(s)", true}, 3600},
        {350, true, L"", {true, L"5", L"minute(s)", true}, 300},
        {1800, true, L"", {true, L"30", L"minute(s)", true}, 1800},
        {90, true, L"", {true, L"90", L"seconds", true}, 90},
        {2, true, L"", {true, L"5", L"seconds", true}, 5},
        {-1, true, L"", {false, L"10", L"minute(s)", false}, -1},
        {0, true, L"", {false, L"10", L"minute(s)", false}, -1},
        // The interval is the program's: an empty task panel leaves it, with no folder listed
        // or while monitoring starts before a line is chosen.
        {7200, false, L"", {true, L"2", L"hour(s)", true}, 7200},
        {7260, true, L" /force", {true, L"2", L"hour(s)", true}, 7200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + test::Narrow(c.options));
        if (c.withFolder)
            WriteSettings({{task_, src_}}, c.stored);
        else
            WriteSettings({}, c.stored);
        StartShown(c.options);
        const IntervalShown shown = Shown();
        EXPECT_EQ(shown.periodic, c.shown.periodic);
        EXPECT_EQ(shown.value, c.shown.value);
        EXPECT_EQ(shown.unit, c.shown.unit);
        EXPECT_EQ(shown.enabled, c.shown.enabled);
        Quit();
        EXPECT_EQ(Saved(L"Config", L"Interval"), std::to_wstring(c.written));
    }
}

TEST_F(WardelInterval, AChosenUnitStartsFromItsPresetAndTheIntervalIsUsedWhenMonitoringStarts) {
    WriteTask({.interval = -1});
    struct Case {
        int unit;
        std::wstring value;
        int written;
    };
    for (const Case& c : {Case{0, L"30", 30}, Case{1, L"10", 600}, Case{2, L"1", 3600}}) {
        SCOPED_TRACE(c.unit);
        WriteSettings({{task_, src_}}, 7260);
        StartShown();
        ChooseUnit(c.unit);
        EXPECT_EQ(Shown().value, c.value);
        Quit();
        EXPECT_EQ(Saved(L"Config", L"Interval"), std::to_wstring(c.written));
    }

    // Switched off, the number and unit wait greyed; monitoring then runs on demand.
    WriteSettings({{task_, src_}}, 90);
    StartShown();
    PostMessageW(Periodic(), BM_CLICK, 0, 0);
    EXPECT_TRUE(helpers_test::WaitUntil([&] { return !Shown().enabled; }, 10000));
    Click(L"Start");
    EXPECT_TRUE(helpers_test::WaitUntil([&] { return Shows(L"No files"); }, 20000)) << Memo();
    EXPECT_TRUE(helpers_test::WaitUntil([&] { return Shows(L"Next backup: on demand"); }, 20000)) << Memo();
    Quit();
    EXPECT_EQ(Saved(L"Config", L"Interval"), L"-1");
}

// The notification area as the display shows it: with no tray on the virtual display, Wine
// shows the icons in a window of its own.
class WardelTrayIcon : public WardelWindow {
protected:
    static bool TrayShows(COLORREF color) {
        HWND tray = FindWindowW(L"__winex11_standalone_tray", nullptr);
        if (!tray || !IsWindowVisible(tray)) return false;
        const test::Pixels pixels = test::ScreenPixels(tray);
        return pixels.Contains(RECT{0, 0, pixels.Width(), pixels.Height()}, color);
    }
};

// The pictures of the icon's states.
constexpr COLORREF kTrayOff = RGB(0x8c, 0x8c, 0x8c);
constexpr COLORREF kTrayWait = RGB(0x1e, 0x96, 0x28);
constexpr COLORREF kTrayRun = RGB(0xdc, 0x14, 0x3c);

TEST_F(WardelTrayIcon, TheIconShowsWhetherFilesWaitAndWhetherMonitoringRuns) {
    WriteTask({.interval = -1});
    StartHidden();
    EXPECT_TRUE(helpers_test::WaitUntil([&] { return TrayShows(kTrayWait); }, 30000));
    EXPECT_FALSE(TrayShows(kTrayRun));

    test::WriteFileBytes(src_ + L"\\t.txt", "tray");
    EXPECT_TRUE(helpers_test::WaitUntil([&] { return TrayShows(kTrayRun); }, 20000)) << Memo();
    EXPECT_FALSE(TrayShows(kTrayWait));
    ASSERT_TRUE(ForceUntil([&] { return Content(Target(L"t.txt")) == "tray"; })) << Memo();
    // Asked again right after the run: the icon still follows.
    Force();
    EXPECT_TRUE(helpers_test::WaitUntil([&] { return TrayShows(kTrayWait) && !TrayShows(kTrayRun); }, 20000)) << Memo();

    // "Stop monitoring", the fourth item from the end of the icon's menu.
    auto open = [&] { PostMessageW(Window(), WM_USER + 1, 2, WM_RBUTTONDOWN); };
    EXPECT_TRUE(MenuCommand(open, {VK_UP, VK_UP, VK_UP, VK_UP, VK_RETURN}, [&] { return TrayShows(kTrayOff); }));
    EXPECT_FALSE(TrayShows(kTrayWait));
    // Kept in the background, it ends with the session.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(Window(), WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG, 30000, &ignored);
    EXPECT_EQ(wardel_->Wait(30000), 0);
    wardel_.reset();
}


// The main window's view of what waits: "Show files" (only while files wait during monitoring)
// lists them by folder number, "Not scheduled" stands while monitoring is off.
class WardelViews : public WardelWindow {
protected:
    bool ShowsVisible(const std::wstring& text) {
        HWND control = helpers_test::ChildWithText(Window(), text);
        return control && IsWindowVisible(control);
    }
    // The lines of a pop-up list of Wardel's (a top-level window besides `except` holding a
    // filled list box), shown or hidden again by a change of activation.
    std::vector<std::wstring> PopupLines(HWND except) {
        std::vector<std::wstring> lines;
        helpers_test::WaitUntil(
            [&] {
                for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
                    DWORD pid = 0;
                    GetWindowThreadProcessId(w, &pid);
                    if (pid != wardel_->Id() || w == except || w == Window()) continue;
                    for (const auto& list : ListBoxLines(w))
                        if (!list.empty()) lines = list;
                }
                return !lines.empty();
            },
            10000);
        return lines;
    }
    // The two glyph buttons left of "Show log file", in its row: copy, then clear.
    std::vector<HWND> LogButtons() {
        RECT row{};
        GetWindowRect(helpers_test::ChildWithText(Window(), L"Show log file"), &row);
        std::vector<std::pair<LONG, HWND>> found;
        for (HWND b = nullptr; (b = FindWindowExW(Window(), b, L"Button", nullptr));) {
            RECT r{};
            GetWindowRect(b, &r);
            wchar_t text[8]{};
            GetWindowTextW(b, text, 8);
            const LONG middle = (r.top + r.bottom) / 2;
            if (text[0] == 0 && r.right <= row.left && middle >= row.top && middle <= row.bottom) found.emplace_back(r.left, b);
        }
        std::sort(found.begin(), found.end());
        std::vector<HWND> buttons;
        for (const auto& f : found) buttons.push_back(f.second);
        return buttons;
    }
    HWND LogMemo() {
        for (HWND edit = nullptr; (edit = FindWindowExW(Window(), edit, L"Edit", nullptr));)
            if (GetWindowLongW(edit, GWL_STYLE) & ES_MULTILINE) return edit;
        return nullptr;
    }
    static std::wstring ClipboardText() {
        std::wstring text;
        if (!OpenClipboard(nullptr)) return text;
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
                text = chars;
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
        return text;
    }
    static void ClearClipboard() {
        if (!OpenClipboard(nullptr)) return;
        EmptyClipboard();
        CloseClipboard();
    }
};

TEST_F(WardelViews, ShowFilesListsThePendingFilesByFolderWhileNotScheduledStandsWhileMonitoringIsOff) {
    WriteTask({.interval = -1});
    Start(L"");
    EXPECT_TRUE(ShowsVisible(L"Not scheduled"));
    EXPECT_FALSE(ShowsVisible(L"Show files"));
    Click(L"Start");
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return Enabled(L"Stop") && Shows(L"No files"); }, 20000)) << Memo();
    EXPECT_FALSE(ShowsVisible(L"Not scheduled"));
    EXPECT_FALSE(ShowsVisible(L"Show files"));

    test::WriteFileBytes(src_ + L"\\b.txt", "b");
    test::WriteFileBytes(src_ + L"\\a.txt", "a");
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return Shows(L"2 files") && ShowsVisible(L"Show files"); }, 20000)) << Memo();
    Click(L"Show files");
    EXPECT_EQ(PopupLines(nullptr), (std::vector<std::wstring>{L"01: a.txt", L"01: b.txt"}));

    // Once backed up nothing waits: the button goes.
    ASSERT_TRUE(ForceUntil([&] { return Content(Target(L"b.txt")) == "b" && Content(Target(L"a.txt")) == "a"; })) << Memo();
    EXPECT_TRUE(helpers_test::WaitUntil([&] { return !ShowsVisible(L"Show files"); }, 20000));
    Click(L"Stop");
    EXPECT_TRUE(helpers_test::WaitUntil([&] { return ShowsVisible(L"Not scheduled"); }, 20000));
}

TEST_F(WardelViews, TheLogIsCopiedWholeOrAsSelectedAndClearedInTheWindowOnly) {
    WriteTask({.interval = -1});
    Start();
    test::WriteFileBytes(src_ + L"\\x.txt", "x");
    ASSERT_TRUE(ForceUntil([&] { return Content(Target(L"x.txt")) == "x"; })) << Memo();
    HWND memo = LogMemo();
    ASSERT_NE(memo, nullptr);
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return Memo().find("   => 01: ") != std::string::npos; }, 20000)) << Memo();
    const std::vector<HWND> buttons = LogButtons();
    ASSERT_EQ(buttons.size(), 2u);
    const std::wstring whole = EditText(memo);
    ASSERT_FALSE(whole.empty());

    // Nothing selected: all of it.
    ClearClipboard();
    SendMessageW(memo, EM_SETSEL, 3, 3);
    PostMessageW(buttons[0], BM_CLICK, 0, 0);
    EXPECT_TRUE(helpers_test::WaitUntil([&] { return ClipboardText() == whole; }, 10000)) << test::Narrow(ClipboardText());
    // A selection: that part, and the selection is gone afterwards.
    ClearClipboard();
    SendMessageW(memo, EM_SETSEL, 0, 10);
    PostMessageW(buttons[0], BM_CLICK, 0, 0);
    EXPECT_TRUE(helpers_test::WaitUntil([&] { return ClipboardText() == whole.substr(0, 10); }, 10000))
        << "[" << test::Narrow(ClipboardText()) << "] [" << test::Narrow(whole.substr(0, 10)) << "]";
    // Both ends in the result (the pointers would lie in the wrong process).
    const LRESULT selection = SendMessageW(memo, EM_GETSEL, 0, 0);
    EXPECT_EQ(LOWORD(selection), HIWORD(selection));

    // Cleared: the window's log only, the daily log file keeps its lines.
    PostMessageW(buttons[1], BM_CLICK, 0, 0);
    EXPECT_TRUE(helpers_test::WaitUntil([&] { return GetWindowTextLengthW(memo) == 0; }, 10000));
    EXPECT_NE(Log().find("   => 01: "), std::string::npos) << Log();
}

// The status dialog's file list: "No files" while nothing waits, then each waiting file with
// its folder's number.
TEST_F(WardelViews, TheStatusDialogListsThePendingFilesByFolderNumber) {
    WriteTask({.interval = -1});
    StartHidden();
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return Shows(L"No files"); }, 20000));
    auto listed = [&] {
        PostMessageW(Window(), WM_USER + 1, 2, WM_LBUTTONDOWN);
        HWND dialog = Wardel::StatusDialog();
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return std::vector<std::wstring>{};
        PostMessageW(helpers_test::ChildWithText(dialog, L"Show files"), BM_CLICK, 0, 0);
        const auto lines = PopupLines(dialog);
        PostMessageW(dialog, WM_CLOSE, 0, 0);
        helpers_test::WaitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 10000);
        return lines;
    };
    EXPECT_EQ(listed(), std::vector<std::wstring>{L"No files"});
    test::WriteFileBytes(src_ + L"\\p.txt", "p");
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return Shows(L"1 file"); }, 20000)) << Memo();
    EXPECT_EQ(listed(), std::vector<std::wstring>{L"01: p.txt"});
    // Kept running in the background: the session's end quits it.
    EXPECT_TRUE(EndSession());
    EXPECT_EQ(wardel_->Wait(30000), 0);
    wardel_.reset();
}

}  // namespace
