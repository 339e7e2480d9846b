#pragma once
// Helpers of the copy-engine tests: run a worker to its end from the main thread while recording
// its progress reports, and stream doubles whose writes fail the way files do.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/files/Stream.h"
#include "platform/runtime/threads/Thread.h"
#include "suite/fileengine/CBFunctions.h"
#include "suite/fileengine/ExtFileTools.h"
#include "tests/support/TestSupport.h"

namespace test {

struct Report {
    TFileAction action;
    std::int64_t count;
    bool speedLimit;
    bool onMainThread;
};

// Starts the worker and polls it as the programs do (messages and synchronised calls flow);
// `onReport` runs inside each report. Fails the test when the worker does not end in time.
template <class Worker>
std::vector<Report> RunWorker(Worker& worker, std::function<void(const Report&)> onReport = {},
                              std::function<bool()> onPoll = {}) {
    std::vector<Report> reports;
    const DWORD mainThread = GetCurrentThreadId();
    worker.SetOnProgress([&](TFileAction a, std::int64_t c, bool l) {
        reports.push_back({a, c, l, GetCurrentThreadId() == mainThread});
        if (onReport) onReport(reports.back());
    });
    worker.Start();
    const ULONGLONG deadline = GetTickCount64() + 120000;
    bool done = rtl::PollUntilDone(worker, 10, [&] {
        if (onPoll && onPoll()) return false;
        return GetTickCount64() > deadline;
    });
    EXPECT_TRUE(done) << "the worker did not end in time";
    if (!done) {
        worker.SetPaused(false);
        if constexpr (requires { worker.CancelThread(); }) worker.CancelThread();
        rtl::PollUntilDone(worker, 10);
    }
    return reports;
}

// A memory stream whose writes stop after `limit` bytes: the rest is refused as a short count,
// or the write raises the file streams' error with `code` (112: the disk is full).
class FailingStream : public rtl::MemoryStream {
public:
    FailingStream(std::size_t limit, std::int32_t code) : limit_(limit), code_(code) {}
    std::size_t Write(const void* buffer, std::size_t count) override {
        std::size_t room = written_ >= limit_ ? 0 : limit_ - written_;
        if (count > room && code_ != 0) throw EWriteFileStreamError(code_);
        std::size_t put = rtl::MemoryStream::Write(buffer, std::min(count, room));
        written_ += put;
        return put;
    }

private:
    std::size_t limit_;
    std::int32_t code_;
    std::size_t written_ = 0;
};

inline void SetTimes(const std::wstring& path, std::uint64_t creation, std::uint64_t write) {
    HANDLE h = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME c{DWORD(creation), DWORD(creation >> 32)}, w{DWORD(write), DWORD(write >> 32)};
    EXPECT_TRUE(SetFileTime(h, &c, nullptr, &w));
    CloseHandle(h);
}

inline WIN32_FILE_ATTRIBUTE_DATA FileInfo(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    EXPECT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) << Narrow(path);
    return data;
}

inline std::uint64_t Ticks(const FILETIME& ft) { return (std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

// The names in a folder, without "." and "..".
inline std::vector<std::wstring> FolderNames(const std::wstring& dir) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

}  // namespace test
