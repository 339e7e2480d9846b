/*
 * Feeds corpus files and mutated copies of them to the readers, one case after another in a single
 * process. Main picks a file's readers by the end of its name and passes each input to RunCase,
 * which turns a return or an exception into pass or fail. The operator new and delete at the end
 * count memory in shared atomics, and RunCase switches the limit on only around the reader. A
 * watchdog thread watches the running case's start time and ends the process when it takes too
 * long.
 */
#include "tests/platform/fuzz/FuzzDriver.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <random>
#include <string_view>
#include <thread>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/text/Unicode.h"
#include "platform/win32/Handles.h"

namespace fuzz {
namespace {

constexpr int kCaseLimitSeconds = 60;

// What one case may hold at once. A reader that believes a count read from its file and allocates
// for it is a finding named by its case, not a tool that takes the machine's memory until it
// stalls. Counted in operator new (below), which every container of the readers goes through.
constexpr std::size_t kCaseMemoryLimit = std::size_t{512} << 20;
// Bytes the whole process now holds through operator new, headers left out. caseBase is this count
// when the case began, so what the driver already holds is not charged to the reader.
std::atomic<std::size_t> held{0};
std::atomic<std::size_t> caseBase{0};
std::atomic<bool> limiting{false};
// Stays set for the rest of the case once an allocation was refused, so that a reader which
// swallows the bad_alloc still fails.
std::atomic<bool> overLimit{false};

// Each block carries its size in front, so that freeing it can count it off.
constexpr std::size_t kHeader = 16;

// Adds the size first and takes it back on refusal, so threads allocating together see each
// other's share. With caseBase at 10 MiB, a request that brings held to 522 MiB passes and one
// byte more is refused.
void* Allocate(std::size_t size) {
    const std::size_t now = held.fetch_add(size) + size;
    if (limiting && now - caseBase > kCaseMemoryLimit) {
        held -= size;
        overLimit = true;
        return nullptr;
    }
    // malloc, since new would call this function again. The header also makes a request for 0
    // bytes a real block with an address of its own.
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block) {
        held -= size;
        return nullptr;
    }
    *reinterpret_cast<std::size_t*>(block) = size;
    return block + kHeader;
}

// Takes only pointers from Allocate: it reads the size kHeader bytes in front and gives free the
// address malloc returned.
void Free(void* p) {
    if (!p) return;
    auto* block = static_cast<unsigned char*>(p) - kHeader;
    held -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}

std::string ReadAll(const std::wstring& path) {
    std::string bytes;
    w32::FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    return bytes;
}

// The folder must be a full path with backslashes, as the prefix added here switches off the usual
// path parsing. That is what lets paths over MAX_PATH and reserved names like CON be deleted. The
// recursion passes plain paths because each call adds the prefix itself.
void RemoveTree(const std::wstring& dir) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((L"\\\\?\\" + dir + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = dir + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                // DeleteFileW refuses a read-only file.
                SetFileAttributesW((L"\\\\?\\" + path).c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW((L"\\\\?\\" + path).c_str());
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW((L"\\\\?\\" + dir).c_str());
}

// Changes that reach the readers' corners: numbers at the ends of their range, counts far beyond
// what a file holds, long names and paths, repeated pieces, flipped and dropped bytes.
std::string Mutate(const std::string& input, std::mt19937& random) {
    static const std::string longName(300, 'n');
    static const std::string longPath = "C:\\" + std::string(120, 'p') + "\\" + std::string(120, 'q') + "\\" +
                                        std::string(120, 'r');
    static const std::string tokens[] = {"1e300", "-1e300", "999999", "0", "-1", "NaN", "2147483647", "-2147483648",
                                         "4294967295", "9223372036854775807", "=", "\r\n", "[", "]", "%", "%date%",
                                         "\"", "/", "\\", "..\\", ":", "CON", longName, longPath,
                                         std::string("\xFF\xFF\xFF\x7F", 4), std::string("\0\0\0\0", 4)};
    std::string s = input;
    const int edits = 1 + static_cast<int>(random() % 4);
    // Stops once erasures have emptied the string, since random() % 0 is undefined; an empty input
    // comes back unchanged.
    for (int i = 0; i < edits && !s.empty(); ++i) {
        const std::size_t at = random() % s.size();
        switch (random() % 5) {
        case 0: s[at] = static_cast<char>(random()); break;
        case 1: s.insert(at, tokens[random() % std::size(tokens)]); break;
        case 2: s.erase(at, 1 + random() % 8); break;
        case 3: {  // a piece repeated many times
            const std::string piece = s.substr(at, 1 + random() % 16);
            std::string copies;
            // At most 199 copies of 16 bytes, 3184 in all; a draw of 0 leaves the string as it
            // was.
            for (int n = static_cast<int>(random() % 200); n > 0; --n) copies += piece;
            s.insert(at, copies);
            break;
        }
        default: s[at] = static_cast<char>(s[at] ^ (1 << (random() % 8)));
        }
    }
    return s;
}

// One case; false when the reader failed in a way it must not.
bool RunCase(const Reader& reader, const std::string& bytes, const std::wstring& work) {
    CreateDirectoryW(work.c_str(), nullptr);
    bool ok = true;
    overLimit = false;
    caseBase = held.load();
    // Switched on last, when overLimit and caseBase already hold this case's values.
    limiting = true;
    try {
        reader.read(bytes, work);
    } catch (const std::bad_alloc& e) {
        // Over the case's limit: reported below.
        if (!overLimit) {
            std::fprintf(stderr, "  let out: %s\n", e.what());
            ok = false;
        }
    } catch (const rtl::Exception&) {
        // refused with a clear error
    } catch (const std::exception& e) {
        std::fprintf(stderr, "  let out: %s\n", e.what());
        ok = false;
    } catch (...) {
        std::fprintf(stderr, "  let out an unknown exception\n");
        ok = false;
    }
    // Off before the reporting and clean-up, whose own strings must not be refused.
    limiting = false;
    if (overLimit) {
        std::fprintf(stderr, "  went over its memory limit of %zu MiB\n", kCaseMemoryLimit >> 20);
        ok = false;
    }
    RemoveTree(work);
    return ok;
}

}  // namespace

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    w32::FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    if (file) ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// A final line break adds no empty line, while an empty line in between is kept: "a\r\n\r\nb\n"
// gives "a", "" and "b".
std::vector<std::wstring> Lines(const std::string& bytes) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(rtl::Utf8ToWide(line));
        start = end + 1;
    }
    return lines;
}

int Main(int argc, wchar_t** argv, const std::vector<Reader>& readers) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %ls FOLDER [--mutations N] [--seed S]\n", argv[0]);
        return 2;
    }
    const std::wstring folder = argv[1];
    int mutations = 0;
    unsigned seed = 1;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::wstring_view option = argv[i];
        if (option == L"--mutations") mutations = _wtoi(argv[i + 1]);
        else if (option == L"--seed") seed = static_cast<unsigned>(_wtoi(argv[i + 1]));
        else return 2;
    }
    WIN32_FIND_DATAW data;
    w32::FindHandle find(FindFirstFileW((folder + L"\\*").c_str(), &data));
    if (!find) {
        std::fprintf(stderr, "fuzz: no folder %ls\n", folder.c_str());
        return 2;
    }
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    const std::wstring work = std::wstring(temp) + L"fuzz-" + std::to_wstring(GetCurrentProcessId());

    // A case that does not end is a hang: named, and the tool ends.
    std::atomic<long long> caseStarted{0};
    std::wstring current;
    std::atomic<bool> finished{false};
    std::thread watchdog([&] {
        while (!finished) {
            Sleep(500);
            const long long started = caseStarted.load();
            // A start time of 0 means that no case is running.
            if (started && GetTickCount64() - static_cast<unsigned long long>(started) > kCaseLimitSeconds * 1000ull) {
                std::fprintf(stderr, "fuzz: %ls did not end within %d s (seed %u)\n", current.c_str(), kCaseLimitSeconds, seed);
                std::fflush(nullptr);
                // _Exit runs no destructors or exit handlers, which would meet the reader still at
                // work; it need not flush the streams, hence the call before it.
                std::_Exit(3);
            }
        }
    });

    // One generator serves the whole run, so a mutation depends on the seed and on every draw
    // before it: repeating a failure takes the same folder and options, not just the seed.
    std::mt19937 random(seed);
    int cases = 0, failed = 0;
    double slowest = 0;
    std::wstring slowestName;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const std::wstring name = data.cFileName;
        for (const Reader& reader : readers) {
            if (!name.ends_with(reader.kind)) continue;
            const std::string input = ReadAll(folder + L"\\" + name);
            for (int m = 0; m <= mutations; ++m) {
                const std::string bytes = m == 0 ? input : Mutate(input, random);
                // Set before caseStarted, so that the name is in place once the watchdog sees a
                // nonzero time.
                current = name + L" (" + reader.kind + L", mutation " + std::to_wstring(m) + L")";
                const auto start = std::chrono::steady_clock::now();
                caseStarted = static_cast<long long>(GetTickCount64());
                const bool ok = RunCase(reader, bytes, work);
                caseStarted = 0;
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                if (seconds > slowest) slowest = seconds, slowestName = current;
                ++cases;
                if (!ok) {
                    ++failed;
                    std::fprintf(stderr, "fuzz: %ls failed (seed %u)\n", current.c_str(), seed);
                }
            }
        }
    } while (FindNextFileW(find.Get(), &data));
    // Must come before join, which waits for the watchdog's loop to end.
    finished = true;
    watchdog.join();
    std::printf("fuzz: %d cases, %d failed, slowest %.3f s (%ls)\n", cases, failed, slowest, slowestName.c_str());
    return failed == 0 && cases > 0 ? 0 : 1;
}

}  // namespace fuzz

// Replaced for the whole program; the array forms call it by default, so new char[] is counted as
// well.
void* operator new(std::size_t size) {
    if (void* p = fuzz::Allocate(size)) return p;
    throw std::bad_alloc();
}

// Both forms must go with the operator new above: its pointers lie behind a header, so the default
// delete could not free them.
void operator delete(void* p) noexcept { fuzz::Free(p); }
void operator delete(void* p, std::size_t) noexcept { fuzz::Free(p); }
