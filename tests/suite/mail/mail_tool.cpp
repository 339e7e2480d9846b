// A command-line program for the host tests of the mail sender: it sets up one TmMailer from a
// job file that Python writes, sends (or saves) and prints what came back.
// Usage: suite_mail_tool JOBFILE
// JOBFILE: UTF-8 lines "key=value"; "attach", "header" and "body" may repeat. Keys: certdir
// (the folder of the DLLs' companions "corvexroot.pem", "corvex.crt", "corvex.key", with a
// trailing backslash), keypass, host, port, user, password, helo, from, to, cc, bcc, subject,
// content (ascii|html|utf8), body, html, attach, header (Name:Value), tls (0-3), continue, log,
// priority (0-4), save (a file: SaveToFile instead of Send), sends (how many sends); testmail
// (the settings dialog's test mail from host, port, user, password, tls, to and the settings'
// texts "sender" and "replyto", in place of the fields above).
// Output: "TLS 0|1", then per send "RESULT 0|1" and one "ERROR <type> <text>" per entry;
// "EXCEPTION <text>" when Send raised.
#include <windows.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "suite/core/settings/IniFileUtils.h"
#include "suite/mail/MailData.h"
#include "suite/mail/Mailer.h"
#include "suite/mail/TestMail.h"
#include "tests/support/TestSupport.h"

namespace {

void Print(const std::wstring& text) {
    std::string utf8 = test::Narrow(text) + "\n";
    fwrite(utf8.data(), 1, utf8.size(), stdout);
    fflush(stdout);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    std::multimap<std::wstring, std::wstring> job;
    std::istringstream lines(test::ReadFileBytes(argv[1]));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t eq = line.find('=');
        if (eq != std::string::npos) job.emplace(test::Widen(line.substr(0, eq)), test::Widen(line.substr(eq + 1)));
    }
    auto get = [&](const wchar_t* key, const wchar_t* def = L"") {
        auto it = job.find(key);
        return it == job.end() ? std::wstring(def) : it->second;
    };
    auto all = [&](const wchar_t* key) {
        std::vector<std::wstring> values;
        for (auto [it, end] = job.equal_range(key); it != end; ++it) values.push_back(it->second);
        return values;
    };

    // The mail section of a task file: "section-write=FILE" writes the fields given as
    // "mail.<Field>=value"; "section-read=FILE" prints each field as "FIELD <Field>=value".
    if (!get(L"section-write").empty()) {
        TMailData d = DefaultMailData();
        d.SMTP = get(L"mail.SMTP");
        d.Port = std::stoi(get(L"mail.Port", L"25"));
        d.Username = get(L"mail.Username");
        d.Password = get(L"mail.Password");
        d.Sender = get(L"mail.Sender");
        d.ReplyTo = get(L"mail.ReplyTo");
        d.Recipients = get(L"mail.Recipients");
        d.Subject = get(L"mail.Subject");
        d.Attachments = get(L"mail.Attachments");
        d.CryptKey = get(L"mail.CryptKey");
        d.SecureMode = static_cast<TSecTransfer>(std::stoi(get(L"mail.SecureMode", L"0")));
        d.LogMode = static_cast<TMailMode>(std::stoi(get(L"mail.LogMode", L"0")));
        d.ZipMode = static_cast<TZipMode>(std::stoi(get(L"mail.ZipMode", L"0")));
        auto ini = TUnicodeIniFile::CreateForWrite(get(L"section-write"), false);
        WriteMailSettings(*ini, kMailSection, d);
        ini->Commit();
        Print(L"WRITTEN");
        return 0;
    }
    if (!get(L"section-read").empty()) {
        auto ini = TUnicodeIniFile::CreateForRead(get(L"section-read"));
        TMailData d;
        Print(std::wstring(L"PASSWORDS ") + (ReadMailSettings(*ini, kMailSection, d) ? L"1" : L"0"));
        const std::pair<const wchar_t*, std::wstring> fields[] = {
            {L"SMTP", d.SMTP}, {L"Port", std::to_wstring(d.Port)}, {L"Username", d.Username},
            {L"Password", d.Password}, {L"Sender", d.Sender}, {L"ReplyTo", d.ReplyTo},
            {L"Recipients", d.Recipients}, {L"Subject", d.Subject}, {L"Attachments", d.Attachments},
            {L"CryptKey", d.CryptKey}, {L"SecureMode", std::to_wstring(d.SecureMode)},
            {L"LogMode", std::to_wstring(d.LogMode)}, {L"ZipMode", std::to_wstring(d.ZipMode)},
        };
        for (const auto& [name, value] : fields) Print(L"FIELD " + std::wstring(name) + L"=" + value);
        return 0;
    }

    const std::wstring certDir = get(L"certdir");
    TmMailer mailer(certDir, certDir.empty() ? L"" : L"corvexroot.pem", certDir.empty() ? L"" : L"corvex.crt",
                    certDir.empty() ? L"" : L"corvex.key", get(L"keypass"));
    Print(std::wstring(L"TLS ") + (mailer.TlsAvailable() ? L"1" : L"0"));
    mailer.Host = get(L"host", L"localhost");
    mailer.Port = std::stoi(get(L"port", L"25"));
    mailer.UserId = get(L"user");
    mailer.Password = get(L"password");
    mailer.HeloName = get(L"helo", L"Test");
    mailer.From = get(L"from");
    mailer.Recipients = get(L"to");
    mailer.CCList = get(L"cc");
    mailer.BCCList = get(L"bcc");
    mailer.Subject = get(L"subject");
    const std::wstring content = get(L"content", L"utf8");
    mailer.ContentType = content == L"ascii" ? ctAscii : content == L"html" ? ctHtml : ctUtf8;
    for (const auto& line : all(L"body")) mailer.AddToBody(line);
    mailer.HTMLBody = all(L"html");
    mailer.Attachments.AttachedFiles = all(L"attach");
    for (const auto& header : all(L"header")) {
        std::size_t colon = header.find(L':');
        mailer.AddExtraHeader(header.substr(0, colon), header.substr(colon + 1));
    }
    mailer.SecureTransfer = static_cast<TSecTransfer>(std::stoi(get(L"tls", L"0")));
    mailer.ContinueOnFailedRecipient = get(L"continue") == L"1";
    mailer.Priority = static_cast<TMessagePriority>(std::stoi(get(L"priority", L"2")));
    if (get(L"testmail") == L"1") {
        TMailData d = DefaultMailData();
        d.SMTP = mailer.Host;
        d.Port = mailer.Port;
        d.Username = mailer.UserId;
        d.Password = mailer.Password;
        d.SecureMode = mailer.SecureTransfer;
        d.Sender = get(L"sender");
        d.ReplyTo = get(L"replyto");
        d.Recipients = mailer.Recipients;
        PrepareTestMail(mailer, d, {L"Quilmar", L"1.0.0", L"Quilmar (64-bit) 1.0.0", L""}, L"now");
    }
    if (!get(L"log").empty()) {
        mailer.SetLogname(get(L"log"));
        mailer.SetWriteLogFile(true);
    }
    if (!get(L"save").empty()) {
        Print(std::wstring(L"SAVED ") + (mailer.SaveToFile(get(L"save")) ? L"1" : L"0"));
        return 0;
    }
    const int sends = std::stoi(get(L"sends", L"1"));
    for (int i = 0; i < sends; ++i) {
        try {
            bool ok = mailer.Send();
            Print(std::wstring(L"RESULT ") + (ok ? L"1" : L"0"));
            for (const TSendError& e : mailer.ErrorList())
                Print(L"ERROR " + std::to_wstring(e.ErrType) + L" " + e.ErrMsg);
        } catch (const rtl::Exception& e) {
            Print(L"EXCEPTION " + e.Message());
        }
    }
    mailer.SetWriteLogFile(false);
    return 0;
}
