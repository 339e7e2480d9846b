#pragma once
// Test builds only: a process shows the icon names its forms missed to the tests' window
// inspector, which looks at windows of other processes too (the programs' main windows). The
// names, "\n" between them, lie in shared memory named after the process; release builds hold
// none of this.
#ifdef SUITE_TEST_SEAMS
#include <windows.h>

#include <cstddef>
#include <string>

inline constexpr std::size_t kMissingIconChannelBytes = 16384;

inline std::wstring MissingIconChannelName(DWORD processId) {
    return L"SuiteMissingIcons-" + std::to_wstring(processId);
}
#endif
