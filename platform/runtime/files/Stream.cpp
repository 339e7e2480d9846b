/*
 * Builds whole transfers, size and copying on the virtual Read, Write and Seek, and supplies a
 * memory stream that implements them. The base loops turn partial transfers into complete ones or
 * raise, and CopyFrom feeds what one stream reads into WriteBuffer of another. In the memory
 * stream one position serves reading and writing, so a caller that has written must seek back
 * before it can read the same bytes.
 */
#include "platform/runtime/files/Stream.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace rtl {

// Measured by seeking to the end and back, so a stream whose Seek raises has no size here either.
std::int64_t Stream::Size() {
    std::int64_t here = Seek(0, SeekOrigin::Current);
    std::int64_t end = Seek(0, SeekOrigin::End);
    Seek(here, SeekOrigin::Begin);
    return end;
}

void Stream::SetSize(std::int64_t) { throw EStreamError(L"Stream size cannot be changed", 0); }

void Stream::ReadBuffer(void* buffer, std::size_t count) {
    auto* p = static_cast<std::uint8_t*>(buffer);
    while (count > 0) {
        std::size_t got = Read(p, count);
        if (got == 0) throw EReadError(L"Stream read error", ERROR_HANDLE_EOF);
        p += got;
        count -= got;
    }
}

void Stream::WriteBuffer(const void* buffer, std::size_t count) {
    auto* p = static_cast<const std::uint8_t*>(buffer);
    while (count > 0) {
        std::size_t put = Write(p, count);
        if (put == 0) throw EWriteError(L"Stream write error", 0);
        p += put;
        count -= put;
    }
}

std::int64_t Stream::CopyFrom(Stream& source, std::int64_t count) {
    std::vector<std::uint8_t> buffer(1 << 16);
    std::int64_t copied = 0;
    for (;;) {
        std::size_t want = buffer.size();
        // Without a positive count the loop runs until the source gives 0 bytes; with one, running
        // dry early is an error, raised after the earlier blocks were written.
        if (count > 0) {
            if (copied >= count) break;
            want = static_cast<std::size_t>(std::min<std::int64_t>(count - copied, want));
        }
        std::size_t got = source.Read(buffer.data(), want);
        if (got == 0) {
            if (count > 0) throw EReadError(L"Stream read error", ERROR_HANDLE_EOF);
            break;
        }
        WriteBuffer(buffer.data(), got);
        copied += static_cast<std::int64_t>(got);
    }
    return copied;
}

std::size_t MemoryStream::Read(void* buffer, std::size_t count) {
    if (position_ >= data_.size()) return 0;
    std::size_t n = std::min(count, data_.size() - position_);
    std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    return n;
}

std::size_t MemoryStream::Write(const void* buffer, std::size_t count) {
    // Seek allows a position past the end; the resize then fills the gap with zeros.
    if (position_ + count > data_.size()) data_.resize(position_ + count);
    std::memcpy(data_.data() + position_, buffer, count);
    position_ += count;
    return count;
}

std::int64_t MemoryStream::Seek(std::int64_t offset, SeekOrigin origin) {
    std::int64_t base = origin == SeekOrigin::Begin ? 0
                        : origin == SeekOrigin::Current ? static_cast<std::int64_t>(position_)
                                                        : static_cast<std::int64_t>(data_.size());
    std::int64_t target = base + offset;
    if (target < 0) throw EStreamError(L"Stream seek error", 0);
    position_ = static_cast<std::size_t>(target);
    return target;
}

void MemoryStream::SetSize(std::int64_t size) {
    data_.resize(static_cast<std::size_t>(size));
    // A position beyond the new end is pulled back to it.
    position_ = std::min(position_, data_.size());
}

}  // namespace rtl
