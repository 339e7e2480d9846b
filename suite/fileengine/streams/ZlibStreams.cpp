/*
 * Deflates written bytes into a destination stream and inflates bytes read from a source, each
 * object working through its own buffer. Both directions remember where they left the underlying
 * stream and return to that place before going on, so another user may move it between calls. A
 * compressor takes a used zlib state and buffer from a shared store when one fits, hands them back
 * on destruction, and has complete output only after Finish. A decompressor counts down the
 * compressed bytes it may still read and gives back what it read past the end of the data.
 */
#include "suite/fileengine/streams/ZlibStreams.h"

#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/runtime/files/FileStream.h"
#include "platform/runtime/threads/KeptObjects.h"
#include "suite/fileengine/ExtSysUtils.h"

namespace {

// zlib counts in 32-bit fields: feed it at most this much at a time.
constexpr std::size_t kMaxPiece = 1u << 30;

// Each byte goes through unsigned char first, so one above 127 is not sign-extended into a wrong
// wide character. A null text gives an empty string.
std::wstring ZlibText(int code) {
    std::wstring text;
    for (const char* p = zError(code); p && *p; ++p) text += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return text;
}

const wchar_t kInvalidOperation[] = L"Invalid ZStream operation!";

// Deflate states and output buffers of finished compression streams, kept for later ones with the
// same settings: deflateReset reuses their memory, where a fresh state per stream costs more
// than a small zip entry's whole compression.
struct KeptDeflate {
    std::unique_ptr<z_stream_s> z;
    std::vector<std::uint8_t> buffer;
    // The settings the state was made with. deflateReset keeps them, so a stream may take this
    // object only when both are equal to its own.
    int level = 0;
    int windowBits = 0;

    KeptDeflate() = default;
    KeptDeflate(KeptDeflate&& other) noexcept = default;
    KeptDeflate& operator=(KeptDeflate&& other) noexcept {
        // The state held so far has to end through deflateEnd before it is replaced; a defaulted
        // move would delete only the outer struct and leak zlib's inner memory. The moved-from
        // object has a null z, so its own Drop does nothing.
        Drop();
        z = std::move(other.z);
        buffer = std::move(other.buffer);
        level = other.level;
        windowBits = other.windowBits;
        return *this;
    }
    ~KeptDeflate() { Drop(); }
    void Drop() {
        if (z) deflateEnd(z.get());
        z.reset();
    }
};

// One per thread that compresses at the same time is enough.
rtl::KeptObjects<KeptDeflate>& Kept() {
    static rtl::KeptObjects<KeptDeflate> kept(8);
    return kept;
}

}  // namespace

zlibex::EWriteFileStreamError::EWriteFileStreamError(std::uint32_t code)
    : rtl::EInOutError(SystemErrorMessage(static_cast<std::int32_t>(code)), code) {}

TCustomZStream::TCustomZStream(rtl::Stream& stream)
    : stream_(stream), streamStartPos_(stream.Position()), streamPos_(streamStartPos_),
      z_(std::make_unique<z_stream_s>()) {}

// Defined here because the header only declares z_stream_s, and unique_ptr needs the complete type
// to delete it.
TCustomZStream::~TCustomZStream() = default;

std::int64_t TCustomZStream::Size() { throw EZLibError(kInvalidOperation); }

void TCustomZStream::Reposition() {
    if (stream_.Position() != streamPos_) stream_.SetPosition(streamPos_);
}

// ---- compression ----

TZCompressionStream::TZCompressionStream(rtl::Stream& dest, TZCompressionLevel level, int windowBits)
    : TCustomZStream(dest) {
    // Indexed by TZCompressionLevel, so the order must follow that enum: zcMax, the fourth value,
    // picks 9.
    static const int levels[] = {0, 1, Z_DEFAULT_COMPRESSION, 9};
    level_ = levels[level];
    windowBits_ = windowBits;
    std::optional<KeptDeflate> kept =
        Kept().Take([&](const KeptDeflate& k) { return k.level == level_ && k.windowBits == windowBits_; });
    // When no kept state fits or the reset fails, the zeroed struct made by the base constructor
    // is initialised instead; its null allocator fields select zlib's own allocation.
    if (kept && deflateReset(kept->z.get()) == Z_OK) {
        z_ = std::move(kept->z);
        buffer_ = std::move(kept->buffer);
    } else {
        buffer_.resize(kBufferSize);
        int result = deflateInit2(z_.get(), level_, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
        if (result != Z_OK) throw EZCompressionError(ZlibText(result));
    }
    z_->next_out = buffer_.data();
    z_->avail_out = static_cast<uInt>(buffer_.size());
}

TZCompressionStream::~TZCompressionStream() {
    KeptDeflate kept;
    // A state abandoned in mid-stream may be handed over too, since the next taker resets it
    // before use.
    kept.z = std::move(z_);
    kept.buffer = std::move(buffer_);
    kept.level = level_;
    kept.windowBits = windowBits_;
    try {
        Kept().Give(std::move(kept));
    } catch (...) {
        // Not kept: the state is freed here.
    }
}

// Handle destinations are written through the handle itself, so that a failure comes with its
// Windows code (112 for a full disk) whatever the stream class would make of it; others get
// their own Write. A destination that stores less than it was given has run out of room.
void TZCompressionStream::WriteOut(std::size_t count) {
    const auto* p = buffer_.data();
    if (auto* handle = dynamic_cast<rtl::HandleStream*>(&stream_)) {
        DWORD done = 0;
        if (DWORD error = handle->TryWrite(p, static_cast<DWORD>(count), done)) throw zlibex::EWriteFileStreamError(error);
        if (done != count) throw zlibex::EWriteFileStreamError(ERROR_DISK_FULL);
    } else if (count > 0) {
        std::size_t put;
        try {
            put = stream_.Write(p, count);
        } catch (const rtl::EInOutError& e) {
            // Code 0 carries no Windows error to pass on, so the destination's own exception goes
            // through unchanged.
            if (e.ErrorCode() == 0) throw;
            throw zlibex::EWriteFileStreamError(e.ErrorCode());
        }
        if (put != count) throw zlibex::EWriteFileStreamError(ERROR_DISK_FULL);
    }
    // The counters move only after the whole block was stored; then deflate gets the entire buffer
    // again.
    streamPos_ += static_cast<std::int64_t>(count);
    totalOut_ += count;
    z_->next_out = buffer_.data();
    z_->avail_out = static_cast<uInt>(buffer_.size());
}

std::size_t TZCompressionStream::Write(const void* buffer, std::size_t count) {
    if (finished_) throw EZCompressionError(kInvalidOperation);
    Reposition();
    auto* p = static_cast<const Bytef*>(buffer);
    for (std::size_t done = 0; done < count;) {
        std::size_t piece = std::min(count - done, kMaxPiece);
        z_->next_in = const_cast<Bytef*>(p + done);
        z_->avail_in = static_cast<uInt>(piece);
        while (z_->avail_in > 0) {
            int result = deflate(z_.get(), Z_NO_FLUSH);
            // Z_BUF_ERROR only says that this call could make no progress. The loop empties a full
            // buffer and tries again with the input that is left.
            if (result < 0 && result != Z_BUF_ERROR) throw EZCompressionError(ZlibText(result));
            if (z_->avail_out == 0) WriteOut(buffer_.size());
        }
        done += piece;
        totalIn_ += piece;
    }
    return count;
}

void TZCompressionStream::Finish() {
    if (finished_) return;
    // Set before the work starts: after a failed Finish, a second call returns at once without an
    // error, so the first exception is the one that counts.
    finished_ = true;
    z_->next_in = nullptr;
    z_->avail_in = 0;
    Reposition();
    for (;;) {
        int result = deflate(z_.get(), Z_FINISH);
        // Write and this loop empty a full buffer at once, so deflate has room at each call here
        // and even Z_BUF_ERROR is a real failure.
        if (result < 0) throw EZCompressionError(ZlibText(result));
        if (result == Z_STREAM_END) break;
        if (z_->avail_out == 0) WriteOut(buffer_.size());
    }
    // The last, partly filled block: with 65000 bytes still free in a 65536-byte buffer, 536 are
    // written.
    WriteOut(buffer_.size() - z_->avail_out);
}

std::size_t TZCompressionStream::Read(void*, std::size_t) { throw EZCompressionError(kInvalidOperation); }

std::int64_t TZCompressionStream::Seek(std::int64_t offset, rtl::SeekOrigin origin) {
    if (offset == 0 && origin == rtl::SeekOrigin::Current) return static_cast<std::int64_t>(totalIn_);
    throw EZCompressionError(kInvalidOperation);
}

float TZCompressionStream::CompressionRate() const {
    if (totalIn_ == 0) return 0;
    // 1000 bytes in and 250 out give 75; data that grew, such as 100 in and 110 out, give a
    // negative rate of -10.
    return static_cast<float>((1.0 - static_cast<double>(totalOut_) / static_cast<double>(totalIn_)) * 100.0);
}

// ---- decompression ----

TZDecompressionStream::TZDecompressionStream(rtl::Stream& source, std::int64_t ALength, int windowBits)
    : TCustomZStream(source), limit_(ALength > 0 ? ALength : source.Size()), remaining_(limit_) {
    buffer_.resize(kBufferSize);
    int result = inflateInit2(z_.get(), windowBits);
    if (result != Z_OK) throw EZDecompressionError(ZlibText(result));
}

TZDecompressionStream::~TZDecompressionStream() { inflateEnd(z_.get()); }

std::size_t TZDecompressionStream::Read(void* buffer, std::size_t count) {
    Reposition();
    auto* out = static_cast<Bytef*>(buffer);
    std::size_t produced = 0;
    while (produced < count && !ended_) {
        // With the input used up, inflate may still hold output that did not fit before.
        if (z_->avail_in == 0 && remaining_ > 0) {
            // With 100000 compressed bytes allowed, the first refill asks for 65536 and the next
            // for 34464, so nothing beyond the limit is read.
            std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(remaining_, buffer_.size()));
            std::size_t got = stream_.Read(buffer_.data(), want);
            if (got == 0 || got > want) break;
            remaining_ -= static_cast<std::int64_t>(got);  // what arrived, not what was asked for
            streamPos_ += static_cast<std::int64_t>(got);
            z_->next_in = buffer_.data();
            z_->avail_in = static_cast<uInt>(got);
        }
        std::size_t piece = std::min(count - produced, kMaxPiece);
        z_->next_out = out + produced;
        z_->avail_out = static_cast<uInt>(piece);
        int result = inflate(z_.get(), Z_NO_FLUSH);
        const std::size_t made = piece - z_->avail_out;
        produced += made;
        if (result == Z_STREAM_END) {
            ended_ = true;
        } else if (result == Z_NEED_DICT || (result < 0 && result != Z_BUF_ERROR)) {
            // Z_NEED_DICT is a positive code and has to be tested by name. No dictionary can be
            // supplied here, so such data count as damaged.
            throw EZDecompressionError(ZlibText(result == Z_NEED_DICT ? Z_DATA_ERROR : result));
        } else if (made == 0 && z_->avail_in == 0 && remaining_ == 0) {
            // No output, no input and nothing left under the limit: the data stop before their end
            // mark. The caller gets a short count, not an exception.
            break;
        }
    }
    if (ended_ && z_->avail_in > 0) {
        // Give back what was read beyond the compressed data.
        std::int64_t unused = z_->avail_in;
        // If the last refill held 22 bytes behind the end of the data, the source moves back by
        // 22, and the position and the limit count follow.
        stream_.Seek(-unused, rtl::SeekOrigin::Current);
        streamPos_ -= unused;
        remaining_ += unused;
        // Cleared so that a further Read, which enters this block again because ended_ stays set,
        // does not give the same bytes back twice.
        z_->avail_in = 0;
    }
    delivered_ += produced;
    return produced;
}

std::size_t TZDecompressionStream::Write(const void*, std::size_t) { throw EZDecompressionError(kInvalidOperation); }

void TZDecompressionStream::Skip(std::uint64_t count) {
    // Deflate data cannot be entered in the middle, so moving forward means inflating into a scrap
    // buffer. It stops early, without an error, when Read delivers nothing.
    std::uint8_t scrap[8192];
    while (count > 0) {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof scrap));
        std::size_t got = Read(scrap, want);
        if (got == 0) break;
        count -= got;
    }
}

std::int64_t TZDecompressionStream::Seek(std::int64_t offset, rtl::SeekOrigin origin) {
    using rtl::SeekOrigin;
    if (origin == SeekOrigin::Begin && offset == 0) {
        int result = inflateReset(z_.get());
        if (result != Z_OK) throw EZDecompressionError(ZlibText(result));
        // Input still buffered belongs to the old position and must not reach the reset state.
        z_->avail_in = 0;
        stream_.SetPosition(streamStartPos_);
        streamPos_ = streamStartPos_;
        remaining_ = limit_;
        delivered_ = 0;
        ended_ = false;
    } else if (origin == SeekOrigin::Current && offset >= 0) {
        Skip(static_cast<std::uint64_t>(offset));
    } else if (origin == SeekOrigin::Begin && offset > 0) {
        // With 300 bytes delivered, a target of 1000 skips 700 more.
        if (static_cast<std::uint64_t>(offset) > delivered_) Skip(static_cast<std::uint64_t>(offset) - delivered_);
    } else if (origin == SeekOrigin::End && offset == 0) {
        Skip(UINT64_MAX);
    } else {
        throw EZDecompressionError(kInvalidOperation);
    }
    return static_cast<std::int64_t>(delivered_);
}
