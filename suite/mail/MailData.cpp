/*
 * Moves mail settings between a section of an ini file and a TMailData in memory. Reading checks
 * ordinals against their range, deciphers two passwords and joins the numbered attachment keys
 * into one comma text. Writing goes the other way: both passwords are enciphered, the section is
 * emptied, and the attachment text is split into numbered keys again. A failed decipher does not
 * stop the read; it only shows in the result.
 */
#include "suite/mail/MailData.h"

#include "suite/core/settings/IniFileUtils.h"
#include "suite/fileengine/crypto/SettingPasswords.h"

namespace {

// An ordinal read from the file: anything outside 0..last is the key's default.
template <typename Enum>
Enum ReadOrdinal(const rtl::MemIniFile& ini, std::wstring_view section, std::wstring_view ident, int last) {
    int value = ini.ReadInteger(section, ident, 0);
    return static_cast<Enum>(value >= 0 && value <= last ? value : 0);
}

bool ReadPassword(const rtl::MemIniFile& ini, std::wstring_view section, std::wstring_view ident,
                  std::wstring& password) {
    return DecryptSettingPassword(ini.ReadString(section, ident, L""), password);
}

}  // namespace

TMailData DefaultMailData() { return TMailData{}; }

std::vector<std::wstring> SplitMailAttachments(std::wstring_view commaText) {
    std::vector<std::wstring> items;
    std::wstring item;
    bool quoted = false;
    for (wchar_t c : commaText) {
        if (c == L'"') quoted = !quoted;  // a doubled quote toggles twice: still inside
        if (c == L',' && !quoted) {
            // A moved-from string has no defined content, so the clear() below is what makes the
            // next item start empty. For example, a,"b,c",,d gives three items: a, then "b,c" with
            // its quotes, then d.
            if (!item.empty()) items.push_back(std::move(item));
            item.clear();
        } else {
            item += c;
        }
    }
    // The last item has no comma behind it and is stored here.
    if (!item.empty()) items.push_back(std::move(item));
    return items;
}

bool ReadMailSettings(const rtl::MemIniFile& ini, std::wstring_view section, TMailData& data) {
    data.SMTP = ini.ReadString(section, L"SMTP", L"");
    data.Port = ini.ReadInteger(section, L"Port", 25);
    data.Username = ini.ReadString(section, L"Username", L"");
    // The result is collected instead of returned at once, so one unreadable password does not
    // keep the remaining fields from being filled.
    bool passwordsRead = ReadPassword(ini, section, L"Password", data.Password);
    data.Sender = ini.ReadString(section, L"Sender", L"");
    data.ReplyTo = ini.ReadString(section, L"ReplyTo", L"");
    data.Recipients = ini.ReadString(section, L"Recipients", L"");
    data.Subject = ini.ReadString(section, L"Subject", L"");
    data.SecureMode = ReadOrdinal<TSecTransfer>(ini, section, L"UseTLS", stImplicit);
    // A missing or out-of-range AttachLog also ends as mmNone, so the old SendLog key is consulted
    // in those cases too.
    data.LogMode = ReadOrdinal<TMailMode>(ini, section, L"AttachLog", mmError);
    data.ZipMode = ReadOrdinal<TZipMode>(ini, section, L"AsZip", zmEncrypt);
    // Older files only said whether the log goes along.
    if (data.LogMode == mmNone && ini.ReadBool(section, L"SendLog", false)) data.LogMode = mmAlways;
    if (!ReadPassword(ini, section, L"Encrypt", data.CryptKey)) passwordsRead = false;
    // Encryption needs a key: AsZip=2 with an empty Encrypt value is read as zmYes.
    if (data.CryptKey.empty() && data.ZipMode == zmEncrypt) data.ZipMode = zmYes;
    std::wstring attachments;
    for (int i = 0; i < kMaxMailAttachments; ++i) {
        std::wstring value = ini.ReadString(section, L"Attachment" + std::to_wstring(i), L"");
        // Gaps close up here: with only Attachment0 and Attachment2 set, the two values are joined
        // and become 0 and 1 at the next write.
        if (value.empty()) continue;
        if (!attachments.empty()) attachments += L',';
        attachments += value;
    }
    data.Attachments = std::move(attachments);
    return passwordsRead;
}

void WriteMailSettings(rtl::MemIniFile& ini, std::wstring_view section, const TMailData& data) {
    const std::wstring password = EncryptSettingPassword(data.Password);
    const std::wstring cryptKey = EncryptSettingPassword(data.CryptKey);
    EraseIniSectionValues(ini, section);
    ini.WriteString(section, L"SMTP", data.SMTP);
    ini.WriteInteger(section, L"Port", data.Port);
    ini.WriteString(section, L"Username", data.Username);
    ini.WriteString(section, L"Password", password);
    ini.WriteString(section, L"Sender", data.Sender);
    ini.WriteString(section, L"ReplyTo", data.ReplyTo);
    ini.WriteString(section, L"Recipients", data.Recipients);
    ini.WriteString(section, L"Subject", data.Subject);
    ini.WriteInteger(section, L"UseTLS", data.SecureMode);
    ini.WriteInteger(section, L"AttachLog", data.LogMode);
    ini.WriteInteger(section, L"AsZip", data.ZipMode);
    ini.WriteString(section, L"Encrypt", cryptKey);
    int n = 0;
    for (const std::wstring& item : SplitMailAttachments(data.Attachments))
        ini.WriteString(section, L"Attachment" + std::to_wstring(n++), item);
}
