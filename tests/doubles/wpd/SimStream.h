#pragma once
// The simulated device's data stream: a file read through IStream, with the faults a device shows.
#include <windows.h>
#include <objidl.h>

#include <atomic>
#include <memory>
#include <string>

struct SimStreamOptions {
    bool shortReads = false;   // each read delivers at most half of what was asked (at least 1 byte)
    long long failAt = -1;     // a read reaching this offset fails with E_FAIL
    DWORD readDelayMs = 0;     // a pause before each read
    // The bytes the whole device has delivered, shared by its streams; once they reach goneAfter
    // (when 0 or more) the device is gone: every read fails with ERROR_DEVICE_NOT_CONNECTED.
    std::shared_ptr<std::atomic<long long>> delivered;
    long long goneAfter = -1;
};

// The failure of a device that was unplugged.
constexpr HRESULT kSimDeviceGone = HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED);

HRESULT OpenSimStream(const std::wstring& path, const SimStreamOptions& options, IStream** stream);
