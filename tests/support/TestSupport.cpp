/*
 * Supplies tests with throwaway folders, whole-file reads and writes, UTF-8 and UTF-16 conversion,
 * and small text parsers. Paths stay UTF-16 Windows paths and become UTF-8 for error messages,
 * where PathForMessage puts them in the form the developer's host knows. Failing file reads and
 * writes throw, while the deep folder and registry helpers report through their return value.
 */
#include "tests/support/TestSupport.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace test {
namespace {

// Works depth first, because RemoveDirectoryW only removes an empty folder. Failures are ignored,
// so whatever cannot be deleted stays behind.
void RemoveTree(const std::wstring& dir) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            // Following ".." would climb out of the folder being deleted. The continue still
            // evaluates the loop condition, so the search moves on.
            if (name == L"." || name == L"..") continue;
            std::wstring full = dir + L"\\" + name;
            // DeleteFileW refuses a read-only file, so the attribute goes first.
            if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
                SetFileAttributesW(full.c_str(), data.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(full);
            else
                DeleteFileW(full.c_str());
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(dir.c_str());
}

std::wstring EnvPath(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    // Unset and empty are treated alike; an empty value would otherwise turn into a bare "Z:".
    if (!value || !*value) throw std::runtime_error("test environment variable missing");
    return WindowsPathOf(Narrow(value));
}

}  // namespace

TempDir::TempDir() {
    // Shared by all instances in the process, while the process id keeps parallel runs apart:
    // process 1234 starts with suite-test-1234-0.
    static std::atomic<unsigned> counter{0};
    wchar_t base[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, base);
    for (;;) {
        path_ = std::wstring(base) + L"suite-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(counter++);
        if (CreateDirectoryW(path_.c_str(), nullptr)) break;
        // A folder left by an earlier process with the same id just moves the loop to the next
        // number. Any other error would repeat forever, so it throws.
        if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot create a temporary folder");
    }
}

TempDir::~TempDir() { RemoveTree(path_); }

std::wstring TempDir::File(const std::wstring& name) const { return path_ + L"\\" + name; }

std::wstring MakeDeepFolder(const std::wstring& base, size_t length) {
    std::wstring deep = base;
    // Each round adds 41 characters, so the result can pass `length` by up to 40: a base of 20
    // with length 100 ends at 102. A base that is already long enough comes back unchanged.
    while (deep.size() < length) {
        deep += L"\\" + std::wstring(40, L'd');
        // The prefix lifts the MAX_PATH limit for this call, but the returned path does not carry
        // it. On failure the levels already made remain.
        if (!CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr)) return {};
    }
    return deep;
}

std::string ReadFileBytes(const std::wstring& path) {
    // Sharing write access lets a test read a file that another handle still has open for writing,
    // if that handle shares reading.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + PathForMessage(path));
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + PathForMessage(path));
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    // Closed before the check, so the throw cannot leak the handle. A short write counts as
    // failure too.
    CloseHandle(file);
    if (!ok || written != bytes.size()) throw std::runtime_error("cannot write " + PathForMessage(path));
}

// Also true for a folder, since only the presence of attributes is tested.
bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring SourceDir() { return EnvPath(L"SUITE_SOURCE_DIR"); }
std::wstring BinaryDir() { return EnvPath(L"SUITE_BINARY_DIR"); }

std::wstring WindowsPathOf(const std::string& unixPath) {
    // Wine maps Z: to the Unix root by default, so /src/a becomes Z:\src\a.
    std::wstring path = L"Z:" + Widen(unixPath);
    for (auto& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

std::string PathForMessage(const std::wstring& windowsPath) {
    // Wine's own export; absent on Windows, where the Windows path is the developer's own.
    using UnixNameFn = char*(CDECL*)(const wchar_t*);
    // Looked up once per process; when null, the Windows path is shown unchanged.
    static const auto unixName = reinterpret_cast<UnixNameFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    const std::string shown = Narrow(windowsPath);
    char* name = unixName ? unixName(windowsPath.c_str()) : nullptr;
    if (!name) return shown;
    std::string host = name;
    // Wine allocates the name on the process heap, so it is copied before being freed here.
    HeapFree(GetProcessHeap(), 0, name);
    // On Z: the host path says everything; for other drives the Windows path follows in brackets.
    const bool onDriveZ = windowsPath.size() >= 2 && (windowsPath[0] == L'Z' || windowsPath[0] == L'z') && windowsPath[1] == L':';
    return onDriveZ ? host : host + " (" + shown + ")";
}

std::wstring Widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    // The first call measures and the second fills. Passing the length keeps embedded nulls and
    // adds no terminator, but the API rejects length 0, hence the early return.
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string Narrow(const std::wstring& utf16) {
    if (utf16.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr,
                                nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::string Utf16File(const std::wstring& text) {
    // Little-endian byte order mark, then each unit low byte first: 'A' becomes 41 00.
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// Accepts both line endings and keeps blank lines, but a final newline adds none: "a\r\n\nb\n"
// gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Gives one field more than there are tabs, so empty columns keep their position: "a\t\tb" gives
// "a", "" and "b".
std::vector<std::wstring> SplitTabs(const std::wstring& line) {
    std::vector<std::wstring> fields;
    std::size_t start = 0, tab;
    while ((tab = line.find(L'\t', start)) != std::wstring::npos) {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

bool SetBackupProgramIniPath(const std::wstring& folder) {
    const wchar_t* path = L"Software\\Corvane6";
    if (folder.empty()) {
        // An empty folder removes the value; one already absent counts as success, so cleanup can
        // be repeated.
        const LSTATUS rc = RegDeleteKeyValueW(HKEY_CURRENT_USER, path, L"IniPath");
        return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
    }
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    // The size is in bytes and includes the terminator: four characters take 10 bytes.
    const LSTATUS rc = RegSetValueExW(key, L"IniPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                                      static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

}  // namespace test
