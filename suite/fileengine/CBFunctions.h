#pragma once
// The callback types through which the file engine reports progress and asks its callers
// whether to stop. A callback that is not assigned (empty) is skipped.
#include <cstdint>
#include <functional>

// The step that a progress report belongs to (one byte; the values are stored and compared).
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

// A negative count announces the step that begins and its total (-count); a count of 0 or
// more is the running byte count of that step. speedLimit: the receiver may slow this pass.
using TFileProgressEvent = std::function<void(TFileAction action, std::int64_t count, bool speedLimit)>;
// True cancels a cipher run.
using TStatusEvent = std::function<bool()>;
// True stops waiting for a zip worker.
using TTimeOutEvent = std::function<bool()>;
// True gives up when a split archive's disk has no room for another segment.
using TConfirmEvent = std::function<bool()>;
