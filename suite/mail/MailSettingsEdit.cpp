/*
 * Converts the stored recipient text into entries with a state and back, and tests settings,
 * attachment counts and passwords before they are accepted. The functions share no state and touch
 * no control: a failure comes back as a field with its message, a reduced count or false.
 * CheckMailSettings counts recipients through ParseRecipients, so a text of commas alone is
 * treated as no recipient.
 */
#include "suite/mail/MailSettingsEdit.h"

#include "platform/i18n/Translate.h"
#include "suite/controls/passwords/PwdDlg.h"
#include "suite/core/ui/WinUtils.h"

#include <algorithm>

std::vector<TRecipient> ParseRecipients(const std::wstring& recipients) {
    std::vector<TRecipient> list;
    std::size_t start = 0;
    // The equal case turns an empty text or a trailing comma into one last empty piece, which is
    // skipped; size() + 1 then ends the loop. "a@x,,#b@x" gives a@x checked and b@x grayed.
    while (start <= recipients.size()) {
        std::size_t comma = recipients.find(L',', start);
        std::wstring piece = recipients.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
        start = comma == std::wstring::npos ? recipients.size() + 1 : comma + 1;
        if (piece.empty()) continue;
        TRecipient r;
        if (piece[0] == L'#') {
            r.State = TRecipientState::Grayed;
            piece.erase(0, 1);
        } else if (piece[0] == L'*') {
            r.State = TRecipientState::Unchecked;
            piece.erase(0, 1);
        }
        r.Address = piece;
        list.push_back(r);
    }
    return list;
}

std::wstring JoinRecipients(const std::vector<TRecipient>& recipients) {
    std::wstring text;
    for (const TRecipient& r : recipients) {
        if (!text.empty()) text += L',';
        if (r.State == TRecipientState::Grayed) text += L'#';
        if (r.State == TRecipientState::Unchecked) text += L'*';
        text += r.Address;
    }
    return text;
}

TMailCheck CheckMailSettings(const TMailData& data) {
    if (data.SMTP.empty()) return {TMailField::Server, _(L"Please specify an SMTP server!")};
    if (data.Username.empty()) return {TMailField::User, _(L"Please specify a user name!")};
    if (ParseRecipients(data.Recipients).empty())
        return {TMailField::Recipients, _(L"Please specify at least one recipient!")};
    // One "@" in either text is enough: sender "Backup" with reply-to "me@x" passes.
    if (data.Sender.find(L'@') == std::wstring::npos && data.ReplyTo.find(L'@') == std::wstring::npos)
        return {TMailField::ReplyTo, _(L"Please specify a valid reply address!")};
    if (data.LogMode != mmNone && data.ZipMode == zmEncrypt && data.CryptKey.empty())
        return {TMailField::ZipMode, _(L"Please enter a password for the encrypted zip file!")};
    return {};
}

std::size_t AttachmentsThatFit(std::size_t present, std::size_t chosen) {
    // The comparison comes first because the unsigned subtraction would wrap round once present
    // exceeds the limit. At two below the limit, five chosen files give 2.
    const std::size_t limit = kMaxMailAttachments;
    return present >= limit ? 0 : std::min(chosen, limit - present);
}

std::wstring AttachmentLimitMessage() {
    return SafeFormat(_(L"The maximum number of attachments is %u!"), {static_cast<unsigned>(kMaxMailAttachments)});
}

bool IsStorablePassword(const std::wstring& password) {
    std::string ansi;
    return password.size() <= 64 && PasswordToAnsi(password, ansi);
}
