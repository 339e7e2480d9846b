#pragma once
// Text files read and written whole: the encoding is taken from a byte-order
// mark (UTF-8, UTF-16 LE, UTF-16 BE); a file without one is in the system's ANSI code page.
#include <string>
#include <string_view>

namespace rtl {

enum class TextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// Decodes `bytes`, telling which encoding was found. A UTF-16 text cut in the middle of a
// character loses that half character.
std::wstring DecodeText(std::string_view bytes, TextEncoding& found);

// The bytes of `text` in `encoding`, with its byte-order mark (none for ANSI).
std::string EncodeText(std::wstring_view text, TextEncoding encoding);

}  // namespace rtl
