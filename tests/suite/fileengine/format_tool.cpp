// A command-line program for the host tests: it runs the file engine's formats on files that
// Python prepares and checks with its own implementations (hashlib, hmac, cryptography, zlib).
// Usage: fileengine_format_tool aes|zlib|setting LISTFILE
// Each line of LISTFILE is one job; the answer for line N is printed as "R N ...".
#include <windows.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "suite/fileengine/crypto/AesLib.h"
#include "suite/fileengine/crypto/SettingsCipher.h"
#include "suite/fileengine/streams/ZlibStreams.h"
#include "tests/support/TestSupport.h"

namespace {

using Data = std::vector<std::uint8_t>;

std::string FromHex(const std::string& hex) {
    if (hex == "-") return {};
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::string ToHex(const std::string& bytes) {
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (unsigned char c : bytes) {
        s += d[c >> 4];
        s += d[c & 15];
    }
    return s.empty() ? "-" : s;
}

Data ReadData(const std::string& path) {
    std::string bytes = test::ReadFileBytes(test::Widen(path));
    return Data(bytes.begin(), bytes.end());
}

void WriteData(const std::string& path, const Data& data) {
    test::WriteFileBytes(test::Widen(path), std::string(data.begin(), data.end()));
}

// encrypt MODE PWHEX IN OUT BUFSIZE -> result
// decrypt MODE PWHEX IN OUT|- SLENGTH|- BUFSIZE -> result, bytes written
std::string AesJob(std::istringstream& line) {
    std::string op, password, in, out, length;
    int mode, bufSize;
    line >> op >> mode >> password >> in >> out;
    rtl::MemoryStream source(ReadData(in)), dest;
    if (op == "encrypt") {
        line >> bufSize;
        TEncryption sized(FromHex(password), mode, bufSize);
        TOpResult result = sized.EncryptStreamEx(source, dest, false);
        WriteData(out, dest.Data());
        return std::to_string(result);
    }
    line >> length >> bufSize;
    TEncryption sized(FromHex(password), mode, bufSize);
    std::int64_t slength = length == "-" ? source.Size() : std::stoll(length);
    TOpResult result = sized.DecryptStreamEx(source, out == "-" ? nullptr : &dest, slength, false);
    if (out != "-") WriteData(out, dest.Data());
    return std::to_string(result) + " " + std::to_string(dest.Size());
}

// compress LEVEL(0-3) WBITS IN OUT CHUNK -> ok, the uncompressed count
// decompress WBITS IN OUT LIMIT -> source position afterwards, bytes delivered
std::string ZlibJob(std::istringstream& line) {
    std::string op, in, out;
    line >> op;
    if (op == "compress") {
        int level, bits;
        std::size_t chunk;
        line >> level >> bits >> in >> out >> chunk;
        Data plain = ReadData(in);
        rtl::MemoryStream dest;
        TZCompressionStream z(dest, static_cast<TZCompressionLevel>(level), bits);
        for (std::size_t at = 0; at < plain.size(); at += chunk) z.Write(plain.data() + at, std::min(chunk, plain.size() - at));
        std::int64_t count = z.Position();
        z.Finish();
        WriteData(out, dest.Data());
        return "ok " + std::to_string(count);
    }
    int bits;
    std::int64_t limit;
    line >> bits >> in >> out >> limit;
    rtl::MemoryStream source(ReadData(in));
    TZDecompressionStream z(source, limit, bits);
    Data plain, piece(4096);
    for (;;) {
        std::size_t got = z.Read(piece.data(), piece.size());
        plain.insert(plain.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got));
        if (got < piece.size()) break;
    }
    WriteData(out, plain);
    return std::to_string(source.Position()) + " " + std::to_string(plain.size());
}

// makekey CONSTHEX XOR -> key hex
// encrypt KEYHEX|- TEXTHEX PAD HEX(0/1) -> stored text ("-" for empty)
// decrypt KEYHEX|- STORED HEX(0/1) -> 1/0, password hex
std::string SettingJob(std::istringstream& line) {
    std::string op, key, text;
    line >> op;
    if (op == "makekey") {
        int xorValue;
        line >> key >> xorValue;
        return ToHex(MakeSettingKey(key, static_cast<std::uint8_t>(xorValue)));
    }
    int hex;
    if (op == "encrypt") {
        int pad;
        line >> key >> text >> pad >> hex;
        std::string stored = EncryptSettingString(FromHex(key), FromHex(text), pad, hex != 0);
        return stored.empty() ? "-" : stored;
    }
    line >> key >> text >> hex;
    std::string password;
    bool ok = DecryptSettingStringEx(FromHex(key), text == "-" ? "" : text, hex != 0, password);
    return std::string(ok ? "1 " : "0 ") + ToHex(password);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fileengine_format_tool aes|zlib|setting LISTFILE\n");
        return 2;
    }
    std::wstring kind = argv[1];
    std::istringstream jobs(test::ReadFileBytes(argv[2]));
    std::string text;
    for (int number = 1; std::getline(jobs, text); ++number) {
        if (text.empty()) continue;
        std::istringstream line(text);
        std::string answer;
        try {
            answer = kind == L"aes" ? AesJob(line) : kind == L"zlib" ? ZlibJob(line) : SettingJob(line);
        } catch (const std::exception& e) {
            answer = std::string("exception ") + e.what();
        }
        std::printf("R %d %s\n", number, answer.c_str());
    }
    return 0;
}
