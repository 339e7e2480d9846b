#include "suite/fileengine/crypto/HmacPipeline.h"

#include <windows.h>

#include <algorithm>

namespace {

constexpr std::uint32_t kQuit = 0xFFFFFFFF;
constexpr std::size_t kNoWaiter = SIZE_MAX;
// About a millisecond of spinning: while both threads work, every wait inside or between the
// blocks of a stream ends sooner, and a thread put to sleep on a loaded machine may wait a
// whole time slice to run again.
constexpr int kSpins = 20000;

// Waits until `value` reaches `target`: a spin, then an address wait, which sleeps without a
// round trip to the Wine server. `want` tells the other side which value is worth a
// wake-up, so that a sleeping thread is not woken for every piece.
std::size_t WaitAtLeast(std::atomic<std::size_t>& value, std::size_t target, std::atomic<std::size_t>& want) {
    for (int spins = 0; spins < kSpins; ++spins) {
        std::size_t now = value.load(std::memory_order_acquire);
        if (now >= target) return now;
        YieldProcessor();
    }
    for (;;) {
        want.store(target, std::memory_order_seq_cst);
        std::size_t now = value.load(std::memory_order_seq_cst);
        if (now >= target) {
            want.store(kNoWaiter, std::memory_order_relaxed);
            return now;
        }
        WaitOnAddress(&value, &now, sizeof now, INFINITE);
    }
}

void Publish(std::atomic<std::size_t>& value, std::size_t now, std::atomic<std::size_t>& want) {
    value.store(now, std::memory_order_seq_cst);
    if (now >= want.load(std::memory_order_seq_cst)) WakeByAddressAll(&value);
}

}  // namespace

HmacPipeline::HmacPipeline(crypto::HmacSha1& mac, std::size_t piece) : mac_(mac), piece_(piece) {}

HmacPipeline::~HmacPipeline() {
    if (thread_.joinable()) {
        job_.store(kQuit, std::memory_order_release);
        WakeByAddressAll(&job_);
        thread_.join();
    }
}

void HmacPipeline::Start(const std::uint8_t* data, std::size_t size, std::size_t available) {
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    data_ = data;
    size_ = size;
    available_.store(available, std::memory_order_relaxed);
    hashed_.store(0, std::memory_order_relaxed);
    abort_.store(false, std::memory_order_relaxed);
    std::uint32_t next = job_.load(std::memory_order_relaxed) + 1;
    job_.store(next == kQuit ? 1 : next, std::memory_order_release);  // the fields above go with it
    WakeByAddressAll(&job_);
}

void HmacPipeline::Available(std::size_t count) { Publish(available_, count, helperWants_); }

void HmacPipeline::WaitHashed(std::size_t count) { WaitAtLeast(hashed_, count, callerWants_); }

void HmacPipeline::Abort() {
    abort_.store(true, std::memory_order_seq_cst);
    Publish(available_, size_, helperWants_);
    Wait();
}

void HmacPipeline::Run() {
    std::uint32_t seenJob = 0;
    for (;;) {
        std::uint32_t job = job_.load(std::memory_order_acquire);
        for (int spins = 0; job == seenJob && spins < kSpins; ++spins) {
            YieldProcessor();
            job = job_.load(std::memory_order_acquire);
        }
        while (job == seenJob) {
            WaitOnAddress(&job_, &seenJob, sizeof seenJob, INFINITE);
            job = job_.load(std::memory_order_acquire);
        }
        if (job == kQuit) return;
        seenJob = job;
        const std::uint8_t* data = data_;
        const std::size_t size = size_;
        std::size_t done = 0, ready = 0;
        while (done < size) {
            if (ready <= done) ready = WaitAtLeast(available_, done + 1, helperWants_);
            if (abort_.load(std::memory_order_acquire)) break;
            std::size_t end = std::min(ready, done + piece_);
            mac_.Update(data + done, end - done);
            done = end;
            Publish(hashed_, done, callerWants_);
        }
        // After an abort the waiter needs its answer; after a whole block it has it already,
        // and may have started the next block, whose count must not be overwritten.
        if (done < size) Publish(hashed_, size, callerWants_);
    }
}
