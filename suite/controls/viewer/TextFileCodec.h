#pragma once
// How the text viewer reads a text or log file: the whole file (shared with other writers),
// its encoding from a byte-order mark, well-formed UTF-8 or the ANSI code page, or from a code
// page the user chose; and how a changed text goes back in the encoding it came in.
#include <windows.h>

#include <string>
#include <string_view>

inline constexpr unsigned kCodePageUtf16 = 1200;
inline constexpr unsigned kCodePageUtf16BE = 1201;
inline constexpr unsigned kCodePageUtf8 = CP_UTF8;

// The encoding a text was read in.
struct TTextEncodingUsed {
    unsigned codePage = 0;
    bool bom = false;  // the bytes began with that encoding's byte-order mark
};

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF, nothing cut off).
bool IsWellFormedUtf8(std::string_view bytes);
// Automatic detection: FF FE is UTF-16 LE, EF BB BF UTF-8, well-formed UTF-8 with a byte of 0x80
// or more UTF-8, else the ANSI code page.
TTextEncodingUsed DetectTextEncoding(std::string_view bytes);
// Decodes in `codePage` (skipping its byte-order mark); false when Windows cannot decode in it.
bool DecodeTextBytes(std::string_view bytes, unsigned codePage, std::wstring& text, bool& bom);
// The bytes of `text` in `used` (with the byte-order mark when it had one).
std::string EncodeTextBytes(const std::wstring& text, const TTextEncodingUsed& used);
// "1200 (UTF-16)" for UTF-16, else the name Windows reports for the code page (empty when none).
std::wstring CodePageDisplayName(unsigned codePage);

// Reads the whole file, sharing it with writers; 0 or the Windows error (ERROR_FILE_TOO_LARGE
// for a file of 2 GB or more).
DWORD ReadWholeTextFile(const std::wstring& fileName, std::string& bytes);

enum class TTextLoadStatus { Loaded, Failed, CodePageFailed };

// A file read and decoded: automatically (codePage 0) or in a chosen code page. A code page that
// cannot decode the bytes gives CodePageFailed, with the text decoded in the ANSI code page.
struct TLoadedText {
    TTextLoadStatus status = TTextLoadStatus::Failed;
    DWORD error = 0;  // for Failed
    std::wstring text;
    TTextEncodingUsed encoding;
};
TLoadedText LoadTextFile(const std::wstring& fileName, unsigned codePage);
