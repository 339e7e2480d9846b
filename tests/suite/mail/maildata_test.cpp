// The mail section of task files: written as the backup program reads it, read back field for
// field, passwords through the settings cipher, older and damaged values.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "suite/core/settings/IniFileUtils.h"
#include "suite/fileengine/crypto/SettingKey.h"
#include "suite/fileengine/crypto/SettingPasswords.h"
#include "suite/fileengine/crypto/SettingsCipher.h"
#include "suite/mail/MailData.h"
#include "tests/support/TestSupport.h"

namespace {

// Each byte goes through unsigned char first. Where char is signed, byte 0xF6 would otherwise be
// sign-extended to 0xFFF6 instead of becoming L'\xF6', and the umlaut check on the deciphered
// password would fail.
std::wstring Ascii(const std::string& s) {
    std::wstring out;
    for (char c : s) out += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return out;
}

// What the backup program does with a stored password: the test build's key, Ascii85 input.
std::wstring Decipher(const std::wstring& stored) {
    // This narrows character by character, which loses nothing as long as the stored value is
    // Ascii85 and so plain ASCII.
    std::string text(stored.begin(), stored.end());
    return Ascii(DecryptSettingString(SuiteSettingKey(), text, false));
}

// The record that most tests start from, changing single fields in their own copy. The attachment
// list mixes a bare path, a quoted path with a space and a quoted path with a comma, so a split at
// every comma would show up in the round trip.
TMailData FullRecord() {
    TMailData d;
    d.SMTP = L"mail.example.org";
    d.Port = 587;
    d.Username = L"müller";
    d.Password = L"PASS wörd 1";
    d.Sender = L"Backup <backup@example.org>";
    d.ReplyTo = L"admin@example.org";
    d.Recipients = L"a@example.org,#b@example.org,*c@example.org";
    d.Subject = L"Sicherung %task% – %result%";
    d.Attachments = L"C:\\logs\\a.txt,\"C:\\my files\\b.txt\",\"D:\\x,y\\c.txt\"";
    d.CryptKey = L"zip-key";
    d.SecureMode = stRequired;
    d.LogMode = mmError;
    d.ZipMode = zmEncrypt;
    return d;
}

// Compares with EXPECT rather than ASSERT, so one run reports all differing fields. A field added
// to TMailData has to be added here and in FullRecord, or the round trip won't cover it.
void ExpectSame(const TMailData& a, const TMailData& b) {
    EXPECT_EQ(a.SMTP, b.SMTP);
    EXPECT_EQ(a.Port, b.Port);
    EXPECT_EQ(a.Username, b.Username);
    EXPECT_EQ(a.Password, b.Password);
    EXPECT_EQ(a.Sender, b.Sender);
    EXPECT_EQ(a.ReplyTo, b.ReplyTo);
    EXPECT_EQ(a.Recipients, b.Recipients);
    EXPECT_EQ(a.Subject, b.Subject);
    EXPECT_EQ(a.Attachments, b.Attachments);
    EXPECT_EQ(a.CryptKey, b.CryptKey);
    EXPECT_EQ(a.SecureMode, b.SecureMode);
    EXPECT_EQ(a.LogMode, b.LogMode);
    EXPECT_EQ(a.ZipMode, b.ZipMode);
}

// Being in the unnamed namespace, this name and ReadFile below hide the Windows API functions of
// the same names for the tests here.
void WriteFile(const std::wstring& path, const TMailData& data) {
    auto ini = TUnicodeIniFile::CreateForWrite(path, false);
    WriteMailSettings(*ini, kMailSection, data);
    ini->Commit();
}

// SMTP is filled with junk before the read, so a reader that leaves a field alone when its key or
// section is absent fails the comparison with the defaults.
TMailData ReadFile(const std::wstring& path, bool* passwordsRead = nullptr) {
    auto ini = TUnicodeIniFile::CreateForRead(path);
    TMailData data = DefaultMailData();
    data.SMTP = L"left over";
    bool ok = ReadMailSettings(*ini, kMailSection, data);
    if (passwordsRead) *passwordsRead = ok;
    return data;
}

TEST(MailData, WrittenAsTheBackupProgramReadsItAndReadBack) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"task.buj");
    // The old [Mail] section holds SendLog and Stale, neither of which is in the expected file
    // below: a write replaces the whole section, while [Global] must survive unchanged.
    test::WriteFileBytes(path, test::Utf16File(L"[Global]\r\nSendMail=2\r\n\r\n[Mail]\r\nSendLog=1\r\nStale=x\r\n\r\n"));
    const TMailData written = FullRecord();
    WriteFile(path, written);

    auto ini = TUnicodeIniFile::CreateForRead(path);
    const std::wstring stored = ini->ReadString(kMailSection, L"Password", L"");
    const std::wstring storedKey = ini->ReadString(kMailSection, L"Encrypt", L"");
    EXPECT_EQ(Decipher(stored), L"PASS w\xF6rd 1");  // the ANSI bytes of the password
    EXPECT_EQ(Decipher(storedKey), L"zip-key");
    EXPECT_EQ(stored.find(L"PASS"), std::wstring::npos);
    // The whole file is compared byte for byte, so key order counts too. The two enciphered values
    // are taken from the file itself, having been checked by deciphering above. The attachment
    // list becomes Attachment0 to Attachment2 with its quotes kept, and the three modes are stored
    // as numbers, here 2 each.
    EXPECT_EQ(test::ReadFileBytes(path),
              test::Utf16File(L"[Global]\r\nSendMail=2\r\n\r\n[Mail]\r\nSMTP=mail.example.org\r\nPort=587\r\n"
                      L"Username=müller\r\nPassword=" + stored + L"\r\nSender=Backup <backup@example.org>\r\n"
                      L"ReplyTo=admin@example.org\r\nRecipients=a@example.org,#b@example.org,*c@example.org\r\n"
                      L"Subject=Sicherung %task% – %result%\r\nUseTLS=2\r\nAttachLog=2\r\nAsZip=2\r\n"
                      L"Encrypt=" + storedKey + L"\r\nAttachment0=C:\\logs\\a.txt\r\n"
                      L"Attachment1=\"C:\\my files\\b.txt\"\r\nAttachment2=\"D:\\x,y\\c.txt\"\r\n\r\n"
                      L"[Unicode]\r\nEncoding=UTF-16LE\r\n\r\n"));

    // Starts as false so that the later check proves the reader reported success.
    bool passwordsRead = false;
    ExpectSame(ReadFile(path, &passwordsRead), written);
    EXPECT_TRUE(passwordsRead);
}

TEST(MailData, MissingSectionGivesTheDefaults) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"task.buj");
    test::WriteFileBytes(path, test::Utf16File(L"[Global]\r\nSendMail=0\r\n"));
    ExpectSame(ReadFile(path), DefaultMailData());
    EXPECT_EQ(DefaultMailData().Port, 25);
}

TEST(MailData, EmptyPasswordsAreEmptyValues) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"task.buj");
    TMailData data = FullRecord();
    data.Password.clear();
    data.CryptKey.clear();
    // zmEncrypt would not survive the round trip with an empty key: AsZip=2 without a password
    // reads back as zmYes.
    data.ZipMode = zmYes;
    WriteFile(path, data);
    auto ini = TUnicodeIniFile::CreateForRead(path);
    EXPECT_TRUE(ini->ValueExists(kMailSection, L"Password"));
    // The fallback "x" tells an empty value from a missing key, which would return "x".
    EXPECT_EQ(ini->ReadString(kMailSection, L"Password", L"x"), L"");
    EXPECT_EQ(ini->ReadString(kMailSection, L"Encrypt", L"x"), L"");
    ExpectSame(ReadFile(path), data);
}

// Older, hand-edited or damaged sections.
TEST(MailData, ReadingOlderAndOutOfRangeValues) {
    struct Case {
        const wchar_t* section;
        TSecTransfer secure;
        TMailMode log;
        TZipMode zip;
    };
    // SendLog counts only when AttachLog is absent: SendLog=1 alone gives mmAlways, but with
    // AttachLog=2 the result is mmError. Numbers outside the known range and text that is no
    // number fall back to the zero-like mode, so UseTLS=4 and UseTLS=-1 both give stNone.
    const Case cases[] = {
        {L"SendLog=1\r\n", stNone, mmAlways, zmNo},
        {L"SendLog=1\r\nAttachLog=2\r\n", stNone, mmError, zmNo},
        {L"SendLog=0\r\nAttachLog=0\r\n", stNone, mmNone, zmNo},
        {L"AsZip=2\r\n", stNone, mmNone, zmYes},  // encrypted, but without a password
        {L"AsZip=2\r\nEncrypt=\r\n", stNone, mmNone, zmYes},
        {L"UseTLS=3\r\nAttachLog=1\r\nAsZip=1\r\n", stImplicit, mmAlways, zmYes},
        {L"UseTLS=4\r\nAttachLog=3\r\nAsZip=7\r\n", stNone, mmNone, zmNo},
        {L"UseTLS=-1\r\nAttachLog=-2\r\nAsZip=x\r\n", stNone, mmNone, zmNo},
    };
    test::TempDir dir;
    const std::wstring path = dir.File(L"task.buj");
    for (const Case& c : cases) {
        test::WriteFileBytes(path, test::Utf16File(std::wstring(L"[Mail]\r\n") + c.section));
        TMailData data = ReadFile(path);
        EXPECT_EQ(data.SecureMode, c.secure) << test::Narrow(c.section);
        EXPECT_EQ(data.LogMode, c.log) << test::Narrow(c.section);
        EXPECT_EQ(data.ZipMode, c.zip) << test::Narrow(c.section);
    }
    // Written back, an older file holds AttachLog and no SendLog.
    test::WriteFileBytes(path, test::Utf16File(L"[Mail]\r\nSendLog=1\r\n"));
    // The inner ReadFile finishes and releases its ini object before WriteFile opens the same path
    // for writing.
    WriteFile(path, ReadFile(path));
    auto ini = TUnicodeIniFile::CreateForRead(path);
    EXPECT_EQ(ini->ReadInteger(kMailSection, L"AttachLog", -1), 1);
    EXPECT_FALSE(ini->ValueExists(kMailSection, L"SendLog"));
}

TEST(MailData, AttachmentsSplitAtCommasOutsideQuotes) {
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> items;
    };
    // Empty items are dropped, so "a.txt,,b.txt," gives two. Quotes stay part of the item, and a
    // doubled quote inside them does not end the quoted part: the comma in "hi,there" does not
    // split.
    const Case cases[] = {
        {L"", {}},
        {L"a.txt", {L"a.txt"}},
        {L"a.txt,,b.txt,", {L"a.txt", L"b.txt"}},
        {L"\"C:\\a,b.txt\",c", {L"\"C:\\a,b.txt\"", L"c"}},
        {L"\"say \"\"hi,there\"\".txt\",d", {L"\"say \"\"hi,there\"\".txt\"", L"d"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitMailAttachments(c.text), c.items) << test::Narrow(c.text);
}

TEST(MailData, OnlyTenAttachmentKeysAreRead) {
    std::wstring section = L"[Mail]\r\n";
    // Writes eleven keys, Attachment0 to Attachment10, with number 3 empty. The expected list
    // shows that an empty value is skipped without ending the read, and that f10 is ignored.
    for (int i = 0; i <= 10; ++i)
        section += L"Attachment" + std::to_wstring(i) + L"=" + (i == 3 ? L"" : L"f" + std::to_wstring(i)) + L"\r\n";
    test::TempDir dir;
    const std::wstring path = dir.File(L"task.buj");
    test::WriteFileBytes(path, test::Utf16File(section));
    EXPECT_EQ(ReadFile(path).Attachments, L"f0,f1,f2,f4,f5,f6,f7,f8,f9");
}

// A password the backup program would not get back unchanged is refused, and the section
// keeps what it held.
TEST(MailData, UnstorablePasswordLeavesTheSectionAlone) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"task.buj");
    WriteFile(path, FullRecord());
    const std::string before = test::ReadFileBytes(path);
    for (const std::wstring& password : {std::wstring(L"\x141\xF3d\x17A"), std::wstring(65, L'p')}) {
        TMailData data = FullRecord();
        // SMTP comes before Encrypt in the section, so a writer that checked the passwords only on
        // reaching them would leave "changed" behind. Both must be checked before the section is
        // touched.
        data.SMTP = L"changed";
        data.CryptKey = password;
        auto ini = TUnicodeIniFile::CreateForWrite(path, false);
        EXPECT_THROW(WriteMailSettings(*ini, kMailSection, data), ESettingPasswordError);
        // Committing after the exception shows that the ini object itself was left unmodified, not
        // merely that nothing had reached the disk yet.
        ini->Commit();
        EXPECT_EQ(test::ReadFileBytes(path), before);
    }
}

TEST(MailData, PasswordThatDoesNotDecipherIsReported) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"task.buj");
    // Enciphered under a different key than the one the settings use, so the value is well formed
    // but cannot be deciphered by the reader.
    const std::string foreign = EncryptSettingString("another key", "secret", 64, false);
    test::WriteFileBytes(path, test::Utf16File(L"[Mail]\r\nSMTP=h\r\nPassword=" + Ascii(foreign) + L"\r\n"));
    bool passwordsRead = true;
    TMailData data = ReadFile(path, &passwordsRead);
    EXPECT_FALSE(passwordsRead);
    // The password that failed comes back empty rather than as garbage, and the failure does not
    // stop the other fields from being read.
    EXPECT_EQ(data.Password, L"");
    EXPECT_EQ(data.SMTP, L"h");
}

}  // namespace
