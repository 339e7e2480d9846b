/*
 * Converts whole texts between bytes and wide strings, choosing the encoding by the byte-order
 * mark. DecodeText strips the mark and reports the encoding; handing that value to EncodeText puts
 * the same mark back, so a file can be rewritten in the form it had. The UTF-16 forms are handled
 * here byte by byte, UTF-8 and ANSI by the Unicode helpers.
 */
#include "platform/runtime/files/TextEncoding.h"

#include <windows.h>

#include "platform/runtime/text/Unicode.h"

namespace rtl {
namespace {

// substr stops at the end of the bytes, so a text shorter than the mark, or an empty one, just
// does not match.
bool StartsWith(std::string_view bytes, std::string_view mark) { return bytes.substr(0, mark.size()) == mark; }

std::wstring DecodeUtf16(std::string_view bytes, bool bigEndian) {
    // The division drops an odd last byte: 5 bytes give 2 characters.
    std::wstring text(bytes.size() / 2, L'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        auto hi = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 0 : 1)]);
        auto lo = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 1 : 0)]);
        text[i] = static_cast<wchar_t>(hi << 8 | lo);
    }
    return text;
}

std::string EncodeUtf16(std::wstring_view text, bool bigEndian) {
    std::string bytes(bigEndian ? "\xFE\xFF" : "\xFF\xFE");
    for (wchar_t c : text) {
        char hi = static_cast<char>((c >> 8) & 0xFF);
        char lo = static_cast<char>(c & 0xFF);
        bytes += bigEndian ? hi : lo;
        bytes += bigEndian ? lo : hi;
    }
    return bytes;
}

}  // namespace

std::wstring DecodeText(std::string_view bytes, TextEncoding& found) {
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        found = TextEncoding::Utf8;
        return Utf8ToWide(bytes.substr(3));
    }
    if (StartsWith(bytes, "\xFF\xFE")) {
        found = TextEncoding::Utf16LE;
        return DecodeUtf16(bytes.substr(2), false);
    }
    if (StartsWith(bytes, "\xFE\xFF")) {
        found = TextEncoding::Utf16BE;
        return DecodeUtf16(bytes.substr(2), true);
    }
    found = TextEncoding::Ansi;
    return CodePageToWide(bytes, CP_ACP);
}

std::string EncodeText(std::wstring_view text, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8: return "\xEF\xBB\xBF" + WideToUtf8(text);
        case TextEncoding::Utf16LE: return EncodeUtf16(text, false);
        case TextEncoding::Utf16BE: return EncodeUtf16(text, true);
        case TextEncoding::Ansi: break;
    }
    return WideToCodePage(text, CP_ACP);
}

}  // namespace rtl
