#pragma once
// Feeds an HMAC on a second thread while the calling thread runs a cipher, so a large block
// costs about the larger of the two instead of their sum. The helper hashes a queue of blocks
// in order, as one run of bytes counted from the pipeline's start: a caller that hands over
// the next block before it works on the current one keeps the helper busy between blocks.
// The HMAC belongs to the helper from the first Start until Wait returns; the caller hands
// bytes over as they become ready (Start, Available) and waits for bytes it is about to
// change (WaitHashed).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "suite/fileengine/crypto/CryptoPrimitives.h"

class HmacPipeline {
public:
    // Blocks that may be queued at once.
    static constexpr std::size_t kMaxBlocks = 4;

    // The helper hashes pieces of at most `piece` bytes.
    HmacPipeline(crypto::HmacSha1& mac, std::size_t piece);
    ~HmacPipeline();
    HmacPipeline(const HmacPipeline&) = delete;
    HmacPipeline& operator=(const HmacPipeline&) = delete;

    // Queues data[0, size) behind the blocks handed over before, the first `available` bytes
    // ready at once; waits while kMaxBlocks are queued. Returns the position of the block's
    // first byte in the run (its last byte is at the result + size - 1).
    std::uint64_t Start(const std::uint8_t* data, std::size_t size, std::size_t available);
    // The first `count` bytes of the newest block may be hashed.
    void Available(std::size_t count);
    // Returns once the run has been hashed up to `position` (exclusive).
    void WaitHashed(std::uint64_t position);
    // Returns once every queued block has been hashed.
    void Wait() { WaitHashed(end_); }
    // Gives up the queued blocks (the caller failed); the HMAC is then of no use.
    void Abort();

private:
    struct Block {
        const std::uint8_t* data = nullptr;
        std::size_t size = 0;
        std::uint64_t end = 0;  // run position after it
    };

    void Run();

    crypto::HmacSha1& mac_;
    const std::size_t piece_;
    Block blocks_[kMaxBlocks];
    std::uint64_t queued_ = 0;   // blocks handed over (caller's count)
    std::uint64_t newest_ = 0;   // run position of the newest block's first byte
    std::uint64_t end_ = 0;      // run position after the newest block
    std::atomic<std::uint64_t> available_{0};  // the run may be hashed up to here
    std::atomic<std::uint64_t> hashed_{0};     // and has been up to here
    std::atomic<bool> abort_{false};
    std::atomic<bool> quit_{false};
    std::atomic<std::uint64_t> callerWants_{UINT64_MAX};  // the count a sleeping caller waits for
    std::atomic<std::uint64_t> helperWants_{UINT64_MAX};  // the count a sleeping helper waits for
    std::thread thread_;
};
