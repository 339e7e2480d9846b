/*
 * Serves a file on disk as a read-only COM stream and injects the faults of a portable device.
 * OpenSimStream opens the file and hands its handle to a new SimStream, whose Read does the work:
 * it pauses, shrinks the request for each fault that applies, then reads and counts the bytes. The
 * position belongs to one stream, while the delivered counter may be shared with others.
 */
#include "tests/doubles/wpd/SimStream.h"

#include <algorithm>

#include "tests/doubles/wpd/ComObject.h"

namespace {

class SimStream final : public SimComObject<IStream> {
public:
    SimStream(HANDLE file, const SimStreamOptions& options) : file_(file), options_(options) {}
    // The stream owns the handle from construction on, so OpenSimStream doesn't close it.
    ~SimStream() override { CloseHandle(file_); }

    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG count, ULONG* read) override {
        if (read) *read = 0;
        if (options_.readDelayMs) Sleep(options_.readDelayMs);
        // A request for 1 byte stays 1: halved to 0 it would look like the end of the file.
        if (options_.shortReads && count > 1) count /= 2;
        if (options_.goneAfter >= 0 && options_.delivered) {
            const long long left = options_.goneAfter - options_.delivered->load();
            if (left <= 0) return kSimDeviceGone;
            // The last read before the loss is cut to the rest: with goneAfter 100 and 90
            // delivered, a request for 64 gets 10 and the next one fails.
            count = static_cast<ULONG>(std::min<long long>(count, left));
        }
        // A read that would cross failAt stops just before it: at position 90 with failAt 100, a
        // request for 20 gives 10 bytes, and the next read starts at 100 and fails.
        if (options_.failAt >= 0 && position_ + static_cast<long long>(count) > options_.failAt) {
            if (position_ >= options_.failAt) return E_FAIL;
            count = static_cast<ULONG>(options_.failAt - position_);
        }
        DWORD done = 0;
        if (!ReadFile(file_, buffer, count, &done, nullptr)) return HRESULT_FROM_WIN32(GetLastError());
        position_ += done;
        if (options_.delivered) *options_.delivered += done;
        if (read) *read = done;
        // The count compared here is the one already cut above, so a fault's short read still
        // gives S_OK.
        return done < count && !options_.shortReads ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

private:
    HANDLE file_;
    SimStreamOptions options_;
    // Equals the file offset, since Seek isn't implemented and bytes are only read in order.
    long long position_ = 0;
};

}  // namespace

HRESULT OpenSimStream(const std::wstring& path, const SimStreamOptions& options, IStream** stream) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
    *stream = new SimStream(file, options);
    return S_OK;
}
