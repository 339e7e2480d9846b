// Quilmar's unattended run end to end: the real quilmar.exe started with the option force
// against the backup program's stand-in, checked by the stand-in's journal, the files it leaves,
// the messages it would have shown and the end actions it asked for.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "suite/core/settings/IniFileUtils.h"
#include "suite/fileengine/crypto/SettingPasswords.h"
#include "tests/programs/quilmar/QuilmarFixture.h"

namespace {

using test::QuilmarFixture;

std::wstring BackupFolderOf(const std::wstring& dest, const std::wstring& source) {
    // Drops the first three characters of the source, its drive, colon and backslash, and puts the
    // drive letter in a folder name: with destination D:\bu, c:\data\x becomes D:\bu\DrvC\data\x.
    // The source must therefore be a full path with a drive letter.
    return dest + L"\\Drv" + static_cast<wchar_t>(towupper(source[0])) + L"\\" + source.substr(3);
}

TEST(QuilmarUnattended, BacksUpTheNamedProfileAndRestarts) {
    QuilmarFixture f;
    f.WriteProfiles({{L"default-release", L"a1.default-release"}, {L"my mail", L"b2.my mail"}});
    f.WriteSettings(L"default-release");
    std::wstring task = f.taskDir + L"\\qm-my mail.buj";
    {
        // A task the backup program has run before, with a fixed password.
        auto ini = TUnicodeIniFile::CreateForWrite(task, true);
        ini->WriteInteger(L"Global", L"BackupCount", 3);
        ini->WriteInteger(L"Global", L"Encrypt", 1);
        ini->WriteInteger(L"Global", L"FixPassword", 1);
        ini->WriteString(L"Global", L"Password", EncryptSettingPassword(L"fixed secret 7"));
        // Written with # signs and expected below with double quotes in their place.
        ini->WriteString(L"Global", L"Note", L"#Mine#");
        ini->WriteInteger(L"Global", L"SendMail", 1);
        ini->WriteString(L"Mail", L"SMTP", L"smtp.example.org");
        ini->WriteString(L"Mail", L"Recipients", L"me@example.org");
        ini->WriteString(L"Mail", L"Password", EncryptSettingPassword(L"smtp secret"));
        ini->WriteString(L"Mail", L"Encrypt", EncryptSettingPassword(L"zip secret"));
        ini->WriteInteger(L"Mail", L"AsZip", 2);
        ini->Commit();
    }
    ASSERT_EQ(f.Run(L"\"my mail\" /force /end:restart /suspend:standby /prompt:error /wait:9"), 0);

    auto starts = f.Starts();
    ASSERT_EQ(starts.size(), 1u);
    const corvex::Start& s = starts[0];
    // Compared as a whole, so the order of the options counts too. /status:normal and /hide were
    // not given to Quilmar; it has to add them itself.
    EXPECT_EQ(s.cmdline, L"\"" + f.programDir + L"\\Corvex.exe\" \"" + task +
                             L"\" /startapp:quilmar /prompt:error /wait:9 /status:normal /hide /force");
    EXPECT_EQ(s.task, task);
    ASSERT_GE(s.taskBytes.size(), 2u);
    // The byte order mark of UTF-16 little endian: the task must reach the backup program as
    // Unicode text.
    EXPECT_EQ(s.taskBytes.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(s.Value(L"Unicode", L"Program"), L"Corvane");
    // The task prepared above has no Destination and no Dir000 section. Both must be filled in
    // before the backup program starts, while the entries already there keep their values.
    EXPECT_EQ(s.Value(L"Global", L"Destination"), f.backupDir);
    EXPECT_EQ(s.Value(L"Global", L"Note"), L"\"Mine\"");
    EXPECT_EQ(s.Value(L"Global", L"Encrypt"), L"1");
    EXPECT_EQ(s.Value(L"Global", L"BackupCount"), L"3");
    // Compared as plain text, so the check does not depend on the encrypted form staying the same.
    EXPECT_EQ(s.Password(L"Global", L"Password"), L"fixed secret 7");
    EXPECT_EQ(s.Password(L"Mail", L"Password"), L"smtp secret");
    EXPECT_EQ(s.Password(L"Mail", L"Encrypt"), L"zip secret");
    EXPECT_EQ(s.Value(L"Global", L"SendMail"), L"1");
    std::wstring mailDir = f.mailClientDir + L"\\Profiles\\b2.my mail";
    EXPECT_EQ(s.Value(L"Dir000", L"Source"), mailDir);
    EXPECT_EQ(s.result, 0);

    EXPECT_EQ(TUnicodeIniFile::CreateForRead(f.backupDir + L"\\bu-profiles.ini")->ReadString(L"my mail", L"Path", L""),
              mailDir);
    std::wstring copy = BackupFolderOf(f.backupDir, mailDir);
    EXPECT_TRUE(test::FileExists(copy + L"\\mail\\Local Folders\\Inbox.zip"));
    EXPECT_TRUE(test::FileExists(copy + L"\\calendar-data\\local.sqlite.zip"));
    EXPECT_FALSE(test::FileExists(copy + L"\\parent.lock.zip"));
    EXPECT_EQ(TUnicodeIniFile::CreateForRead(task)->ReadInteger(L"Global", L"BackupCount", 0), 4);

    EXPECT_TRUE(f.Messages().empty());
    // The whole list is compared, order included. The parentheses around the vector keep the
    // preprocessor from taking the commas inside its braces as separators of macro arguments.
    EXPECT_EQ(f.PowerActions(), (std::vector<std::string>{"ShutdownBlockReasonDestroy", "EnableShutdownPrivilege",
                                                          "InitiateSystemShutdownEx restart=1 reason=0x80000000"}));
    // The settings file of the window is not written by an unattended run.
    EXPECT_EQ(TUnicodeIniFile::CreateForRead(f.settingsFile)->ReadString(L"Config", L"MailProfile", L""), L"default-release");
}

TEST(QuilmarUnattended, DefaultProfileWithOptionsOfTheCommandLine) {
    QuilmarFixture f;
    f.WriteProfiles({{L"work", L"w.work"}, {L"default-release", L"d.default-release"}});
    f.WriteSettings(L"default-release");  // ignored: force without a profile takes the default
    std::wstring other = f.dir.Path() + L"\\Elsewhere";
    ASSERT_EQ(f.Run(L"/force /backupdir:" + other + L" /logmode:0 /exclude:tmp,old /logdir:C:\\Logs /end:lockdown"), 0);
    auto starts = f.Starts();
    ASSERT_EQ(starts.size(), 1u);
    const corvex::Start& s = starts[0];
    EXPECT_EQ(s.task, f.taskDir + L"\\qm-work.buj");
    EXPECT_EQ(s.Value(L"Global", L"Destination"), other);
    EXPECT_EQ(s.Value(L"Global", L"LogFile"), L"0");
    // Only the folder comes from /logdir. The placeholder must stay unexpanded in the task file.
    EXPECT_EQ(s.Value(L"Global", L"LogName"), L"C:\\Logs\\%taskname%.log");
    // Six filters that are always expected plus tmp and old from /exclude make 8.
    EXPECT_EQ(s.Value(L"DirFilter", L"Count"), L"8");
    EXPECT_EQ(s.Value(L"Dir000", L"DirFilter"), L"*cache*,log*,crash*,calendar-data,backup,datareporting,tmp,old");
    // The command line gave neither /prompt nor /wait, so these are the values used without them.
    EXPECT_NE(s.cmdline.find(L"/prompt:delay /wait:5 /status:normal /hide /force"), std::wstring::npos);
    EXPECT_TRUE(test::FileExists(other + L"\\bu-profiles.ini"));
    // /backupdir replaces the configured folder, which must not even be created.
    EXPECT_FALSE(test::FileExists(f.backupDir));
    // Lockdown locks before the backup program runs and shuts down afterwards.
    EXPECT_EQ(f.PowerActions(), (std::vector<std::string>{"LockWorkStation", "ShutdownBlockReasonDestroy",
                                                          "EnableShutdownPrivilege",
                                                          "InitiateSystemShutdownEx restart=0 reason=0x80000000"}));
}

TEST(QuilmarUnattended, ExitCodesBecomeTheirTexts) {
    struct Case {
        // 256 has a zero low byte, so cutting the exit code to 8 bits would make it look like
        // success. 0xC0000005 is negative as a signed 32-bit number. Both must end in the text for
        // unexpected errors.
        std::string scenario;
        QuilmarFixture::BackupProgram program;
        std::wstring text;
    } cases[] = {
        {"work=0\nexit=4\n", QuilmarFixture::BackupProgram::StandIn, L"Error reported by Corvane: Errors during backup!"},
        {"work=0\nexit=2\n", QuilmarFixture::BackupProgram::StandIn, L"Error reported by Corvane: Destination path not found!"},
        {"work=0\nexit=256\n", QuilmarFixture::BackupProgram::StandIn, L"Error reported by Corvane: Unexpected error!"},
        {"work=0\nexit=0xC0000005\n", QuilmarFixture::BackupProgram::StandIn, L"Error reported by Corvane: Unexpected error!"},
        {"", QuilmarFixture::BackupProgram::NotAProgram, L"Error on starting Corvane: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.text));
        QuilmarFixture f;
        f.WriteProfiles({{L"default", L"x.default"}});
        f.WriteSettings(L"default");
        f.WriteScenario(c.scenario);
        f.InstallBackupProgram(c.program);
        // Quilmar itself exits with 0 even when the backup failed; the failure shows only in the
        // message.
        ASSERT_EQ(f.Run(L"/force /end:logoff"), 0);
        auto messages = f.Messages();
        ASSERT_EQ(messages.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The start error needs it, as its text goes on after the colon. The journal holds a
        // line break as a backslash and an n.
        EXPECT_EQ(messages[0].text.rfind(L"Quilmar\\n" + c.text, 0), 0u) << test::Narrow(messages[0].text);
        // The end action follows whatever the backup program reported.
        EXPECT_EQ(f.PowerActions().back(), "ExitWindowsEx flags=0x00000010 reason=0x80000000");
    }
}

TEST(QuilmarUnattended, BadInputGivesItsMessageAndChangesNoFile) {
    struct Case {
        const char* what;
        // Runs before the first file listing. The broken profiles.ini is built with an explicit
        // length of 33 because its first byte is NUL, which would otherwise end the string at
        // once.
        std::function<void(QuilmarFixture&)> arrange;
        std::wstring args, text;
        // The end action is still due when there is nothing to back up or no program to do it, but
        // not when the named profile is unknown.
        bool endAction;
    } cases[] = {
        {"no profiles", [](QuilmarFixture&) {}, L"/force /end:shutdown", L"No Thunderbird profiles found!", true},
        {"broken profiles.ini",
         [](QuilmarFixture& f) { f.WriteProfilesIni(std::string("\x00\x01garbage[[\r\n=\r\n[Profile0\r\nName\r\n", 33)); },
         L"/force /end:shutdown", L"No Thunderbird profiles found!", true},
        {"profile folder missing",
         [](QuilmarFixture& f) { f.WriteProfilesIni("[Profile0]\r\nName=x\r\nIsRelative=1\r\nPath=Profiles/none\r\n"); },
         L"/force /end:shutdown", L"No Thunderbird profiles found!", true},
        {"backup program missing",
         [](QuilmarFixture& f) {
             f.WriteProfiles({{L"default", L"x.default"}});
             f.InstallBackupProgram(QuilmarFixture::BackupProgram::Missing);
         },
         L"/force /end:shutdown", L"\"Corvex.exe\" not found on this system!", true},
        {"unknown profile",
         [](QuilmarFixture& f) { f.WriteProfiles({{L"default", L"x.default"}}); },
         L"nobody /force /end:shutdown", L"Profile \"nobody\" not found!", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuilmarFixture f;
        c.arrange(f);
        // Taken after arranging, so only what the run adds or removes makes a difference.
        std::vector<std::wstring> before = QuilmarFixture::ListFiles(f.dir.Path());
        ASSERT_EQ(f.Run(c.args), 0);
        auto messages = f.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind.empty(), false);
        EXPECT_EQ(messages[0].text, L"Quilmar\\n" + c.text);
        EXPECT_TRUE(f.Starts().empty());
        std::vector<std::wstring> after = QuilmarFixture::ListFiles(f.dir.Path());
        // These two journals come from the run itself and are taken out before the listings are
        // compared.
        after.erase(std::remove_if(after.begin(), after.end(),
                                   [](const std::wstring& p) { return p == L"messages.txt" || p == L"power.txt"; }),
                    after.end());
        EXPECT_EQ(after, before);
        EXPECT_EQ(!f.PowerActions().empty(), c.endAction);
    }
}

TEST(QuilmarUnattended, NonAsciiProfileKeyAndNoWindow) {
    QuilmarFixture f;
    const std::wstring key = L"J\u00fcrgen \u00c4\u00d6\u00dc\u00df";
    f.WriteProfiles({{key, L"j.\u00e4\u00f6\u00fc"}});
    f.WriteSettings(L"");
    std::wstring started = f.dir.File(L"started"), release = f.dir.File(L"release");
    f.WriteScenario("started=" + test::Narrow(started) + "\nwaitfor=" + test::Narrow(release) + "\n");
    test::ChildProcess p(f.CommandLine(L"\"" + key + L"\" /force"), f.Environment(), f.dir.Path());
    ASSERT_TRUE(test::WaitUntil([&] { return test::FileExists(started); }, 60000));
    // While the backup program runs, the unattended Quilmar shows no window.
    EXPECT_TRUE(test::VisibleWindowsOf(p.Id()).empty());
    // The file's existence is the signal, so it can be empty.
    test::WriteFileBytes(release, "");
    ASSERT_EQ(p.Wait(60000), 0);
    auto starts = f.Starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].task, f.taskDir + L"\\qm-" + key + L".buj");
    EXPECT_EQ(starts[0].result, 0);
    EXPECT_EQ(TUnicodeIniFile::CreateForRead(f.backupDir + L"\\bu-profiles.ini")->ReadString(key, L"Path", L""),
              f.mailClientDir + L"\\Profiles\\j.\u00e4\u00f6\u00fc");
    // Without /end this single entry is the whole list: no lock, logoff or shutdown may follow.
    EXPECT_TRUE(f.PowerActions() == std::vector<std::string>{"ShutdownBlockReasonDestroy"});
}

}  // namespace
