// The gallery of the main windows that are whole programs of their own: the real quilmar.exe,
// hendra.exe and wardel.exe, started with their settings in a private folder of each case
// (Quilmar's "ini" option, Hendra's portable program folder, Wardel's through HKCU "IniPath",
// which is why this piece runs in a Wine prefix of its own), in the variant's language and style.
// Quilmar is shown with each page of its options, its information box and the forms of its
// restore and move, reached through the real program with its questions shown.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/i18n/Translate.h"
#include "suite/core/settings/IniFileUtils.h"
#include "tests/gallery/forms/Gallery.h"
#include "tests/programs/hendra/gui/HendraWindow.h"
#include "tests/programs/quilmar/QuilmarFixture.h"
#include "tests/programs/quilmar/gui/QmWindows.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Gui.h"

namespace {

// The options that show a program in the variant's language and style.
std::wstring VariantOptions() {
    const gallery::Variant& variant = gallery::CurrentVariant();
    return L"/lang:" + variant.language + (variant.dark ? L" /dark" : L"");
}

// Closes a program's main window as its close box would: looking at a window (the inspector
// reads controls of another process) must leave the program whole, so it ends cleanly.
void CloseCleanly(HWND main, std::unique_ptr<test::ChildProcess>& process) {
    if (!process) return;
    if (main) {
        PostMessageW(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(process->Wait(30000), 0) << "the program did not end cleanly when its window was closed";
    }
    process.reset();
}

// The backup program's stand-in, which carries a version resource as the real one does.
std::wstring BackupProgram() { return test::BinaryDir() + L"\\tests\\corvex\\Corvex.exe"; }

// Shows page `index` of the main window's options: the page control's tab takes the focus as
// from the keyboard, which selects it and tells the window.
bool ShowPage(HWND main, int index) {
    const auto tabs = test::Children(main, L"SysTabControl32");
    if (tabs.empty()) return false;
    auto current = [&] {
        DWORD_PTR page = 0;
        SendMessageTimeoutW(tabs[0], TCM_GETCURSEL, 0, 0, SMTO_NORMAL, 5000, &page);
        return static_cast<int>(page);
    };
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(tabs[0], TCM_SETCURFOCUS, static_cast<WPARAM>(index), 0, SMTO_NORMAL, 5000, &ignored);
    if (!test::WaitUntil([&] { return current() == index; }, 5000)) return false;
    test::FlushMessages(main);
    return true;
}

// Clicks the button of `dialog` that shows the program's text `caption` (in the variant's
// language, as the program shows it).
void Answer(HWND dialog, const wchar_t* caption) {
    HWND button = test::FindChild(dialog, _(caption));
    ASSERT_NE(button, nullptr) << test::Narrow(_(caption));
    test::ClickButton(button);
}

// The next window process `pid` shows besides its main window: captured as `form` (an empty
// name: a step only passed through), then answered with `answer`; returns once it is gone.
void CaptureNextWindow(DWORD pid, HWND main, const std::wstring& form, const std::function<void(HWND)>& answer) {
    HWND dialog = nullptr;
    ASSERT_TRUE(test::WaitUntil([&] {
        for (HWND w : test::VisibleWindowsOf(pid))
            if (w != main && (GetWindowLongW(w, GWL_STYLE) & WS_CAPTION) == WS_CAPTION) dialog = w;
        return dialog != nullptr;
    }, 30000)) << "no window shown for " << test::Narrow(form);
    test::FlushMessages(dialog);
    if (!form.empty()) gallery::Capture(dialog, form);
    answer(dialog);
    ASSERT_TRUE(test::WaitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 30000))
        << test::Narrow(form) << " stayed open";
}

// Opens the pop-up menu of process `pid` with a click on `button` and chooses an item with
// `keys`, typed into the menu of `main`'s thread one at a time.
void ChooseFromMenu(DWORD pid, HWND main, HWND button, std::initializer_list<UINT> keys) {
    auto menuShown = [pid] {
        for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w; w = FindWindowExW(nullptr, w, L"#32768", nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == pid && IsWindowVisible(w)) return true;
        }
        return false;
    };
    ASSERT_NE(button, nullptr);
    test::ClickButton(button);
    ASSERT_TRUE(test::WaitUntil(menuShown, 20000)) << "no menu";
    for (UINT key : keys) {
        Sleep(300);
        PostMessageW(main, WM_KEYDOWN, key, 0);
        PostMessageW(main, WM_KEYUP, key, 0xC0000000);
    }
}

class QuilmarMain : public testing::Test {
protected:
    void SetUp() override { gallery::PrepareVariant(); }
    void TearDown() override { CloseCleanly(main, process); }

    // Starts quilmar.exe with its questions shown (no answering seam), once it shows its
    // backup folder.
    void Start(std::map<std::wstring, std::wstring> env) {
        env.erase(L"SUITE_MSG_JOURNAL");
        hendra_test::CopyGermanCatalogues(f.programDir);
        gallery::BeginForm();
        process = std::make_unique<test::ChildProcess>(f.CommandLine(VariantOptions()), env, f.dir.Path());
        ASSERT_TRUE(test::WaitUntil([&] { return (main = test::MainWindowOf(process->Id())) != nullptr; }, 60000));
        ASSERT_TRUE(test::WaitUntil([&] { return test::HasEditWithText(main, f.backupDir); }, 20000));
        test::FlushMessages(main);
    }

    void CaptureNext(const std::wstring& form, const std::function<void(HWND)>& answer) {
        CaptureNextWindow(process->Id(), main, form, answer);
    }

    // The directory chooser captured as `form` (when not empty), then told `folder`.
    void ChooseNext(const std::wstring& form, const std::wstring& folder) {
        CaptureNext(form, [&](HWND chooser) {
            ASSERT_FALSE(test::Children(chooser, L"ComboBox").empty());
            test::ChooseFolder(chooser, folder);
        });
    }

    // One step of a walk through the program's questions: the window shown next, captured as
    // `form` (when not empty), answered with its button `button` or, a directory chooser, told
    // `folder`.
    struct Step {
        std::wstring form;
        const wchar_t* button = nullptr;
        std::wstring folder{};
    };
    void Walk(std::initializer_list<Step> steps) {
        for (const Step& step : steps) {
            if (step.button)
                CaptureNext(step.form, [&](HWND dialog) { Answer(dialog, step.button); });
            else
                ChooseNext(step.form, step.folder);
            if (HasFatalFailure()) return;
        }
    }

    test::QuilmarFixture f;
    std::unique_ptr<test::ChildProcess> process;
    HWND main = nullptr;
};

TEST_F(QuilmarMain, MainWindow) {
    f.AddProfileFolder(L"Profiles\\x.default");
    f.AddProfileFolder(L"Profiles\\y.work");
    f.WriteProfiles({{L"default", L"x.default"}, {L"work", L"y.work"}});
    f.WriteSettings(L"default");
    ASSERT_NO_FATAL_FAILURE(Start(f.Environment()));
    gallery::Capture(main, L"quilmar.main");
    // The inspector cannot turn the pages of another process's page control: each page is
    // shown as a user would and captured in a picture of its own.
    const wchar_t* const pages[] = {L"quilmar.main.options", L"quilmar.main.status", L"quilmar.main.selections"};
    for (int page = 1; page <= 3; ++page) {
        ASSERT_TRUE(ShowPage(main, page)) << "page " << page;
        gallery::Capture(main, pages[page - 1]);
    }
    // The editor of the excluded files: the glyph button beside their list, on this page.
    const auto lists = test::Children(main, L"ListBox");
    ASSERT_FALSE(lists.empty());
    HWND files = lists[0];
    for (HWND l : lists)
        if (test::RectIn(l, main).left < test::RectIn(files, main).left) files = l;
    HWND editFiles = nullptr;
    for (HWND b : test::Children(GetParent(files), L"Button")) {
        const RECT r = test::RectIn(b, main);
        if (r.left >= test::RectIn(files, main).right - 2 && (!editFiles || r.left < test::RectIn(editFiles, main).left))
            editFiles = b;
    }
    ASSERT_NE(editFiles, nullptr);
    const auto close = [](HWND dialog) { PostMessageW(dialog, WM_CLOSE, 0, 0); };
    test::ClickButton(editFiles);
    ASSERT_NO_FATAL_FAILURE(CaptureNext(L"quilmar.excluded-files", close));
    test::ClickButton(test::FindChild(main, _(L"Files"), L"Button"));
    ASSERT_NO_FATAL_FAILURE(CaptureNext(L"quilmar.profile-files", close));
    // Encryption switched on: the fixed password is asked for at once.
    ASSERT_TRUE(ShowPage(main, 1));
    test::ClickButton(test::FindChild(main, _(L"Encrypt files"), L"Button"));
    test::ClickButton(test::FindChild(main, _(L"Use fixed password"), L"Button"));
    ASSERT_NO_FATAL_FAILURE(CaptureNext(L"quilmar.password", close));
    // Mail after the backup ticked: its settings are asked for at once.
    ASSERT_TRUE(ShowPage(main, 0));
    test::ClickButton(test::FindChild(main, _(L"Send mail after backup"), L"Button"));
    ASSERT_NO_FATAL_FAILURE(CaptureNext(L"quilmar.mail-settings", close));
    test::ClickButton(test::FindChild(main, _(L"Info"), L"Button"));
    ASSERT_NO_FATAL_FAILURE(CaptureNext(L"quilmar.about", [](HWND box) { Answer(box, L"&Close"); }));
}

// The first start with a profile that holds no mail yet: the offer to import it from a backup,
// the note on the first start and the chooser of the backup directory.
TEST_F(QuilmarMain, FirstStart) {
    const std::wstring profile = f.mailClientDir + L"\\Profiles\\n.new";
    CreateDirectoryW(profile.c_str(), nullptr);
    test::WriteFileBytes(profile + L"\\prefs.js", "");
    f.WriteProfilesIni("[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=Profiles/n.new\r\nDefault=1\r\n");
    CreateDirectoryW(f.backupDir.c_str(), nullptr);
    auto env = f.Environment();
    env.erase(L"SUITE_MSG_JOURNAL");
    hendra_test::CopyGermanCatalogues(f.programDir);
    gallery::BeginForm();
    process = std::make_unique<test::ChildProcess>(f.CommandLine(VariantOptions()), env, f.dir.Path());
    // The main window shows once they are answered.
    ASSERT_NO_FATAL_FAILURE(Walk({
        {L"quilmar.start.import", L"&No"},
        {L"quilmar.start.first", L"&Close"},
        {L"quilmar.start.backup-folder", nullptr, f.backupDir}
    }));
    ASSERT_TRUE(test::WaitUntil([&] { return (main = test::MainWindowOf(process->Id())) != nullptr; }, 60000));
    EXPECT_TRUE(test::WaitUntil([&] { return test::HasEditWithText(main, f.backupDir + L"\\"); }, 20000));
}

// The restore's questions and choices, one walk per way through them: the backup found by
// hand (a folder without mail data first), another target that is not empty, the mail client
// still running; a profile map that names another folder; a profile map without the profile;
// a restore into an empty folder that asks whether the profile list follows it.
TEST_F(QuilmarMain, RestoreFlow) {
    const std::wstring profile = f.AddProfileFolder(L"x.default");
    f.WriteProfiles({{L"default", L"x.default"}});
    f.WriteSettings(L"default");
    const std::wstring noData = f.dir.File(L"Old disk"), copy = f.dir.File(L"Copy"), busy = f.dir.File(L"In use"),
                       empty = f.dir.File(L"Restored");
    for (const std::wstring& d : {f.backupDir, noData, copy, busy, empty}) CreateDirectoryW(d.c_str(), nullptr);
    test::WriteFileBytes(copy + L"\\prefs.js", "user_pref(\"mail.server.server1.name\", \"Local Folders\");\n");
    test::WriteFileBytes(busy + L"\\notes.txt", "someone's notes");
    // The mail client holds the folder open.
    test::WriteFileBytes(busy + L"\\.parentlock", "");
    ASSERT_NO_FATAL_FAILURE(Start(f.Environment()));
    HWND restore = test::FindChild(main, _(L"Start restore"));
    ASSERT_NE(restore, nullptr);

    test::ClickButton(restore);
    ASSERT_NO_FATAL_FAILURE(Walk({
        {L"quilmar.restore.no-backup-info", L"&Yes"},
        {L"quilmar.restore.source", nullptr, noData},
        {L"quilmar.restore.no-data", L"&Close"},
        {L"", nullptr, copy},
        {L"quilmar.restore.overwrite", L"Other directory"},
        {L"quilmar.restore.target", nullptr, busy},
        {L"quilmar.restore.not-empty", L"Continue"},
        {L"quilmar.restore.close-mail-client", L"Continue"},
        {L"quilmar.restore.still-running", L"&Close"}
    }));

    // A profile map that names another folder for the profile, and no backup of it.
    test::WriteFileBytes(f.backupDir + L"\\bu-profiles.ini",
                         test::Utf16File(L"[default]\r\nPath=" + f.dir.File(L"Elsewhere") + L"\r\n"));
    test::ClickButton(restore);
    ASSERT_NO_FATAL_FAILURE(Walk({
        {L"quilmar.restore.changed", L"&Yes"},
        {L"quilmar.restore.no-backup-folder", L"&No"}
    }));

    // A profile map without the profile.
    test::WriteFileBytes(f.backupDir + L"\\bu-profiles.ini", test::Utf16File(L"[other]\r\nPath=" + noData + L"\r\n"));
    test::ClickButton(restore);
    ASSERT_NO_FATAL_FAILURE(CaptureNext(L"quilmar.restore.no-profile", [](HWND q) { Answer(q, L"&No"); }));

    // Into an empty folder: the backup program restores, then the profile list may follow.
    DeleteFileW((f.backupDir + L"\\bu-profiles.ini").c_str());
    test::ClickButton(restore);
    ASSERT_NO_FATAL_FAILURE(Walk({
        {L"", L"&Yes"},
        {L"", nullptr, copy},
        {L"", L"Other directory"},
        {L"", nullptr, empty},
        {L"quilmar.restore.adjust-profile", L"&No"}
    }));
    EXPECT_TRUE(test::FileExists(profile + L"\\prefs.js"));
}

// The move's question, the mail client still running, the new folder's chooser, a folder that
// is not empty, the profile's own folder, and the move done.
TEST_F(QuilmarMain, MoveFlow) {
    const std::wstring profile = f.AddProfileFolder(L"x.default");
    f.WriteProfiles({{L"default", L"x.default"}});
    f.WriteSettings(L"default");
    const std::wstring documents = f.dir.File(L"Documents"), full = f.dir.File(L"Full"), target = f.dir.File(L"New home");
    for (const std::wstring& d : {f.backupDir, documents, full, target}) CreateDirectoryW(d.c_str(), nullptr);
    test::WriteFileBytes(full + L"\\notes.txt", "someone's notes");
    test::WriteFileBytes(profile + L"\\.parentlock", "");
    auto env = f.Environment();
    env[L"SUITE_QM_DOCUMENTS_DIR"] = documents;
    ASSERT_NO_FATAL_FAILURE(Start(env));
    HWND move = test::FindChild(main, _(L"Move mail data"));
    ASSERT_NE(move, nullptr);

    test::ClickButton(move);
    ASSERT_NO_FATAL_FAILURE(Walk({
        {L"quilmar.move.confirm", L"&Yes"},
        {L"quilmar.move.close-mail-client", L"Continue"},
        {L"quilmar.move.still-running", L"&Close"}
    }));

    DeleteFileW((profile + L"\\.parentlock").c_str());
    test::ClickButton(move);
    ASSERT_NO_FATAL_FAILURE(Walk({
        {L"", L"&Yes"},
        {L"quilmar.move.target", nullptr, full},
        {L"quilmar.move.not-empty", L"&Close"},
        {L"", nullptr, profile},
        {L"quilmar.move.same-folder", L"&Close"}
    }));

    test::ClickButton(move);
    ASSERT_NO_FATAL_FAILURE(Walk({
        {L"", L"&Yes"},
        {L"", nullptr, target},
        {L"quilmar.move.done", L"&Close"}
    }));
    EXPECT_TRUE(test::FileExists(target + L"\\prefs.js"));
}

class HendraMain : public hendra_test::HendraWindow {
protected:
    void SetUp() override { gallery::PrepareVariant(); }
    void TearDown() override { CloseCleanly(process ? hendra_test::MainWindowOf(process->Id()) : nullptr, process); }
};

TEST_F(HendraMain, MainWindow) {
    AddDevice(L"Phone", 6);
    AddDevice(L"Camera", 3);
    hendra_test::CopyGermanCatalogues(programDir);
    // One earlier destination in the history, as after a first backup.
    test::WriteFileBytes(programDir + L"\\Hendra.ini",
                         test::Utf16File(L"[Destination]\r\nHistory0=" + backup + L"\\Phone\r\n"));
    gallery::BeginForm();
    Start(VariantOptions());
    ChooseDevice(L"Phone");
    const std::wstring target = backup + L"\\Phone";
    hendra_test::Ask(destination, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(target.c_str()));
    // Compression on, so the list of types it leaves out shows as well: the first check box of
    // the group that holds that list.
    HWND types = nullptr;
    EnumChildWindows(
        main,
        [](HWND child, LPARAM found) -> BOOL {
            if (_wcsicmp(test::ClassOf(child).c_str(), L"ListBox") != 0 || GetParent(child) == GetAncestor(child, GA_ROOT)) return TRUE;
            *reinterpret_cast<HWND*>(found) = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&types));
    ASSERT_NE(types, nullptr);
    HWND compress = FindWindowExW(GetParent(types), nullptr, L"Button", nullptr);
    ASSERT_NE(compress, nullptr);
    hendra_test::Click(compress);
    ASSERT_TRUE(test::WaitUntil([&] { return IsWindowVisible(types) != FALSE; }, 20000));
    test::FlushMessages(main);
    gallery::Capture(main, L"hendra.main");
}

// The information box, "Version info" of the menu: Hendra started with its questions shown.
TEST_F(HendraMain, About) {
    AddDevice(L"Phone", 2);
    hendra_test::CopyGermanCatalogues(programDir);
    // The backup program beside it, named in the box as the package Hendra is part of.
    CopyFileW(BackupProgram().c_str(), (programDir + L"\\Corvex.exe").c_str(), FALSE);
    gallery::BeginForm();
    process = std::make_unique<test::ChildProcess>(
        L"\"" + programDir + L"\\hendra.exe\" " + VariantOptions(),
        std::map<std::wstring, std::wstring>{{L"SUITE_PORTABLE_DEVICES", devices},
                                             {L"SUITE_TEST_USB_DRIVES", std::wstring(1, dir.Path()[0])}},
        dir.Path());
    ASSERT_TRUE(test::WaitUntil([&] { return (main = hendra_test::MainWindowOf(process->Id())) != nullptr; }, 60000));
    test::FlushMessages(main);
    // The second item of the menu.
    ASSERT_NO_FATAL_FAILURE(ChooseFromMenu(process->Id(), main, test::FindChild(main, _(L"Menu")), {VK_DOWN, VK_DOWN, VK_RETURN}));
    ASSERT_NO_FATAL_FAILURE(CaptureNextWindow(process->Id(), main, L"hendra.about", [](HWND box) { Answer(box, L"&Close"); }));
}

class WardelMain : public testing::Test {
protected:
    void SetUp() override { gallery::PrepareVariant(); }
    void TearDown() override {
        process.reset();
        test::SetBackupProgramIniPath(L"");
    }
    test::TempDir dir;
    std::unique_ptr<test::ChildProcess> process;
};

TEST_F(WardelMain, MainWindow) {
    const std::wstring config = dir.File(L"Config"), documents = dir.File(L"Documents"),
                       website = dir.File(L"Website"), backup = dir.File(L"Backup");
    for (const std::wstring& d : {config, documents, website, backup}) CreateDirectoryW(d.c_str(), nullptr);
    const std::wstring task = dir.File(L"Documents.cvt");
    test::WriteFileBytes(task, test::Utf16File(L"[Global]\r\nDestination=" + backup + L"\r\nDestMode=1\r\nDirCount=2\r\n"
                                                L"Compress=0\r\nCompressAsZip=0\r\n[Dir000]\r\nSource=" + documents +
                                                L"\r\nBackupMode=1\r\nIncludeDirs=0\r\n[Dir001]\r\nSource=" + website +
                                                L"\r\nBackupMode=1\r\nIncludeDirs=0\r\n"));
    test::WriteFileBytes(config + L"\\Corvex.ini", test::Utf16File(L"[Config]\r\nShowNotifications=0\r\n"));
    test::WriteFileBytes(config + L"\\Wardel.ini",
                         test::Utf16File(L"[Config]\r\nInterval=300\r\nWriteLog=1\r\nSysTray=0\r\nCount=2\r\n"
                                         L"[Monitor00]\r\nBackupTask=" + task + L"\r\nDirectory=" + documents +
                                         L"\r\nRetainBak=3\r\nEnabled=1\r\n[Monitor01]\r\nBackupTask=" + task +
                                         L"\r\nDirectory=" + website + L"\r\nRetainBak=0\r\nEnabled=0\r\n"));
    ASSERT_TRUE(test::SetBackupProgramIniPath(config + L"\\"));
    // A program folder of its own, with the backup program beside it (named in its information
    // box as the package Wardel is part of).
    const std::wstring programDir = dir.File(L"Wardel");
    CreateDirectoryW(programDir.c_str(), nullptr);
    CopyFileW((test::BinaryDir() + L"\\bin\\wardel.exe").c_str(), (programDir + L"\\wardel.exe").c_str(), FALSE);
    CopyFileW(BackupProgram().c_str(), (programDir + L"\\Corvex.exe").c_str(), FALSE);
    hendra_test::CopyGermanCatalogues(programDir);
    gallery::BeginForm();
    process = std::make_unique<test::ChildProcess>(L"\"" + programDir + L"\\wardel.exe\" " + VariantOptions(),
                                                   std::map<std::wstring, std::wstring>{}, dir.Path());
    HWND main = nullptr;
    ASSERT_TRUE(test::WaitUntil(
        [&] { return (main = test::FindProcessWindow(process->Id(), L"TfrmWardel")) != nullptr && IsWindowVisible(main); },
        60000));
    test::FlushMessages(main);
    gallery::Capture(main, L"wardel.main");
    // "Version info", the one above "Cancel".
    ASSERT_NO_FATAL_FAILURE(ChooseFromMenu(process->Id(), main, test::FindChild(main, _(L"Settings")), {VK_UP, VK_UP, VK_RETURN}));
    ASSERT_NO_FATAL_FAILURE(CaptureNextWindow(process->Id(), main, L"wardel.about", [](HWND box) { Answer(box, L"&Close"); }));
}

// The information boxes of the programs whose main window is shown in the pieces of their own
// (in process there, where the version resource is the gallery's): the real program, copied
// into a program folder of its own with the backup program beside it, started with its
// questions shown.
class AboutBox : public testing::Test {
protected:
    void SetUp() override { gallery::PrepareVariant(); }
    void TearDown() override { CloseCleanly(main, process); }

    void Start(const std::wstring& exe, const std::wstring& args, const wchar_t* windowClass,
               const std::map<std::wstring, std::wstring>& env = {}) {
        const std::wstring programDir = dir.File(L"Program");
        CreateDirectoryW(programDir.c_str(), nullptr);
        CopyFileW((test::BinaryDir() + L"\\bin\\" + exe).c_str(), (programDir + L"\\" + exe).c_str(), FALSE);
        CopyFileW(BackupProgram().c_str(), (programDir + L"\\Corvex.exe").c_str(), FALSE);
        hendra_test::CopyGermanCatalogues(programDir);
        gallery::BeginForm();
        process = std::make_unique<test::ChildProcess>(L"\"" + programDir + L"\\" + exe + L"\" " + VariantOptions() + L" " + args,
                                                       env, dir.Path());
        ASSERT_TRUE(test::WaitUntil(
            [&] { return (main = test::FindProcessWindow(process->Id(), windowClass)) != nullptr && IsWindowVisible(main); },
            60000));
        test::FlushMessages(main);
    }

    test::TempDir dir;
    std::unique_ptr<test::ChildProcess> process;
    HWND main = nullptr;
};

TEST_F(AboutBox, Lunsett) {
    const std::wstring settings = dir.File(L"Settings");
    CreateDirectoryW(settings.c_str(), nullptr);
    ASSERT_NO_FATAL_FAILURE(Start(L"lunsett.exe", L"\"/ini:" + settings + L"\\\"", L"TLunsettMainForm"));
    test::ClickButton(test::FindChild(main, _(L"Info"), L"Button"));
    ASSERT_NO_FATAL_FAILURE(CaptureNextWindow(process->Id(), main, L"lunsett.about", [](HWND box) { Answer(box, L"&Close"); }));
}

TEST_F(AboutBox, Kalvo) {
    const std::wstring settings = dir.File(L"Kalvo.ini");
    {
        auto ini = TUnicodeIniFile::CreateForWrite(settings, true);
        ini->WriteString(L"Backup", L"Destination", L"D:\\Backup");
        ini->WriteInteger(L"Config", L"Count", 0);
        ini->Commit();
    }
    const std::wstring scheduler = dir.File(L"Scheduler");
    CreateDirectoryW(scheduler.c_str(), nullptr);
    ASSERT_NO_FATAL_FAILURE(Start(L"kalvo.exe", L"\"/ini:" + settings + L"\"", L"THauptForm", {{L"SUITE_TASK_SCHEDULER", scheduler}}));
    // The information button shows only its glyph: it is the one at its place in the window.
    const int dpi = gallery::CurrentVariant().dpi;
    HWND info = nullptr;
    for (HWND b : test::Children(main, L"Button")) {
        const RECT r = test::RectIn(b, main);
        if (std::abs(r.left - MulDiv(486, dpi, 96)) <= 4 && std::abs(r.top - MulDiv(428, dpi, 96)) <= 4) info = b;
    }
    ASSERT_NE(info, nullptr);
    test::ClickButton(info);
    ASSERT_NO_FATAL_FAILURE(CaptureNextWindow(process->Id(), main, L"kalvo.about", [](HWND box) { Answer(box, L"&Close"); }));
}

}  // namespace
