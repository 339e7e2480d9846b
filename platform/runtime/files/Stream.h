#pragma once
// The stream family: small interfaces that stack (file, compression, encryption, counting).
// Read returns what it got (0 at the end); Write returns what it wrote; the Buffer forms raise
// EReadError or EWriteError when fewer bytes move than asked.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/Exceptions.h"

namespace rtl {

enum class SeekOrigin { Begin, Current, End };

class EStreamError : public EInOutError {
public:
    using EInOutError::EInOutError;
};
class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class Stream {
public:
    virtual ~Stream() = default;

    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    // Streams that cannot seek raise EStreamError.
    virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;
    virtual std::int64_t Size();
    virtual void SetSize(std::int64_t size);

    std::int64_t Position() { return Seek(0, SeekOrigin::Current); }
    void SetPosition(std::int64_t position) { Seek(position, SeekOrigin::Begin); }
    void ReadBuffer(void* buffer, std::size_t count);
    void WriteBuffer(const void* buffer, std::size_t count);
    // Copies `count` bytes from `source` (all that remains when count is 0); returns the count.
    std::int64_t CopyFrom(Stream& source, std::int64_t count);
};

// A stream over a growable block of memory.
class MemoryStream : public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> bytes) : data_(std::move(bytes)) {}

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(data_.size()); }
    void SetSize(std::int64_t size) override;

    const std::vector<std::uint8_t>& Data() const { return data_; }
    std::vector<std::uint8_t>& Data() { return data_; }

private:
    std::vector<std::uint8_t> data_;
    std::size_t position_ = 0;
};

}  // namespace rtl
