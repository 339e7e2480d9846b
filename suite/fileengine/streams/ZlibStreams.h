#pragma once
// Streams over zlib: TZCompressionStream deflates what is written to it into a destination,
// TZDecompressionStream inflates from a source, optionally limited to a number of compressed
// bytes. Window bits -15 give raw deflate (zip and gzip data), 15 the zlib format. Counts are
// kept in 64 bits of our own: zlib's own counters are 32 bits wide on Windows.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/files/Stream.h"

struct z_stream_s;

enum TZCompressionLevel { zcNone, zcFastest, zcDefault, zcMax };

class EZLibError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};
class EZCompressionError : public EZLibError {
public:
    using EZLibError::EZLibError;
};
class EZDecompressionError : public EZLibError {
public:
    using EZLibError::EZLibError;
};

namespace zlibex {
// A write to the destination failed: the Windows code (112 for a full disk) and its text. The
// copy engine's write error of the same name is a different class.
class EWriteFileStreamError : public rtl::EInOutError {
public:
    explicit EWriteFileStreamError(std::uint32_t code);
};
}  // namespace zlibex

class TCustomZStream : public rtl::Stream {
public:
    ~TCustomZStream() override;
    TCustomZStream(const TCustomZStream&) = delete;
    TCustomZStream& operator=(const TCustomZStream&) = delete;

    // Neither kind knows its size in advance.
    std::int64_t Size() override;

protected:
    explicit TCustomZStream(rtl::Stream& stream);
    // Puts the underlying stream back where this object left it, should another user have moved it.
    void Reposition();

    static constexpr std::size_t kBufferSize = 65536;

    rtl::Stream& stream_;
    std::int64_t streamStartPos_;
    std::int64_t streamPos_;
    std::unique_ptr<z_stream_s> z_;
    std::vector<std::uint8_t> buffer_;
};

class TZCompressionStream : public TCustomZStream {
public:
    explicit TZCompressionStream(rtl::Stream& dest, TZCompressionLevel level = zcDefault, int windowBits = 15);
    TZCompressionStream(TZCompressionLevel level, rtl::Stream& dest) : TZCompressionStream(dest, level, 15) {}
    // Releases zlib's state only: call Finish to complete the compressed data.
    ~TZCompressionStream() override;

    std::size_t Write(const void* buffer, std::size_t count) override;
    // Raises EZCompressionError "Invalid ZStream operation!".
    std::size_t Read(void* buffer, std::size_t count) override;
    // Only (0, Current): the number of uncompressed bytes taken in.
    std::int64_t Seek(std::int64_t offset, rtl::SeekOrigin origin) override;

    // Ends the deflate data and writes what remains. A failed write raises (EWriteFileStreamError
    // or the destination's own error): the output is then incomplete and must not be kept.
    void Finish();
    // (1 - output / input) * 100; 0 before any input.
    float CompressionRate() const;

private:
    void WriteOut(std::size_t count);

    std::uint64_t totalIn_ = 0;
    std::uint64_t totalOut_ = 0;
    bool finished_ = false;
    int level_ = 0;
    int windowBits_ = 0;
};

class TZDecompressionStream : public TCustomZStream {
public:
    // ALength > 0: at most that many compressed bytes are read from the source; else the source's size.
    explicit TZDecompressionStream(rtl::Stream& source, std::int64_t ALength = 0, int windowBits = 15);
    ~TZDecompressionStream() override;

    // Delivers fewer bytes than asked only at the end of the data, of the source or of the limit.
    // At the end of the data the source is left right behind the compressed bytes.
    std::size_t Read(void* buffer, std::size_t count) override;
    // Raises EZDecompressionError "Invalid ZStream operation!".
    std::size_t Write(const void* buffer, std::size_t count) override;
    // (0, Begin) starts again; forward moves read and discard; (0, End) reads to the end; the
    // result is the number of bytes delivered.
    std::int64_t Seek(std::int64_t offset, rtl::SeekOrigin origin) override;

    std::int64_t SLength() const { return remaining_; }

private:
    void Skip(std::uint64_t count);

    std::int64_t limit_;
    std::int64_t remaining_;
    std::uint64_t delivered_ = 0;
    bool ended_ = false;
};
