#pragma once
// Feeds an HMAC on a second thread while the calling thread runs a cipher over the same block,
// so a large block costs about the larger of the two instead of their sum. The HMAC belongs to
// the helper from Start until Wait returns; the caller hands bytes over as they become ready
// (Available) and waits for bytes it is about to change (WaitHashed).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "suite/fileengine/crypto/CryptoPrimitives.h"

class HmacPipeline {
public:
    // The helper hashes pieces of `piece` bytes.
    HmacPipeline(crypto::HmacSha1& mac, std::size_t piece);
    ~HmacPipeline();
    HmacPipeline(const HmacPipeline&) = delete;
    HmacPipeline& operator=(const HmacPipeline&) = delete;

    // Hashes data[0, size) in order, the first `available` bytes at once.
    void Start(const std::uint8_t* data, std::size_t size, std::size_t available);
    // The first `count` bytes may be hashed.
    void Available(std::size_t count);
    // Returns once the first `count` bytes have been hashed.
    void WaitHashed(std::size_t count);
    // Returns once the whole block has been hashed.
    void Wait() { WaitHashed(size_); }
    // Gives up the block (the caller failed); the HMAC is then of no use.
    void Abort();

private:
    void Run();

    crypto::HmacSha1& mac_;
    const std::size_t piece_;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::atomic<std::uint32_t> job_{0};  // incremented for every block; 0xFFFFFFFF ends the helper
    std::atomic<std::size_t> available_{0};
    std::atomic<std::size_t> hashed_{0};
    std::atomic<bool> abort_{false};
    std::atomic<std::size_t> callerWants_{SIZE_MAX};  // the count a sleeping caller waits for
    std::atomic<std::size_t> helperWants_{SIZE_MAX};  // the count a sleeping helper waits for
    std::thread thread_;
};
