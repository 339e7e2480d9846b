#pragma once
// The callback types through which the file engine reports progress and asks its caller.
// A callback that is empty is skipped.
#include <cstdint>
#include <functional>

// The step a progress report belongs to.
enum TFileAction : std::uint8_t {
    acNone,
    acCopy,
    acCompress,
    acUnCompress,
    acEncrypt,
    acDecrypt,
    acVerify,
    acZipVerify,
    acAddVerify,
    acFtpWrite,
    acFtpRead,
    acScan,
    acZipCopy,
    acSegmentCopy,
    acPrepare,
};

// A negative count announces the step that begins with its total (-count); a count of 0 or more
// is the running byte count since. speedLimit: this is the main data pass of the job.
using TFileProgressEvent = std::function<void(TFileAction action, std::int64_t count, bool speedLimit)>;
// True cancels a cipher run.
using TStatusEvent = std::function<bool()>;
// Asked every 10 ms while the zip writer waits for a worker; true stops the waiting.
using TTimeOutEvent = std::function<bool()>;
// Asked when a split archive's disk is full; true gives up.
using TConfirmEvent = std::function<bool()>;

enum TShellCopyMode : std::uint8_t { scmCopy = 1, scmQuiet = 2 };
using TShellCopyModes = std::uint8_t;  // a set of TShellCopyMode bits
