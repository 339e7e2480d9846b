// Wardel's window end to end: editing a task in the backup program's stand-in, the menus, the
// splash screen, the countdown clock and the German texts, through the real program.
#include "tests/doubles/corvex/CorvexJournal.h"
#include "tests/programs/wardel/WardelFixture.h"
#include "tests/support/Gui.h"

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

}  // namespace
