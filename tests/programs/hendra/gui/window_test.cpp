// Hendra's main window end to end: the real hendra.exe on the virtual display, with simulated
// devices (SUITE_PORTABLE_DEVICES) and its settings in its own program folder (a folder on a
// drive named as USB keeps them there). The window is driven with ordinary messages from this
// process: the device list, a device chosen, a refresh, a run started and stopped, a close
// during the run, and a task run from the command line that leaves the window open.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "suite/core/settings/IniFileUtils.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/system/WinShell.h"
#include "platform/win32/Com.h"
#include "tests/programs/hendra/gui/HendraWindow.h"
#include "tests/support/CaptionIcon.h"
#include "tests/support/VersionResource.h"

namespace {

using namespace hendra_test;

// A task file for `device` with the folders `dirs`, in that order.
void WriteTask(const std::wstring& task, const std::wstring& device, const std::wstring& destination,
               const std::vector<std::wstring>& dirs) {
    auto ini = TUnicodeIniFile::CreateForWrite(task, true);
    ini->WriteString(L"Config", L"DeviceName", device);
    ini->WriteString(L"Config", L"Destination", destination);
    ini->WriteInteger(L"Config", L"DirCount", static_cast<int>(dirs.size()));
    for (size_t i = 0; i < dirs.size(); ++i) {
        wchar_t key[8];
        swprintf(key, 8, L"Dir%02d", static_cast<int>(i));
        ini->WriteString(L"Directories", key, dirs[i]);
    }
    ini->Commit();
}

TEST_F(HendraWindow, ChosenDeviceIsCopiedUntilStoppedAndClosingWaitsForTheRun) {
    const int files = 150;
    // Each file arrives in several slow reads, so the run is still going when it is stopped.
    AddDevice(L"Phone", files, "[Device]\r\nBufferSize=4096\r\nReadDelay=20\r\n");
    AddDevice(L"Camera", 1);
    Start(L"");
    ChooseDevice(L"Phone");
    EXPECT_EQ(Ask(devicesList, LB_GETCOUNT), 2);
    // A fresh device is backed up whole: its storage is selected, the device node is not.
    HTREEITEM top = Item(nullptr, TVGN_ROOT);
    HTREEITEM storage = Item(top, TVGN_CHILD);
    ASSERT_TRUE(top && storage);
    EXPECT_FALSE(IsSelected(top));
    EXPECT_TRUE(IsSelected(storage));
    Ask(destination, WM_SETTEXT, 0, reinterpret_cast<LPARAM>((backup + L"\\%device%").c_str()));

    auto copiedCount = [&] {
        int n = 0;
        for (int i = 0; i < files; ++i) n += test::FileExists(Backup(i)) ? 1 : 0;
        return n;
    };
    Click(start);
    ASSERT_TRUE(WaitFor([&] { return copiedCount() >= 3; }, 60000));
    Flush(main);
    // Busy: nothing that could free the device works, and the start button stops the run.
    EXPECT_EQ(TextOf(start), L"Cancel");
    EXPECT_FALSE(IsWindowEnabled(devicesList));
    EXPECT_FALSE(IsWindowEnabled(refresh));
    EXPECT_FALSE(IsWindowEnabled(tree));
    PostMessageW(main, WM_CLOSE, 0, 0);
    Flush(main);
    EXPECT_TRUE(IsWindow(main));

    Click(start);
    // The close asked for during the run happens once it has stopped.
    EXPECT_EQ(process->Wait(120000), 0);
    int copied = 0;
    for (int i = 0; i < files; ++i) {
        if (!test::FileExists(Backup(i))) continue;
        ++copied;
        // No file that was stopped half-way lies under its final name.
        EXPECT_EQ(test::ReadFileBytes(Backup(i)), FileBytes(i)) << i;
    }
    // The file being copied when the run stopped may have been among those seen above.
    EXPECT_GE(copied, 2);
    EXPECT_LT(copied, files);
    // The settings went to the program's own folder, the destination at the top of its history.
    auto ini = TUnicodeIniFile::CreateForRead(programDir + L"\\Hendra.ini");
    EXPECT_EQ(ini->ReadString(L"Destination", L"History0", L""), backup + L"\\%device%");
    EXPECT_EQ(ini->ReadString(L"Unicode", L"Program", L""), L"Hendra");
}

TEST_F(HendraWindow, RefreshListsNewDevicesAndForgetsTheShownOne) {
    AddDevice(L"Phone", 3);
    Start(L"");
    ChooseDevice(L"Phone");
    AddDevice(L"Tablet", 1);
    Click(refresh);
    ASSERT_TRUE(WaitFor([&] { return Ask(devicesList, LB_GETCOUNT) == 2; }, 30000));
    Flush(main);
    // The reload closed the device shown: its tree is gone.
    EXPECT_EQ(Ask(tree, TVM_GETCOUNT), 0);
    EXPECT_NE(TextOf(memo).find(L"2 portable devices found"), std::wstring::npos) << test::Narrow(TextOf(memo));
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(process->Wait(60000), 0);
}

TEST_F(HendraWindow, ForcedTaskRunsInTheOpenWindowAndSaveKeepsTheFolderOrder) {
    AddDevice(L"Phone", 4);
    for (const wchar_t* sub : {L"\\A", L"\\B"}) {
        std::wstring folder = devices + L"\\Phone\\Card\\DCIM" + sub;
        CreateDirectoryW(folder.c_str(), nullptr);
        test::WriteFileBytes(folder + L"\\x.txt", test::Narrow(sub));
    }
    const std::wstring task = dir.File(L"Phone task.hnj");
    WriteTask(task, L"Phone", backup + L"\\%device%", {L"Card\\DCIM\\B", L"Card\\DCIM\\A"});
    Start(L"\"" + task + L"\" /f");
    ASSERT_TRUE(WaitFor([&] { return TextOf(memo).find(L"==> Backup finished") != std::wstring::npos; }, 60000));
    Flush(main);
    EXPECT_EQ(test::ReadFileBytes(backup + L"\\Phone\\Card\\DCIM\\B\\x.txt"), "\\B");
    EXPECT_EQ(test::ReadFileBytes(backup + L"\\Phone\\Card\\DCIM\\A\\x.txt"), "\\A");
    EXPECT_FALSE(test::FileExists(Backup(0)));
    // The log shows the start of its lines, not scrolled sideways to the end of a long one.
    EXPECT_EQ(GetScrollPos(memo, SB_HORZ), 0);
    EXPECT_EQ(Ask(memo, EM_CHARFROMPOS, 0, MAKELPARAM(2, 2)) & 0xFFFF,
              Ask(memo, EM_LINEINDEX, Ask(memo, EM_GETFIRSTVISIBLELINE)) & 0xFFFF);
    // Without "close" the window stays and no run log is written.
    EXPECT_TRUE(IsWindow(main));
    EXPECT_FALSE(test::FileExists(programDir + L"\\hn-Phone task.log"));
    EXPECT_NE(TextOf(main).find(L"Phone task"), std::wstring::npos);

    HWND save = FindWindowExW(main, nullptr, L"Button", L"Save");
    HWND archive = FindWindowExW(main, nullptr, L"Button", L"Set archive bit");
    ASSERT_TRUE(save && archive);
    // The last line is written before the run hands the window back.
    ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(archive) != FALSE; }, 30000));
    EXPECT_FALSE(IsWindowEnabled(save));
    Click(archive);
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(save) != FALSE; }, 30000));
    Click(save);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowEnabled(save); }, 30000));
    auto saved = TUnicodeIniFile::CreateForRead(task);
    EXPECT_TRUE(saved->ReadBool(L"Config", L"ArchBit", false));
    EXPECT_EQ(saved->ReadInteger(L"Config", L"DirCount", 0), 2);
    EXPECT_EQ(saved->ReadString(L"Directories", L"Dir00", L""), L"Card\\DCIM\\B");
    EXPECT_EQ(saved->ReadString(L"Directories", L"Dir01", L""), L"Card\\DCIM\\A");
    EXPECT_EQ(saved->ReadString(L"Config", L"DeviceName", L""), L"Phone");
    EXPECT_FALSE(IsWindowEnabled(save));
    // The program's own icon in the title bar and the task bar.
    EXPECT_TRUE(test::CaptionIconShows(main, RGB(0x3c, 0x8d, 0x3c), 24));  // the green of its picture
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(process->Wait(60000), 0);
    // The task file and the settings carry the version of the program's resource.
    const std::wstring version = test::FileVersionOf(programDir + L"\\hendra.exe");
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(TUnicodeIniFile::CreateForRead(task)->ReadString(L"Unicode", L"Version", L""), version);
    auto ini = TUnicodeIniFile::CreateForRead(programDir + L"\\Hendra.ini");
    EXPECT_EQ(ini->ReadString(L"Unicode", L"Program", L""), L"Hendra");
    EXPECT_EQ(ini->ReadString(L"Unicode", L"Version", L""), version);
}

// A task whose device the user declines to connect is not loaded: a later change does not make
// "Save" write the task file (it would lose its folders); the file stays as it was.
TEST_F(HendraWindow, DeclinedTaskLoadLeavesNoTaskToSave) {
    AddDevice(L"Phone", 1);
    const std::wstring task = dir.File(L"Camera task.hnj");
    WriteTask(task, L"Camera", backup + L"\\%device%", {L"Card\\DCIM"});
    const std::string before = test::ReadFileBytes(task);
    // Every question is answered "No": the device is not connected.
    SetEnvironmentVariableW(L"SUITE_MSG_ANSWER", L"7");
    Start(L"\"" + task + L"\"");
    SetEnvironmentVariableW(L"SUITE_MSG_ANSWER", nullptr);
    const std::wstring journal = dir.File(L"messages.txt");
    ASSERT_TRUE(WaitFor(
        [&] {
            return test::FileExists(journal) &&
                   test::ReadFileBytes(journal).find("\"Camera\" is not ready") != std::string::npos;
        },
        60000));
    Flush(main);
    EXPECT_EQ(TextOf(main).find(L"Camera task"), std::wstring::npos) << test::Narrow(TextOf(main));
    HWND save = FindWindowExW(main, nullptr, L"Button", L"Save");
    HWND archive = FindWindowExW(main, nullptr, L"Button", L"Set archive bit");
    ASSERT_TRUE(save && archive);
    Click(archive);
    Flush(main);
    EXPECT_FALSE(IsWindowEnabled(save));
    Click(save);
    Flush(main);
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(process->Wait(60000), 0);
    EXPECT_EQ(test::ReadFileBytes(task), before);
}

// The icon file and index a shortcut names.
bool ReadShortcutIcon(const std::wstring& link, std::wstring& iconFile, int& iconIndex) {
    w32::ComPtr<IShellLinkW> shellLink;
    w32::ComPtr<IPersistFile> file;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, shellLink.PutVoid())) ||
        FAILED(shellLink.As(file)) || FAILED(file->Load(link.c_str(), STGM_READ)))
        return false;
    wchar_t path[MAX_PATH]{};
    if (FAILED(shellLink->GetIconLocation(path, MAX_PATH, &iconIndex))) return false;
    iconFile = path;
    return true;
}

// The desktop shortcut of a task starts this very program (not a name looked up in whatever
// folder the shortcut is started from) with the task and "/f", in the task folder (the backup
// program's JobDir here), with the suite's icon library's device icon.
TEST_F(HendraWindow, TheDesktopShortcutStartsTheProgramsOwnFileWithTheTask) {
    AddDevice(L"Phone", 1);
    const std::wstring taskDir = dir.File(L"Tasks");
    ASSERT_TRUE(CreateDirectoryW(taskDir.c_str(), nullptr));
    {
        // Read from the settings folder, which a program folder on a USB drive is.
        auto corvex = TUnicodeIniFile::CreateForWrite(programDir + L"\\Corvex.ini", true);
        corvex->WriteString(L"Config", L"JobDir", taskDir);
        corvex->Commit();
    }
    const std::wstring task = taskDir + L"\\Shortcut task.hnj";
    WriteTask(task, L"Phone", backup + L"\\%device%", {L"Card\\DCIM"});
    const std::wstring link = AppendPathDelimiter(GetDesktopFolder()) + L"Cv-Hendra-Shortcut task.lnk";
    DeleteFileW(link.c_str());
    // The question whether to create it is answered "Yes".
    SetEnvironmentVariableW(L"SUITE_MSG_ANSWER", L"6");
    Start(L"\"" + task + L"\"");
    SetEnvironmentVariableW(L"SUITE_MSG_ANSWER", nullptr);
    HWND shortcut = FindWindowExW(main, nullptr, L"Button", L"Shortcut");
    ASSERT_NE(shortcut, nullptr);
    ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(shortcut) != FALSE; }, 60000));
    Click(shortcut);
    ASSERT_TRUE(WaitFor([&] { return test::FileExists(link); }, 30000));
    std::wstring target, arguments, workDir, description, iconFile;
    int iconIndex = -1;
    bool read = false;
    const w32::ComInit com;
    // Written by the program while this test looks: read again until complete.
    WaitFor([&] { return read = ReadShellLink(link, target, arguments, workDir, description); }, 10000);
    const bool iconRead = ReadShortcutIcon(link, iconFile, iconIndex);
    DeleteFileW(link.c_str());
    ASSERT_TRUE(read);
    EXPECT_EQ(_wcsicmp(target.c_str(), (programDir + L"\\hendra.exe").c_str()), 0) << test::Narrow(target);
    EXPECT_TRUE(test::FileExists(target)) << test::Narrow(target);
    EXPECT_EQ(arguments, L"\"" + task + L"\" /f");
    EXPECT_TRUE(SameDirName(workDir, taskDir)) << test::Narrow(workDir);
    EXPECT_EQ(description, L"Device backup: Shortcut task");
    ASSERT_TRUE(iconRead);
    EXPECT_EQ(_wcsicmp(iconFile.c_str(), (programDir + L"\\CvIcons.dll").c_str()), 0) << test::Narrow(iconFile);
    EXPECT_EQ(iconIndex, 4);
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(process->Wait(60000), 0);
}

}  // namespace
