// The readers of the platform and the suite library that take outside data, for the fuzz
// harness (FuzzDriver.h): icons and catalogues, icon and backup zip archives, INI files read and
// written back, AES streams, settings-cipher strings, command and option lines, dates,
// placeholders, and SMTP replies from a scripted peer on 127.0.0.1.
#include <winsock2.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/i18n/MoCatalog.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/datetime/DateTimeParse.h"
#include "platform/runtime/files/Stream.h"
#include "platform/runtime/text/CommandLine.h"
#include "platform/runtime/text/Unicode.h"
#include "platform/runtime/zip/ZipReader.h"
#include "platform/smtp/SmtpClient.h"
#include "platform/svg/Svg.h"
#include "suite/core/paths/PlaceHolders.h"
#include "suite/core/settings/IniFileUtils.h"
#include "suite/core/startup/CommandOptions.h"
#include "suite/fileengine/crypto/AesLib.h"
#include "suite/fileengine/crypto/SettingPasswords.h"
#include "suite/fileengine/crypto/SettingsCipher.h"
#include "suite/fileengine/readside/unpack/ZipRead.h"
#include "suite/scheduling/options/CvOptions.h"
#include "tests/platform/fuzz/FuzzDriver.h"

namespace {

// Keeps nothing of what is written to it.
class NullStream : public rtl::Stream {
public:
    // Zero bytes means end of data, so a reader handed this stream finds it empty, whatever was
    // written before.
    std::size_t Read(void*, std::size_t) override { return 0; }
    // Reports the full count as taken, so a writer that checks for short writes carries on. Only
    // the total grows: an entry that unpacks to a huge size costs no memory here.
    std::size_t Write(const void*, std::size_t count) override {
        size_ += static_cast<std::int64_t>(count);
        return count;
    }
    // Offset and origin are ignored: the position is always the end of what was written, so this
    // sink suits writers that only append.
    std::int64_t Seek(std::int64_t, rtl::SeekOrigin) override { return size_; }
    std::int64_t Size() override { return size_; }

private:
    std::int64_t size_ = 0;
};

// Each char converts modulo 256, so '\xFF' becomes 255 and no byte value is lost.
std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// One parsed document is rendered twice, so the second rendering also shows whether the first left
// the document usable. Nothing is caught here: an exception goes up to the caller.
void ReadSvg(const std::string& bytes, const std::wstring&) {
    svg::Document doc = svg::Document::Parse(bytes);
    doc.Render(16, 16);
    doc.Render(48, 48);
}

// The result of the load is not looked at, so Find also runs on a catalogue that was refused.
void ReadMo(const std::string& bytes, const std::wstring&) {
    i18n::MoCatalog catalog;
    catalog.LoadFromBytes(bytes);
    catalog.Find(L"OK");
}

// An icon zip as the icon groups read it, and the same file as a backup archive.
void ReadZip(const std::string& bytes, const std::wstring& work) {
    // A refusal in this block ends the icon half only; the archive half below still gets the same
    // bytes.
    try {
        rtl::ZipReader icons(Bytes(bytes));
        for (std::size_t i = 0; i < icons.Entries().size(); ++i) {
            // Caught entry by entry, so one damaged entry does not keep the later ones from being
            // unpacked.
            try {
                icons.Extract(i);
            } catch (const rtl::Exception&) {
            }
        }
    } catch (const rtl::Exception&) {
    }
    const std::wstring file = work + L"\\archive.zip";
    fuzz::WriteBytes(file, bytes);
    // Constructor and directory read stand outside any try: an archive refused as a whole ends the
    // case, while a failed entry below does not.
    TZipRead reader(file, "pw", 0, 0);
    reader.ReadDirectory();
    for (std::size_t i = 0; i < reader.Directory().size(); ++i) {
        // The stream call finds the entry by name and the file call by index, so both ways of
        // lookup are used.
        const std::wstring name = reader.Filename(static_cast<int>(i));
        NullStream sink;
        try {
            reader.ExtractToStream(name, sink);
        } catch (const rtl::Exception&) {
        }
        try {
            // The target name is fixed. The names inside the archive come from the input and must
            // not decide where a file is written.
            reader.ExtractToFile(static_cast<int>(i), work + L"\\out.bin", false);
        } catch (const rtl::Exception&) {
        }
    }
}

// Read, every value listed, written back with a change, read again.
void ReadIni(const std::string& bytes, const std::wstring& work) {
    // Each object on this file lives in a block of its own, so the reader is gone before the
    // writer opens the file, and the writer before the last read.
    const std::wstring file = work + L"\\settings.ini";
    fuzz::WriteBytes(file, bytes);
    {
        auto ini = TUnicodeIniFile::CreateForRead(file);
        for (const std::wstring& section : ini->ReadSections()) {
            ini->ReadSectionValues(section);
            // Asking for an integer puts each value's text, whatever it holds, through the number
            // conversion, with 0 as the default.
            for (const std::wstring& key : ini->ReadSection(section)) ini->ReadInteger(section, key, 0);
        }
    }
    {
        auto ini = TUnicodeIniFile::CreateForWrite(file, false);
        // One value added and one section emptied, so that Commit has to merge changes into
        // whatever the input left behind.
        ini->WriteString(L"Fuzz", L"Key", L"value");
        ini->EraseSectionValues(L"Config");
        ini->Commit();
    }
    // What Commit wrote must be readable again, even when it was built on malformed input.
    TUnicodeIniFile::CreateForRead(file)->ReadSections();
}

void ReadAes(const std::string& bytes, const std::wstring&) {
    // Cipher, source and sink are made anew for each mode: a source already read by one mode would
    // have nothing left for the next.
    for (int mode : {1, 2, 3}) {
        TEncryption cipher("pw", mode, 4096);
        rtl::MemoryStream source(Bytes(bytes));
        NullStream sink;
        cipher.DecryptStream(source, &sink, static_cast<std::int64_t>(bytes.size()), false);
    }
}

void ReadSettingStrings(const std::string& bytes, const std::wstring&) {
    // The key comes from constants, so the same input takes the same path on each run.
    const std::string key = MakeSettingKey("000102030405060708090A0B0C0D0E0F", 0x5A);
    for (const std::wstring& line : fuzz::Lines(bytes)) {
        std::wstring password;
        DecryptSettingPassword(line, password);
        const std::string narrow = rtl::WideToUtf8(line);
        std::string plain;
        DecryptSettingStringEx(key, narrow, true, plain);
        DecryptSettingStringEx(key, narrow, false, plain);
    }
}

void ReadCommandLines(const std::string& bytes, const std::wstring&) {
    for (const std::wstring& line : fuzz::Lines(bytes)) {
        for (std::wstring word : rtl::SplitCommandLine(line)) {
            MatchOption(word, L"ini");
            ReadOptionValue(word, L"ini");
        }
        // Fresh options for each line, so nothing set by one line reaches the next. The two Build
        // calls then turn what was parsed back into text.
        TCvOptions options;
        ParseOptions(options, line);
        BuildOptions(options, true);
        BuildArgumentLine(options);
    }
}

void ReadDates(const std::string& bytes, const std::wstring&) {
    for (const std::wstring& line : fuzz::Lines(bytes)) {
        rtl::TDateTime value{};
        // The Try forms come first because StrToDate leaves the loop by exception at a line it
        // refuses.
        rtl::TryStrToDate(line, value);
        rtl::TryStrToDateTime(line, value);
        rtl::StrToDate(line);  // may refuse with EConvertError
    }
}

void ReadPlaceholders(const std::string& bytes, const std::wstring&) {
    for (const std::wstring& line : fuzz::Lines(bytes)) {
        ReplaceDatePlaceholders(line, 3);
        ReplaceDatePlaceholders(line, 0);
        ReplaceFolderPlaceholders(line);
        GetPathBeforePlaceholder(line);
        GetEnvVarPlaceholderValue(line);
        RemoveDots(line);
    }
}

// The file is what a server sends: all of it at once, then the connection ends. The client must
// end with a result or a clear error, whatever comes.
void ReadSmtpReplies(const std::string& bytes, const std::wstring& work) {
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // The port stays 0, so bind lets the system pick a free one and runs side by side do not
    // collide.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    // The calls run left to right and stop at the first failure. getsockname overwrites address
    // with the port that was picked. The throw comes before the thread starts, since destroying a
    // joinable std::thread would end the process.
    if (listener == INVALID_SOCKET || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 1) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw rtl::Exception(L"no loopback listener");
    // The thread uses listener and bytes by reference, so both must outlive the join at the end.
    std::thread peer([&] {
        SOCKET conn = accept(listener, nullptr, nullptr);
        if (conn == INVALID_SOCKET) return;
        send(conn, bytes.data(), static_cast<int>(bytes.size()), 0);
        // Ends only the sending side. Closing at once with unread commands waiting could reset the
        // connection and cost the client replies it had not read yet.
        shutdown(conn, SD_SEND);
        char buffer[4096];
        // Limits each wait in recv to five seconds, so a client that stays silent cannot hold the
        // thread, and with it the join.
        DWORD ms = 5000;
        setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
        while (recv(conn, buffer, sizeof buffer, 0) > 0) {
        }
        closesocket(conn);
    });
    smtp::SmtpSettings settings;
    settings.host = L"127.0.0.1";
    settings.port = ntohs(address.sin_port);
    settings.connectTimeoutMs = 5000;
    settings.readTimeoutMs = 2000;
    smtp::SmtpLog log;
    log.Open(work + L"\\smtp.log");
    // The inner try lets Close run after a failed Open, Login or Send; the outer one takes what
    // the constructor or Close throws.
    try {
        smtp::SmtpClient client(settings, nullptr, log);
        try {
            client.Open();
            client.Login("user", "password");
            client.Send("a@example.com", {"b@example.com", "c@example.com"}, "Subject: x\r\n\r\nbody\r\n",
                        [](const std::string&, const smtp::SmtpReply&) { return true; }, nullptr);
        } catch (const rtl::Exception&) {
        }
        client.Close();
    } catch (const rtl::Exception&) {
    }
    // Must come before the join: if the client never connected, the thread still waits in accept,
    // and closing the listener makes that call fail so that the thread ends.
    closesocket(listener);
    peer.join();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    WSADATA wsa;
    // Winsock must be started before the first socket call, which ReadSmtpReplies makes.
    WSAStartup(MAKEWORD(2, 2), &wsa);
    return fuzz::Main(argc, argv,
                      {{L".svg", ReadSvg},
                       {L".mo", ReadMo},
                       {L".zip", ReadZip},
                       {L".ini", ReadIni},
                       {L".aes", ReadAes},
                       {L".setting-strings", ReadSettingStrings},
                       {L".cmdline", ReadCommandLines},
                       {L".dates", ReadDates},
                       {L".placeholders", ReadPlaceholders},
                       {L".smtp", ReadSmtpReplies}});
}
