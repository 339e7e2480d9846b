#pragma once
// Memory that a control can read and write through a message's lParam, whichever process owns
// the control. Windows passes the pointers of the common controls' messages (list views, tree
// views, tabs, headers) on unchanged: sent to a control of another process, a pointer into our
// memory would be read and written there, in that process's own memory, which it corrupts.
// The block is therefore allocated in the control's process (ours, for our own controls).
#include <windows.h>

#include <cstddef>
#include <cwchar>
#include <string>

namespace test {

class ControlMemory {
public:
    ControlMemory(HWND control, std::size_t size);
    ~ControlMemory();
    ControlMemory(const ControlMemory&) = delete;
    ControlMemory& operator=(const ControlMemory&) = delete;

    explicit operator bool() const noexcept { return block_ != nullptr; }
    // Where the control finds `offset` of the block.
    char* At(std::size_t offset = 0) const noexcept { return block_ + offset; }
    bool Write(std::size_t offset, const void* data, std::size_t size) const;
    bool Read(std::size_t offset, void* data, std::size_t size) const;
    // Sends `msg` with the block at `offset` as its lParam (30 s at most); 0 when it got no answer.
    LRESULT Send(UINT msg, WPARAM wp, std::size_t offset = 0) const;

private:
    HWND control_;
    HANDLE process_ = nullptr;
    char* block_ = nullptr;
};

// The text of an item of a control of any process: the item structure TItem goes first in the
// block, its text buffer of `chars` characters after it; `prepare` sets the item's fields, given
// the buffer as the control sees it and its length in characters. `answer` receives what the
// message returned.
template <typename TItem, typename Prepare>
std::wstring ControlItemText(HWND control, UINT msg, WPARAM wp, Prepare prepare, LRESULT* answer = nullptr,
                             std::size_t chars = 260) {
    ControlMemory block(control, sizeof(TItem) + chars * sizeof(wchar_t));
    if (answer) *answer = 0;
    if (!block) return L"";
    TItem item{};
    prepare(item, reinterpret_cast<wchar_t*>(block.At(sizeof(TItem))), static_cast<int>(chars));
    std::wstring text(chars, L'\0');
    if (!block.Write(0, &item, sizeof item)) return L"";
    const LRESULT result = block.Send(msg, wp);
    if (answer) *answer = result;
    if (!block.Read(sizeof(TItem), text.data(), chars * sizeof(wchar_t))) return L"";
    text.resize(wcsnlen(text.c_str(), chars - 1));
    return text;
}

// A rectangle a control of any process gives for `msg` (TCM_GETITEMRECT, LVM_GETITEMRECT,
// LVM_GETSUBITEMRECT...): `ask` is the rectangle as the message wants it filled in beforehand.
bool ControlRect(HWND control, UINT msg, WPARAM wp, RECT ask, RECT& answer);

}  // namespace test
