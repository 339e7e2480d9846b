// A command-line program for the host tests of the zip reader: it lists an archive that another
// tool made, extracts every entry and compares it with what it extracted.
// Usage: readside_zipread_tool ARCHIVE PASSWORD(hex or -) OUTDIR [by-name]
// Prints "N count" (or "D <code hex>" when the directory cannot be read), then for entry i
// "E i <name>\t<result>" with result "ok" or the ZipError in hex; entry i goes to OUTDIR\i.bin,
// or with "by-name" to OUTDIR\<its name>, folders made as needed.
// With OUTDIR "-" every entry goes through ExtractToStream into a stream that keeps nothing:
// "E i <name>\t<size> <crc hex>" (entries of several GiB without the disk space).
#include <windows.h>
#include <zlib.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "suite/fileengine/readside/unpack/ZipRead.h"
#include "tests/support/TestSupport.h"

namespace {

std::string FromHex(const std::wstring& hex) {
    if (hex == L"-") return {};
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::string Hex(std::uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X", code);
    return text;
}

// Counts what is written and its CRC-32; keeps nothing.
class CountingSink : public rtl::Stream {
public:
    std::size_t Read(void*, std::size_t) override { return 0; }
    std::size_t Write(const void* buffer, std::size_t count) override {
        crc = static_cast<std::uint32_t>(crc32(crc, static_cast<const Bytef*>(buffer), static_cast<uInt>(count)));
        size += static_cast<std::int64_t>(count);
        return count;
    }
    std::int64_t Seek(std::int64_t, rtl::SeekOrigin) override { return size; }
    std::int64_t Size() override { return size; }
    std::int64_t size = 0;
    std::uint32_t crc = 0;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4 && !(argc == 5 && std::wstring(argv[4]) == L"by-name")) return 2;
    const bool byName = argc == 5;
    try {
        TZipRead reader(argv[1], FromHex(argv[2]), 0, 0);
        try {
            reader.ReadDirectory();
        } catch (const EZipError& e) {
            std::printf("D %s\n", Hex(e.ZipError()).c_str());
            return 0;
        }
        std::printf("N %zu\n", reader.Directory().size());
        for (std::size_t i = 0; i < reader.Directory().size(); ++i) {
            const int index = static_cast<int>(i);
            const std::wstring dest =
                std::wstring(argv[3]) + L"\\" + (byName ? reader.Filename(index) : std::to_wstring(i) + L".bin");
            if (byName) {
                for (std::size_t at = dest.find(L'\\', std::wcslen(argv[3]) + 1); at != std::wstring::npos;
                     at = dest.find(L'\\', at + 1))
                    CreateDirectoryW(dest.substr(0, at).c_str(), nullptr);
                if (dest.back() == L'\\') {
                    std::printf("E %zu %s\tfolder\n", i, test::Narrow(reader.Filename(index)).c_str());
                    continue;
                }
            }
            std::string result = "ok";
            if (std::wstring(argv[3]) == L"-") {
                CountingSink sink;
                try {
                    reader.ExtractToStream(reader.Filename(index), sink);
                    result = std::to_string(sink.size) + " " + Hex(sink.crc);
                } catch (const EZipError& e) {
                    result = Hex(e.ZipError());
                }
                std::printf("E %zu %s\t%s\n", i, test::Narrow(reader.Filename(index)).c_str(), result.c_str());
                continue;
            }
            try {
                reader.ExtractToFile(index, dest, false);
                reader.CompareToFile(index, dest);
            } catch (const EZipError& e) {
                result = Hex(e.ZipError());
            }
            std::printf("E %zu %s\t%s\n", i, test::Narrow(reader.Filename(index)).c_str(), result.c_str());
        }
    } catch (const EZipError& e) {
        std::printf("D %s\n", Hex(e.ZipError()).c_str());
    }
    return 0;
}
