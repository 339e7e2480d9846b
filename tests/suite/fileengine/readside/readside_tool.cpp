// A command-line program for the host tests of the read side: the combined copy thread from a
// file or from a device stream (fed from a file in pieces), and the unpacking threads, on files
// that Python prepares and checks with independent tools (gzip, zipfile, 7-Zip, cryptography).
// Usage: readside_tool LISTFILE
// Each line is one job; the answer for line N is printed as "R N <result code>".
//   copy SRC DEST OPTIONS [PASSWORD-HEX MODE]          file source
//   device SRC DEST OPTIONS NAME REPORTED MAXREAD       device source (REPORTED -1: the real size)
//   gunzip|unzip|decrypt SRC DEST [PASSWORD-HEX]
// OPTIONS: letters c compress, z zip, v verify, o overwrite, t time stamp, a attributes, "-" none.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/runtime/threads/Thread.h"
#include "suite/fileengine/crypto/AesLib.h"
#include "suite/fileengine/readside/copy/WinCopyThread.h"
#include "suite/fileengine/readside/unpack/UnpackThreads.h"
#include "tests/suite/fileengine/readside/DeviceStreamDouble.h"
#include "tests/support/TestSupport.h"

namespace {

std::string FromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

TCopyOptions Options(const std::string& letters) {
    TCopyOptions set = 0;
    for (char c : letters) {
        if (c == 'c') set |= 1u << coCompress;
        if (c == 'z') set |= 1u << coZipCompress;
        if (c == 'v') set |= 1u << coVerify;
        if (c == 'o') set |= 1u << coOverwrite;
        if (c == 't') set |= 1u << coTimeStamp;
        if (c == 'a') set |= 1u << coAttributes;
    }
    return set;
}

std::unique_ptr<TEncryption> Cipher(const std::string& hex, int mode) {
    if (hex.empty() || hex == "-") return nullptr;
    return std::make_unique<TEncryption>(FromHex(hex), mode, 0);
}

template <class Worker>
std::string Run(Worker& worker) {
    worker.Start();
    rtl::PollUntilDone(worker, 1);
    return std::to_string(worker.ErrorCode());
}

std::string CopyJob(std::istringstream& line) {
    std::string src, dst, options, password;
    int mode = 0;
    line >> src >> dst >> options >> password >> mode;
    auto cipher = Cipher(password, mode);
    TWinCopyThread copy(test::Widen(src), test::Widen(dst), cipher.get(), Options(options), true, 262144);
    return Run(copy);
}

std::string DeviceJob(std::istringstream& line) {
    std::string src, dst, options, name;
    long long reported = -1;
    std::size_t maxRead = 0;
    line >> src >> dst >> options >> name >> reported >> maxRead;
    const std::string bytes = test::ReadFileBytes(test::Widen(src));
    test::DeviceStreamDouble stream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    if (maxRead) stream.maxRead = maxRead;
    TFileData file = test::MakeDeviceFile(stream, test::Widen(name),
                                          reported < 0 ? static_cast<std::int64_t>(bytes.size()) : reported, 0x10000);
    TWinCopyThread copy(file, test::Widen(dst), nullptr, Options(options), true);
    return Run(copy);
}

std::string UnpackJob(const std::string& op, std::istringstream& line) {
    std::string src, dst, password;
    line >> src >> dst >> password;
    auto cipher = Cipher(password, 0);
    const std::wstring s = test::Widen(src), d = test::Widen(dst);
    if (op == "gunzip") {
        TGUnZipThread t(s, d, cipher.get(), true, 65536);
        return Run(t);
    }
    if (op == "unzip") {
        TUnZipThread t(s, d, cipher.get(), true, 65536);
        return Run(t);
    }
    TDecryptThread t(s, d, cipher.get(), true, 65536);
    return Run(t);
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
        std::string answer = op == "copy" ? CopyJob(line) : op == "device" ? DeviceJob(line) : UnpackJob(op, line);
        std::printf("R %d %s\n", number, answer.c_str());
        std::fflush(stdout);
    }
    return 0;
}
