#include "suite/fileengine/crypto/HmacPipeline.h"

#include <windows.h>

#include <algorithm>

namespace {

constexpr std::uint64_t kNoWaiter = UINT64_MAX;
// About a millisecond of spinning: while both threads work, every wait inside or between the
// blocks of a stream ends sooner, and a thread put to sleep on a loaded machine may wait a
// whole time slice to run again.
constexpr int kSpins = 20000;

// Waits until `value` reaches `target`: a spin, then an address wait, which sleeps without a
// round trip to the Wine server. `want` tells the other side which value is worth a
// wake-up, so that a sleeping thread is not woken for every piece.
std::uint64_t WaitAtLeast(std::atomic<std::uint64_t>& value, std::uint64_t target, std::atomic<std::uint64_t>& want) {
    for (int spins = 0; spins < kSpins; ++spins) {
        std::uint64_t now = value.load(std::memory_order_acquire);
        if (now >= target) return now;
        YieldProcessor();
    }
    for (;;) {
        want.store(target, std::memory_order_seq_cst);
        std::uint64_t now = value.load(std::memory_order_seq_cst);
        if (now >= target) {
            want.store(kNoWaiter, std::memory_order_relaxed);
            return now;
        }
        WaitOnAddress(&value, &now, sizeof now, INFINITE);
    }
}

void Publish(std::atomic<std::uint64_t>& value, std::uint64_t now, std::atomic<std::uint64_t>& want) {
    value.store(now, std::memory_order_seq_cst);
    if (now >= want.load(std::memory_order_seq_cst)) WakeByAddressAll(&value);
}

}  // namespace

HmacPipeline::HmacPipeline(crypto::HmacSha1& mac, std::size_t piece) : mac_(mac), piece_(piece) {}

HmacPipeline::~HmacPipeline() {
    if (thread_.joinable()) {
        quit_.store(true, std::memory_order_seq_cst);
        available_.store(kNoWaiter, std::memory_order_seq_cst);
        WakeByAddressAll(&available_);
        thread_.join();
    }
}

std::uint64_t HmacPipeline::Start(const std::uint8_t* data, std::size_t size, std::size_t available) {
    if (size == 0) return end_;
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    Block& block = blocks_[queued_ % kMaxBlocks];
    // The slot's previous block must be done before its place is taken.
    if (queued_ >= kMaxBlocks) WaitHashed(block.end);
    newest_ = end_;
    end_ += size;
    block = {data, size, end_};
    ++queued_;
    // The block's fields go with the count that makes its first byte available.
    Available(available);
    return newest_;
}

void HmacPipeline::Available(std::size_t count) { Publish(available_, newest_ + count, helperWants_); }

void HmacPipeline::WaitHashed(std::uint64_t position) { WaitAtLeast(hashed_, position, callerWants_); }

void HmacPipeline::Abort() {
    abort_.store(true, std::memory_order_seq_cst);
    Publish(available_, end_, helperWants_);
    Wait();
    abort_.store(false, std::memory_order_seq_cst);
}

void HmacPipeline::Run() {
    std::uint64_t position = 0, ready = 0, job = 0;
    Block block;
    std::size_t offset = 0;
    for (;;) {
        if (ready <= position) ready = WaitAtLeast(available_, position + 1, helperWants_);
        if (quit_.load(std::memory_order_acquire)) return;
        if (offset == 0) block = blocks_[job % kMaxBlocks];
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>({ready - position, block.size - offset, piece_}));
        if (!abort_.load(std::memory_order_acquire)) mac_.Update(block.data + offset, n);
        offset += n;
        position += n;
        if (offset == block.size) {
            offset = 0;
            ++job;
        }
        Publish(hashed_, position, callerWants_);
    }
}
