#include "platform/runtime/files/LongPath.h"

#include <atomic>
#include <cwchar>

namespace rtl {
namespace {

constexpr std::size_t kLongPath = 248;  // CreateDirectory's limit: 260 less room for an 8.3 name
constexpr int kTempNameAttempts = 1000;

}  // namespace

std::wstring ExtendedLengthPath(const std::wstring& path) {
    if (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\') {
        if (path.size() >= 4 && path[2] == L'?' && path[3] == L'\\') return path;
        if (path.size() >= kLongPath) return L"\\\\?\\UNC\\" + path.substr(2);
        return path;
    }
    if (path.size() > 1 && path[1] != L':') return path;
    if (path.size() >= kLongPath) return L"\\\\?\\" + path;
    return path;
}

std::wstring CreateTempFileIn(const std::wstring& folder, std::wstring_view prefix, DWORD& error) {
    static std::atomic<unsigned> counter{GetTickCount() ^ (GetCurrentProcessId() << 16)};
    std::wstring base = folder;
    if (base.empty()) base = L".";
    if (base.back() != L'\\' && base.back() != L'/') base += L'\\';
    base += prefix;
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        wchar_t number[16];
        std::swprintf(number, 16, L"%X.tmp", (counter++) & 0xFFFFu);
        const std::wstring name = base + number;
        HANDLE file = CreateFileW(ExtendedLengthPath(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            error = 0;
            return name;
        }
        error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}

}  // namespace rtl
