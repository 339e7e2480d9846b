#pragma once
// Random bytes for salts and padding. SaltGenerator keeps a 260-byte pool, mixed with SHA-1 and
// refilled from an entropy source (by default the system's cryptographic random generator).
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

// Fills `size` bytes from the system's cryptographic random generator; raises
// crypto::ECryptoError when it fails.
void SystemRandomBytes(void* out, std::size_t size);

class SaltGenerator {
public:
    // Fills the buffer or raises.
    using EntropySource = std::function<void(void* out, std::size_t size)>;

    explicit SaltGenerator(EntropySource source = SystemRandomBytes);
    ~SaltGenerator();
    SaltGenerator(const SaltGenerator&) = delete;
    SaltGenerator& operator=(const SaltGenerator&) = delete;

    void Draw(void* out, std::size_t size);

private:
    static constexpr std::size_t kPoolSize = 260;
    using Pool = std::array<std::uint8_t, kPoolSize>;

    static void Mix(Pool& pool);
    void Refresh();

    EntropySource source_;
    Pool pool_{};
    Pool output_{};
    std::size_t position_ = 0;
};
