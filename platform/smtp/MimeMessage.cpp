/*
 * Builds a mail message as one string and parses address text typed or stored by users. Compose
 * reads the attachments, writes the header lines, then wraps the text parts and files in multipart
 * blocks. Each block carries its own Content-Type headers, a blank line and its content, so the
 * same block can follow the message head directly or sit inside another multipart. Header helpers
 * take `used`, the characters already on the line, because folding depends on where a value
 * starts. Text stays wide until it is encoded for output.
 */
#include "platform/smtp/MimeMessage.h"

#include <windows.h>

#include <algorithm>
#include <random>

#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/Unicode.h"
#include "platform/smtp/Base64.h"
#include "platform/win32/Handles.h"

namespace smtp {
namespace {

std::string Utf8(std::wstring_view text) { return rtl::WideToCodePage(text, CP_UTF8); }

// Control characters, tabs and line breaks count as not ASCII, so a subject holding CR or LF is
// base64-encoded instead of breaking its header line. Empty text passes.
bool IsAscii(std::wstring_view text) {
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0x20 && c < 0x7F; });
}

// Narrows each character by itself, so it is right only for text that IsAscii has accepted.
std::string Ascii(std::wstring_view text) { return std::string(text.begin(), text.end()); }

// Strips blanks only, not tabs, and returns UTF-8; ParseAddressList converts the result back to
// wide text.
std::string Trim(std::wstring_view text) {
    while (!text.empty() && text.front() == L' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == L' ') text.remove_suffix(1);
    return Utf8(text);
}

// RFC 2047: a line that holds an encoded word has at most 76 characters, an encoded word at
// most 75; the word's frame "=?UTF-8?B?" ... "?=" takes 12 of them.
constexpr std::size_t kMaxEncodedLine = 76;
constexpr std::size_t kMaxEncodedWord = 75;
constexpr std::size_t kEncodedFrame = 12;
// RFC 5322: the length a header line should keep to.
constexpr std::size_t kMaxLine = 78;

// Base64 works in steps of four characters: 45 UTF-8 bytes make a word of 12 + 60 = 72, while 46
// bytes make 76, which is over kMaxEncodedWord.
std::size_t EncodedWordLength(std::wstring_view text) { return kEncodedFrame + (Utf8(text).size() + 2) / 3 * 4; }

// The characters on the last line of a header value that began `used` characters into its line.
std::size_t LastLineLength(const std::string& value, std::size_t used) {
    // After a fold the count starts behind the CR LF and includes the blank that opens the
    // continuation line.
    std::size_t fold = value.rfind("\r\n");
    return fold == std::string::npos ? used + value.size() : value.size() - fold - 2;
}

// A display name as a quoted string (RFC 5322) where one of the specials would otherwise split
// or end it.
std::wstring QuotedName(std::wstring_view name) {
    if (name.find_first_of(L"()<>[]:;@\\,.\"") == std::wstring_view::npos) return std::wstring(name);
    std::wstring quoted = L"\"";
    for (wchar_t c : name) {
        if (c == L'"' || c == L'\\') quoted += L'\\';
        quoted += c;
    }
    return quoted + L"\"";
}

// The name inside a quoted string, its quoted pairs resolved.
std::wstring UnquotedName(std::wstring_view quoted) {
    std::wstring name;
    // The bounds leave out the outer quotes. A backslash directly before the closing quote has
    // nothing to escape and is kept as a character.
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        if (quoted[i] == L'\\' && i + 2 < quoted.size()) ++i;
        name += quoted[i];
    }
    return name;
}

// `used`: the characters before the address on its line.
std::string FormatAddress(const MailAddress& a, std::size_t used) {
    std::string address = Utf8(a.address);
    if (a.name.empty()) return address;
    // A name beyond ASCII goes as encoded words, which carry the specials as they are.
    const std::string name = IsAscii(a.name) ? Ascii(QuotedName(a.name)) : EncodeHeaderText(a.name, used);
    // The address goes on a line of its own rather than past the line's length.
    const bool fold = LastLineLength(name, used) + address.size() + 3 > kMaxLine;
    // The 3 in the test above stands for the blank and the two angle brackets. With 6 characters
    // used, a name of 40 and an address of 30 the line would reach 79, so the address is folded.
    return name + (fold ? "\r\n <" : " <") + address + ">";
}

std::string FormatAddressList(const std::vector<MailAddress>& list, std::size_t used) {
    std::string out;
    for (const MailAddress& a : list) {
        // Each further address starts a continuation line, whose leading blank is the 1 passed as
        // `used` below.
        if (!out.empty()) out += ",\r\n ";
        out += FormatAddress(a, out.empty() ? used : 1);
    }
    return out;
}

std::string DateHeader() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    TIME_ZONE_INFORMATION zone;
    DWORD mode = GetTimeZoneInformation(&zone);
    // Windows defines the bias as the minutes to add to local time to get UTC, the reverse of the
    // sign in a mail header. A Bias of -60 with a DaylightBias of -60 gives -120, hence offset 120
    // and "+0200".
    long bias = zone.Bias + (mode == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias : mode == TIME_ZONE_ID_STANDARD ? zone.StandardBias : 0);
    long offset = -bias;
    // The names are fixed in English because the mail date format requires them whatever the
    // user's locale.
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    // The remainders keep both indexes inside their tables; months count from 1, so January
    // becomes (1 + 11) % 12 = 0.
    snprintf(text, sizeof(text), "%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[t.wDayOfWeek % 7], t.wDay,
             kMonths[(t.wMonth + 11) % 12], t.wYear, t.wHour, t.wMinute, t.wSecond, offset < 0 ? '-' : '+',
             std::labs(offset) / 60, std::labs(offset) % 60);
    return text;
}

// Three 32-bit values make 24 hex digits. Both the multipart boundaries and the Message-ID rely on
// this being unlikely to repeat.
std::string RandomToken() {
    std::random_device device;
    char text[40];
    snprintf(text, sizeof(text), "%08x%08x%08x", device(), device(), device());
    return text;
}

std::string Base64Lines(std::string_view data) {
    std::string encoded = Base64Encode(data), out;
    // MIME limits base64 lines to 76 characters. Every line, the last included, ends in CR LF;
    // empty data gives no line.
    for (std::size_t i = 0; i < encoded.size(); i += 76) out += encoded.substr(i, 76) + "\r\n";
    return out;
}

// Line ends of a text body made CR LF.
std::string CrLf(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            // A CR LF pair is consumed as one line end; otherwise its LF would add a second, empty
            // line.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string EncodeText(const TextPart& part) {
    // Any charset other than exactly "utf-8" is encoded as iso-8859-1, while TextPartBlock writes
    // the charset name as given, so the part must use one of these two names.
    if (part.charset == "utf-8") return Utf8(part.text);
    return rtl::WideToCodePage(part.text, 28591);  // iso-8859-1
}

std::string TextPartBlock(const TextPart& part) {
    return "Content-Type: " + part.mediaType + "; charset=" + part.charset +
           "\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" + CrLf(EncodeText(part));
}

std::string ReadWholeFile(const std::wstring& path) {
    // Sharing for write lets a file be attached while another process still has it open for
    // writing, such as a log.
    w32::FileHandle file(sysfile::Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING));
    if (file.Get() == INVALID_HANDLE_VALUE)
        throw EAttachmentError(L"The attachment \"" + path + L"\" cannot be read (error " +
                               std::to_wstring(GetLastError()) + L").");
    std::string data;
    char buffer[65536];
    DWORD n = 0;
    while (ReadFile(file.Get(), buffer, sizeof(buffer), &n, nullptr) && n > 0) data.append(buffer, n);
    return data;
}

// The file-name parameters: plain, or in RFC 2231 form beside an encoded word for older readers.
std::string FileNameParameters(const std::wstring& name, const char* plainKey) {
    // A quote in the name would end the quoted parameter, so such a name takes the percent form
    // even when it is ASCII.
    if (IsAscii(name) && name.find(L'"') == std::wstring::npos) return std::string(plainKey) + "=\"" + Ascii(name) + "\"";
    std::string encoded;
    static const char kHex[] = "0123456789ABCDEF";
    // Going through unsigned char keeps the value in the range std::isalnum accepts and makes the
    // shift by 4 a valid index. The name "é.txt" becomes "%C3%A9.txt".
    for (unsigned char c : Utf8(name)) {
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return std::string(plainKey) + "*=UTF-8''" + encoded;
}

std::string AttachmentBlock(const FileAttachment& a) {
    const std::string data = ReadWholeFile(a.path);
    // Only the part after the last separator is sent, so the sender's folders stay out of the
    // message. The colon covers drive-relative paths such as "C:a.txt".
    const std::wstring name = a.path.substr(a.path.find_last_of(L"\\/:") == std::wstring::npos ? 0 : a.path.find_last_of(L"\\/:") + 1);
    std::string block = "Content-Type: " + a.contentType + "; " + FileNameParameters(name, "name") + "\r\n";
    block += std::string("Content-Transfer-Encoding: ") + (a.eightBit ? "8bit" : "base64") + "\r\n";
    block += "Content-Disposition: attachment; " + FileNameParameters(name, "filename") + "\r\n\r\n";
    // Base64 keeps the file's bytes exactly; the eight-bit form has its line ends rewritten, so it
    // suits text only.
    block += a.eightBit ? CrLf(data) : Base64Lines(data);
    return block;
}

std::string Multipart(const std::string& subtype, const std::vector<std::string>& blocks) {
    // "=_" cannot occur in base64 data, so base64 parts can never contain the boundary; for
    // eight-bit parts the random token makes a match unlikely.
    const std::string boundary = "=_" + RandomToken();
    std::string out = "Content-Type: multipart/" + subtype + "; boundary=\"" + boundary + "\"\r\n\r\n";
    // The line break before a boundary belongs to the boundary, not to the part.
    for (const std::string& block : blocks) out += "--" + boundary + "\r\n" + block + "\r\n";
    return out + "--" + boundary + "--\r\n";
}

}  // namespace

std::string EncodeHeaderText(std::wstring_view text, std::size_t used) {
    // ASCII text is returned unfolded; `used` matters only for encoded words.
    if (IsAscii(text)) return Ascii(text);
    // Encoded words as long as the line allows, one per line. A reader joins adjacent encoded
    // words without the folding between them, so a word of the text is split only when it
    // alone is longer than an encoded word can be, and a blank stays inside the encoded word
    // before the fold.
    std::string out;
    std::wstring word;
    // Room for the first encoded word. After "Subject: " (9 used) it is 67, enough for 39 UTF-8
    // bytes. The floor of 16 holds the frame and one base64 group, and the test also keeps 76 -
    // used from wrapping around when `used` is larger.
    std::size_t room = std::min(kMaxEncodedWord, used + kEncodedFrame + 4 <= kMaxEncodedLine ? kMaxEncodedLine - used
                                                                                             : kEncodedFrame + 4);
    auto fits = [&](std::wstring_view more) { return EncodedWordLength(word + std::wstring(more)) <= room; };
    auto emit = [&] {
        if (word.empty()) return;
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + Base64Encode(Utf8(word)) + "?=";
        word.clear();
        // Later words stand alone on a continuation line: one blank plus 75 characters makes the
        // full 76.
        room = kMaxEncodedWord;
    };
    std::wstring_view rest = text;
    while (!rest.empty()) {
        // The next word of the text with the blanks after it.
        std::size_t end = rest.find(L' ');
        // `end` moves past the blanks after the word. If the text starts with blanks, they form a
        // piece of their own, so each pass takes at least one character.
        end = end == std::wstring_view::npos ? rest.size() : rest.find_first_not_of(L' ', end);
        if (end == std::wstring_view::npos) end = rest.size();
        std::wstring_view piece = rest.substr(0, end);
        rest.remove_prefix(end);
        if (fits(piece)) {
            word += piece;
            continue;
        }
        emit();
        // Longer than a whole encoded word: split between characters (never inside a pair).
        while (!piece.empty() && !fits(piece)) {
            std::size_t take = 0;
            while (take < piece.size()) {
                // A surrogate pair moves as one unit, since half a pair has no valid UTF-8 form
                // and each encoded word must decode by itself.
                std::size_t next = take + (IS_HIGH_SURROGATE(piece[take]) && take + 1 < piece.size() ? 2 : 1);
                if (!fits(piece.substr(0, next))) break;
                take = next;
            }
            // Ensures progress when not even one character fits. A surrogate pair takes four UTF-8
            // bytes, an encoded word of 20, which exceeds a first-line room of 16; without this
            // the loop would never end.
            if (take == 0) take = IS_HIGH_SURROGATE(piece[0]) && piece.size() > 1 ? 2 : 1;
            word += piece.substr(0, take);
            piece.remove_prefix(take);
            emit();
        }
        // The remainder stays open in `word`, so the next piece of text can still join it.
        word += piece;
    }
    emit();
    return out;
}

// Unlike FormatAddress this neither encodes nor folds: the result is wide text for
// ParseAddressList, not for a header.
std::wstring MailboxText(const MailAddress& a) {
    return a.name.empty() ? a.address : QuotedName(a.name) + L" <" + a.address + L">";
}

std::vector<MailAddress> ParseAddressList(std::wstring_view text) {
    std::vector<MailAddress> list;
    std::wstring item;
    bool quoted = false;
    auto flush = [&] {
        // An entry stored quoted as comma text ("Ops Team <ops@example.org>", inner quotes
        // doubled) is the address text inside the quotes.
        std::string whole = Trim(item);
        if (whole.size() >= 2 && whole.front() == '"' && whole.back() == '"') {
            std::wstring inner = rtl::CodePageToWide(whole.substr(1, whole.size() - 2), CP_UTF8);
            bool doubledOnly = true;
            for (std::size_t i = 0; i < inner.size(); ++i) {
                if (inner[i] != L'"') continue;
                if (i + 1 < inner.size() && inner[i + 1] == L'"') {
                    inner.erase(i, 1);
                } else {
                    doubledOnly = false;
                }
            }
            if (doubledOnly) item = inner;
        }
        std::wstring_view v = item;
        std::size_t lt = v.rfind(L'<'), gt = v.rfind(L'>');
        MailAddress a;
        if (lt != std::wstring_view::npos && gt != std::wstring_view::npos && gt > lt) {
            a.address = rtl::CodePageToWide(Trim(v.substr(lt + 1, gt - lt - 1)), CP_UTF8);
            std::wstring name = rtl::CodePageToWide(Trim(v.substr(0, lt)), CP_UTF8);
            if (name.size() >= 2 && name.front() == L'"' && name.back() == L'"') name = UnquotedName(name);
            a.name = name;
        } else {
            a.address = rtl::CodePageToWide(Trim(v), CP_UTF8);
        }
        // Drops the empty entries left by doubled or trailing separators, and also a name with
        // empty brackets.
        if (!a.address.empty()) list.push_back(a);
        item.clear();
    };
    bool pair = false;  // the character after a backslash inside quotes
    for (wchar_t c : text) {
        // An escaped quote must not toggle `quoted`. Both the backslash and its character still go
        // into `item`, because UnquotedName resolves them later.
        if (pair) {
            pair = false;
        } else if (quoted && c == L'\\') {
            pair = true;
        } else if (c == L'"') {
            // A doubled quote toggles twice and leaves the state unchanged, so commas in an entry
            // stored as comma text stay protected.
            quoted = !quoted;
        }
        if ((c == L',' || c == L';') && !quoted) {
            flush();
        } else {
            item += c;
        }
    }
    // The last entry has no separator after it.
    flush();
    return list;
}

std::string ContentTypeOfFile(const std::wstring& path) {
    std::size_t dot = path.find_last_of(L'.');
    std::size_t slash = path.find_last_of(L"\\/");
    // A dot before the last separator belongs to a folder, as in "C:\v1.2\readme".
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return "application/octet-stream";
    std::wstring ext = path.substr(dot);
    for (wchar_t& c : ext) c = static_cast<wchar_t>(towlower(c));
    static const std::pair<const wchar_t*, const char*> kTable[] = {
        {L".txt", "text/plain"}, {L".log", "text/plain"}, {L".htm", "text/html"}, {L".html", "text/html"},
        {L".csv", "text/csv"}, {L".xml", "text/xml"}, {L".ini", "text/plain"}, {L".zip", "application/zip"},
        {L".pdf", "application/pdf"}, {L".gz", "application/gzip"}, {L".7z", "application/x-7z-compressed"},
        {L".jpg", "image/jpeg"}, {L".jpeg", "image/jpeg"}, {L".png", "image/png"}, {L".gif", "image/gif"},
    };
    // The built-in table is asked first, so these types do not depend on what is registered on the
    // machine.
    for (const auto& [e, type] : kTable)
        if (ext == e) return type;
    wchar_t value[128];
    // The size is in bytes, not characters. A registered value too long for the buffer makes the
    // call fail and the default is returned.
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_CLASSES_ROOT, ext.c_str(), L"Content Type", RRF_RT_REG_SZ, nullptr, value, &size) == ERROR_SUCCESS)
        return Utf8(value);
    return "application/octet-stream";
}

std::string MimeMessage::Compose() const {
    // Files are read before anything else is built, so an unreadable one raises its error at once.
    std::vector<std::string> attachmentBlocks;
    for (const FileAttachment& a : attachments) attachmentBlocks.push_back(AttachmentBlock(a));

    // The numbers passed here and below are the lengths of the header names with colon and blank:
    // 6 for "From: ", 4 for "To: ", 9 for "Subject: ".
    std::string head = "From: " + FormatAddress(from, 6) + "\r\n";
    if (!to.empty()) head += "To: " + FormatAddressList(to, 4) + "\r\n";
    if (!cc.empty()) head += "Cc: " + FormatAddressList(cc, 4) + "\r\n";
    head += "Subject: " + EncodeHeaderText(subject, 9) + "\r\n";
    head += "Date: " + DateHeader() + "\r\n";
    // An address without "@" yields an empty domain, and the Message-ID then falls back to
    // "localhost".
    std::string domain = Utf8(from.address.substr(from.address.find(L'@') == std::wstring::npos ? from.address.size() : from.address.find(L'@') + 1));
    head += "Message-ID: <" + RandomToken() + "@" + (domain.empty() ? "localhost" : domain) + ">\r\n";
    if (priority != 3) head += "X-Priority: " + std::to_string(priority) + "\r\n";
    for (const auto& [name, value] : extraHeaders) head += name + ": " + EncodeHeaderText(value, name.size() + 2) + "\r\n";
    // No blank line follows, because `body` begins with its own Content-Type header and supplies
    // the blank line itself.
    head += "MIME-Version: 1.0\r\n";

    std::string body;
    if (texts.size() > 1) {
        std::vector<std::string> blocks;
        // The order of `texts` is kept. Mail readers prefer the last alternative they can show, so
        // plain text belongs before HTML.
        for (const TextPart& t : texts) blocks.push_back(TextPartBlock(t));
        body = Multipart("alternative", blocks);
    } else if (!texts.empty()) {
        body = TextPartBlock(texts.front());
    } else {
        // Even an empty message needs a part, since that part brings the blank line that ends the
        // headers.
        body = TextPartBlock(TextPart{L"", "text/plain", "utf-8"});
    }
    if (!attachmentBlocks.empty()) {
        // The text goes in front of the files; a multipart/alternative body is nested whole as the
        // first block.
        attachmentBlocks.insert(attachmentBlocks.begin(), body);
        body = Multipart("mixed", attachmentBlocks);
    }
    std::string message = head + body;
    // The head is never empty, so the subtraction cannot wrap around.
    if (message.compare(message.size() - 2, 2, "\r\n") != 0) message += "\r\n";
    return message;
}

}  // namespace smtp
