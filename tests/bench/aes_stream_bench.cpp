// Throughput of the AES stream format (AES-256, the archive buffer size): encrypts and decrypts
// a generated stream and prints "aes-encrypt <MB/s>" and "aes-decrypt <MB/s>" (1 MB = 10^6
// bytes), the best of PASSES passes each (other work on the machine only ever slows a pass).
// Memory stays at a few buffers whatever the length: the plain data are generated, the
// encrypted stream goes to a temporary file and the decrypted data are counted, not kept.
// Usage: aes_stream_bench FOLDER [MIB [PASSES]]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/runtime/files/FileStream.h"
#include "suite/fileengine/crypto/AesLib.h"

namespace {

constexpr int kBufferSize = 0x80000;

// Delivers `length` bytes of a fixed pattern.
class PatternSource : public rtl::Stream {
public:
    explicit PatternSource(std::int64_t length) : pattern_(1 << 20), left_(length) {
        std::uint32_t x = 12345;
        for (auto& b : pattern_) b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    }
    std::size_t Read(void* buffer, std::size_t count) override {
        std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(left_, static_cast<std::int64_t>(count)));
        auto* out = static_cast<std::uint8_t*>(buffer);
        for (std::size_t done = 0; done < n;) {
            std::size_t piece = std::min(n - done, pattern_.size() - at_);
            std::memcpy(out + done, pattern_.data() + at_, piece);
            at_ = (at_ + piece) % pattern_.size();
            done += piece;
        }
        left_ -= static_cast<std::int64_t>(n);
        position_ += static_cast<std::int64_t>(n);
        return n;
    }
    std::size_t Write(const void*, std::size_t) override { return 0; }
    std::int64_t Seek(std::int64_t, rtl::SeekOrigin) override { return position_; }

private:
    std::vector<std::uint8_t> pattern_;
    std::size_t at_ = 0;
    std::int64_t left_;
    std::int64_t position_ = 0;
};

class NullSink : public rtl::Stream {
public:
    std::size_t Read(void*, std::size_t) override { return 0; }
    std::size_t Write(const void*, std::size_t count) override {
        written += static_cast<std::int64_t>(count);
        return count;
    }
    std::int64_t Seek(std::int64_t, rtl::SeekOrigin) override { return written; }
    std::int64_t written = 0;
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: aes_stream_bench FOLDER [MIB]\n");
        return 2;
    }
    const std::wstring file = std::wstring(argv[1]) + L"\\aes-bench.bin";
    const std::int64_t length = (argc > 2 ? _wtoi(argv[2]) : 256) * std::int64_t{1 << 20};
    const std::string password = "benchmark password";

    const int passes = argc > 3 ? std::max(1, _wtoi(argv[3])) : 5;
    TEncryption cipher(password, 3, kBufferSize);
    double best = 0;
    for (int pass = 0; pass < passes; ++pass) {
        PatternSource source(length);
        NullSink sink;
        auto start = std::chrono::steady_clock::now();
        TOpResult result = cipher.EncryptStreamEx(source, sink, false);
        double seconds = Seconds(start);
        if (result != orOk || sink.written != length + 28) {
            std::fprintf(stderr, "encryption failed\n");
            return 1;
        }
        best = std::max(best, static_cast<double>(length) / seconds / 1e6);
    }
    std::printf("aes-encrypt %.1f\n", best);
    try {
        rtl::FileStream out(file, rtl::fmCreate);
        PatternSource source(length);
        if (cipher.EncryptStreamEx(source, out, false) != orOk) throw rtl::EWriteError(L"encryption failed", 0);
    } catch (const rtl::Exception&) {
        std::fprintf(stderr, "cannot write %ls\n", file.c_str());
        return 1;
    }
    best = 0;
    for (int pass = 0; pass < passes; ++pass) {
        rtl::FileStream in(file, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        NullSink sink;
        auto start = std::chrono::steady_clock::now();
        TOpResult result = cipher.DecryptStreamEx(in, &sink, length + 28, false);
        double seconds = Seconds(start);
        if (result != orOk || sink.written != length) {
            std::fprintf(stderr, "decryption failed\n");
            return 1;
        }
        best = std::max(best, static_cast<double>(length) / seconds / 1e6);
    }
    std::printf("aes-decrypt %.1f\n", best);
    DeleteFileW(file.c_str());
    return 0;
}
