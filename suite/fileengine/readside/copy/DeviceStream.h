#pragma once
// A device's read stream (an IStream of a portable device, or any other) as the copy engine's
// source stream: reads only, in the pieces the device delivers; a failed read raises with the
// system's text of its code. Releasing it commits the device stream (failures ignored); the
// reference itself stays with its owner's record.
#include <windows.h>
#include <objidl.h>

#include <cstdint>

#include "platform/runtime/files/Stream.h"
#include "platform/win32/Com.h"

// The read size of a device source: the size the device prefers, 0x80000 when it names none,
// at most kMaxDeviceBufferSize.
constexpr std::uint32_t kDefaultDeviceBufferSize = 0x80000;
constexpr std::uint32_t kMaxDeviceBufferSize = 0x1000000;
std::int32_t DeviceBufferSize(std::uint32_t preferred);

class TDeviceStream : public rtl::Stream {
public:
    // size: the size the device reported for the object (it may be wrong).
    TDeviceStream(w32::ComPtr<IStream> stream, std::int64_t size);
    ~TDeviceStream() override;

    // Fewer bytes than asked may arrive before the end; 0 only at the end.
    std::size_t Read(void* buffer, std::size_t count) override;
    // Raises rtl::EWriteError.
    std::size_t Write(const void* buffer, std::size_t count) override;
    // Only the current position can be asked for.
    std::int64_t Seek(std::int64_t offset, rtl::SeekOrigin origin) override;
    std::int64_t Size() override { return size_; }

private:
    w32::ComPtr<IStream> stream_;
    std::int64_t size_;
    std::int64_t position_ = 0;
};
