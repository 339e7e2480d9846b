/*
 * Allocates a block in the process that owns a control, so that messages can carry pointers valid
 * there. Callers write the request, send the message and read the answer back. If opening or
 * allocating fails, the block stays null and each of these steps reports failure.
 */
#include "tests/support/ControlMemory.h"

namespace test {

ControlMemory::ControlMemory(HWND control, std::size_t size) : control_(control) {
    DWORD pid = 0;
    if (!GetWindowThreadProcessId(control, &pid)) return;
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!process_) return;
    block_ = static_cast<char*>(VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
}

ControlMemory::~ControlMemory() {
    // The block is freed first, as that needs the process handle.
    if (block_) VirtualFreeEx(process_, block_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
}

bool ControlMemory::Write(std::size_t offset, const void* data, std::size_t size) const {
    return block_ && WriteProcessMemory(process_, block_ + offset, data, size, nullptr);
}

bool ControlMemory::Read(std::size_t offset, void* data, std::size_t size) const {
    return block_ && ReadProcessMemory(process_, block_ + offset, data, size, nullptr);
}

LRESULT ControlMemory::Send(UINT msg, WPARAM wp, std::size_t offset) const {
    DWORD_PTR result = 0;
    // A timeout also gives 0, the same as a control answering 0.
    if (!block_ ||
        !SendMessageTimeoutW(control_, msg, wp, reinterpret_cast<LPARAM>(block_ + offset), SMTO_NORMAL, 30000, &result))
        return 0;
    return static_cast<LRESULT>(result);
}

bool ControlRect(HWND control, UINT msg, WPARAM wp, RECT ask, RECT& answer) {
    ControlMemory rect(control, sizeof ask);
    // Stops at the first failed step; a message result of 0 counts as one.
    return rect.Write(0, &ask, sizeof ask) && rect.Send(msg, wp) && rect.Read(0, &answer, sizeof answer);
}

}  // namespace test
