// One conversation of the SMTP client with a peer on 127.0.0.1, for the host tests of hostile
// servers: smtp_reply_tool PORT READ-TIMEOUT-MS plain|implicit|starttls ROOT-FILE LOG-FILE.
// Prints "OK" or "ERROR <text>", then "MS <milliseconds the conversation took>"; exit code 0
// unless the command line is wrong (2).
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/text/Unicode.h"
#include "platform/smtp/OpenSsl.h"
#include "platform/smtp/SmtpClient.h"

int wmain(int argc, wchar_t** argv) {
    // The program's own path counts as argv[0], so five arguments make argc 6.
    if (argc != 6) {
        std::fprintf(stderr, "usage: smtp_reply_tool PORT READ-TIMEOUT-MS plain|implicit|starttls ROOT-FILE LOG-FILE\n");
        return 2;
    }
    smtp::SmtpSettings settings;
    settings.host = L"localhost";
    // _wtoi gives 0 for text that is no number, so a mistyped port or timeout is not caught by the
    // usage check above.
    settings.port = _wtoi(argv[1]);
    settings.readTimeoutMs = _wtoi(argv[2]);
    settings.connectTimeoutMs = 10000;
    const std::wstring mode = argv[3];
    const bool secure = mode != L"plain";
    settings.tls = mode == L"implicit"   ? smtp::TlsMode::Implicit
                   : mode == L"starttls" ? smtp::TlsMode::StartTlsRequired
                                         : smtp::TlsMode::None;
    smtp::SmtpLog log;
    log.Open(argv[5]);
    const auto started = std::chrono::steady_clock::now();
    std::string result = "OK";
    try {
        // Declared ahead of the client, which gets the raw pointer, so the context outlives it. In
        // plain mode it stays null and OpenSSL is not loaded at all.
        std::unique_ptr<smtp::TlsContext> tls;
        if (secure) {
            wchar_t self[MAX_PATH];
            GetModuleFileNameW(nullptr, self, MAX_PATH);
            std::wstring folder = self;
            // Keeps the trailing backslash: C:\t\tool.exe becomes C:\t\, the folder of the running
            // program.
            folder.erase(folder.find_last_of(L'\\') + 1);
            std::vector<std::string> missing;
            const smtp::OpenSslApi* api = smtp::LoadOpenSsl(folder, missing);
            if (!api) throw smtp::ESmtpError(L"OpenSSL could not be loaded");
            smtp::TlsFiles files;
            files.rootFile = argv[4];
            tls = std::make_unique<smtp::TlsContext>(*api, files);
        }
        smtp::SmtpClient client(settings, tls.get(), log);
        try {
            client.Open();
            client.Send("from@example.com", {"to@example.com"}, "Subject: t\r\n\r\nbody\r\n", nullptr, nullptr);
        } catch (...) {
            // Close runs on failure as on success, and the bare throw passes the original
            // exception on to the handler that prints its text.
            client.Close();
            throw;
        }
        client.Close();
    } catch (const smtp::ESmtpError& e) {
        result = "ERROR " + rtl::WideToCodePage(e.Message(), CP_UTF8);
    }
    // The steady clock is not moved by changes of the system time. The span starts before OpenSSL
    // is loaded, so in the TLS modes the figure includes that loading.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    std::printf("%s\nMS %lld\n", result.c_str(), static_cast<long long>(ms.count()));
    return 0;
}
