// The mail client's building blocks with published vectors: base64, the SASL answers (RFC 2195
// and RFC 4616 examples), the order of mechanisms, dot-stuffing, addresses and encoded words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/smtp/Base64.h"
#include "platform/smtp/MimeMessage.h"
#include "platform/smtp/Sasl.h"
#include "platform/smtp/SmtpClient.h"

namespace {

using smtp::SaslMechanism;

TEST(SmtpBase64, Rfc4648VectorsBothWays) {
    // The last plain text needs its length given because it begins with a NUL byte. Its bytes 00
    // FF FE split into the six-bit values 0, 15, 63 and 62, which are A, P, / and +, so both
    // characters outside letters and digits are covered.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {std::string("\0\xff\xfe", 3), "AP/+"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(smtp::Base64Encode(plain), encoded);
        std::string decoded;
        EXPECT_TRUE(smtp::Base64Decode(encoded, decoded)) << encoded;
        EXPECT_EQ(decoded, plain);
    }
    std::string out;
    // Three ways to be wrong: a character outside the alphabet, a lone character whose six bits
    // cannot fill a byte, and data that goes on after the padding.
    EXPECT_FALSE(smtp::Base64Decode("Zm9v!", out));
    EXPECT_FALSE(smtp::Base64Decode("Z", out));
    EXPECT_FALSE(smtp::Base64Decode("Zg==Zg", out));
}

TEST(SmtpSasl, PublishedAnswers) {
    // RFC 2195, section 2.
    EXPECT_EQ(smtp::SaslAnswer(SaslMechanism::CramMd5, 0, "<1896.697170952@postoffice.reston.mci.net>", "tim",
                               "tanstaaftanstaaf"),
              "tim b913a602c7eda7a495b4e6e7334d3890");
    // RFC 2202 test case 2 for HMAC-SHA1.
    EXPECT_EQ(smtp::HmacHex(SaslMechanism::CramSha1, "Jefe", "what do ya want for nothing?"),
              "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    // RFC 4616: authorisation identity empty, user and password after NUL bytes.
    EXPECT_EQ(smtp::SaslAnswer(SaslMechanism::Plain, 0, "", "tim", "tanstaaftanstaaf"),
              std::string("\0tim\0tanstaaftanstaaf", 21));
    // The second argument is the step of the dialogue: LOGIN sends the user at step 0 and the
    // password at step 1, each as plain text here, before any base64.
    EXPECT_EQ(smtp::SaslAnswer(SaslMechanism::Login, 0, "Username:", "u", "p"), "u");
    EXPECT_EQ(smtp::SaslAnswer(SaslMechanism::Login, 1, "Password:", "u", "p"), "p");
}

TEST(SmtpSasl, StrongestAnnouncedFirst) {
    using V = std::vector<SaslMechanism>;
    // Names match in any letter case, the order of the announcement plays no part in the result,
    // and XOAUTH2, which has no counterpart here, is dropped.
    EXPECT_EQ(smtp::SaslOrder({"login", "PLAIN", "XOAUTH2", "Cram-Md5", "CRAM-SHA1"}, false),
              (V{SaslMechanism::CramSha1, SaslMechanism::CramMd5, SaslMechanism::Plain, SaslMechanism::Login}));
    // With the flag set, PLAIN and LOGIN, whose answers carry the password itself, are left out.
    // If nothing else was announced the list is empty, which the caller must be ready for.
    EXPECT_EQ(smtp::SaslOrder({"LOGIN", "PLAIN", "CRAM-MD5"}, true), (V{SaslMechanism::CramMd5}));
    EXPECT_EQ(smtp::SaslOrder({"LOGIN", "PLAIN"}, true), V{});
    EXPECT_EQ(smtp::SaslOrder({}, false), V{});
}

TEST(SmtpData, DotStuffingAndLineEnds) {
    // Lone CR and lone LF both become CRLF, a dot at the start of a line is doubled, a missing
    // last line end is added, and then the closing dot line follows. So ".\r\n..x" turns into
    // "..", "...x" and ".", each on its own line, while a dot inside a line stays single and an
    // empty message is just the closing line.
    const std::pair<std::string, std::string> cases[] = {
        {"a\r\n.b\r\n", "a\r\n..b\r\n.\r\n"},
        {".\r\n..x", "..\r\n...x\r\n.\r\n"},
        {"a\nb\rc", "a\r\nb\r\nc\r\n.\r\n"},
        {"", ".\r\n"},
        {"no.dot\r\n", "no.dot\r\n.\r\n"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(smtp::StuffMessage(in), out) << in;
}

TEST(SmtpMime, AddressListsAndEncodedWords) {
    // Comma and semicolon both separate entries, except inside quotes, and the empty entries at
    // the end are skipped, which leaves three.
    auto list = smtp::ParseAddressList(L"Ann <ann@x.org>, \"Smith, Bob\" <bob@x.org>;carl@x.org,, ");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, L"Ann");
    EXPECT_EQ(list[0].address, L"ann@x.org");
    EXPECT_EQ(list[1].name, L"Smith, Bob");
    EXPECT_EQ(list[1].address, L"bob@x.org");
    EXPECT_EQ(list[2].name, L"");
    EXPECT_EQ(list[2].address, L"carl@x.org");
    EXPECT_EQ(smtp::EncodeHeaderText(L"plain text"), "plain text");
    // The word is seven bytes in UTF-8, since two of its five letters take two bytes, and seven
    // bytes make twelve base64 characters with two of padding.
    EXPECT_EQ(smtp::EncodeHeaderText(L"Grüße"), "=?UTF-8?B?R3LDvMOfZQ==?=");
    // A line break never reaches a header as it stands.
    EXPECT_EQ(smtp::EncodeHeaderText(L"a\r\nBcc: x").find('\n'), std::string::npos);
}

// A display name comes back whole from the text of an address field, whatever specials it holds.
TEST(SmtpMime, MailboxTextReadsBackAsTheSameNameAndAddress) {
    // Quotes appear where the name holds a special character such as a comma, and inside them
    // quotes and backslashes get a backslash in front. Letters outside ASCII alone do not call for
    // quotes, and an empty name leaves the bare address without angle brackets.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"Backup", L"Backup <a@x.org>"},
        {L"Backup, Nightly", L"\"Backup, Nightly\" <a@x.org>"},
        {L"Say \"hi\"", L"\"Say \\\"hi\\\"\" <a@x.org>"},
        {L"C:\\Backup (PC)", L"\"C:\\\\Backup (PC)\" <a@x.org>"},
        {L"ops@site; <night>", L"\"ops@site; <night>\" <a@x.org>"},
        {L"N\u00e4chtliche Sicherung", L"N\u00e4chtliche Sicherung <a@x.org>"},
        {L"B\u00fcro, Nacht", L"\"B\u00fcro, Nacht\" <a@x.org>"},
        {L"", L"a@x.org"},
    };
    for (const auto& [name, text] : cases) {
        EXPECT_EQ(smtp::MailboxText({name, L"a@x.org"}), text);
        // The second mailbox shows that the first one ends where it should: a comma taken as a
        // separator would give more than two entries, and an unclosed quote would swallow the
        // second.
        const auto list = smtp::ParseAddressList(text + L", b@x.org");
        ASSERT_EQ(list.size(), 2u) << text;
        EXPECT_EQ(list[0].name, name);
        EXPECT_EQ(list[0].address, L"a@x.org");
        EXPECT_EQ(list[1].address, L"b@x.org");
    }
}

}  // namespace
