#pragma once
// Stream doubles for the file engine's tests: a memory stream that delivers reads in small
// pieces, stores only so many bytes, or fails, to show how the layers above react.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/runtime/files/Stream.h"
#include "suite/fileengine/ExtFileTools.h"

namespace test {

inline std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }
inline std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

inline std::vector<std::uint8_t> FromHex(const std::string& hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        if (hex[i] == ' ') {
            --i;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

inline std::vector<std::uint8_t> Pattern(std::size_t size, unsigned seed = 1) {
    std::vector<std::uint8_t> out(size);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : out) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return out;
}

class FaultyStream : public rtl::MemoryStream {
public:
    using rtl::MemoryStream::MemoryStream;

    std::size_t maxRead = std::numeric_limits<std::size_t>::max();    // delivers at most this per read
    std::size_t capacity = std::numeric_limits<std::size_t>::max();   // stores at most this many bytes
    bool failReads = false;                                           // reads raise EReadError
    bool failWrites = false;                                          // writes raise EInOutError 112
    int reads = 0;

    std::size_t Read(void* buffer, std::size_t count) override {
        ++reads;
        if (failReads) throw rtl::EReadError(L"read failed", 23);
        return rtl::MemoryStream::Read(buffer, std::min(count, maxRead));
    }
    std::size_t Write(const void* buffer, std::size_t count) override {
        if (failWrites) throw rtl::EWriteError(L"disk full", 112);
        auto size = static_cast<std::size_t>(Size());
        std::size_t room = size >= capacity ? 0 : capacity - size;
        return rtl::MemoryStream::Write(buffer, std::min(count, room));
    }
};

// A file's stream with a budget: after `budget` bytes, writes store nothing (a full disk) or,
// with `raise`, fail as a locked or broken target does.
class BudgetStream : public rtl::Stream {
public:
    BudgetStream(std::unique_ptr<rtl::Stream> inner, std::size_t budget, bool raise)
        : inner_(std::move(inner)), budget_(budget), raise_(raise) {}
    std::size_t Read(void* b, std::size_t n) override { return inner_->Read(b, n); }
    std::size_t Write(const void* b, std::size_t n) override {
        if (raise_ && n > budget_) throw EWriteFileStreamError(ERROR_LOCK_VIOLATION);
        std::size_t put = inner_->Write(b, std::min(n, budget_));
        budget_ -= put;
        return put;
    }
    std::int64_t Seek(std::int64_t o, rtl::SeekOrigin w) override { return inner_->Seek(o, w); }
    std::int64_t Size() override { return inner_->Size(); }
    void SetSize(std::int64_t s) override { inner_->SetSize(s); }

private:
    std::unique_ptr<rtl::Stream> inner_;
    std::size_t budget_;
    bool raise_;
};

// Runs `work` and fails the test (ending the program) when it has not returned within
// `seconds`: a loop that never ends must not hang the run.
template <class Work>
auto Within(int seconds, Work work) -> decltype(work()) {
    auto future = std::async(std::launch::async, work);
    if (future.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
        ADD_FAILURE() << "did not end within " << seconds << " s";
        std::fflush(nullptr);
        std::_Exit(3);
    }
    return future.get();
}

}  // namespace test
