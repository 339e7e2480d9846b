/*
 * Presents a device's IStream as a forward-only, read-only stream for the copy loops. Read counts
 * the delivered bytes in position_, the one place Seek can report, and failures come out as
 * exceptions carrying the system's text.
 */
#include "suite/fileengine/readside/copy/DeviceStream.h"

#include <algorithm>

#include "suite/fileengine/ExtFileTools.h"

std::int32_t DeviceBufferSize(std::uint32_t preferred) {
    // 0 would stall every read loop and a huge value fail the allocation.
    if (preferred == 0) return static_cast<std::int32_t>(kDefaultDeviceBufferSize);
    // The limit is applied before the cast, so a huge unsigned value cannot turn negative.
    return static_cast<std::int32_t>(std::min(preferred, kMaxDeviceBufferSize));
}

TDeviceStream::TDeviceStream(w32::ComPtr<IStream> stream, std::int64_t size) : stream_(std::move(stream)), size_(size) {}

TDeviceStream::~TDeviceStream() {
    if (stream_) stream_->Commit(STGC_DEFAULT);
}

std::size_t TDeviceStream::Read(void* buffer, std::size_t count) {
    if (!stream_) throw rtl::EReadError(FormatSystemError(static_cast<std::int32_t>(E_POINTER)), E_POINTER);
    ULONG got = 0;
    // One call asks for at most 1 GiB, so a larger request returns short.
    const auto ask = static_cast<ULONG>(std::min<std::size_t>(count, 0x40000000));
    HRESULT hr = stream_->Read(buffer, ask, &got);
    if (FAILED(hr)) throw rtl::EReadError(FormatSystemError(static_cast<std::int32_t>(hr)), static_cast<std::uint32_t>(hr));
    // Keeps the reported count within the request, so position_ and the caller never go beyond the
    // buffer.
    got = std::min(got, ask);
    position_ += got;
    return got;
}

std::size_t TDeviceStream::Write(const void*, std::size_t) {
    throw rtl::EWriteError(FormatSystemError(static_cast<std::int32_t>(STG_E_ACCESSDENIED)), ERROR_ACCESS_DENIED);
}

std::int64_t TDeviceStream::Seek(std::int64_t offset, rtl::SeekOrigin origin) {
    // Only asking for the position works; a real move throws.
    if (offset == 0 && origin == rtl::SeekOrigin::Current) return position_;
    throw rtl::EStreamError(FormatSystemError(static_cast<std::int32_t>(STG_E_INVALIDFUNCTION)), ERROR_INVALID_FUNCTION);
}
