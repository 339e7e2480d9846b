#pragma once
// Helpers every test may use: a temporary folder that cleans up after itself,
// whole-file reads and writes, and the location of the source tree.
#include <string>
#include <vector>

namespace test {

// A fresh folder under the user's temporary folder, removed with all it holds.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::wstring& Path() const { return path_; }
    // Path + "\" + name.
    std::wstring File(const std::wstring& name) const;

private:
    std::wstring path_;
};

// Folders made one inside the other below `base` until the path is at least `length` long
// (made through the "\\?\" form, so past MAX_PATH too): the deepest one's path without the
// prefix, or empty when a folder could not be made.
std::wstring MakeDeepFolder(const std::wstring& base, size_t length);

std::string ReadFileBytes(const std::wstring& path);
void WriteFileBytes(const std::wstring& path, const std::string& bytes);
bool FileExists(const std::wstring& path);

// The source tree and the build folder, as Windows paths.
std::wstring SourceDir();
std::wstring BinaryDir();

// A Windows path for a Unix path of this machine (Wine maps "/" to drive Z:).
std::wstring WindowsPathOf(const std::string& unixPath);
// A path as a message to the developer shows it: this machine's own path under Wine (with the
// Windows path beside it when that is not simply drive Z:), the Windows path elsewhere.
std::string PathForMessage(const std::wstring& windowsPath);

// UTF-8 <-> UTF-16 for test texts.
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);

// The bytes of a UTF-16 LE file with its byte-order mark.
std::string Utf16File(const std::wstring& text);
// The lines of a text (LF or CR LF; the last line may lack its end).
std::vector<std::string> Lines(const std::string& bytes);
// The fields of a tab-separated line.
std::vector<std::wstring> SplitTabs(const std::wstring& line);

// HKCU "Software\Corvane6" IniPath, through which the suite's programs find the backup
// program's settings folder; an empty `folder` removes it. It is the user's registry: only for
// tests in a Wine prefix of their own. False when the key cannot be written.
bool SetBackupProgramIniPath(const std::wstring& folder);

}  // namespace test
