#pragma once
// A memory INI file: the whole file is read into memory, changed there and
// written back whole by UpdateFile.
//
// Reading: encoding from the byte-order mark (ANSI without one); CR LF, LF or CR end a line;
// every line is trimmed; empty lines, lines starting with ";" and lines before the first
// section are skipped; "[name]" opens a section (name trimmed; a section seen twice is one);
// in a section "key = value" is kept as "key=value", a line without "=" as it stands.
// Section names and keys are compared without regard to case.
// Writing: per section in order "[name]", its lines, an empty line; CR LF after each line.
// A raw line break is never written: CR and LF in a value become blanks, and a section name or
// key holding CR, LF or NUL, a key holding "=" and a key beginning with ";" or "[" (which would
// read back as a comment or a section) are refused with the write error.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/datetime/DateTime.h"
#include "platform/runtime/files/Stream.h"  // EWriteError, raised by writes
#include "platform/runtime/files/TextEncoding.h"

namespace rtl {

class MemIniFile {
public:
    // Loads `fileName`; a missing file is an empty one. An existing file that cannot be read
    // raises EInOutError rather than read as empty (which a write-back would turn into a loss).
    explicit MemIniFile(std::wstring fileName);
    virtual ~MemIniFile() = default;
    MemIniFile(const MemIniFile&) = delete;
    MemIniFile& operator=(const MemIniFile&) = delete;

    const std::wstring& FileName() const { return fileName_; }
    // The encoding found when loading (ANSI for a new file); UpdateFile writes in it.
    TextEncoding Encoding() const { return encoding_; }
    void SetEncoding(TextEncoding encoding) { encoding_ = encoding; }

    std::wstring ReadString(std::wstring_view section, std::wstring_view ident, std::wstring_view def) const;
    // Decimal, or hexadecimal after "$" or "0x"; the default for an empty or invalid text.
    std::int32_t ReadInteger(std::wstring_view section, std::wstring_view ident, std::int32_t def) const;
    std::int64_t ReadInt64(std::wstring_view section, std::wstring_view ident, std::int64_t def) const;
    // True when the integer value is not 0.
    bool ReadBool(std::wstring_view section, std::wstring_view ident, bool def) const;
    // Dates, times and numbers as texts of the process's format settings (DateToStr, TimeToStr,
    // DateTimeToStr, FloatToStr); the default for an empty text or one they cannot read.
    TDateTime ReadDate(std::wstring_view section, std::wstring_view ident, TDateTime def) const;
    TDateTime ReadTime(std::wstring_view section, std::wstring_view ident, TDateTime def) const;
    TDateTime ReadDateTime(std::wstring_view section, std::wstring_view ident, TDateTime def) const;
    double ReadFloat(std::wstring_view section, std::wstring_view ident, double def) const;

    void WriteString(std::wstring_view section, std::wstring_view ident, std::wstring_view value);
    void WriteInteger(std::wstring_view section, std::wstring_view ident, std::int32_t value);
    void WriteInt64(std::wstring_view section, std::wstring_view ident, std::int64_t value);
    void WriteBool(std::wstring_view section, std::wstring_view ident, bool value);
    void WriteDate(std::wstring_view section, std::wstring_view ident, TDateTime value);
    void WriteTime(std::wstring_view section, std::wstring_view ident, TDateTime value);
    void WriteDateTime(std::wstring_view section, std::wstring_view ident, TDateTime value);
    void WriteFloat(std::wstring_view section, std::wstring_view ident, double value);

    std::vector<std::wstring> ReadSections() const;
    // The keys of a section, in order.
    std::vector<std::wstring> ReadSection(std::wstring_view section) const;
    // The lines of a section ("key=value", and lines without "=").
    std::vector<std::wstring> ReadSectionValues(std::wstring_view section) const;
    bool SectionExists(std::wstring_view section) const;
    bool ValueExists(std::wstring_view section, std::wstring_view ident) const;

    void EraseSection(std::wstring_view section);
    void DeleteKey(std::wstring_view section, std::wstring_view ident);
    // Drops every section.
    void Clear();

    // The file's text as UpdateFile writes it (before encoding).
    std::wstring Text() const;
    // Writes the file through a temporary file beside it; raises EWriteError with
    // WriteErrorText() and the Windows code when that fails (the previous file stays).
    void UpdateFile();

protected:
    // The message of a failed or refused write; the file name is part of it.
    virtual std::wstring WriteErrorText() const;

private:
    struct Section {
        std::wstring name;
        std::vector<std::wstring> lines;
    };

    void Load(std::wstring_view text);
    const Section* FindSection(std::wstring_view name) const;
    Section* FindSection(std::wstring_view name);
    Section& AddSection(std::wstring_view name);
    static std::ptrdiff_t FindKey(const Section& section, std::wstring_view ident);

    std::wstring fileName_;
    TextEncoding encoding_ = TextEncoding::Ansi;
    std::vector<Section> sections_;
};

}  // namespace rtl
