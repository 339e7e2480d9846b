#pragma once
// The suite's INI files: read whole, changed in memory, written back whole as UTF-16 LE with a
// byte-order mark, with a section "Unicode" that records the encoding and the writing program.
// Nothing reaches the disk but through Commit: an object freed without it (a save that failed
// half way, say) leaves the file as it was.
#include <memory>
#include <string>
#include <string_view>

#include "platform/runtime/files/MemIniFile.h"

class TUnicodeIniFile : public rtl::MemIniFile {
public:
    // Both raise rtl::EInOutError when an existing file cannot be read (rather than take it for
    // an empty one).
    // Loads `fileName` (a missing file is empty) for reading only: it is never written back.
    static std::unique_ptr<TUnicodeIniFile> CreateForRead(const std::wstring& fileName);
    // Loads `fileName` (a missing file is empty; everything dropped when `clearEntries`) to be
    // written back in UTF-16 LE; "Encoding" = "UTF-16LE" goes into section "Unicode" unless an
    // "Encoding" value is there already and the entries were kept.
    static std::unique_ptr<TUnicodeIniFile> CreateForWrite(const std::wstring& fileName, bool clearEntries);

    // Writes the whole file back (also when nothing changed) through a temporary file beside it.
    // Raises rtl::EWriteError "Error writing to "<file>"" when that fails; the previous file then
    // stays as it was. Does nothing for an object opened for reading.
    void Commit();

    bool ReadOnly() const { return readOnly_; }

    // Writes `value` under `ident` in section "Unicode" ("Program", "Version").
    void WriteProgramInfo(std::wstring_view ident, std::wstring_view value);
    // Deletes every key of `section` and keeps the section itself, so its header stays in place.
    void EraseSectionValues(std::wstring_view section);

protected:
    std::wstring WriteErrorText() const override;

private:
    TUnicodeIniFile(const std::wstring& fileName, bool readOnly);

    bool readOnly_;
};

// EraseSectionValues for any memory INI file.
void EraseIniSectionValues(rtl::MemIniFile& ini, std::wstring_view section);

// One Boolean read from `fileName`, which is never written; `def` also when the file cannot be
// read at all (this runs while a program starts, where an error would help no one).
bool ReadIniFileBool(const std::wstring& fileName, std::wstring_view section, std::wstring_view ident, bool def);
// The same for one string.
std::wstring ReadIniFileString(const std::wstring& fileName, std::wstring_view section, std::wstring_view ident,
                               const std::wstring& def);
