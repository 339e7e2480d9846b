/*
 * Opens INI files in one of two modes and reads single values from files that may be unreadable.
 * The factory functions fix the mode for the object's life; changes stay in memory until Commit,
 * which passes them to the base class's UpdateFile only in the writable mode. The two free readers
 * build a temporary MemIniFile for each call and return the default when loading raises an
 * exception they catch.
 */
#include "suite/core/settings/IniFileUtils.h"

#include "platform/i18n/Translate.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/format/Format.h"

namespace {

const wchar_t kUnicodeSection[] = L"Unicode";
const wchar_t kEncodingKey[] = L"Encoding";

}  // namespace

TUnicodeIniFile::TUnicodeIniFile(const std::wstring& fileName, bool readOnly)
    : rtl::MemIniFile(fileName), readOnly_(readOnly) {}

std::unique_ptr<TUnicodeIniFile> TUnicodeIniFile::CreateForRead(const std::wstring& fileName) {
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<TUnicodeIniFile>(new TUnicodeIniFile(fileName, true));
}

std::unique_ptr<TUnicodeIniFile> TUnicodeIniFile::CreateForWrite(const std::wstring& fileName, bool clearEntries) {
    std::unique_ptr<TUnicodeIniFile> ini(new TUnicodeIniFile(fileName, false));
    if (clearEntries) ini->Clear();
    ini->SetEncoding(rtl::TextEncoding::Utf16LE);
    if (clearEntries || !ini->ValueExists(kUnicodeSection, kEncodingKey)) {
        ini->WriteString(kUnicodeSection, kEncodingKey, L"UTF-16LE");
    }
    return ini;
}

void TUnicodeIniFile::Commit() {
    if (!readOnly_) UpdateFile();
}

std::wstring TUnicodeIniFile::WriteErrorText() const {
    try {
        // A translated text whose placeholders do not fit the argument makes Format raise
        // EConvertError; the fallback below needs no formatting.
        return rtl::Format(_(L"Error writing to \"%s\""), {FileName()});
    } catch (const rtl::EConvertError&) {
        // A broken translation must not hide the write error.
        return L"Error writing to \"" + FileName() + L"\"";
    }
}

void TUnicodeIniFile::WriteProgramInfo(std::wstring_view ident, std::wstring_view value) {
    WriteString(kUnicodeSection, ident, value);
}

void TUnicodeIniFile::EraseSectionValues(std::wstring_view section) { EraseIniSectionValues(*this, section); }

void EraseIniSectionValues(rtl::MemIniFile& ini, std::wstring_view section) {
    for (const auto& key : ini.ReadSection(section)) ini.DeleteKey(section, key);
}

bool ReadIniFileBool(const std::wstring& fileName, std::wstring_view section, std::wstring_view ident, bool def) {
    // Only EInOutError becomes def here; other exceptions reach the caller, while
    // ReadIniFileString catches the base class.
    try {
        return rtl::MemIniFile(fileName).ReadBool(section, ident, def);
    } catch (const rtl::EInOutError&) {
        return def;
    }
}

std::wstring ReadIniFileString(const std::wstring& fileName, std::wstring_view section, std::wstring_view ident,
                               const std::wstring& def) {
    try {
        return rtl::MemIniFile(fileName).ReadString(section, ident, def);
    } catch (const rtl::Exception&) {  // unreadable or undecodable: as missing
        return def;
    }
}
