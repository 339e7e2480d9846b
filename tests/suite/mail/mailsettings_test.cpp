// The mail settings dialog's checks and conversions and its test mail, apart from the window.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "suite/mail/MailSettingsEdit.h"
#include "suite/mail/TestMail.h"
#include "tests/support/TestSupport.h"

namespace {

// Runs the mail settings functions directly on a settings record, with no dialog. ValidData gives
// a complete record that passes the check; a test changes the fields it cares about and compares
// the result with an exact field, address or text. The recipient string carries a state per
// address as a prefix, so the same record also shows that the marks do not reach the prepared mail
// or the status texts.
TMailData ValidData() {
    TMailData d = DefaultMailData();
    d.SMTP = L"mail.example.org";
    d.Username = L"backup";
    d.Password = L"pw";
    d.Sender = L"Backup PC";
    d.ReplyTo = L"admin@example.org";
    d.Recipients = L"a@example.org,#b@example.org,*c@example.org";
    d.Port = 587;
    return d;
}

TEST(MailSettings, RecipientsKeepTheirStatesThroughARoundTrip) {
    // Empty pieces are dropped: the string splits at its commas into six pieces, three of them
    // empty, which leaves three recipients. No prefix means checked, "#" grayed and "*" unchecked.
    auto list = ParseRecipients(L",a@x.org,,#b@x.org,*c@x.org,");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].State, TRecipientState::Checked);
    EXPECT_EQ(list[1].Address, L"b@x.org");
    EXPECT_EQ(list[1].State, TRecipientState::Grayed);
    EXPECT_EQ(list[2].State, TRecipientState::Unchecked);
    EXPECT_EQ(JoinRecipients(list), L"a@x.org,#b@x.org,*c@x.org");
}

// The check reports the first field that fails. With both server and user cleared it must name
// Server, and with user and recipients cleared it must name User, so the order of the checks
// matters.
TEST(MailSettings, CheckInOrder) {
    struct Case {
        void (*change)(TMailData&);
        TMailField field;
    } cases[] = {
        {[](TMailData&) {}, TMailField::None},
        {[](TMailData& d) { d.SMTP.clear(); d.Username.clear(); }, TMailField::Server},
        {[](TMailData& d) { d.Username.clear(); d.Recipients.clear(); }, TMailField::User},
        {[](TMailData& d) { d.Recipients = L",,"; }, TMailField::Recipients},
        {[](TMailData& d) { d.ReplyTo = L"admin"; }, TMailField::ReplyTo},
        {[](TMailData& d) { d.Sender = L"me@x.org"; d.ReplyTo.clear(); }, TMailField::None},
        // An encrypted log without a password would go out in a plain zip.
        {[](TMailData& d) { d.LogMode = mmAlways; d.ZipMode = zmEncrypt; }, TMailField::ZipMode},
        {[](TMailData& d) { d.LogMode = mmAlways; d.ZipMode = zmEncrypt; d.CryptKey = L"k"; }, TMailField::None},
        {[](TMailData& d) { d.LogMode = mmNone; d.ZipMode = zmEncrypt; }, TMailField::None},
    };
    for (const Case& c : cases) {
        // A fresh record for each row, so that one row's change cannot hide or cause the next
        // row's result.
        TMailData d = ValidData();
        c.change(d);
        TMailCheck check = CheckMailSettings(d);
        // The distance from the start of the table is the row number, printed to find the failing
        // case.
        EXPECT_EQ(check.Field, c.field) << static_cast<int>(&c - cases);
        // A message must come exactly when a field is named; None goes with an empty text.
        EXPECT_EQ(check.Message.empty(), c.field == TMailField::None);
    }
}

TEST(MailSettings, AtMostTenAttachments) {
    EXPECT_EQ(AttachmentsThatFit(0, 3), 3u);
    // Eight of ten places are taken, so two of the five new files fit.
    EXPECT_EQ(AttachmentsThatFit(8, 5), 2u);
    EXPECT_EQ(AttachmentsThatFit(10, 1), 0u);
    // A count already above the limit must give 0; a bare 10 - 12 would go below zero.
    EXPECT_EQ(AttachmentsThatFit(12, 1), 0u);
    EXPECT_EQ(AttachmentLimitMessage(), L"The maximum number of attachments is 10!");
}

// Every recipient gets the test mail whatever its state; a sender without "@" is the name for
// the reply-to address.
TEST(TestMail, MailerPreparedFromTheSettings) {
    // The mailer starts with an old body line and attachment, which the preparation must remove:
    // afterwards the body holds one line and no file is attached.
    TmMailer mailer;
    mailer.AddToBody(L"old");
    mailer.Attachments.AttachedFiles.push_back(L"C:\\x.txt");
    PrepareTestMail(mailer, ValidData(), {L"Quilmar", L"1.2.3", L"Quilmar 1.2 (64-bit)", L""}, L"17.12.2026 08:40");
    EXPECT_EQ(mailer.Recipients, L"a@example.org,b@example.org,c@example.org");
    EXPECT_EQ(mailer.From, L"Backup PC <admin@example.org>");
    EXPECT_EQ(mailer.HeloName, L"Corvane");
    EXPECT_EQ(mailer.Port, 587);
    EXPECT_EQ(mailer.Subject, L"Corvane: Mail delivery test on 17.12.2026 08:40");
    ASSERT_EQ(mailer.Body.size(), 1u);
    EXPECT_EQ(mailer.Body[0], L"This is a test mail from Quilmar (1.2.3)");
    EXPECT_TRUE(mailer.Attachments.AttachedFiles.empty());

    test::TempDir dir;
    std::wstring file = dir.File(L"mail.eml");
    // Saving shows the headers as they are written out; a failed save ends the test before the
    // file is read.
    ASSERT_TRUE(mailer.SaveToFile(file));
    std::string bytes = test::ReadFileBytes(file);
    EXPECT_NE(bytes.find("User-Agent: Quilmar 1.2 (64-bit)"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("Sender: admin@example.org"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("Reply-To: admin@example.org"), std::string::npos) << bytes;

    // A sender with "@" is itself the address, so the program's name becomes the display name and
    // the reply-to address is not used in From.
    TMailData d = ValidData();
    d.Sender = L"pc@example.org";
    PrepareTestMail(mailer, d, {}, L"");
    EXPECT_EQ(mailer.From, L"Corvane <pc@example.org>");
}

TEST(TestMail, DeliveryStatusTexts) {
    TMailData d = ValidData();
    EXPECT_EQ(DeliveryStatusText(d, true, {}),
              L"Mail notifications were sent to:\r\na@example.org,b@example.org,c@example.org");
    // A failed recipient is put into a sentence around its address, while an SMTP error shows its
    // text unchanged.
    EXPECT_EQ(DeliveryStatusText(d, false, {{seFailedRecipient, L"b@example.org"}, {seSmtp, L"550 Denied"}}),
              L"Error during mail delivery (SMTP: mail.example.org:587)\r\n - Could not deliver mail to "
              L"b@example.org!\r\n - 550 Denied");
}

}  // namespace
