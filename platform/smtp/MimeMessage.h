#pragma once
// A mail message in its transfer form (RFC 5322 and MIME): headers with encoded words for
// texts beyond ASCII, text parts in a given charset, file attachments in base64.
#include <string>
#include <utility>
#include <vector>

#include "platform/smtp/SmtpError.h"

namespace smtp {

struct MailAddress {
    std::wstring name;
    std::wstring address;
};

// "Name <a@b>", "<a@b>", "a@b" and comma-separated lists of them; quotes keep commas, and a
// quoted name is read without its quotes and backslashes. An entry wholly in double quotes
// (comma text, inner quotes doubled) is read without them.
std::vector<MailAddress> ParseAddressList(std::wstring_view text);

// One address as ParseAddressList reads it back: "Name <a@b>" with the name quoted where it
// holds a comma, a quote or another special; the address alone when there is no name.
std::wstring MailboxText(const MailAddress& a);

struct TextPart {
    std::wstring text;       // lines joined by CR LF
    std::string mediaType;   // "text/plain", "text/html"
    std::string charset;     // "utf-8", "iso-8859-1"
};

struct FileAttachment {
    std::wstring path;
    std::string contentType;  // as it goes into the header
    bool eightBit = false;    // sent as it stands, not in base64
};

// A file that cannot be read while the message is built.
class EAttachmentError : public ESmtpError {
public:
    using ESmtpError::ESmtpError;
};

struct MimeMessage {
    MailAddress from;
    std::vector<MailAddress> to, cc, bcc;  // bcc goes into no header
    std::wstring subject;
    int priority = 3;  // 1 highest ... 5 lowest; 3 writes no header
    std::vector<std::pair<std::string, std::wstring>> extraHeaders;
    // One part, or two (plain and HTML) sent as alternatives.
    std::vector<TextPart> texts;
    std::vector<FileAttachment> attachments;

    // The whole message with CR LF line ends; raises EAttachmentError for an unreadable file.
    std::string Compose() const;
};

// The content type Windows or the built-in table gives a file name's extension;
// "application/octet-stream" when none is known.
std::string ContentTypeOfFile(const std::wstring& path);

// A header value as encoded words (RFC 2047, UTF-8, base64) when it holds more than ASCII,
// folded so that no line passes 76 characters (`used`: the characters before it on its first
// line) and split inside a word of the text only where the word alone is too long.
std::string EncodeHeaderText(std::wstring_view text, std::size_t used = 0);

}  // namespace smtp
