// The gallery of the main windows that are whole programs of their own: the real quilmar.exe,
// hendra.exe and wardel.exe, started with their settings in a private folder of each case
// (Quilmar's "ini" option, Hendra's portable program folder, Wardel's through HKCU "IniPath",
// which is why this piece runs in a Wine prefix of its own), in the variant's language and style.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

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

class QuilmarMain : public testing::Test {
protected:
    void SetUp() override { gallery::PrepareVariant(); }
    void TearDown() override { CloseCleanly(main, process); }
    test::QuilmarFixture f;
    std::unique_ptr<test::ChildProcess> process;
    HWND main = nullptr;
};

TEST_F(QuilmarMain, MainWindow) {
    f.AddProfileFolder(L"Profiles\\x.default");
    f.AddProfileFolder(L"Profiles\\y.work");
    f.WriteProfiles({{L"default", L"x.default"}, {L"work", L"y.work"}});
    f.WriteSettings(L"default");
    hendra_test::CopyGermanCatalogues(f.programDir);
    gallery::BeginForm();
    process = std::make_unique<test::ChildProcess>(f.CommandLine(VariantOptions()), f.Environment(), f.dir.Path());
    ASSERT_TRUE(test::WaitUntil([&] { return (main = test::MainWindowOf(process->Id())) != nullptr; }, 60000));
    ASSERT_TRUE(test::WaitUntil([&] { return test::HasEditWithText(main, f.backupDir); }, 20000));
    test::FlushMessages(main);
    gallery::Capture(main, L"quilmar.main");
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
    gallery::BeginForm();
    process = std::make_unique<test::ChildProcess>(L"\"" + test::BinaryDir() + L"\\bin\\wardel.exe\" " + VariantOptions(),
                                                   std::map<std::wstring, std::wstring>{}, dir.Path());
    HWND main = nullptr;
    ASSERT_TRUE(test::WaitUntil(
        [&] { return (main = test::FindProcessWindow(process->Id(), L"TfrmWardel")) != nullptr && IsWindowVisible(main); },
        60000));
    test::FlushMessages(main);
    gallery::Capture(main, L"wardel.main");
}

}  // namespace
