// A command-line program for the host tests of the copy engine: it runs gzip and copy jobs on
// files that Python prepares and checks with independent tools (gzip, zlib, cryptography).
// Usage: fileengine_copy_tool LISTFILE
// Each line of LISTFILE is one job; the answer for line N is printed as "R N ...".
//   gzip SRC DEST LEVEL(0-3) NAME|- [PASSWORD-HEX MODE] -> result code, ratio, CRC-32
//   gzip-over ...                                            -> the same, replacing an existing DEST
//   copy SRC DEST OVERWRITE(0/1) SHELL(0/1)                 -> result code
//   acp                                                      -> the ANSI code page
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/runtime/threads/Thread.h"
#include "suite/fileengine/crypto/AesLib.h"
#include "suite/fileengine/gzip/GZipThread.h"
#include "tests/support/TestSupport.h"

namespace {

std::string FromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// Names may hold any character: the list file is UTF-8 and "%20" stands for a space.
std::wstring Arg(const std::string& text) {
    std::string s;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, "%20") == 0) {
            s += ' ';
            i += 2;
        } else {
            s += text[i];
        }
    }
    return test::Widen(s);
}

std::string GzipJob(std::istringstream& line, bool overwrite) {
    std::string src, dst, name, password;
    int level = 2, mode = 0;
    line >> src >> dst >> level >> name >> password >> mode;
    std::unique_ptr<TEncryption> cipher;
    if (!password.empty()) cipher = std::make_unique<TEncryption>(FromHex(password), mode, 0);
    TGZipThread gz(Arg(src), Arg(dst), cipher.get(), 262144);
    gz.SetCompressionLevel(static_cast<TZCompressionLevel>(level));
    gz.SetOverwrite(overwrite);
    if (name != "-") gz.SetFilename(Arg(name == "--" ? "" : name));
    gz.Start();
    rtl::PollUntilDone(gz, 10);
    char out[64];
    std::snprintf(out, sizeof out, "%d %d %u", gz.ErrorCode(), gz.Ratio(), gz.Crc());
    return out;
}

std::string CopyJob(std::istringstream& line) {
    std::string src, dst;
    int overwrite = 0, shell = 0;
    line >> src >> dst >> overwrite >> shell;
    TCopyThread copy(Arg(src), Arg(dst), 262144);
    copy.SetOverwrite(overwrite != 0);
    if (shell) copy.SetShellCopy(scmCopy | scmQuiet);
    copy.Start();
    rtl::PollUntilDone(copy, 10);
    return std::to_string(copy.ErrorCode());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    std::ifstream list(argv[1]);
    std::string text;
    int number = 0;
    while (std::getline(list, text)) {
        if (text.empty()) continue;
        ++number;
        std::istringstream line(text);
        std::string op;
        line >> op;
        std::string answer = op == "gzip" || op == "gzip-over" ? GzipJob(line, op == "gzip-over")
                             : op == "copy"                    ? CopyJob(line)
                             : op == "acp"                     ? std::to_string(GetACP())
                                                               : "?";
        std::printf("R %d %s\n", number, answer.c_str());
        std::fflush(stdout);
    }
    return 0;
}
