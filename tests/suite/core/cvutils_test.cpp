// The backup program's location (registry values of this prefix), settings take-over with real
// files, exit-code texts, help through the viewer seam, captions and display helpers.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/i18n/Translate.h"
#include "platform/runtime/datetime/DateTime.h"
#include "suite/core/settings/BuConsts.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/startup/CoreMessages.h"
#include "suite/core/startup/InitProg.h"
#include "suite/core/system/WinShell.h"
#include "tests/support/TestSupport.h"

namespace {

// Sets or clears HKLM\Software\Corvane6 "Program" in one registry view for one test.
class ProgramValue {
public:
    // Writing below HKEY_LOCAL_MACHINE needs elevated rights. `view` is added to the access
    // rights: 0 takes the default view of the process, KEY_WOW64_32KEY the 32-bit one.
    ProgramValue(REGSAM view, const std::wstring& value) {
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Corvane6", 0, nullptr, 0, KEY_SET_VALUE | view, nullptr,
                        &key_, nullptr);
        // The size is in bytes and includes the terminating null: "Corvex.exe" has 10 characters,
        // so (10 + 1) * 2 = 22.
        RegSetValueExW(key_, L"Program", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    // Deletes only the value; the key itself stays in the registry.
    ~ProgramValue() {
        RegDeleteValueW(key_, L"Program");
        RegCloseKey(key_);
    }

private:
    HKEY key_ = nullptr;
};

// Points PrgPath and the current directory at test folders for one test.
class ProgramFolders {
public:
    // PrgPath is saved in the initializer list, before the body overwrites it. The backslash is
    // added because PrgPath ends with one by convention.
    ProgramFolders(const std::wstring& program, const std::wstring& current) : oldPrgPath_(PrgPath) {
        GetCurrentDirectoryW(MAX_PATH, oldCurrent_);
        PrgPath = program + L"\\";
        SetCurrentDirectoryW(current.c_str());
    }
    // Declare this object after the TempDir objects it points to. It is then destroyed first, and
    // the current directory has left the folder before that folder goes; Windows does not remove a
    // folder that is a process's current directory.
    ~ProgramFolders() {
        PrgPath = oldPrgPath_;
        SetCurrentDirectoryW(oldCurrent_);
    }

private:
    std::wstring oldPrgPath_;
    wchar_t oldCurrent_[MAX_PATH]{};
};

// Walks through the lookup order: a program beside PrgPath wins, then the registry value counts if
// it is a full path to an existing file, otherwise the result is empty. The inner blocks end the
// life of each registry value before the next is set. The machine must not have a working
// "Program" value of its own, or the first check finds it.
TEST(BackupProgram, ExePathIsAlwaysAFullPathAndNeverTheCurrentDirectory) {
    test::TempDir program, current, installed;
    ProgramFolders folders(program.Path(), current.Path());
    test::WriteFileBytes(current.File(L"Corvex.exe"), "MZ planted");
    EXPECT_EQ(GetBackupProgramExePath(), L"");
    {
        ProgramValue relative(0, L"Corvex.exe");  // resolves against the current directory: refused
        EXPECT_EQ(GetBackupProgramExePath(), L"");
    }
    test::WriteFileBytes(installed.File(L"Corvex.exe"), "MZ");
    {
        ProgramValue value(0, installed.File(L"Corvex.exe"));
        EXPECT_EQ(GetBackupProgramExePath(), installed.File(L"Corvex.exe"));
        // The registry value is still valid here, so the changed result shows that the file beside
        // the program takes precedence.
        test::WriteFileBytes(program.File(L"Corvex.exe"), "MZ beside");
        EXPECT_EQ(GetBackupProgramExePath(), program.File(L"Corvex.exe"));
        // Without this the next block would find the file beside the program and never get to the
        // missing one.
        DeleteFileW(program.File(L"Corvex.exe").c_str());
    }
    {
        ProgramValue missing(0, installed.File(L"Gone.exe"));
        EXPECT_EQ(GetBackupProgramExePath(), L"");
    }
}

TEST(BackupProgram, ExePathFromTheOtherRegistryView) {
    test::TempDir program, current, installed;
    ProgramFolders folders(program.Path(), current.Path());
    test::WriteFileBytes(installed.File(L"Corvex.exe"), "MZ");
    // For a 64-bit process the 32-bit view of HKLM\Software is a separate place, so this value is
    // found only if the lookup tries that view as well.
    ProgramValue value(KEY_WOW64_32KEY, installed.File(L"Corvex.exe"));
    EXPECT_EQ(GetBackupProgramExePath(), installed.File(L"Corvex.exe"));
}

// Code 0 has no success text: the function is meant for failures, and 0 gets the same text as the
// unknown codes 7 and 256.
TEST(BackupProgram, ResultTexts) {
    struct Case {
        int code;
        const wchar_t* text;
    } cases[] = {
        {0, L"Unexpected error!"},
        {1, L"Task not found!"},
        {2, L"Destination path not found!"},
        {3, L"Source directory not found!"},
        {4, L"Errors during backup!"},
        {5, L"The backup was aborted by the user or due to an error!"},
        {6, L"Invalid task configuration!"},
        {7, L"Unexpected error!"},
        {256, L"Unexpected error!"},
    };
    for (const Case& c : cases) EXPECT_EQ(GetBackupResultText(c.code), c.text) << c.code;
    i18n::SetLocaleFolder(test::BinaryDir() + L"\\bin\\locale");
    i18n::UseLanguage(L"de");
    EXPECT_EQ(GetBackupResultText(1), L"Aufgabe nicht gefunden!");
    // The language applies to the whole process, so it is switched back before other tests compare
    // English texts.
    i18n::UseLanguage(L"");
}

// The bit 0x20000000 marks a value as the backup program's exit code. Normally the low byte is the
// result: 0x20000105 gives 5. If that byte is 0 but other bits are set, the whole code without the
// mark is returned, so 0x20000100 gives 256 and not 0, which would read as success. An unmarked
// value passes through unchanged.
TEST(BackupProgram, MarkedExitCodesWithAnEmptyLowByteStayFailures) {
    struct Case {
        std::uint32_t marked, result;
    } cases[] = {
        {0x20000000u, 0},
        {0x20000005u, 5},
        {0x200000FFu, 255},
        {0x20000105u, 5},
        {0x20000100u, 256},
        {0x20000000u | 0xC0000100u, 0xC0000100u},
        {2, 2},  // a Windows error of a failed wait is not the backup program's result
    };
    for (const Case& c : cases) {
        std::uint32_t result = BackupResultFromMarkedExit(c.marked);
        EXPECT_EQ(result, c.result) << std::hex << c.marked;
        // Only the bare mark may give 0; every other input in the table is a failure and has to
        // stay one.
        if (c.marked != 0x20000000u) {
            EXPECT_NE(result, 0u);
        }
    }
    EXPECT_EQ(GetBackupResultText(static_cast<int>(BackupResultFromMarkedExit(0x20000100u))), L"Unexpected error!");
}

// Works in the real application data folder of the user, with a process id in the file name to
// avoid clashes. The order of the members matters: they are initialized as declared, and userFile_
// is built from userDir_ and name_.
class SettingsTakeOver : public testing::Test {
protected:
    // The folder may exist already, in which case CreateDirectoryW just fails. The file is deleted
    // in case an earlier run with the same process id left one.
    void SetUp() override {
        CreateDirectoryW(userDir_.c_str(), nullptr);
        DeleteFileW(userFile_.c_str());
    }
    void TearDown() override { DeleteFileW(userFile_.c_str()); }

    std::wstring userDir_ = GetUserAppDataFolder() + L"\\Corvex6";
    std::wstring name_ = L"takeover-" + std::to_wstring(GetCurrentProcessId()) + L".ini";
    std::wstring userFile_ = userDir_ + L"\\" + name_;
    test::TempDir dir_;
};

// The source is found by the target's file name in the user's settings folder, which is why the
// target is also called name_. True means the settings are in place, either copied or because
// target and source are the same file; false means nothing was taken over.
TEST_F(SettingsTakeOver, UserSettingsFileIsCopiedOnce) {
    test::WriteFileBytes(userFile_, "[Settings]\r\nA=1\r\n");
    std::wstring target = dir_.File(name_);
    EXPECT_TRUE(MigrateUserSettingsFile(target));
    EXPECT_EQ(test::ReadFileBytes(target), "[Settings]\r\nA=1\r\n");
    // Different content, so that an unwanted second copy would show.
    test::WriteFileBytes(target, "mine");
    EXPECT_FALSE(MigrateUserSettingsFile(target));  // an existing file is kept
    EXPECT_EQ(test::ReadFileBytes(target), "mine");
    // The user settings file itself: nothing to copy.
    EXPECT_TRUE(MigrateUserSettingsFile(userFile_));
    EXPECT_FALSE(MigrateUserSettingsFile(dir_.File(L"nothing-to-take.ini")));
}

TEST_F(SettingsTakeOver, FailedCopyLeavesNothingAndIsTriedAgain) {
    test::WriteFileBytes(userFile_, "[Settings]\r\nA=1\r\n");
    std::wstring target = dir_.File(name_);
    {
        // Share mode 0 keeps others from opening the file while this handle is open, which makes
        // the copy fail.
        HANDLE locked = CreateFileW(userFile_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(locked, INVALID_HANDLE_VALUE);
        EXPECT_FALSE(MigrateUserSettingsFile(target));
        CloseHandle(locked);
    }
    // An empty or partial target would count as an existing file on the next call, and the
    // settings would never be taken over.
    EXPECT_FALSE(test::FileExists(target));
    EXPECT_TRUE(MigrateUserSettingsFile(target));
    EXPECT_EQ(test::ReadFileBytes(target), "[Settings]\r\nA=1\r\n");
}

// The old file is looked up in the Corvex5 folder below the first argument, under the file name of
// the target. A name not found there must not leave an empty target behind.
TEST_F(SettingsTakeOver, OldVersionFolder) {
    CreateDirectoryW(dir_.File(L"Corvex5").c_str(), nullptr);
    test::WriteFileBytes(dir_.File(L"Corvex5\\old.ini"), "old");
    CreateDirectoryW(dir_.File(L"new").c_str(), nullptr);
    EXPECT_TRUE(MigrateOldSettingsFile(dir_.Path(), dir_.File(L"new\\old.ini")));
    EXPECT_EQ(test::ReadFileBytes(dir_.File(L"new\\old.ini")), "old");
    EXPECT_FALSE(MigrateOldSettingsFile(dir_.Path(), dir_.File(L"new\\missing.ini")));
    EXPECT_FALSE(test::FileExists(dir_.File(L"new\\missing.ini")));
}

// The log folder is tested from the weakest source to the strongest: the user's application data
// folder, then BackupSettingsDir, then the LogDir setting. A backslash is added to
// BackupSettingsDir, while the application data folder is returned without one.
TEST(BackupProgram, FoldersAndLogFolder) {
    std::wstring settings, documents, programs;
    GetBackupProgramFolders(settings, documents, programs);
    EXPECT_EQ(settings, GetUserAppDataFolder() + L"\\Corvex6\\");
    EXPECT_EQ(documents, GetShellDocumentsFolder() + L"\\");
    EXPECT_EQ(programs.back(), L'\\');
    EXPECT_EQ(GetDefaultLogDir(), GetUserAppDataFolder());
    BackupSettingsDir = L"D:\\Settings";
    EXPECT_EQ(GetDefaultLogDir(), L"D:\\Settings\\");
    SuiteSettings.Directories.LogDir = L"D:\\Logs\\";
    EXPECT_EQ(GetDefaultLogDir(), L"D:\\Logs\\");
    // Both are globals, and a leftover would change the log folder for later tests.
    SuiteSettings.Directories.LogDir.clear();
    BackupSettingsDir.clear();
}

TEST(Help, TopicsOpenThroughTheViewer) {
    test::TempDir dir, program;
    ProgramFolders folders(program.Path(), program.Path());
    // The viewer is chosen at its first use: a journal in a folder that the test removes later.
    const std::wstring viewer = dir.File(L"viewer");
    CreateDirectoryW(viewer.c_str(), nullptr);
    SetEnvironmentVariableW(L"SUITE_TEST_HELP_VIEWER", (viewer + L"\\help.txt").c_str());
    ShowHelpTopic(L"backup.htm");
    ShowHelpTopic(L"");
    std::string bytes = test::ReadFileBytes(viewer + L"\\help.txt");
    // The journal holds UTF-16 text, two bytes for each character, hence half the byte count.
    std::wstring requests(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    // A topic is appended to the help file after "::/"; an empty topic opens the file alone.
    EXPECT_EQ(requests, PrgPath + L"cve-help.chm::/backup.htm\n" + PrgPath + L"cve-help.chm\n");

    // A viewer that cannot start.
    DeleteFileW((viewer + L"\\help.txt").c_str());
    // With the folder gone the journal can no longer be written, which plays the part of a viewer
    // that fails to start.
    RemoveDirectoryW(viewer.c_str());
    std::vector<std::wstring> shown;
    // The handler collects the message instead of displaying it. It refers to the local `shown`,
    // so it must be removed before the test ends.
    SetCoreMessageHandlers([&shown](const std::wstring& text) { shown.push_back(text); }, nullptr);
    ShowHelpTopic(L"backup.htm");
    SetCoreMessageHandlers(nullptr, nullptr);
    EXPECT_EQ(shown, std::vector<std::wstring>{L"Help is not available on this system!"});
    SetEnvironmentVariableW(L"SUITE_TEST_HELP_VIEWER", nullptr);
}

TEST(Help, TranslatedHelpFileOnlyWhenItExists) {
    test::TempDir program;
    ProgramFolders folders(program.Path(), program.Path());
    i18n::SetLocaleFolder(test::BinaryDir() + L"\\bin\\locale");
    i18n::UseLanguage(L"de");
    // German is active but its help file is not there yet, so the default name is returned.
    // Creating the file is all that changes before the next check.
    EXPECT_EQ(GetHelpFileName(), PrgPath + L"cve-help.chm");
    test::WriteFileBytes(program.File(L"cve-hilfe.chm"), "ITSF");
    EXPECT_EQ(GetHelpFileName(), PrgPath + L"cve-hilfe.chm");
    i18n::UseLanguage(L"");
}

// Titles are built from the global VersionInfo, filled by hand here and reset at the end. A
// caption shows only the file name of a path and leaves out an empty part together with its dash
// or brackets.
TEST(Captions, WindowCaptionsAndTexts) {
    VersionInfo.InternalName = L"Quilmar";
    EXPECT_EQ(MakeWindowCaption(L"", L"C:\\Tasks\\qm-default.buj"), L"Quilmar [qm-default.buj]");
    EXPECT_EQ(MakeWindowCaption(L"Restore", L""), L"Quilmar - Restore");
    EXPECT_EQ(MakeWindowCaption(L"Restore", L"x.buj"), L"Quilmar - Restore [x.buj]");
    EXPECT_EQ(GetBitnessSuffix(), L" - 64-bit");
    VersionInfo.Version = L"6.2.7.0";
    EXPECT_EQ(GetProgramTitle(3), L"Quilmar - 64-bit (Version 6.2.7)");
    // With 0 fields the version and its parentheses disappear altogether.
    EXPECT_EQ(GetProgramTitle(0), L"Quilmar - 64-bit");
    CurrentUserName = L"anna";
    EXPECT_EQ(GetUserNameText(), L"User name: anna");
    // The about box's version line is the program's title, with as many fields as asked.
    std::wstring about = GetProgramInfoText(L"", L"Mail backup", 3);
    // rfind with position 0 can match only at the start of the text, so this checks how the text
    // begins without fixing the rest.
    EXPECT_EQ(about.rfind(L"Quilmar - 64-bit (Version 6.2.7) - Mail backup\r\n", 0), 0u) << test::Narrow(about);
    EXPECT_EQ(about.find(L"Part of program package:"), std::wstring::npos);
    // Naming a package program adds a section with that program's own title. The 2 limits both
    // versions: 6.2 here and 1.0 for the package. The test needs rebbo.exe in the bin folder of
    // the build.
    about = GetProgramInfoText(test::BinaryDir() + L"\\bin\\rebbo.exe", L"Mail backup", 2);
    EXPECT_EQ(about.rfind(L"Quilmar - 64-bit (Version 6.2) - Mail backup\r\n", 0), 0u) << test::Narrow(about);
    EXPECT_NE(about.find(L"\r\nPart of program package:\r\nRebbo - 64-bit (Version 1.0)"), std::wstring::npos);
    VersionInfo = TFileVersionInfo{};
}

// Only 1, 2 and 3 get their own endings, so 21 gives "21th". Each text ends with a space, ready to
// be followed by a noun.
TEST(DisplayHelpers, OrdinalsDatesAndComparisons) {
    struct Case {
        int n;
        const wchar_t* text;
    } ordinals[] = {{0, L"no "}, {1, L"1st "}, {2, L"2nd "}, {3, L"3rd "}, {4, L"4th "}, {21, L"21th "}};
    for (const Case& c : ordinals) EXPECT_EQ(OrdinalStr(c.n), c.text);
    // One minute before the year 2000 gives an empty text, and its first minute is displayed.
    EXPECT_EQ(DateTimeToDisplayStr(rtl::EncodeDateTime(1999, 12, 31, 23, 59, 0, 0)), L"");
    EXPECT_EQ(DateTimeToDisplayStr(rtl::EncodeDateTime(2000, 1, 1, 0, 0, 0, 0)), L"2000-01-01 00:00");
    EXPECT_EQ(CompareDateTimeStrings(L"1/2/2020", L"1/3/2020"), -1);
    EXPECT_EQ(CompareDateTimeStrings(L"1/3/2020", L"1/2/2020"), 1);
    // Unreadable text counts as the zero date, 12/30/1899, so the two compare as equal.
    EXPECT_EQ(CompareDateTimeStrings(L"garbage", L"12/30/1899"), 0);
}

}  // namespace
