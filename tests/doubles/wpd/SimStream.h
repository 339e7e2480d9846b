#pragma once
// The simulated device's data stream: a file read through IStream, with the faults a device shows.
#include <windows.h>
#include <objidl.h>

#include <string>

struct SimStreamOptions {
    bool shortReads = false;   // each read delivers at most half of what was asked (at least 1 byte)
    long long failAt = -1;     // a read reaching this offset fails with E_FAIL
    DWORD readDelayMs = 0;     // a pause before each read
};

HRESULT OpenSimStream(const std::wstring& path, const SimStreamOptions& options, IStream** stream);
