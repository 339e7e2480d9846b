#pragma once
// What the mail settings dialog checks and converts, apart from its controls: the recipient
// list with its three states, the check before OK or a test mail, and the attachment limit.
#include <string>
#include <vector>

#include "suite/mail/MailData.h"

// Checked: a mail in any case; grayed ("#"): only on errors; unchecked ("*"): never.
enum class TRecipientState { Checked, Grayed, Unchecked };

struct TRecipient {
    std::wstring Address;
    TRecipientState State = TRecipientState::Checked;
};

// The stored list taken apart at every ","; empty pieces skipped, one leading mark read.
std::vector<TRecipient> ParseRecipients(const std::wstring& recipients);
// The stored form: joined by ",", grayed with "#" and unchecked with "*" in front.
std::wstring JoinRecipients(const std::vector<TRecipient>& recipients);

// The field a failed check puts the focus on.
enum class TMailField { None, Server, User, Recipients, ReplyTo, ZipMode };

struct TMailCheck {
    TMailField Field = TMailField::None;
    std::wstring Message;  // translated; empty when the settings pass
};

// In this order: server, user name, at least one recipient, an address ("@") in the sender or
// the reply-to text, and a password for an encrypted log (an empty one would go out plain).
TMailCheck CheckMailSettings(const TMailData& data);

// How many of `chosen` new attachments fit beside `present` ones; the reader of the task file
// takes only kMaxMailAttachments.
std::size_t AttachmentsThatFit(std::size_t present, std::size_t chosen);
// "The maximum number of attachments is %u!" with the limit.
std::wstring AttachmentLimitMessage();

// The password as the backup program stores it: false when it is longer than 64 characters or
// holds a character the ANSI code page has no exact counterpart for.
bool IsStorablePassword(const std::wstring& password);
