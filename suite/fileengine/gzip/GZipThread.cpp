/*
 * Writes a gzip file in one forward pass and then goes back once to fill in the sizes. RunJob
 * calls GZipFile, which opens the streams, writes the header, the deflated data and the trailer,
 * and skips the remaining steps after the first error. A failure discards the destination; success
 * ends with the copying of the source's file properties. The trailer relies on the totals and the
 * checksum gathered while the data were written.
 */
#include "suite/fileengine/gzip/GZipThread.h"

#include <algorithm>

#include "platform/runtime/text/Unicode.h"
#include "suite/fileengine/crypto/AesLib.h"

namespace {

// Lowest byte first, as gzip requires: the value 26 in two bytes becomes 1A 00.
void PutLE(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The colon counts as a separator too, so "C:a.txt" gives "a.txt".
std::wstring NamePart(const std::wstring& path) {
    std::size_t slash = path.find_last_of(L"\\/:");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::uint8_t GzipHeaderName(const std::wstring& name, UINT codePage, std::string& bytes) {
    bool latin = std::all_of(name.begin(), name.end(), [](wchar_t c) { return c < 256; });
    // CP_ACP is replaced by the real number, because the system's code page may itself be UTF-8
    // and must then take the other branch.
    if (codePage == CP_ACP) codePage = GetACP();
    // The ANSI form only when it gives the name back unchanged: a system whose code page lacks
    // one of the characters stores UTF-8 instead of a look-alike or a question mark.
    if (latin && codePage != CP_UTF8 && rtl::WideToCodePageExact(name, codePage, bytes) &&
        rtl::CodePageToWide(bytes, codePage) == name)
        return 0;
    bytes = rtl::WideToUtf8(name);
    return 11;
}

TGZipThread::TGZipThread(const std::wstring& sourceName, const std::wstring& destName, TEncryption* encryption,
                         std::int32_t bufSize, int priority)
    : TCopyThread(sourceName, destName, bufSize, priority), name_(NamePart(sourceName)) {
    compress_ = true;
    errFlag_ = eoGZip;
    AttachCipher(encryption);
}

TGZipThread::~TGZipThread() {
    // Cancelling comes before unpausing, so that a paused worker wakes to find itself cancelled;
    // if it stayed paused, WaitFor would not return. The wait must happen here, while name_ still
    // exists for the worker.
    if (!Done()) {
        CancelThread();
        SetPaused(false);
    }
    WaitFor();
}

std::uint32_t TGZipThread::RunJob() { return GZipFile(); }

std::uint32_t TGZipThread::WriteGzipHeader(rtl::Stream& dest, const std::wstring& name, std::int64_t mtime,
                                           std::int32_t encMode) {
    std::string stored;
    const std::uint8_t os = GzipHeaderName(name, CP_ACP, stored);
    const bool encrypted = encMode >= 0;
    std::string header = "\x1F\x8B\x08";
    // A plain file with a name gets 0x0C, an encrypted one 0x2C.
    header += static_cast<char>(0x04 | (name.empty() ? 0 : 0x08) | (encrypted ? 0x20 : 0));
    PutLE(header, static_cast<std::uint32_t>(mtime), 4);
    header += '\0';
    header += static_cast<char>(os);
    // Each subfield has a four-byte head: 4 + 16 = 20 for the sizes, and 4 + 2 more for "NX".
    PutLE(header, encrypted ? 26 : 20, 2);
    // Subfield 1: the 64-bit sizes, filled in by the trailer.
    PutLE(header, 1, 2);
    PutLE(header, 16, 2);
    PutLE(header, 0, 16);
    if (encrypted) {
        header += "NX";
        PutLE(header, 2, 2);
        PutLE(header, static_cast<std::uint32_t>(encMode), 2);
    }
    if (!name.empty()) {
        header += stored;
        header += '\0';
    }
    return WriteAll(dest, header.data(), header.size());
}

std::uint32_t TGZipThread::WriteGzipTrailer(rtl::Stream& dest, std::uint32_t crc) {
    std::string trailer;
    PutLE(trailer, crc, 4);
    // Gzip keeps the size modulo 2^32, so 5 GiB is stored as 1 GiB here; the extra subfield holds
    // the full value.
    PutLE(trailer, static_cast<std::uint64_t>(uTotal_) & 0xFFFFFFFF, 4);
    if (std::uint32_t err = WriteAll(dest, trailer.data(), trailer.size())) return err;
    std::string sizes;
    PutLE(sizes, static_cast<std::uint64_t>(cTotal_), 8);
    PutLE(sizes, static_cast<std::uint64_t>(uTotal_), 8);
    try {
        // The sizes start after 10 fixed bytes, the 2-byte extra length and the 4-byte subfield
        // head. The header must therefore begin at position 0 of a seekable stream.
        dest.SetPosition(16);
        if (std::uint32_t err = WriteAll(dest, sizes.data(), sizes.size())) return err;
        dest.Seek(0, rtl::SeekOrigin::End);
    } catch (const std::exception& e) {
        return Fail(FailureOf(errFileWrite, e));
    }
    return 0;
}

std::uint32_t TGZipThread::GZipFile() {
    if (std::uint32_t err = OpenStreams()) {
        DiscardDestination();
        return err;
    }
    const std::int64_t size = SourceFileData.FileSize;
    TEncryption* cipher = Cipher();
    std::uint32_t err = WriteGzipHeader(*sDest, name_, FileTimeToUnixTime(SourceFileData.TimeStamps.LastWriteTime),
                                        cipher ? cipher->KeyMode() : -1);
    if (!err) err = WriteStreamData(*sSource, size, *sDest, true, cipher);
    if (!err) err = WriteGzipTrailer(*sDest, cipher ? 0 : crc_);
    if (err) {
        DiscardDestination();
        return err;
    }
    return CompleteCopyFromSource(copyStorage_, copyAltStreams_, copyAcl_);
}
