#pragma once
// The mail settings of a backup task: the section "Mail" of the task file, which the outside
// backup program reads to mail its report after the run.
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/files/MemIniFile.h"
#include "suite/mail/SecTransfer.h"

// When a mail is sent at all, and when the run's log is attached.
enum TMailMode : int { mmNone, mmAlways, mmError };
// How the attached log is packed.
enum TZipMode : int { zmNo, zmYes, zmEncrypt };

struct TMailData {
    std::wstring SMTP;
    std::wstring Username;
    std::wstring Password;    // plain in memory, enciphered in files
    std::wstring Sender;      // an address (holds "@") or a display name
    std::wstring ReplyTo;
    // Addresses joined by "," without blanks; "#" in front: only when errors occurred,
    // "*" in front: never.
    std::wstring Recipients;
    std::wstring Subject;     // may hold placeholders of the backup program
    // Further files as the comma text of a string list (items with a blank, comma or quote
    // stand in double quotes).
    std::wstring Attachments;
    std::wstring CryptKey;    // password of the zipped log with zmEncrypt
    int Port = 25;
    TSecTransfer SecureMode = stNone;
    TMailMode LogMode = mmNone;
    TZipMode ZipMode = zmNo;
};

inline constexpr std::wstring_view kMailSection = L"Mail";
// The number of attachment keys the backup program reads (Attachment0 to Attachment9).
inline constexpr int kMaxMailAttachments = 10;

TMailData DefaultMailData();

// Fills `data` from `section`; missing keys give the defaults, values outside their range 0.
// Returns false when a stored password (Password or Encrypt) could not be deciphered: that
// field is then empty, and callers should warn before the section is written back.
bool ReadMailSettings(const rtl::MemIniFile& ini, std::wstring_view section, TMailData& data);

// Replaces the keys of `section` by `data`; the caller saves the file. Both passwords are
// enciphered first, so a password that cannot be stored (ESettingPasswordError) or a build
// without a key (ESettingKeyError) raises before the section is touched.
void WriteMailSettings(rtl::MemIniFile& ini, std::wstring_view section, const TMailData& data);

// The attachment list taken apart at the commas outside double quotes, each item as it
// stands (quotes included), empty items dropped: the values of Attachment0, Attachment1, ...
std::vector<std::wstring> SplitMailAttachments(std::wstring_view commaText);
