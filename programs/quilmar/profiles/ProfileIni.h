#pragma once
// The mail client's INI text as lines: values are read by section and key (without regard to
// case), and a change replaces the value in its line or adds a line at the end of its section,
// so that everything else in the file stays as the mail client wrote it.
#include <string>
#include <vector>

class TProfileIni {
public:
    explicit TProfileIni(const std::wstring& text);

    std::vector<std::wstring> Sections() const;
    bool SectionExists(const std::wstring& section) const;
    std::wstring ReadString(const std::wstring& section, const std::wstring& key, const std::wstring& def) const;
    bool ReadBool(const std::wstring& section, const std::wstring& key, bool def) const;
    void WriteString(const std::wstring& section, const std::wstring& key, const std::wstring& value);
    std::wstring Text() const;

private:
    // The line index of the key in the section, -1 when missing.
    int FindKey(const std::wstring& section, const std::wstring& key) const;
    // The first and one-past-last line of the section's body; first = -1 when missing.
    void SectionRange(const std::wstring& section, int& first, int& end) const;

    std::vector<std::wstring> lines_;
    std::wstring newline_ = L"\r\n";
};
