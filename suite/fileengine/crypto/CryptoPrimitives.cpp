#include "suite/fileengine/crypto/CryptoPrimitives.h"

#include <gcrypt.h>

#include <cstring>
#include <mutex>
#include <string>

namespace crypto {
namespace {

// The library must be set up once before any other call, from whichever thread comes first.
void EnsureLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!gcry_check_version(GCRYPT_VERSION)) throw ECryptoError(L"The cryptography library is too old");
        // Keys are wiped by their owners; the library's locked pool is not needed.
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    });
}

void Check(gcry_error_t error, const wchar_t* what) {
    if (error == 0) return;
    std::wstring text = what;
    text += L": ";
    for (const char* p = gcry_strerror(error); *p; ++p) text += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    throw ECryptoError(text);
}

}  // namespace

void Wipe(void* data, std::size_t size) {
    volatile auto* p = static_cast<volatile std::uint8_t*>(data);
    while (size--) *p++ = 0;
}

void Pbkdf2HmacSha1(const void* password, std::size_t passwordSize, const void* salt, std::size_t saltSize,
                    unsigned iterations, void* out, std::size_t outSize) {
    EnsureLibrary();
    static const char empty = 0;  // the library refuses a null pass phrase, not an empty one
    Check(gcry_kdf_derive(passwordSize ? password : &empty, passwordSize, GCRY_KDF_PBKDF2, GCRY_MD_SHA1, salt,
                          saltSize, iterations, outSize, out),
          L"Key derivation failed");
}

void Sha1(const void* data, std::size_t size, std::uint8_t digest[20]) {
    EnsureLibrary();
    gcry_md_hash_buffer(GCRY_MD_SHA1, digest, data, size);
}

HmacSha1::HmacSha1() {
    EnsureLibrary();
    Check(gcry_md_open(&handle_, GCRY_MD_SHA1, GCRY_MD_FLAG_HMAC), L"HMAC set-up failed");
}

HmacSha1::~HmacSha1() { gcry_md_close(handle_); }

void HmacSha1::Start(const void* key, std::size_t keySize) {
    gcry_md_reset(handle_);
    static const char empty = 0;
    Check(gcry_md_setkey(handle_, keySize ? key : &empty, keySize), L"HMAC key rejected");
}

void HmacSha1::Update(const void* data, std::size_t size) {
    if (size) gcry_md_write(handle_, data, size);
}

void HmacSha1::Finish(std::uint8_t code[20]) {
    const unsigned char* result = gcry_md_read(handle_, GCRY_MD_SHA1);
    if (!result) throw ECryptoError(L"HMAC could not be finished");
    std::memcpy(code, result, 20);
}

// The library evaluates AES on many independent blocks at once in its bulk modes, but not in
// ECB (one block at a time, several times slower). CFB decryption is such a bulk mode:
// output i = AES(input i-1) XOR input i, with the IV as input -1. So the IV and the input
// carry the counter blocks shifted by one, and XOR-ing the following counter back out of each
// output leaves AES(counter).
AesBlocks::AesBlocks() { EnsureLibrary(); }

AesBlocks::~AesBlocks() {
    if (handle_) gcry_cipher_close(handle_);  // the library wipes the key schedule
}

void AesBlocks::SetKey(const void* key, std::size_t keySize) {
    int algo = keySize == 16 ? GCRY_CIPHER_AES128 : keySize == 24 ? GCRY_CIPHER_AES192 : keySize == 32 ? GCRY_CIPHER_AES256 : 0;
    if (!algo) throw ECryptoError(L"Invalid AES key length");
    if (handle_ && keySize != keySize_) {
        gcry_cipher_close(handle_);
        handle_ = nullptr;
    }
    if (!handle_) Check(gcry_cipher_open(&handle_, algo, GCRY_CIPHER_MODE_CFB, 0), L"AES set-up failed");
    keySize_ = keySize;
    Check(gcry_cipher_setkey(handle_, key, keySize), L"AES key rejected");
}

void AesBlocks::Encrypt(void* data, std::size_t blocks) {
    if (!handle_) throw ECryptoError(L"AES used without a key");
    auto* p = static_cast<std::uint8_t*>(data);
    for (std::size_t i = 0; i < blocks; ++i, p += 16) {
        Check(gcry_cipher_setiv(handle_, p, 16), L"AES failed");
        std::memset(p, 0, 16);  // AES(IV) XOR 0
        Check(gcry_cipher_decrypt(handle_, p, 16, nullptr, 0), L"AES failed");
    }
}

namespace {
void PutCounter(std::uint8_t* block, std::uint64_t value) {
    // Bytes 0-7 little-endian, as the machine stores them; bytes 8-15 zero.
    const std::uint64_t words[2] = {value, 0};
    std::memcpy(block, words, 16);
}

// Counter blocks first + 1 .. first + blocks - 1 into out[0, 16 * (blocks - 1)) and a zero
// block after them, with the IV set to the counter block `first`: CFB decryption then leaves
// AES(counter i) XOR counter i + 1 in block i (the last block: AES(counter) XOR 0).
void ShiftedCounters(gcry_cipher_handle* handle, std::uint64_t first, std::uint8_t* out, std::size_t blocks) {
    std::uint8_t iv[16];
    PutCounter(iv, first);
    Check(gcry_cipher_setiv(handle, iv, 16), L"AES failed");
    for (std::size_t i = 0; i + 1 < blocks; ++i) PutCounter(out + 16 * i, first + 1 + i);
    std::memset(out + 16 * (blocks - 1), 0, 16);
    Check(gcry_cipher_decrypt(handle, out, 16 * blocks, nullptr, 0), L"AES failed");
}
}  // namespace

void AesBlocks::CounterKeystream(std::uint64_t first, std::uint8_t* out, std::size_t blocks) {
    if (!handle_) throw ECryptoError(L"AES used without a key");
    if (blocks == 0) return;
    ShiftedCounters(handle_, first, out, blocks);
    for (std::size_t i = 0; i + 1 < blocks; ++i) {
        std::uint64_t word, next = first + 1 + i;  // the counter's bytes 8-15 are zero: nothing to undo there
        std::memcpy(&word, out + 16 * i, 8);
        word ^= next;  // little-endian machine: the counter's bytes in memory order
        std::memcpy(out + 16 * i, &word, 8);
    }
}

void AesBlocks::CounterXor(std::uint64_t first, std::uint8_t* data, std::size_t blocks, std::uint8_t* scratch) {
    if (!handle_) throw ECryptoError(L"AES used without a key");
    if (blocks == 0) return;
    ShiftedCounters(handle_, first, scratch, blocks);
    // One pass over the data: the following counter comes out of the keystream as the data
    // take it in (a separate pass for each costs more than the AES itself).
    for (std::size_t i = 0; i < blocks; ++i) {
        std::uint64_t d[2], k[2];
        std::memcpy(d, data + 16 * i, 16);
        std::memcpy(k, scratch + 16 * i, 16);
        d[0] ^= k[0] ^ (i + 1 < blocks ? first + 1 + i : 0);
        d[1] ^= k[1];
        std::memcpy(data + 16 * i, d, 16);
    }
}

}  // namespace crypto
