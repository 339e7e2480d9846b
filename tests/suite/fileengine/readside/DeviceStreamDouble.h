#pragma once
// A device's read stream for the tests: an IStream over bytes in memory that any thread may use,
// with the faults of real devices: at most so many bytes per read, a failing HRESULT or a C++
// exception from a byte offset on, a delay per read. It counts Read, Commit and Release calls.
// MakeDeviceFile wraps it in the TFileData a device listing would give.
#include <windows.h>
#include <objidl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "suite/fileengine/ExtFileUtils.h"

namespace test {

class DeviceStreamDouble final : public IStream {
public:
    explicit DeviceStreamDouble(std::vector<std::uint8_t> data) : data_(std::move(data)) {}

    std::size_t maxRead = std::numeric_limits<std::size_t>::max();
    std::size_t failAt = std::numeric_limits<std::size_t>::max();  // reads fail once this many bytes went
    HRESULT failure = STG_E_READFAULT;
    bool throwInstead = false;  // the failure is a C++ exception that is no std::exception
    DWORD delayMs = 0;
    std::atomic<int> reads{0}, commits{0}, releases{0};

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (riid == IID_IUnknown || riid == IID_ISequentialStream || riid == IID_IStream) {
            *out = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    // The test owns the object: the count only tells whether the users let it go.
    ULONG STDMETHODCALLTYPE Release() override {
        ++releases;
        return --refs_;
    }
    HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* pcbRead) override {
        ++reads;
        if (delayMs) Sleep(delayMs);
        if (pos_ < failAt) cb = static_cast<ULONG>(std::min<std::size_t>(cb, failAt - pos_));
        std::size_t n = std::min<std::size_t>({cb, maxRead, data_.size() - pos_});
        if (pos_ >= failAt) {
            if (throwInstead) throw 42;
            if (pcbRead) *pcbRead = 0;
            return failure;
        }
        std::memcpy(pv, data_.data() + pos_, n);
        pos_ += n;
        if (pcbRead) *pcbRead = static_cast<ULONG>(n);
        return n < cb ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override {
        ++commits;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
        std::memset(stat, 0, sizeof *stat);
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = data_.size();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

    ULONG References() const { return refs_; }

private:
    std::vector<std::uint8_t> data_;
    std::size_t pos_ = 0;
    std::atomic<ULONG> refs_{1};
};

// A device object named `name` whose reported size and preferred block size are given.
inline TFileData MakeDeviceFile(DeviceStreamDouble& stream, const std::wstring& name, std::int64_t reportedSize,
                                std::uint32_t bufferSize) {
    TFileData file;
    file.FileName = name;
    file.FullPath = L"Phone\\Internal storage\\DCIM\\" + name;
    file.StreamData.FileStream = w32::ComPtr<IStream>(&stream);
    file.StreamData.BufferSize = bufferSize;
    file.FileSize = reportedSize;
    file.FileAttr = FILE_ATTRIBUTE_ARCHIVE;
    file.TimeStamps.Valid = true;
    // 2 March 2021, 10:20:30 UTC
    const std::uint64_t ticks = (1614680430ull + 11644473600ull) * 10000000ull;
    file.TimeStamps.LastWriteTime = FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    file.TimeStamps.CreationTime = file.TimeStamps.LastAccessTime = file.TimeStamps.LastWriteTime;
    return file;
}

}  // namespace test
