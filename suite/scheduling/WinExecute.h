#pragma once
// Starting a program from a complete command line and waiting for it under the suite's exit-code
// convention: 0 for success, the child's own non-zero code marked with ChildExitFlag, 258 when a
// timed wait ran out, and a plain Windows error code when the exit code could not be read.
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/runtime/Exceptions.h"

class EProcessError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

inline constexpr std::int32_t ChildExitFlag = 0x20000000;
inline constexpr std::int32_t WaitTimedOut = WAIT_TIMEOUT;  // 258

// Starts `commandLine` (the program's path is its first token, quoted by the caller when it
// holds blanks) in `workingFolder`, or in the caller's folder when that is empty. Returns the
// process handle, which the caller owns until WaitForProcess closes it. Raises EProcessError
// with the system's text when the process cannot be created, and while an untimed wait runs
// (a message handler must not start a second run under the caller's feet).
HANDLE StartProcess(const std::wstring& commandLine, const std::wstring& workingFolder);

// Waits for the process. timeoutMs 0: waits in 100 ms slices and processes window messages in
// between (a WM_QUIT taken from the queue is posted again for the caller's loop); any other
// value: one wait without messages. Returns 258 with the handle still open when a timed wait
// ran out and `finish` is false. Every other result closes the handle; with `finish` set that
// includes 258, which then means the child was still running when the handle was closed.
std::int32_t WaitForProcess(HANDLE process, std::int32_t timeoutMs, bool finish);

// True while an untimed WaitForProcess runs: windows refuse to close and programs refuse to
// start a second run during that time.
bool ProcessWaitActive();

// Reading a WaitForProcess result. Only a child code of 0 to 255 is a backup program result;
// a larger child code (a crash such as 0xC0000005) is an abnormal end.
bool IsChildExitCode(std::int32_t result);
std::uint32_t ChildExitCode(std::int32_t result);  // the code without ChildExitFlag
bool IsBackupResult(std::int32_t result);           // a marked child code of at most 255
