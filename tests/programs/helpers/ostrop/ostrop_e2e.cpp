// Ostrop end to end: the real program in a Wine prefix and session of its own, with the user's
// folders, registry key and logon link of the backup program and the suite, neighbours that must
// stay, and folder links that lead out of the folders it deletes (own_prefix.py --links).
#include <windows.h>
// After windows.h, whose declarations they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/programs/helpers/HelperProcess.h"
#include "tests/support/TestSupport.h"

namespace {

using helpers_test::Process;
using helpers_test::Quoted;

// Creates the folder if it is missing. The shell allocates the path, which must be freed even
// after a failure; freeing null does nothing. A failure gives an empty string.
std::wstring KnownFolder(const GUID& id) {
    PWSTR path = nullptr;
    std::wstring result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path))) result = path;
    CoTaskMemFree(path);
    return result;
}

// GetTempPathW ends its result with a backslash. It is cut off ("C:\Temp\" becomes "C:\Temp")
// because callers append names that begin with one.
std::wstring TempFolder() {
    wchar_t buffer[MAX_PATH + 1]{};
    GetTempPathW(MAX_PATH, buffer);
    std::wstring path = buffer;
    if (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

// True for files and folders alike.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Creates missing parent folders too; a folder that already exists is no error here, as the result
// is ignored.
void MakeFolders(const std::wstring& path) { SHCreateDirectoryExW(nullptr, path.c_str(), nullptr); }

// Writes a one-byte file, creating its folder first. The attributes come last, because a file
// already marked read-only could not be opened for writing.
void Put(const std::wstring& path, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
    MakeFolders(path.substr(0, path.rfind(L'\\')));
    test::WriteFileBytes(path, "x");
    SetFileAttributesW(path.c_str(), attributes);
}

bool KeyExists(const wchar_t* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Creates missing parent keys as well and opens a key that already exists. ASSERT_EQ needs a
// function returning void; its failure leaves only this function, so the caller goes on, but the
// test counts as failed.
void PutKey(const wchar_t* path) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size is in bytes: the digit and its terminator, two bytes each.
    RegSetValueExW(key, L"Test", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"1"), 4);
    RegCloseKey(key);
}

// Fixture that plants the traces Ostrop should remove beside neighbours it must leave, then drives
// its window from outside. Programs and journal lie in a temporary folder, but Documents, AppData,
// Startup, Temp and the registry are the account's real ones. They outlive a test, so SetUp seeds
// them anew each time, and the tests belong only in a prefix made for them.
class Ostrop : public testing::Test {
protected:
    void SetUp() override {
        ostrop_ = helpers_test::CopyProgram(L"bin\\ostrop.exe", program_, L"ostrop.exe");
        helpers_test::CopyProgram(L"tests\\corvex\\Corvex.exe", program_, L"Corvex.exe");
        // The uninstaller and names that the mask "unins???.exe" must not take.
        for (const wchar_t* name : {L"unins00.exe", L"unins000.exe", L"unins0000.exe"})
            helpers_test::CopyProgram(L"tests\\helpers_unins_dummy.exe", program_, name);
        SetEnvironmentVariableW(L"SUITE_MSG_JOURNAL", journal_.c_str());
        Seed();
    }
    void TearDown() override {
        SetEnvironmentVariableW(L"SUITE_MSG_JOURNAL", nullptr);
        SetEnvironmentVariableW(L"SUITE_KILL_REFUSED", nullptr);
    }

    // Plants the obstacles a deletion may meet: sub-folders, a read-only file, a hidden file and a
    // read-only folder that is not empty.
    void Seed() {
        Put(jobDir_ + L"\\Backup.buj");
        Put(jobDir_ + L"\\Mail\\qm-default.buj", FILE_ATTRIBUTE_READONLY);
        Put(appDir_ + L"\\Corvex.ini");
        Put(appDir_ + L"\\Logs\\Backup.log", FILE_ATTRIBUTE_HIDDEN);
        MakeFolders(appDir_ + L"\\ReadOnly");
        Put(appDir_ + L"\\ReadOnly\\a.ini");
        SetFileAttributesW((appDir_ + L"\\ReadOnly").c_str(), FILE_ATTRIBUTE_READONLY);
        Put(tempDir_ + L"\\work.tmp");
        Put(startup_ + L"\\Corvex.lnk");
        // Creates Corvane6 on the way; the next call only adds a value to it. The sub-key matters
        // because RegDeleteKeyW refuses a key that still has sub-keys.
        PutKey(L"Software\\Corvane6\\Sub");
        PutKey(L"Software\\Corvane6");
        // Neighbours: nothing here belongs to what Ostrop removes.
        for (const std::wstring& path : Neighbours()) Put(path);
        PutKey(L"Software\\Corvane5");
    }
    // Serves both Seed and ExpectNeighboursKept, so a path added here is created and checked.
    // Several names merely extend or resemble a removed one, such as "CorvexOld" beside "Corvex"
    // and "CvOther" beside "Cv", to catch matching by prefix.
    std::vector<std::wstring> Neighbours() const {
        return {documents_ + L"\\CorvexOld\\keep.buj",
                documents_ + L"\\keep.txt",
                appData_ + L"\\Corvex5\\Corvex.ini",
                TempFolder() + L"\\CvOther\\keep.tmp",
                TempFolder() + L"\\keep.tmp",
                startup_ + L"\\Wardel.lnk",
                L"C:\\windows\\system32\\Tasks\\Quilmar-Default",
                program_ + L"\\keep.txt"};
    }

    // Starts Ostrop, waits for its window, ticks the boxes and presses `button`; the exit code,
    // or -1 when Ostrop still runs after `waitMs` (its window is then closed).
    // The window style of the last window RunWith saw.
    LONG shownStyle_ = 0;

    // Finds the controls by their captions, so a changed caption in Ostrop breaks the tests here.
    // Without a window it returns at once with the state of the process.
    long long RunWith(bool delTasks, bool delSettings, const wchar_t* button, DWORD waitMs = 30000) {
        Process ostrop(Quoted(ostrop_));
        EXPECT_TRUE(ostrop.Started());
        HWND form = nullptr;
        bool shown = helpers_test::WaitUntil(
            [&] { return (form = helpers_test::TopWindowOf(ostrop.Id(), L"TMainForm", true)) != nullptr; }, 20000);
        EXPECT_TRUE(shown);
        if (!shown) return ostrop.Wait(0);
        // Must be read now, while the window still exists.
        shownStyle_ = GetWindowLongW(form, GWL_STYLE);
        // Both boxes are set explicitly, ticked or not, so the result does not depend on how
        // Ostrop presets them.
        const std::pair<const wchar_t*, bool> boxes[] = {{L"Delete all existing Corvane tasks", delTasks},
                                                         {L"Delete all Corvane settings and log files", delSettings}};
        for (const auto& [caption, tick] : boxes)
            SendMessageW(helpers_test::ChildWithText(form, caption), BM_SETCHECK, tick ? BST_CHECKED : BST_UNCHECKED,
                         0);
        HWND press = helpers_test::ChildWithText(form, button);
        EXPECT_NE(press, nullptr);
        // Posted, not sent: sending would block the test for as long as Ostrop works on the click,
        // and waitMs would have no effect. The ticks above are sent, so they are in place before
        // the click arrives.
        PostMessageW(form, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(press), BN_CLICKED), reinterpret_cast<LPARAM>(press));
        const long long code = ostrop.Wait(waitMs);
        // The window is closed only to let the process end; the caller still gets -1.
        if (code == -1) {
            PostMessageW(form, WM_CLOSE, 0, 0);
            // Closed by the user, Ostrop ends with 0.
            EXPECT_EQ(ostrop.Wait(10000), 0);
        }
        return code;
    }

    std::string Messages() { return helpers_test::ReadText(journal_); }
    // Polls because the uninstaller is a process of its own and may write its marker after Ostrop
    // has ended.
    bool UninstallerStarted() {
        return helpers_test::WaitUntil([&] { return Exists(program_ + L"\\unins000.exe.started"); }, 10000);
    }
    void ExpectNeighboursKept() {
        for (const std::wstring& path : Neighbours()) EXPECT_TRUE(Exists(path)) << test::Narrow(path);
        EXPECT_TRUE(KeyExists(L"Software\\Corvane5"));
        // These lie outside the folders Ostrop deletes; a missing keep.txt would mean that a
        // deletion followed a link.
        for (const wchar_t* name : {L"tasks", L"settings", L"temp"})
            EXPECT_TRUE(Exists(std::wstring(L"C:\\outside\\") + name + L"\\keep.txt")) << test::Narrow(name);
        // The mask asks for three characters after "unins"; these names have two and four.
        EXPECT_FALSE(Exists(program_ + L"\\unins00.exe.started"));
        EXPECT_FALSE(Exists(program_ + L"\\unins0000.exe.started"));
    }
    // What the folder still holds besides a link that Wine cannot remove: Wine 8 refuses to
    // remove a Unix symbolic link to a folder (RemoveDirectoryW and DeleteFileW both fail), where
    // Windows removes the link. Either way the link is never followed.
    bool EmptiedButForTheLink(const std::wstring& folder) {
        // True when the folder is gone or holds nothing but the link. A folder left behind without
        // the link fails, since nothing then excuses its staying.
        return !Exists(folder) || (Exists(folder + L"\\outside-link") && !HasEntriesBesidesLink(folder));
    }
    // Looks at the top level only; a sub-folder left behind counts as an entry, whatever it holds.
    static bool HasEntriesBesidesLink(const std::wstring& folder) {
        WIN32_FIND_DATAW data{};
        HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
        bool other = false;
        if (find == INVALID_HANDLE_VALUE) return false;
        do {
            std::wstring name = data.cFileName;
            if (name != L"." && name != L".." && name != L"outside-link") other = true;
        } while (FindNextFileW(find, &data));
        FindClose(find);
        return other;
    }
    // The journal line for one folder: the fields are separated by tabs, and the path stands in
    // quotes with a backslash at its end.
    std::string FolderError(const std::wstring& folder) {
        return "error\tError\tError deleting directory: \"" + test::Narrow(folder) + "\\\"\t2\t2\n";
    }

    // Members are initialised in the order of declaration, and later ones use earlier ones: dir_
    // must come first, and jobDir_ and appDir_ after the folders they extend.
    test::TempDir dir_;
    // Creates the folder during construction, so that it exists before SetUp copies programs into
    // it.
    std::wstring program_ = [this] {
        MakeFolders(dir_.File(L"Program"));
        return dir_.File(L"Program");
    }();
    std::wstring journal_ = dir_.File(L"messages.log");
    std::wstring ostrop_;
    std::wstring documents_ = KnownFolder(FOLDERID_Documents);
    std::wstring appData_ = KnownFolder(FOLDERID_RoamingAppData);
    std::wstring startup_ = KnownFolder(FOLDERID_Startup);
    std::wstring jobDir_ = documents_ + L"\\Corvex";
    std::wstring appDir_ = appData_ + L"\\Corvex6";
    std::wstring tempDir_ = TempFolder() + L"\\Cv";
};

TEST_F(Ostrop, BothOptionsRemoveAllTracesAndNothingElse) {
    EXPECT_EQ(RunWith(true, true, L"Uninstall"), 0);
    EXPECT_TRUE(UninstallerStarted());
    EXPECT_TRUE(EmptiedButForTheLink(jobDir_));
    EXPECT_TRUE(EmptiedButForTheLink(appDir_));
    EXPECT_TRUE(EmptiedButForTheLink(tempDir_));
    EXPECT_FALSE(Exists(startup_ + L"\\Corvex.lnk"));
    EXPECT_FALSE(KeyExists(L"Software\\Corvane6"));
    ExpectNeighboursKept();
    // Folders the link kept are named; nothing else is reported (the temporary folder silently).
    std::string expected;
    // The journal is compared as a whole, so the order counts: tasks folder first, then settings
    // folder.
    if (Exists(jobDir_)) expected += FolderError(jobDir_);
    if (Exists(appDir_)) expected += FolderError(appDir_);
    EXPECT_EQ(Messages(), expected);
}

TEST_F(Ostrop, WithoutOptionsTasksAndSettingsStay) {
    EXPECT_EQ(RunWith(false, false, L"Uninstall"), 0);
    EXPECT_TRUE(UninstallerStarted());
    EXPECT_TRUE(Exists(jobDir_ + L"\\Mail\\qm-default.buj"));
    EXPECT_TRUE(Exists(appDir_ + L"\\Logs\\Backup.log"));
    // The temporary folder, the logon link and the registry key go whatever the boxes say.
    EXPECT_TRUE(EmptiedButForTheLink(tempDir_));
    EXPECT_FALSE(Exists(tempDir_ + L"\\work.tmp"));
    EXPECT_FALSE(Exists(startup_ + L"\\Corvex.lnk"));
    EXPECT_FALSE(KeyExists(L"Software\\Corvane6"));
    ExpectNeighboursKept();
    EXPECT_EQ(Messages(), "");
}

TEST_F(Ostrop, CancelEndsWithOneAndChangesNothing) {
    // Both boxes are ticked to show that Cancel overrides them.
    EXPECT_EQ(RunWith(true, true, L"Cancel"), 1);
    // A fixed dialog: the system menu's close box, no minimise or maximise button.
    EXPECT_EQ(shownStyle_ & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_SYSMENU), WS_SYSMENU);
    EXPECT_TRUE(Exists(jobDir_ + L"\\Backup.buj"));
    EXPECT_TRUE(Exists(appDir_ + L"\\Corvex.ini"));
    EXPECT_TRUE(Exists(tempDir_ + L"\\work.tmp"));
    EXPECT_TRUE(Exists(startup_ + L"\\Corvex.lnk"));
    EXPECT_TRUE(KeyExists(L"Software\\Corvane6\\Sub"));
    EXPECT_FALSE(Exists(program_ + L"\\unins000.exe.started"));
    ExpectNeighboursKept();
    EXPECT_EQ(Messages(), "");
}

TEST_F(Ostrop, FileInUseIsReportedByItsFolderAndTheRestGoesOn) {
    const std::wstring locked = jobDir_ + L"\\Mail\\qm-default.buj";
    // Without the read-only attribute, the open handle is the only thing that can stop the
    // deletion.
    SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
    // Sharing for reading but not for deletion makes other processes fail to delete the file while
    // this handle is open, so it is closed only after the run.
    HANDLE file = CreateFileW(locked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(RunWith(true, true, L"Uninstall"), 0);
    CloseHandle(file);
    EXPECT_TRUE(Exists(locked));
    // A file beside the locked one's folder is gone: one failure does not end the deletion.
    EXPECT_FALSE(Exists(jobDir_ + L"\\Backup.buj"));
    // The settings folder (with its read-only sub-folder) is still handled, and the rest after it.
    EXPECT_TRUE(EmptiedButForTheLink(appDir_));
    EXPECT_FALSE(Exists(appDir_ + L"\\ReadOnly"));
    EXPECT_FALSE(KeyExists(L"Software\\Corvane6"));
    EXPECT_TRUE(UninstallerStarted());
    ExpectNeighboursKept();
    // Expected in any case, as the locked file keeps the folder. The message names the tasks
    // folder itself, not its sub-folder Mail, and comes once.
    std::string expected = FolderError(jobDir_);
    if (Exists(appDir_)) expected += FolderError(appDir_);
    EXPECT_EQ(Messages(), expected);
}

TEST_F(Ostrop, RunningBackupProgramIsEndedFirst) {
    auto backup = helpers_test::StartBackupProgram(program_ + L"\\Corvex.exe", dir_.Path(), L"window");
    ASSERT_NE(FindWindowW(L"TInstanceManager", L"Corvane"), nullptr);
    EXPECT_EQ(RunWith(false, false, L"Uninstall"), 0);
    EXPECT_EQ(backup->Wait(5000), 4);
    EXPECT_EQ(Messages(), "information\tInformation\tCorvane was terminated!\t2\t2\n");
    EXPECT_FALSE(Exists(startup_ + L"\\Corvex.lnk"));
    EXPECT_TRUE(UninstallerStarted());
}

TEST_F(Ostrop, RefusedTerminationStopsBeforeAnythingIsRemoved) {
    SetEnvironmentVariableW(L"SUITE_KILL_REFUSED", L"1");
    auto backup = helpers_test::StartBackupProgram(program_ + L"\\Corvex.exe", dir_.Path(), L"window");
    ASSERT_NE(FindWindowW(L"TInstanceManager", L"Corvane"), nullptr);
    // The window stays open after the error: the run does not end by itself.
    EXPECT_EQ(RunWith(true, true, L"Uninstall", 3000), -1);
    EXPECT_EQ(Messages(), "error\tError\tCorvane could not be terminated!\\nAccess denied (0x00000005)\t2\t2\n");
    EXPECT_EQ(backup->Wait(0), -1);
    EXPECT_TRUE(Exists(startup_ + L"\\Corvex.lnk"));
    EXPECT_TRUE(Exists(jobDir_ + L"\\Backup.buj"));
    EXPECT_TRUE(KeyExists(L"Software\\Corvane6"));
    EXPECT_FALSE(Exists(program_ + L"\\unins000.exe.started"));
}

TEST_F(Ostrop, MissingProgramsAreReportedAndNothingIsRemoved) {
    const struct {
        const wchar_t* remove;
        const char* message;
    } cases[] = {{L"Corvex.exe", "error\tError\t\"Corvex.exe\" not found on this system!\t2\t2\n"},
                 {L"unins000.exe", "error\tError\tUninstaller not found!\t2\t2\n"}};
    // Each round removes one program and puts it back, so the second lacks only the uninstaller.
    // Ostrop must end by itself here, so RunWith, which waits for the window, is not used.
    for (const auto& c : cases) {
        DeleteFileW((program_ + L"\\" + c.remove).c_str());
        // Drops the previous round's message, so that the comparison sees only this round's.
        DeleteFileW(journal_.c_str());
        Process ostrop(Quoted(ostrop_));
        EXPECT_EQ(ostrop.Wait(30000), 0) << c.message;
        EXPECT_EQ(Messages(), c.message);
        helpers_test::CopyProgram(
            std::wstring(L"tests\\") +
                (c.remove == std::wstring(L"Corvex.exe") ? L"corvex\\Corvex.exe" : L"helpers_unins_dummy.exe"),
            program_, c.remove);
    }
    EXPECT_TRUE(Exists(startup_ + L"\\Corvex.lnk"));
    EXPECT_TRUE(KeyExists(L"Software\\Corvane6"));
}

}  // namespace
