/*
 * Holds an INI text in memory as sections in file order, each a list of "key=value" lines. The
 * constructor reads and decodes the file, and Load splits it; after that the reads and writes work
 * on sections_ alone, and changes reach the disk through UpdateFile, which renders Text and
 * replaces the whole file. The typed reads and writes are conversions around ReadString and
 * WriteString. The member encoding_ goes to both the decoding and the encoding. Lookups go through
 * SameText, and the first match counts.
 */
#include "platform/runtime/files/MemIniFile.h"

#include <windows.h>

#include <algorithm>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/files/FileReplace.h"
#include "platform/runtime/files/LongPath.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/format/IntConvert.h"
#include "platform/runtime/datetime/DateTimeFormat.h"
#include "platform/runtime/datetime/DateTimeParse.h"
#include "platform/runtime/format/FloatFormat.h"
#include "platform/runtime/text/StringList.h"
#include "platform/win32/Handles.h"

namespace rtl {
namespace {

// Blanks and control characters, as every line of the file is trimmed.
std::wstring_view Trim(std::wstring_view s) {
    while (!s.empty() && s.front() <= L' ') s.remove_prefix(1);
    while (!s.empty() && s.back() <= L' ') s.remove_suffix(1);
    return s;
}

bool HasLineBreak(std::wstring_view s) { return s.find_first_of(L"\r\n") != std::wstring_view::npos; }

// A line break would split the line; a NUL is trimmed away on reading, so the name would come
// back as another one.
bool IsUnwritableName(std::wstring_view s) { return HasLineBreak(s) || s.find(L'\0') != std::wstring_view::npos; }

// A key the reader would not give back as a key: its line would read as a comment (";"), as a
// section header ("[" ... "]", with the value's end), or would lose its value ("=").
bool IsUnreadableKey(std::wstring_view ident) {
    // The reader trims a line before judging its first character, so the test is made on the
    // trimmed key: " ;x" would come back as a comment too.
    std::wstring_view key = Trim(ident);
    return IsUnwritableName(ident) || ident.find(L'=') != std::wstring_view::npos ||
           (!key.empty() && (key.front() == L';' || key.front() == L'['));
}

// The whole file, or nothing when it does not exist.
std::string ReadWholeFile(const std::wstring& path) {
    // Sharing reading, writing and deleting lets the file be opened while another program has it
    // open for writing.
    w32::FileHandle file(sysfile::Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       OPEN_EXISTING));
    if (!file) {
        DWORD code = GetLastError();
        // A file not there yet is a normal start: the object begins without sections. Other
        // failures raise, so that an unreadable file is not taken for an empty one.
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {};
        throw EInOutError(L"Cannot open file \"" + path + L"\"", code);
    }
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    for (;;) {
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) {
            throw EInOutError(L"Cannot read file \"" + path + L"\"", GetLastError());
        }
        // A successful read of 0 bytes is the end of the file; shorter reads before it are simply
        // appended.
        if (got == 0) break;
        bytes.append(buffer, got);
    }
    return bytes;
}

}  // namespace

MemIniFile::MemIniFile(std::wstring fileName) : fileName_(std::move(fileName)) {
    // An object without a file name starts empty and reads nothing.
    if (fileName_.empty()) return;
    std::string bytes = ReadWholeFile(fileName_);
    Load(DecodeText(bytes, encoding_));
}

// Comments, blank lines and whatever stands before the first section header are not stored, so
// Text does not give them back.
void MemIniFile::Load(std::wstring_view text) {
    Section* current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of(L"\r\n", pos);
        if (end == std::wstring_view::npos) end = text.size();
        std::wstring_view line = Trim(text.substr(pos, end - pos));
        pos = end;
        // Takes "\r\n" as one line end, but also a lone "\r" or "\n".
        if (pos < text.size() && text[pos] == L'\r') ++pos;
        if (pos < text.size() && text[pos] == L'\n') ++pos;

        if (line.empty() || line.front() == L';') continue;
        if (line.front() == L'[' && line.back() == L']' && line.size() >= 2) {
            std::wstring_view name = Trim(line.substr(1, line.size() - 2));
            // A header seen before leads back to its first section, so the lines of both end up in
            // one and section names stay unique.
            current = FindSection(name);
            if (!current) current = &AddSection(name);
            continue;
        }
        if (!current) continue;
        size_t eq = line.find(L'=');
        if (eq == std::wstring_view::npos) {
            // A line without "=" is no key, but is kept so that ReadSectionValues and Text still
            // show it.
            current->lines.emplace_back(line);
        } else {
            // Only the first "=" divides, and the blanks around it go: "a = b = c" is kept as "a=b
            // = c". FindKey relies on the key ending right at the "=".
            std::wstring kept(Trim(line.substr(0, eq)));
            kept += L'=';
            kept += Trim(line.substr(eq + 1));
            current->lines.push_back(std::move(kept));
        }
    }
}

const MemIniFile::Section* MemIniFile::FindSection(std::wstring_view name) const {
    for (const auto& section : sections_) {
        if (SameText(section.name, name)) return &section;
    }
    return nullptr;
}

// The cast only takes off the const added for sharing the lookup; this object itself is not const
// here.
MemIniFile::Section* MemIniFile::FindSection(std::wstring_view name) {
    return const_cast<Section*>(static_cast<const MemIniFile*>(this)->FindSection(name));
}

// Does not look for an existing section of that name; callers try FindSection first, which keeps
// names unique.
MemIniFile::Section& MemIniFile::AddSection(std::wstring_view name) {
    sections_.push_back({std::wstring(name), {}});
    return sections_.back();
}

// Gives the index of the first line with that key, or -1. Of duplicate keys the reads, WriteString
// and DeleteKey therefore all work on the same line. Lines without "=" never match.
std::ptrdiff_t MemIniFile::FindKey(const Section& section, std::wstring_view ident) {
    for (size_t i = 0; i < section.lines.size(); ++i) {
        std::wstring_view line = section.lines[i];
        size_t eq = line.find(L'=');
        if (eq != std::wstring_view::npos && SameText(line.substr(0, eq), ident)) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

// The default is for a missing section or key only; a line "key=" exists and gives an empty text.
std::wstring MemIniFile::ReadString(std::wstring_view section, std::wstring_view ident, std::wstring_view def) const {
    const Section* s = FindSection(section);
    std::ptrdiff_t i = s ? FindKey(*s, ident) : -1;
    if (i < 0) return std::wstring(def);
    const std::wstring& line = s->lines[static_cast<size_t>(i)];
    return line.substr(line.find(L'=') + 1);
}

std::int64_t MemIniFile::ReadInt64(std::wstring_view section, std::wstring_view ident, std::int64_t def) const {
    std::wstring text = ReadString(section, ident, L"");
    // Rewrites a C-style hexadecimal prefix into the "$" form: "0x1F" becomes "$1F". A bare "0x"
    // has no digits and is passed on as it is.
    if (text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) text.replace(0, 2, L"$");
    return StrToInt64Def(text, def);
}

std::int32_t MemIniFile::ReadInteger(std::wstring_view section, std::wstring_view ident, std::int32_t def) const {
    std::wstring text = ReadString(section, ident, L"");
    if (text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) text.replace(0, 2, L"$");
    return StrToIntDef(text, def);
}

// Goes through the integer read, so numbers other than 0 are true, and the default travels as 1 or
// 0.
bool MemIniFile::ReadBool(std::wstring_view section, std::wstring_view ident, bool def) const {
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

namespace {

// A read of a text through `parse`, the default when the text is empty or unreadable.
template <class Value, class Parse>
Value ReadParsed(const std::wstring& text, Value def, Parse parse) {
    // Parsing fills a separate value, so a parse that fails half-way cannot alter the default that
    // is returned.
    Value value{};
    return !text.empty() && parse(text, value) ? value : def;
}

}  // namespace

// Parses without explicit settings, as WriteDate formats without them; the two have to agree on
// the date format for a value to come back.
TDateTime MemIniFile::ReadDate(std::wstring_view section, std::wstring_view ident, TDateTime def) const {
    return ReadParsed(ReadString(section, ident, L""), def,
                      [](const std::wstring& t, TDateTime& v) { return TryStrToDate(t, v); });
}

TDateTime MemIniFile::ReadTime(std::wstring_view section, std::wstring_view ident, TDateTime def) const {
    return ReadParsed(ReadString(section, ident, L""), def,
                      [](const std::wstring& t, TDateTime& v) { return TryStrToTime(t, v); });
}

// Also reads what WriteDate or WriteTime stored, since the parser accepts a date alone, or a time
// alone as that time on day 0.
TDateTime MemIniFile::ReadDateTime(std::wstring_view section, std::wstring_view ident, TDateTime def) const {
    return ReadParsed(ReadString(section, ident, L""), def,
                      [](const std::wstring& t, TDateTime& v) { return TryStrToDateTime(t, v); });
}

double MemIniFile::ReadFloat(std::wstring_view section, std::wstring_view ident, double def) const {
    return ReadParsed(ReadString(section, ident, L""), def,
                      [](const std::wstring& t, double& v) { return TryStrToFloat(t, v); });
}

void MemIniFile::WriteDate(std::wstring_view section, std::wstring_view ident, TDateTime value) {
    WriteString(section, ident, DateToStr(value));
}

void MemIniFile::WriteTime(std::wstring_view section, std::wstring_view ident, TDateTime value) {
    WriteString(section, ident, TimeToStr(value));
}

void MemIniFile::WriteDateTime(std::wstring_view section, std::wstring_view ident, TDateTime value) {
    WriteString(section, ident, DateTimeToStr(value));
}

void MemIniFile::WriteFloat(std::wstring_view section, std::wstring_view ident, double value) {
    WriteString(section, ident, FloatToStr(value));
}

void MemIniFile::WriteString(std::wstring_view section, std::wstring_view ident, std::wstring_view value) {
    // Checked before anything is touched, so a refused name leaves the sections as they were. The
    // code is supplied by hand, as no system call failed.
    if (IsUnwritableName(section) || IsUnreadableKey(ident)) {
        throw EWriteError(WriteErrorText(), ERROR_INVALID_PARAMETER);
    }
    std::wstring line(ident);
    line += L'=';
    // Each line break character becomes one blank, so "a\r\nb" is stored with two blanks between
    // the letters. An "=" in the value may stay, because reading divides at the first one.
    for (wchar_t c : value) line += (c == L'\r' || c == L'\n') ? L' ' : c;

    Section* s = FindSection(section);
    if (!s) s = &AddSection(section);
    std::ptrdiff_t i = FindKey(*s, ident);
    if (i < 0) {
        s->lines.push_back(std::move(line));
    } else {
        // The whole line is replaced in place: the key keeps its position but takes the spelling
        // of this call.
        s->lines[static_cast<size_t>(i)] = std::move(line);
    }
}

void MemIniFile::WriteInteger(std::wstring_view section, std::wstring_view ident, std::int32_t value) {
    WriteString(section, ident, std::to_wstring(value));
}

void MemIniFile::WriteInt64(std::wstring_view section, std::wstring_view ident, std::int64_t value) {
    WriteString(section, ident, std::to_wstring(value));
}

void MemIniFile::WriteBool(std::wstring_view section, std::wstring_view ident, bool value) {
    WriteString(section, ident, value ? L"1" : L"0");
}

std::vector<std::wstring> MemIniFile::ReadSections() const {
    std::vector<std::wstring> names;
    for (const auto& section : sections_) names.push_back(section.name);
    return names;
}

// Gives the key names alone, in line order; a key standing twice is listed twice.
std::vector<std::wstring> MemIniFile::ReadSection(std::wstring_view section) const {
    std::vector<std::wstring> keys;
    if (const Section* s = FindSection(section)) {
        for (const auto& line : s->lines) {
            size_t eq = line.find(L'=');
            if (eq != std::wstring::npos) keys.push_back(line.substr(0, eq));
        }
    }
    return keys;
}

// Gives a copy of the stored lines, those without "=" included; an unknown section gives an empty
// list, the same as a section without lines.
std::vector<std::wstring> MemIniFile::ReadSectionValues(std::wstring_view section) const {
    const Section* s = FindSection(section);
    return s ? s->lines : std::vector<std::wstring>();
}

bool MemIniFile::SectionExists(std::wstring_view section) const { return FindSection(section) != nullptr; }

bool MemIniFile::ValueExists(std::wstring_view section, std::wstring_view ident) const {
    const Section* s = FindSection(section);
    return s && FindKey(*s, ident) >= 0;
}

// Searches by itself because erase needs an iterator, which FindSection does not give. An unknown
// name is ignored.
void MemIniFile::EraseSection(std::wstring_view section) {
    auto it = std::find_if(sections_.begin(), sections_.end(),
                           [&](const Section& s) { return SameText(s.name, section); });
    if (it == sections_.end()) return;
    sections_.erase(it);
}

void MemIniFile::DeleteKey(std::wstring_view section, std::wstring_view ident) {
    Section* s = FindSection(section);
    std::ptrdiff_t i = s ? FindKey(*s, ident) : -1;
    if (i < 0) return;
    s->lines.erase(s->lines.begin() + i);
}

// Empties the memory only; the file keeps its content until UpdateFile, and the file name and
// encoding stay for it.
void MemIniFile::Clear() {
    sections_.clear();
}

// Renders what Load can read again: a section A with x=1 becomes "[A]\r\nx=1\r\n\r\n", and the
// blank line closing each section is skipped on loading.
std::wstring MemIniFile::Text() const {
    std::wstring text;
    for (const auto& section : sections_) {
        text += L"[" + section.name + L"]\r\n";
        for (const auto& line : section.lines) text += line + L"\r\n";
        text += L"\r\n";
    }
    return text;
}

// Writes the whole text, changed or not. A failed replacement is raised again as EWriteError with
// the same Windows code; the sections in memory are unaffected, so the call can be repeated.
void MemIniFile::UpdateFile() {
    try {
        ReplaceFileContent(fileName_, EncodeText(Text(), encoding_));
    } catch (const EInOutError& e) {
        throw EWriteError(WriteErrorText(), e.ErrorCode());
    }
}

std::wstring MemIniFile::WriteErrorText() const { return L"Error writing to \"" + fileName_ + L"\""; }

}  // namespace rtl
