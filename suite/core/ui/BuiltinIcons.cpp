/*
 * Looks up compiled-in SVG pictures by name and keeps a list of names that had none. Building a
 * collection or image list parses the text of each requested name; a miss goes into the list and
 * yields an empty document. The list is shared between threads under one lock, and test builds
 * copy it to a named memory block after a change.
 */
#include "suite/core/ui/BuiltinIcons.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "suite/core/ui/ImageLoader.h"
#include "suite/core/ui/MissingIconChannel.h"
#ifdef SUITE_TEST_SEAMS
#include <cstring>

#include "platform/win32/Handles.h"
#endif

std::string_view BuiltinIconSvg(std::wstring_view name) {
    for (std::size_t i = 0; i < BuiltinIconCount; ++i)
        if (name == BuiltinIconTable[i].name) return BuiltinIconTable[i].svg;
    return {};
}

namespace {

std::mutex missingLock;
std::vector<std::wstring>& Missing() {
    static std::vector<std::wstring> names;
    return names;
}

// Shows the list to the tests' inspector in another process (test builds); the caller holds
// the lock.
void Publish() {
#ifdef SUITE_TEST_SEAMS
    // Static, so the named block stays open after the call; it would vanish with its last handle,
    // and a reader coming later would find nothing.
    static const w32::Handle block(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                      static_cast<DWORD>(kMissingIconChannelBytes),
                                                      MissingIconChannelName(GetCurrentProcessId()).c_str()));
    if (!block) return;
    auto* view = static_cast<wchar_t*>(MapViewOfFile(block.Get(), FILE_MAP_WRITE, 0, 0, kMissingIconChannelBytes));
    if (!view) return;
    std::wstring text;
    for (const std::wstring& name : Missing()) text += name + L"\n";
    // One character is kept back for the closing null, and a longer list is cut to fit.
    const std::size_t room = kMissingIconChannelBytes / sizeof(wchar_t) - 1;
    if (text.size() > room) text.resize(room);
    std::memcpy(view, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    UnmapViewOfFile(view);
#endif
}

// The built-in picture of `name`, noting the name as missing when there is none.
svg::Document BuiltinPicture(std::wstring_view name) {
    std::string_view text = BuiltinIconSvg(name);
    // A table entry with empty text counts as missing too.
    if (text.empty()) {
        NoteMissingIcon(name);
        return svg::Document();
    }
    return svg::Document::Parse(text);
}

}  // namespace

std::vector<std::wstring> MissingIconNames() {
    std::lock_guard<std::mutex> hold(missingLock);
    // The copy is made under the lock, so the caller can read it while other threads add names.
    return Missing();
}

void ClearMissingIconNames() {
    std::lock_guard<std::mutex> hold(missingLock);
    Missing().clear();
    Publish();
}

void NoteMissingIcon(std::wstring_view name) {
    std::lock_guard<std::mutex> hold(missingLock);
    if (std::find(Missing().begin(), Missing().end(), name) != Missing().end()) return;
    Missing().emplace_back(name);
    Publish();
}

void NoteIconFound(std::wstring_view name) {
    std::lock_guard<std::mutex> hold(missingLock);
    // The block is rewritten only when a name was really removed.
    if (std::erase(Missing(), std::wstring(name))) Publish();
}

svg::IconCollection BuiltinIcons(std::initializer_list<std::wstring_view> names) {
    svg::IconCollection icons;
    for (std::wstring_view name : names) icons.Add(std::wstring(name), BuiltinPicture(name));
    return icons;
}

void AddBuiltinIcons(ui::ImageList& list, std::initializer_list<std::wstring_view> names) {
    for (std::wstring_view name : names) list.Add(std::wstring(name), SvgPicture(BuiltinPicture(name)));
}
