#pragma once
// The published primitives the file engine combines (AES, SHA-1, HMAC-SHA1, PBKDF2), called
// through libgcrypt. Failures raise ECryptoError; the stream layers above turn that into their
// own results.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/runtime/Exceptions.h"

struct gcry_cipher_handle;
struct gcry_md_handle;

namespace crypto {

class ECryptoError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// Overwrites memory so that the compiler cannot drop the stores.
void Wipe(void* data, std::size_t size);

// PBKDF2 with HMAC-SHA1 (RFC 8018); `out` receives `outSize` bytes.
void Pbkdf2HmacSha1(const void* password, std::size_t passwordSize, const void* salt, std::size_t saltSize,
                    unsigned iterations, void* out, std::size_t outSize);

void Sha1(const void* data, std::size_t size, std::uint8_t digest[20]);

// HMAC-SHA1 (RFC 2104), restartable with a new key.
class HmacSha1 {
public:
    HmacSha1();
    ~HmacSha1();
    HmacSha1(const HmacSha1&) = delete;
    HmacSha1& operator=(const HmacSha1&) = delete;

    void Start(const void* key, std::size_t keySize);
    void Update(const void* data, std::size_t size);
    // The 20-byte code of everything fed since Start.
    void Finish(std::uint8_t code[20]);

private:
    gcry_md_handle* handle_ = nullptr;
};

// AES (FIPS 197), the block function itself, for the counter modes of the formats (their
// counter layouts are not the library's own counter mode).
class AesBlocks {
public:
    AesBlocks();
    ~AesBlocks();
    AesBlocks(const AesBlocks&) = delete;
    AesBlocks& operator=(const AesBlocks&) = delete;

    // keySize 16, 24 or 32.
    void SetKey(const void* key, std::size_t keySize);
    // Encrypts `blocks` 16-byte blocks in place, each on its own.
    void Encrypt(void* data, std::size_t blocks);
    // Keystream for counter blocks whose bytes 0-7 hold the little-endian 64-bit values first,
    // first + 1, ... (wrapping at 2^64) and whose bytes 8-15 are zero: `blocks` encrypted
    // counter blocks into `out`.
    void CounterKeystream(std::uint64_t first, std::uint8_t* out, std::size_t blocks);
    // XORs the keystream of the same counter blocks into data[0, 16 * blocks); `scratch` holds
    // 16 * blocks bytes of work space.
    void CounterXor(std::uint64_t first, std::uint8_t* data, std::size_t blocks, std::uint8_t* scratch);

private:
    gcry_cipher_handle* handle_ = nullptr;
    std::size_t keySize_ = 0;
};

}  // namespace crypto
