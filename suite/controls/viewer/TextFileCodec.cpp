/*
 * Turns the bytes of a text file into UTF-16 text and back again. LoadTextFile runs the whole
 * reading path: it fetches the bytes, settles on an encoding, decodes, and falls back to the ANSI
 * code page when that fails. The encoding it hands back with the text, code page and byte-order
 * mark, is what EncodeTextBytes needs to write an edited text in the same form. The functions keep
 * no state between calls.
 */
#include "suite/controls/viewer/TextFileCodec.h"

#include <limits>

#include "platform/runtime/files/SystemFiles.h"
#include "platform/win32/Handles.h"

namespace {

bool Continuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

bool StartsWith(std::string_view bytes, std::string_view bom) { return bytes.substr(0, bom.size()) == bom; }

constexpr std::string_view kBomUtf16LE{"\xFF\xFE", 2};
constexpr std::string_view kBomUtf16BE{"\xFE\xFF", 2};
constexpr std::string_view kBomUtf8{"\xEF\xBB\xBF", 3};

std::string_view BomOf(unsigned codePage) {
    switch (codePage) {
        case kCodePageUtf16:
            return kBomUtf16LE;
        case kCodePageUtf16BE:
            return kBomUtf16BE;
        case kCodePageUtf8:
            return kBomUtf8;
        default:
            return {};
    }
}

std::wstring DecodeUtf16(std::string_view bytes, bool bigEndian) {
    // An odd last byte is dropped: 5 bytes give 2 characters.
    std::wstring text(bytes.size() / 2, L'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        const auto lo = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 1 : 0)]);
        const auto hi = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 0 : 1)]);
        text[i] = static_cast<wchar_t>(lo | (hi << 8));
    }
    return text;
}

}  // namespace

// The lead byte fixes how many continuation bytes follow and which range the first of them may
// have. Stray continuation bytes, C0, C1 and F5 to FF fail as lead bytes. Empty input passes.
bool IsWellFormedUtf8(std::string_view bytes) {
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // range of the first continuation byte
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c == 0xE0) {
            // E0 followed by a byte below A0 would spell a character under U+0800, which fits in
            // two bytes.
            more = 2, lo = 0xA0;
        } else if (c >= 0xE1 && c <= 0xEF) {
            more = 2;
        } else if (c == 0xF0) {
            more = 3, lo = 0x90;
        } else if (c >= 0xF1 && c <= 0xF3) {
            more = 3;
        } else if (c == 0xF4) {
            // F4 90 would already lie above U+10FFFF, so the range ends at 8F.
            more = 3, hi = 0x8F;
        } else {
            return false;
        }
        // A sequence cut off by the end of the input fails: for a final E2 82, more is 2 but only
        // 1 byte is left.
        if (n - i - 1 < static_cast<size_t>(more)) return false;
        const auto first = static_cast<unsigned char>(bytes[i + 1]);
        if (first < lo || first > hi) return false;
        for (int k = 2; k <= more; ++k)
            if (!Continuation(static_cast<unsigned char>(bytes[i + k]))) return false;
        i += static_cast<size_t>(more) + 1;
    }
    return true;
}

TTextEncodingUsed DetectTextEncoding(std::string_view bytes) {
    if (StartsWith(bytes, kBomUtf16LE)) return {kCodePageUtf16, true};
    if (StartsWith(bytes, kBomUtf8)) return {kCodePageUtf8, true};
    bool high = false;
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            high = true;
            break;
        }
    // Pure ASCII goes to the ANSI code page. C3 A9 passes as UTF-8, while E9 followed by a space
    // does not and is read as ANSI.
    if (high && IsWellFormedUtf8(bytes)) return {kCodePageUtf8, false};
    return {GetACP(), false};
}

bool DecodeTextBytes(std::string_view bytes, unsigned codePage, std::wstring& text, bool& bom) {
    const std::string_view mark = BomOf(codePage);
    bom = !mark.empty() && StartsWith(bytes, mark);
    if (bom) bytes.remove_prefix(mark.size());
    if (codePage == kCodePageUtf16 || codePage == kCodePageUtf16BE) {
        text = DecodeUtf16(bytes, codePage == kCodePageUtf16BE);
        return true;
    }
    text.clear();
    // MultiByteToWideChar rejects a length of 0, so for empty input the answer is whether the code
    // page exists.
    if (bytes.empty()) return IsValidCodePage(codePage) != FALSE || codePage == CP_ACP;
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return false;
    const int size = static_cast<int>(bytes.size());
    // The first call measures, the second fills. With flags 0, malformed bytes do not by
    // themselves make the call fail, so a failure points to the code page.
    const int length = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    if (length <= 0) return false;
    text.resize(static_cast<size_t>(length));
    return MultiByteToWideChar(codePage, 0, bytes.data(), size, text.data(), length) == length;
}

std::string EncodeTextBytes(const std::wstring& text, const TTextEncodingUsed& used) {
    std::string bytes;
    if (used.bom) bytes = std::string(BomOf(used.codePage));
    if (used.codePage == kCodePageUtf16 || used.codePage == kCodePageUtf16BE) {
        const bool big = used.codePage == kCodePageUtf16BE;
        for (const wchar_t c : text) {
            const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>((c >> 8) & 0xFF);
            bytes += big ? hi : lo;
            bytes += big ? lo : hi;
        }
        return bytes;
    }
    // WideCharToMultiByte also treats a length of 0 as an error; an empty text is just its mark,
    // if it has one.
    if (text.empty()) return bytes;
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(used.codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return bytes;
    const size_t start = bytes.size();
    bytes.resize(start + static_cast<size_t>(length));
    WideCharToMultiByte(used.codePage, 0, text.data(), size, bytes.data() + start, length, nullptr, nullptr);
    return bytes;
}

std::wstring CodePageDisplayName(unsigned codePage) {
    if (codePage == kCodePageUtf16) return L"1200 (UTF-16)";
    CPINFOEXW info{};
    if (!GetCPInfoExW(codePage, 0, &info)) return {};
    return info.CodePageName;
}

DWORD ReadWholeTextFile(const std::wstring& fileName, std::string& bytes) {
    bytes.clear();
    w32::FileHandle file(sysfile::Open(fileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       OPEN_EXISTING));
    if (!file) return GetLastError();
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size)) return GetLastError();
    // The conversion functions take int lengths, and the limit also keeps the DWORD cast below in
    // range.
    if (size.QuadPart > std::numeric_limits<int>::max()) return ERROR_FILE_TOO_LARGE;
    bytes.resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    // ReadFile may deliver less than asked for, hence the loop. Text appended after the size was
    // taken is not read.
    while (done < bytes.size()) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got, nullptr))
            return GetLastError();
        if (got == 0) break;  // the file shrank while it was read
        done += got;
    }
    bytes.resize(done);
    return 0;
}

TLoadedText LoadTextFile(const std::wstring& fileName, unsigned codePage) {
    TLoadedText result;
    std::string bytes;
    result.error = ReadWholeTextFile(fileName, bytes);
    if (result.error != 0) return result;
    result.encoding = codePage > 0 ? TTextEncodingUsed{codePage, false} : DetectTextEncoding(bytes);
    if (DecodeTextBytes(bytes, result.encoding.codePage, result.text, result.encoding.bom)) {
        result.status = TTextLoadStatus::Loaded;
        return result;
    }
    // The recorded encoding changes together with the decoding, so that the text can be written
    // back in the code page it was really read in.
    result.encoding = {GetACP(), false};
    DecodeTextBytes(bytes, result.encoding.codePage, result.text, result.encoding.bom);
    result.status = TTextLoadStatus::CodePageFailed;
    return result;
}
