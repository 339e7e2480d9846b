// The hand-off between a cipher's thread and the thread that feeds its HMAC: blocks hashed in
// order however often the slots come round, and a stop that returns while the other side waits.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "suite/fileengine/crypto/CryptoPrimitives.h"
#include "suite/fileengine/crypto/HmacPipeline.h"

namespace {

using Code = std::array<std::uint8_t, 20>;

constexpr char kKey[] = "pipeline key";
constexpr std::size_t kPiece = 1000;
// Long enough for a waiting thread to stop spinning and go to sleep, so that the wake-up is
// what ends its wait.
constexpr auto kPastTheSpin = std::chrono::milliseconds(200);

void StartMac(crypto::HmacSha1& mac) { mac.Start(kKey, sizeof kKey - 1); }

Code Finish(crypto::HmacSha1& mac) {
    Code code;
    mac.Finish(code.data());
    return code;
}

// A wait that never returns ends the whole test program with its name, instead of hanging it.
class Watchdog {
public:
    explicit Watchdog(const char* what) : what_(what), thread_([this] { Watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    void Watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wake_.wait_for(lock, std::chrono::seconds(60), [this] { return done_; })) return;
        std::fprintf(stderr, "watchdog: %s did not return\n", what_);
        std::fflush(stderr);
        std::_Exit(3);
    }

    const char* what_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;  // last: starts once the members above exist
};

// Bytes that differ from block to block and place to place.
std::vector<std::uint8_t> Bytes(std::size_t size, std::uint32_t seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    return bytes;
}

// A pipeline whose helper hashed the first `ready` bytes of a block and waits for the rest.
class StalledPipeline : public ::testing::Test {
protected:
    StalledPipeline() { StartMac(mac); }
    void Stall(const std::vector<std::uint8_t>& block, std::size_t ready) {
        pipeline.Start(block.data(), block.size(), ready);
        pipeline.WaitHashed(ready);
        std::this_thread::sleep_for(kPastTheSpin);
    }
    crypto::HmacSha1 mac;
    std::unique_ptr<HmacPipeline> owned = std::make_unique<HmacPipeline>(mac, kPiece);
    HmacPipeline& pipeline = *owned;
};

TEST(HmacPipeline, SlotsWrapAroundManyTimesWithTheBytesHashedInOrder) {
    Watchdog watchdog("the run of many blocks");
    crypto::HmacSha1 mac, reference;
    StartMac(mac);
    StartMac(reference);
    // A buffer is written again only once the pipeline has hashed the block it held, as the
    // cipher's caller does; two more buffers than slots keep every slot in use.
    constexpr std::size_t kBuffers = HmacPipeline::kMaxBlocks + 2;
    std::vector<std::uint8_t> buffers[kBuffers];
    std::uint64_t ends[kBuffers] = {};
    std::uint64_t total = 0;
    {
        HmacPipeline pipeline(mac, kPiece);
        for (std::uint32_t i = 0; i < 2000; ++i) {
            const std::size_t slot = i % kBuffers;
            pipeline.WaitHashed(ends[slot]);
            const std::size_t size = 1 + (i * 7919u) % 4500;  // below, at and above a piece
            buffers[slot] = Bytes(size, i);
            reference.Update(buffers[slot].data(), size);
            const std::uint8_t* data = buffers[slot].data();
            if (i % 3 == 0) {
                // Made ready piece by piece, as the cipher makes them.
                ASSERT_EQ(pipeline.Start(data, size, 0), total);
                for (std::size_t done = 0; done < size;) {
                    done = std::min(size, done + 700);
                    pipeline.Available(done);
                }
            } else {
                ASSERT_EQ(pipeline.Start(data, size, size), total);
            }
            total += size;
            ends[slot] = total;
        }
        pipeline.Wait();
    }
    EXPECT_EQ(Finish(mac), Finish(reference));
}

TEST_F(StalledPipeline, AbortWhileTheHelperWaitsForBytesReturnsAndTheNextRunIsWhole) {
    Watchdog watchdog("Abort while the helper waits");
    const auto first = Bytes(50000, 1), second = Bytes(8000, 2);
    Stall(first, 3000);
    // Queuing the second block makes the whole first ready; none of the second ever is.
    pipeline.Start(second.data(), second.size(), 0);
    std::this_thread::sleep_for(kPastTheSpin);
    pipeline.Abort();

    // The pipeline goes on with a fresh code over the next blocks.
    StartMac(mac);
    crypto::HmacSha1 reference;
    StartMac(reference);
    for (const auto* block : {&second, &first}) {
        pipeline.Start(block->data(), block->size(), block->size());
        reference.Update(block->data(), block->size());
    }
    pipeline.Wait();
    EXPECT_EQ(Finish(mac), Finish(reference));
}

TEST_F(StalledPipeline, AbortFromAnotherThreadReleasesTheCallerWaitingForHashes) {
    Watchdog watchdog("a caller waiting while another thread aborts");
    const auto block = Bytes(40000, 3);
    Stall(block, 1000);
    // The caller waits for bytes it never made ready; the abort gives up the rest.
    std::thread aborter([&] {
        std::this_thread::sleep_for(kPastTheSpin);
        pipeline.Abort();
    });
    pipeline.WaitHashed(block.size());
    aborter.join();
}

TEST_F(StalledPipeline, EndsWhileTheHelperWaitsForBytes) {
    Watchdog watchdog("the end of a pipeline whose helper waits");
    const auto block = Bytes(20000, 4);
    Stall(block, 2500);
    owned.reset();
}

}  // namespace
