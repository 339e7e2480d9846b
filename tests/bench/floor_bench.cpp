// The platform's floor for the copy engine's and the zip writer's work: the plainest
// single-thread Win32 loops doing the same work, measured inside the process like ours.
//   floor_bench copy SRCDIR DESTDIR     -> "floor-copy-seconds S": every file of SRCDIR copied with
//       FindFirstFileW, CreateFileW, ReadFile, WriteFile (64 KiB), SetFileTime, CloseHandle
//   floor_bench bigcopy SRC DEST PASSES -> "floor-bigcopy-seconds S": one file in 1 MiB blocks, best pass
//   floor_bench zip SRCDIR              -> "floor-zip-seconds S": every file of the tree read and
//       deflated (raw, default level) into memory, nothing written
// Ends with 1 when a file cannot be read or written.
#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include "tests/bench/BenchClock.h"

namespace {

bool CopyOne(const std::wstring& from, const std::wstring& to, const WIN32_FIND_DATAW& data,
             std::vector<char>& buffer) {
    HANDLE in = CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    HANDLE out = CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    bool ok = out != INVALID_HANDLE_VALUE;
    DWORD got = 0, put = 0;
    while (ok && ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got > 0)
        ok = WriteFile(out, buffer.data(), got, &put, nullptr) && put == got;
    if (ok) ok = SetFileTime(out, &data.ftCreationTime, &data.ftLastAccessTime, &data.ftLastWriteTime);
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    CloseHandle(in);
    return ok;
}

bool CopyFolder(const std::wstring& src, const std::wstring& dst) {
    std::vector<char> buffer(65536);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((src + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ok = CopyOne(src + L"\\" + data.cFileName, dst + L"\\" + data.cFileName, data, buffer);
    } while (ok && FindNextFileW(find, &data));
    FindClose(find);
    return ok;
}

double BigCopy(const std::wstring& src, const std::wstring& dst, int passes) {
    std::vector<char> buffer(1 << 20);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(src.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return -1;
    FindClose(find);
    double best = 1e30;
    for (int i = 0; i < passes; ++i) {
        DeleteFileW(dst.c_str());
        double start = Now();
        if (!CopyOne(src, dst, data, buffer)) return -1;
        best = std::min(best, Now() - start);
    }
    return best;
}

bool DeflateTree(const std::wstring& dir, std::vector<unsigned char>& in, std::vector<unsigned char>& out) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring path = dir + L"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ok = DeflateTree(path, in, out);
            continue;
        }
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        z_stream z{};
        deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        DWORD got = 0;
        int flush = Z_NO_FLUSH;
        while (flush != Z_FINISH) {
            ok = ReadFile(file, in.data(), static_cast<DWORD>(in.size()), &got, nullptr);
            if (!ok) break;
            flush = got < in.size() ? Z_FINISH : Z_NO_FLUSH;
            z.next_in = in.data();
            z.avail_in = got;
            do {
                z.next_out = out.data();
                z.avail_out = static_cast<uInt>(out.size());
                deflate(&z, flush);
            } while (z.avail_out == 0);
        }
        deflateEnd(&z);
        CloseHandle(file);
    } while (ok && FindNextFileW(find, &data));
    FindClose(find);
    return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    const std::wstring mode = argv[1], src = argv[2];
    double seconds = -1;
    if (mode == L"copy" && argc > 3) {
        double start = Now();
        if (CopyFolder(src, argv[3])) seconds = Now() - start;
        std::printf("floor-copy-seconds %.4f\n", seconds);
    } else if (mode == L"bigcopy" && argc > 3) {
        seconds = BigCopy(src, argv[3], argc > 4 ? _wtoi(argv[4]) : 1);
        std::printf("floor-bigcopy-seconds %.4f\n", seconds);
    } else if (mode == L"zip") {
        std::vector<unsigned char> in(1 << 16), out(1 << 16);
        double start = Now();
        if (DeflateTree(src, in, out)) seconds = Now() - start;
        std::printf("floor-zip-seconds %.4f\n", seconds);
    } else {
        return 2;
    }
    return seconds < 0 ? 1 : 0;
}
