/*
 * Cuts a path by its text alone, without asking the system whether anything exists; name and path
 * split after the same character, so joined they give the input back.
 */
#include "platform/runtime/files/FileNameParts.h"

namespace rtl {

std::wstring ExtractFileName(std::wstring_view path) {
    std::size_t cut = path.find_last_of(L"\\:");
    return std::wstring(cut == std::wstring_view::npos ? path : path.substr(cut + 1));
}

std::wstring ExtractFilePath(std::wstring_view path) {
    std::size_t cut = path.find_last_of(L"\\:");
    return cut == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(0, cut + 1));
}

// For "\\server\share\x" the two searches find the backslashes at 8 and 14, so the first 14
// characters are the drive.
std::wstring ExtractFileDrive(std::wstring_view path) {
    if (path.size() >= 2 && path[1] == L':') return std::wstring(path.substr(0, 2));
    if (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\') {
        std::size_t server = path.find(L'\\', 2);
        if (server == std::wstring_view::npos) return std::wstring(path);
        std::size_t share = path.find(L'\\', server + 1);
        return std::wstring(share == std::wstring_view::npos ? path : path.substr(0, share));
    }
    return {};
}

}  // namespace rtl
