/*
 * Serves random bytes from a pool that is stirred with SHA-1 and fed by the entropy source given
 * at construction. Draw hands out a separate output copy and calls Refresh once that is used up.
 */
#include "suite/fileengine/crypto/SaltGenerator.h"

#include <windows.h>
#include <bcrypt.h>

#include <cstring>

#include "suite/fileengine/crypto/CryptoPrimitives.h"

void SystemRandomBytes(void* out, std::size_t size) {
    auto* p = static_cast<std::uint8_t*>(out);
    while (size > 0) {
        // A size of 0x10001 takes two calls, for 0x10000 bytes and then 1.
        ULONG chunk = static_cast<ULONG>(size > 0x10000 ? 0x10000 : size);
        if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, p, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
            throw crypto::ECryptoError(L"The system's random generator failed");
        p += chunk;
        size -= chunk;
    }
}

SaltGenerator::SaltGenerator(EntropySource source) : source_(std::move(source)) {
    Refresh();
    for (int i = 0; i < 20; ++i) Mix(pool_);
    // The first Refresh copied its output before any entropy had arrived; this one copies the
    // stirred pool.
    Refresh();
}

SaltGenerator::~SaltGenerator() {
    crypto::Wipe(pool_.data(), pool_.size());
    crypto::Wipe(output_.data(), output_.size());
}

void SaltGenerator::Draw(void* out, std::size_t size) {
    auto* p = static_cast<std::uint8_t*>(out);
    while (size-- > 0) {
        if (position_ == kPoolSize) {
            Refresh();
            position_ = 0;
        }
        *p++ = output_[position_++];
    }
}

// Each 20-byte step becomes the SHA-1 of the 20 bytes in front of it and the 64 bytes from it
// (wrapping round the end of the pool).
void SaltGenerator::Mix(Pool& pool) {
    std::uint8_t input[84];
    for (std::size_t i = 0; i < kPoolSize; i += 20) {
        // At i = 0 this wraps to the pool's last 20 bytes; at i = 20 it is 0, the digest just
        // written.
        std::size_t chain = (i + kPoolSize - 20) % kPoolSize;
        std::memcpy(input, pool.data() + chain, 20);
        for (std::size_t k = 0; k < 64; ++k) input[20 + k] = pool[(i + k) % kPoolSize];
        crypto::Sha1(input, sizeof input, pool.data() + i);
    }
    crypto::Wipe(input, sizeof input);
}

void SaltGenerator::Refresh() {
    // Taken before the source runs, so new entropy reaches callers one Refresh later.
    output_ = pool_;
    source_(pool_.data(), pool_.size());
    for (std::size_t i = 0; i < kPoolSize; ++i) pool_[i] ^= static_cast<std::uint8_t>(~output_[i]);
    Mix(pool_);
    Mix(output_);
}
