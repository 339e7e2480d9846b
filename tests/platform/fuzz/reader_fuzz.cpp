// Feeds every file of a folder, and mutations of it, to the reader its extension names:
// ".svg" to the icon renderer (read, then drawn at two sizes), ".mo" to the catalogue reader.
// A reader may refuse an input; it must not crash, hang, or let any other exception out.
// Exit code 0 when every case came through, 1 when one did not, 2 for a bad command line.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/i18n/MoCatalog.h"
#include "platform/runtime/Exceptions.h"
#include "platform/svg/Svg.h"
#include "platform/win32/Handles.h"

namespace {

std::string ReadAll(const std::wstring& path) {
    std::string bytes;
    w32::FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    return bytes;
}

// One case; false when the reader failed in a way it must not.
bool RunSvg(const std::string& bytes) {
    svg::Document doc;
    try {
        doc = svg::Document::Parse(bytes);
    } catch (const rtl::EConvertError&) {
        return true;  // refused: the caller keeps its built-in picture
    } catch (const std::exception& e) {
        std::fprintf(stderr, "  parse let out: %s\n", e.what());
        return false;
    }
    try {
        doc.Render(16, 16);
        doc.Render(48, 48);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "  drawing let out: %s\n", e.what());
        return false;
    }
    return true;
}

bool RunMo(const std::string& bytes) {
    try {
        i18n::MoCatalog catalog;
        catalog.LoadFromBytes(bytes);
        catalog.Find(L"OK");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "  catalogue let out: %s\n", e.what());
        return false;
    }
    return true;
}

// Changes that reach the readers' corners: numbers at the ends of their range, repeated
// pieces, flipped and dropped bytes.
std::string Mutate(const std::string& input, std::mt19937& random) {
    static const char* const tokens[] = {"1e300", "-1e300", "1e-300", "999999", "1e-200", "0", "-0", "NaN",
                                         "url(#a) ", "scale(1e6) ", "\xFF\xFF\xFF\x7F", "\0\0\0\0"};
    std::string s = input;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < edits && !s.empty(); ++i) {
        const std::size_t at = random() % s.size();
        switch (random() % 5) {
        case 0: s[at] = static_cast<char>(random()); break;
        case 1: s.insert(at, tokens[random() % std::size(tokens)]); break;
        case 2: s.erase(at, 1 + random() % 8); break;
        case 3: {  // a piece repeated many times
            const std::string piece = s.substr(at, 1 + random() % 16);
            std::string copies;
            for (int n = static_cast<int>(random() % 200); n > 0; --n) copies += piece;
            s.insert(at, copies);
            break;
        }
        default: s[at] = static_cast<char>(s[at] ^ (1 << (random() % 8)));
        }
    }
    return s;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: reader_fuzz FOLDER [--mutations N] [--seed S]\n");
        return 2;
    }
    std::wstring folder = argv[1];
    int mutations = 0;
    unsigned seed = 1;
    for (int i = 2; i + 1 < argc; i += 2) {
        std::wstring_view option = argv[i];
        if (option == L"--mutations") mutations = _wtoi(argv[i + 1]);
        else if (option == L"--seed") seed = static_cast<unsigned>(_wtoi(argv[i + 1]));
        else return 2;
    }
    WIN32_FIND_DATAW data;
    w32::FindHandle find(FindFirstFileW((folder + L"\\*").c_str(), &data));
    if (!find) {
        std::fprintf(stderr, "reader_fuzz: no folder %ls\n", folder.c_str());
        return 2;
    }
    std::mt19937 random(seed);
    int cases = 0, failed = 0;
    double slowest = 0;
    std::wstring slowestName;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const std::wstring name = data.cFileName;
        const bool isSvg = name.ends_with(L".svg"), isMo = name.ends_with(L".mo");
        if (!isSvg && !isMo) continue;
        const std::string input = ReadAll(folder + L"\\" + name);
        for (int m = 0; m <= mutations; ++m) {
            const std::string bytes = m == 0 ? input : Mutate(input, random);
            const auto start = std::chrono::steady_clock::now();
            const bool ok = isSvg ? RunSvg(bytes) : RunMo(bytes);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (seconds > slowest) slowest = seconds, slowestName = name;
            ++cases;
            if (!ok) {
                ++failed;
                std::fprintf(stderr, "reader_fuzz: %ls, mutation %d (seed %u) failed\n", name.c_str(), m, seed);
            }
        }
    } while (FindNextFileW(find.Get(), &data));
    std::printf("reader_fuzz: %d cases, %d failed, slowest %.3f s (%ls)\n", cases, failed, slowest,
                slowestName.c_str());
    return failed == 0 && cases > 0 ? 0 : 1;
}
