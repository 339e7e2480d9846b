// The platform's floor for the copy engine's and the zip writer's work: the plainest
// single-thread Win32 loops doing the same work, measured inside the process like ours.
//   floor_bench copy SRCDIR DESTDIR     -> "floor-copy-seconds S": every file of SRCDIR copied with
//       FindFirstFileW, CreateFileW, ReadFile, WriteFile (64 KiB), SetFileTime, CloseHandle
//   floor_bench bigcopy SRC DEST PASSES -> "floor-bigcopy-seconds S": one file in 1 MiB blocks, best pass
//   floor_bench zip SRCDIR              -> "floor-zip-seconds S": every file of the tree read and
//       deflated (raw, default level) into memory, nothing written
//   floor_bench unzip ARCHIVE DESTDIR   -> "floor-unzip-seconds S": every entry of a plain archive
//       (stored or deflated, no zip64, flat names) read, inflated with its CRC-32 and written with
//       CreateFileW, WriteFile (1 MiB), SetFileTime, CloseHandle
// Ends with 1 when a file cannot be read or written.
#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
#include "tests/bench/BenchClock.h"

namespace {

// Copies one file through the caller's buffer, whose size sets the block size: 64 KiB from
// CopyFolder, 1 MiB from BigCopy. The three times come from `data`, so the caller must pass the
// find record of this same file.
bool CopyOne(const std::wstring& from, const std::wstring& to, const WIN32_FIND_DATAW& data,
             std::vector<char>& buffer) {
    HANDLE in = CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    // CREATE_ALWAYS replaces an existing target, and share mode 0 keeps others from opening it
    // during the copy.
    HANDLE out = CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    bool ok = out != INVALID_HANDLE_VALUE;
    DWORD got = 0, put = 0;
    // A successful read of 0 bytes is the end of the file, so an empty source gives an empty
    // target. A write that takes fewer bytes than were read counts as a failure.
    while (ok && ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got > 0)
        ok = WriteFile(out, buffer.data(), got, &put, nullptr) && put == got;
    // The times are set after the last write and while the handle is still open, because a later
    // write would move the last-write time again.
    if (ok) ok = SetFileTime(out, &data.ftCreationTime, &data.ftLastAccessTime, &data.ftLastWriteTime);
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    CloseHandle(in);
    return ok;
}

// Copies the files directly in `src` and skips its subfolders. One buffer serves every file, and
// the first failed copy ends the walk with false.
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

// Returns the shortest pass in seconds, or -1 as soon as the source is not found or a copy fails.
double BigCopy(const std::wstring& src, const std::wstring& dst, int passes) {
    std::vector<char> buffer(1 << 20);
    WIN32_FIND_DATAW data;
    // The lookup is made once, only to get the file times that CopyOne needs.
    HANDLE find = FindFirstFileW(src.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return -1;
    FindClose(find);
    double best = 1e30;
    for (int i = 0; i < passes; ++i) {
        // The old target is removed before the clock starts, so each pass creates a new file and
        // the removal is not measured.
        DeleteFileW(dst.c_str());
        double start = Now();
        if (!CopyOne(src, dst, data, buffer)) return -1;
        best = std::min(best, Now() - start);
    }
    return best;
}

// Walks the tree depth first. The recursive calls can share `in` and `out` because a subfolder is
// entered only between files, when neither buffer holds anything still needed.
bool DeflateTree(const std::wstring& dir, std::vector<unsigned char>& in, std::vector<unsigned char>& out) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    do {
        std::wstring name = data.cFileName;
        // Without this test the walk would enter the same folder again without end. In a do-while
        // loop `continue` goes to the condition, so the next entry is still fetched.
        if (name == L"." || name == L"..") continue;
        std::wstring path = dir + L"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ok = DeflateTree(path, in, out);
            // The jump to the condition also tests `ok`, so a failure deep in the tree stops the
            // folders above it.
            continue;
        }
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        z_stream z{};
        // The negative window size selects raw deflate with a 32 KiB window, without the zlib
        // header and trailer.
        deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        DWORD got = 0;
        int flush = Z_NO_FLUSH;
        while (flush != Z_FINISH) {
            ok = ReadFile(file, in.data(), static_cast<DWORD>(in.size()), &got, nullptr);
            if (!ok) break;
            // A block that does not fill the buffer is the last. With the 65536-byte buffer a file
            // of 150000 bytes gives 65536, 65536 and 18928, and the third finishes the stream. A
            // file of exactly 131072 bytes needs a third read of 0 bytes to finish.
            flush = got < in.size() ? Z_FINISH : Z_NO_FLUSH;
            z.next_in = in.data();
            z.avail_in = got;
            do {
                // Each round overwrites the output of the one before, since only the compression
                // work is wanted. A completely filled buffer means deflate may hold more, so the
                // call is repeated until some room is left.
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

// Reads little-endian values byte by byte, so the fields need no alignment: 50 4b gives 0x4b50.
std::uint16_t Get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
// The upper half is widened to unsigned before the shift, which keeps a set top bit out of the
// sign of an int. The bytes 50 4b 05 06 give 0x06054b50.
std::uint32_t Get32(const unsigned char* p) { return Get16(p) | static_cast<std::uint32_t>(Get16(p + 2)) << 16; }

// Succeeds only if all `count` bytes arrive. It leaves the file position just behind them, which
// UnzipAll relies on after reading a local header.
bool ReadAt(HANDLE file, std::int64_t at, void* buffer, DWORD count) {
    LARGE_INTEGER pos;
    pos.QuadPart = at;
    DWORD got = 0;
    return SetFilePointerEx(file, pos, nullptr, FILE_BEGIN) && ReadFile(file, buffer, count, &got, nullptr) &&
           got == count;
}

// One entry whose data start at the file's position: inflated (or copied) block by block into `to`.
bool UnzipOne(HANDLE zip, const std::wstring& to, int method, std::uint32_t csize, std::uint32_t crc,
              const FILETIME& time, std::vector<unsigned char>& in, std::vector<unsigned char>& out) {
    HANDLE file = CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    z_stream z{};
    // Raw inflate, matching entries that carry no zlib header. Any other method number is treated
    // as stored.
    if (method == 8) inflateInit2(&z, -15);
    uLong sum = crc32(0, nullptr, 0);
    bool ok = true;
    DWORD got = 0, put = 0;
    // `csize` counts the compressed bytes still to read, so the loop never runs into the next
    // entry. With 1 MiB buffers, 2500000 bytes are read as 1048576, 1048576 and 402848. The
    // `continue` for stored data still passes through the subtraction.
    for (std::uint32_t left = csize; ok && left > 0; left -= got) {
        ok = ReadFile(zip, in.data(), static_cast<DWORD>(std::min<std::size_t>(left, in.size())), &got, nullptr) && got > 0;
        if (!ok) break;
        if (method != 8) {
            sum = crc32(sum, in.data(), got);
            ok = WriteFile(file, in.data(), got, &put, nullptr) && put == got;
            continue;
        }
        z.next_in = in.data();
        z.avail_in = got;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            const int result = inflate(&z, Z_NO_FLUSH);
            // Z_BUF_ERROR is no failure here: when the previous round exactly filled the output
            // and nothing is left to deliver, inflate reports it with no bytes made.
            ok = result == Z_OK || result == Z_STREAM_END || result == Z_BUF_ERROR;
            const DWORD made = static_cast<DWORD>(out.size() - z.avail_out);
            sum = crc32(sum, out.data(), made);
            if (ok && made) ok = WriteFile(file, out.data(), made, &put, nullptr) && put == made;
        } while (ok && z.avail_out == 0);
    }
    if (method == 8) inflateEnd(&z);
    // The checksum covers the uncompressed bytes and is compared once all are written. A mismatch
    // returns false but leaves the written file in place.
    if (ok) ok = sum == crc && SetFileTime(file, &time, &time, &time);
    CloseHandle(file);
    return ok;
}

// Finds the entries through the central directory at the end of the archive, then visits each
// local header for the position of its data.
bool UnzipAll(const std::wstring& archive, const std::wstring& dest) {
    HANDLE zip = CreateFileW(archive.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (zip == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    unsigned char end[22], local[30];
    // The end record is expected in the very last 22 bytes, so an archive with a trailing comment
    // is refused.
    bool ok = GetFileSizeEx(zip, &size) && size.QuadPart >= 22 && ReadAt(zip, size.QuadPart - 22, end, 22) &&
              Get32(end) == 0x06054b50;
    std::vector<unsigned char> dir(ok ? Get32(end + 12) : 0), in(1 << 20), out(1 << 20), name;
    if (ok) ok = ReadAt(zip, Get32(end + 16), dir.data(), static_cast<DWORD>(dir.size()));
    std::size_t at = 0;
    for (unsigned i = 0, n = ok ? Get16(end + 10) : 0; ok && i < n; ++i) {
        // The 46 fixed bytes must lie inside the directory before any field is read; the
        // variable-length name gets its own check below.
        ok = at + 46 <= dir.size() && Get32(&dir[at]) == 0x02014b50;
        if (!ok) break;
        const unsigned char* h = &dir[at];
        const std::size_t nameLength = Get16(h + 28);
        ok = at + 46 + nameLength <= dir.size() &&
             ReadAt(zip, Get32(h + 42), local, 30) && Get32(local) == 0x04034b50;
        if (!ok) break;
        const std::wstring entry(h + 46, h + 46 + nameLength);
        LARGE_INTEGER skip;
        // The lengths come from the local header because its extra field may differ from the
        // directory's. The position is already behind the 30 fixed bytes, so a name of 8 bytes
        // without extra data needs a skip of 8.
        skip.QuadPart = Get16(local + 26) + Get16(local + 28);
        FILETIME dosTime, time;
        ok = SetFilePointerEx(zip, skip, nullptr, FILE_CURRENT) &&
             DosDateTimeToFileTime(Get16(h + 14), Get16(h + 12), &dosTime) && LocalFileTimeToFileTime(&dosTime, &time);
        // Folder entries end in a slash and are passed over without creating anything. Sizes and
        // checksum are taken from the directory record.
        if (ok && entry.back() != L'/')
            ok = UnzipOne(zip, dest + L"\\" + entry, Get16(h + 10), Get32(h + 20), Get32(h + 16), time, in, out);
        // The next record follows the name, extra field and comment: a name of 8 with neither of
        // the others moves `at` by 54.
        at += 46 + nameLength + Get16(h + 30) + Get16(h + 32);
    }
    CloseHandle(zip);
    return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    const std::wstring mode = argv[1], src = argv[2];
    // Stays -1 unless the work succeeds, so a failed run prints -1.0000 and ends with 1. A wrong
    // mode or missing argument ends with 2.
    double seconds = -1;
    if (mode == L"copy" && argc > 3) {
        double start = Now();
        if (CopyFolder(src, argv[3])) seconds = Now() - start;
        std::printf("floor-copy-seconds %.4f\n", seconds);
    } else if (mode == L"bigcopy" && argc > 3) {
        seconds = BigCopy(src, argv[3], argc > 4 ? _wtoi(argv[4]) : 1);
        std::printf("floor-bigcopy-seconds %.4f\n", seconds);
    } else if (mode == L"zip") {
        // These buffers are allocated before the clock starts, unlike those of the copy and unzip
        // modes, which are allocated inside the measured call.
        std::vector<unsigned char> in(1 << 16), out(1 << 16);
        double start = Now();
        if (DeflateTree(src, in, out)) seconds = Now() - start;
        std::printf("floor-zip-seconds %.4f\n", seconds);
    } else if (mode == L"unzip" && argc > 3) {
        double start = Now();
        if (UnzipAll(src, argv[3])) seconds = Now() - start;
        std::printf("floor-unzip-seconds %.4f\n", seconds);
    } else {
        return 2;
    }
    return seconds < 0 ? 1 : 0;
}
