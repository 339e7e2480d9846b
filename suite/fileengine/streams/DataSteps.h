#pragma once
// The data steps shared by the copy engine's workers and the zip writer's jobs: copying,
// deflating, encrypting and inflating a stream buffer by buffer with CRC-32, progress, pause and cancel
// between buffers, and one mapping of write failures. The worker supplies its buffer, its gate,
// its cancel flag and its (synchronised) progress report.
#include <cstdint>
#include <exception>
#include <string>

#include "platform/runtime/files/Stream.h"
#include "suite/fileengine/CBFunctions.h"
#include "suite/fileengine/ExtFileTools.h"
#include "suite/fileengine/FileEngineError.h"
#include "suite/fileengine/streams/ZlibStreams.h"

class TEncryption;

// Jobs on up to this many bytes run on the calling thread: handing them to a worker costs more
// than the work (a few round trips of the system's wait and wake-up, milliseconds under Wine),
// and the work takes a blink. They need no time-out; a pause closed from a handler of the
// calling (window) thread holds them with that thread's messages flowing.
constexpr std::int64_t kInlineJobSize = 0x10000;

class TDataSteps {
public:
    virtual ~TDataSteps() = default;

protected:
    TDataSteps() = default;
    TDataSteps(const TDataSteps&) = delete;
    TDataSteps& operator=(const TDataSteps&) = delete;

    virtual void DoProgress(TFileAction action, std::int64_t count, bool speedLimit) = 0;
    virtual void WaitWhilePaused() = 0;
    virtual bool UserBreak() const = 0;
    // A read that returned less than asked before the end: keeps the thread's last Windows
    // code (the end of the file when the read set none) as the cause, returns 260.
    std::uint32_t ShortRead();
    virtual TZCompressionLevel DataCompressionLevel() const { return zcDefault; }

    // Reads `length` bytes from source (into dest when given), computing the CRC-32 unless
    // nothing will read it back (it costs about as much as the copy itself).
    std::uint32_t CopyData(rtl::Stream& source, rtl::Stream* dest, std::int64_t length, bool speedLimit,
                           bool withCrc = true);
    // Raw deflate of the rest of source into dest, finished explicitly: a failure of the last
    // write is a failure of the job.
    std::uint32_t CompressData(rtl::Stream& source, rtl::Stream& dest, bool speedLimit);
    // Inflates `length` compressed bytes of source (into dest when given), computing CRC-32 and
    // size. With a `declaredSize` (0 or more) inflating stops one byte past it: data that inflate
    // to more are damaged (265), however much more they hold.
    std::uint32_t DecompressData(rtl::Stream& source, rtl::Stream* dest, std::int64_t length, bool speedLimit,
                                 std::int64_t declaredSize = -1);
    // `size` bytes of source from its position into dest, stored or deflated (an empty source
    // too: gzip wants its deflate data), and with a cipher encrypted on the way in the same pass.
    std::uint32_t WriteStreamData(rtl::Stream& source, std::int64_t size, rtl::Stream& dest, bool compress,
                                  TEncryption* cipher);
    // Writes all bytes or gives 263 (a short write or a full disk) or 261, with the text.
    std::uint32_t WriteAll(rtl::Stream& dest, const void* data, std::size_t count);
    // Maps a write failure of a stream or of the compression stream: 263 for a full disk, else 261.
    std::uint32_t WriteFailure(const std::exception& e);
    // Keeps the failure as the cause and gives its step code (severity and number).
    std::uint32_t Fail(const TEngineError& error);

    // The worker's buffer while it works.
    void SetDataBuffer(std::uint8_t* data, std::size_t size) {
        data_ = data;
        dataSize_ = size;
    }

    // The cause of the failed step; the worker makes its result from it when the job ends.
    TEngineError failure_;
    // The cause's text, under the name the read side's steps write it by.
    std::wstring& sysErrMsg_ = failure_.text;
    std::uint32_t crc_ = 0;
    std::int64_t uTotal_ = 0;
    std::int64_t cTotal_ = 0;

private:
    // Fills the buffer with up to `count` bytes (fewer only at the end); 260 when the read fails.
    std::uint32_t ReadBlock(rtl::Stream& source, std::size_t count, std::size_t& got);

    std::uint8_t* data_ = nullptr;
    std::size_t dataSize_ = 0;
};
