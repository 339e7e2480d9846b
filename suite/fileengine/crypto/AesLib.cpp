#include "suite/fileengine/crypto/AesLib.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "suite/fileengine/crypto/CryptoPrimitives.h"
#include "suite/fileengine/ExtFileTools.h"
#include "suite/fileengine/crypto/HmacPipeline.h"
#include "suite/fileengine/crypto/SaltGenerator.h"

namespace {

constexpr std::size_t kMaxPassword = 128;
constexpr std::uint32_t kDefaultBufSize = 0x80000;
constexpr unsigned kIterations = 1000;
// Keystream is made this many bytes at a time, so that the library's AES runs on many blocks
// at once while data and keystream stay in the processor's cache.
constexpr std::size_t kChunk = 16384;
// Blocks from this size on are hashed on a second thread while this one runs the counter mode.
constexpr std::size_t kPipelineMin = 4 * kChunk;
// Large blocks a decryption keeps in hand: the one being decrypted and those queued for hashing.
constexpr std::size_t kReadAhead = 3;

int KeyLength(int mode) { return 8 + 8 * mode; }
int SaltLength(int mode) { return 4 + 4 * mode; }

// A destination that stores fewer bytes than given has failed (a full disk, a closed pipe);
// `why` gets the cause of a failure.
bool WriteAll(rtl::Stream& dest, const std::uint8_t* buffer, std::size_t count, TEngineError& why) {
    try {
        if (count == 0 || dest.Write(buffer, count) == count) return true;
        why = DiskFull();
    } catch (const std::exception& e) {
        why = WriteErrorOf(e);
    }
    return false;
}

// ReadFull that keeps the cause of a failed read in `why`.
bool ReadAll(rtl::Stream& source, std::uint8_t* buffer, std::size_t count, std::size_t& got, TEngineError& why) {
    try {
        got = ReadFull(source, buffer, count);
        return true;
    } catch (const std::exception& e) {
        why = ReadErrorOf(e);
        return false;
    }
}

}  // namespace

// Counter mode and authentication code of the stream being processed.
struct TCrypt::Context {
    crypto::AesBlocks aes;
    crypto::HmacSha1 hmac;
    std::uint64_t counter = 0;
    std::array<std::uint8_t, 16> block{};  // the current keystream block
    std::size_t used = 16;                 // bytes of it already consumed
    std::vector<std::uint8_t> stream = std::vector<std::uint8_t>(kChunk);
    std::unique_ptr<HmacPipeline> pipeline;  // made for the first large block

    HmacPipeline& Pipeline() {
        if (!pipeline) pipeline = std::make_unique<HmacPipeline>(hmac, kChunk);
        return *pipeline;
    }

    ~Context() {
        crypto::Wipe(block.data(), block.size());
        crypto::Wipe(stream.data(), stream.size());
    }

    void Restart() {
        counter = 0;
        used = 16;
    }

    void Xor(std::uint8_t* data, std::size_t n) {
        while (n > 0 && used < 16) {
            *data++ ^= block[used++];
            --n;
        }
        while (n >= 16) {
            std::size_t blocks = std::min(n / 16, kChunk / 16);
            // The counter is incremented before each block, so the first block encrypts 1; it
            // wraps at 2^64 (the carry stops at byte 7).
            aes.CounterXor(counter + 1, data, blocks, stream.data());
            counter += blocks;
            data += blocks * 16;
            n -= blocks * 16;
        }
        if (n > 0) {
            // A piece that ends inside a block keeps the rest of its keystream for the next call.
            aes.CounterKeystream(counter + 1, block.data(), 1);
            ++counter;
            XorInto(data, block.data(), n);
            used = n;
        }
    }

    static void XorInto(std::uint8_t* data, const std::uint8_t* ks, std::size_t n) {
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t a, b;
            std::memcpy(&a, data + i, 8);
            std::memcpy(&b, ks + i, 8);
            a ^= b;
            std::memcpy(data + i, &a, 8);
        }
        for (; i < n; ++i) data[i] ^= ks[i];
    }
};

TCrypt::TCrypt(std::string_view Password, int AMode, int ABufSize)
    : ctx_(std::make_unique<Context>()),
      password_(Password.substr(0, std::min(Password.size(), kMaxPassword))),
      bufSize_(ABufSize < 1 ? kDefaultBufSize : static_cast<std::uint32_t>(ABufSize)),
      buffer_(bufSize_) {
    SetKeyMode(AMode);
    fixedKey_ = true;
}

TCrypt::~TCrypt() {
    crypto::Wipe(password_.data(), password_.size());
    crypto::Wipe(buffer_.data(), buffer_.size());
}

void TCrypt::SetKeyMode(int mode) {
    if (mode >= 1 && mode <= 3) {
        mode_ = mode;
        return;
    }
    fixedKey_ = false;
    std::size_t length = password_.size();
    mode_ = length < 32 ? 1 : length >= 48 ? 3 : 2;
}

int TCrypt::GetHeaderSize() const { return SaltLength(mode_) + 2; }

TEncryption::TEncryption(std::string_view Password, int AMode, int ABufSize) : TCrypt(Password, AMode, ABufSize) {}

TEncryption::~TEncryption() {
    WaitForHash();  // the helper may not read the buffers once they are freed
    crypto::Wipe(ahead_.data(), ahead_.size());
}

std::uint8_t* TEncryption::Spare(std::size_t buffers) {
    const std::size_t bytes = buffers * bufSize_;
    if (ahead_.size() < bytes) {
        crypto::Wipe(ahead_.data(), ahead_.size());
        ahead_ = std::vector<std::uint8_t>(bytes);
    }
    return ahead_.data();
}

void TEncryption::StartKeys(const std::uint8_t* salt, std::uint8_t verifier[2]) {
    const std::size_t k = static_cast<std::size_t>(KeyLength(mode_));
    std::array<std::uint8_t, 66> material{};
    crypto::Pbkdf2HmacSha1(password_.data(), password_.size(), salt, static_cast<std::size_t>(SaltLength(mode_)),
                           kIterations, material.data(), 2 * k + 2);
    ctx_->aes.SetKey(material.data(), k);
    ctx_->hmac.Start(material.data() + k, k);
    ctx_->Restart();
    verifier[0] = material[2 * k];
    verifier[1] = material[2 * k + 1];
    crypto::Wipe(material.data(), material.size());
}

void TEncryption::WaitWhilePaused() {
    if (event_ && WaitForSingleObject(event_, INFINITE) == WAIT_FAILED)
        throw crypto::ECryptoError(L"Waiting on the pause event failed");
}

std::size_t TEncryption::MakeHeader(std::uint8_t* header) {
    if (!salts_) salts_ = std::make_unique<SaltGenerator>();
    const std::size_t s = static_cast<std::size_t>(SaltLength(mode_));
    salts_->Draw(header, s);
    StartKeys(header, header + s);
    return s + 2;
}

void TEncryption::MakeTrailer(std::uint8_t* code) {
    WaitForHash();
    std::uint8_t full[20];
    ctx_->hmac.Finish(full);
    std::memcpy(code, full, static_cast<std::size_t>(GetTrailerSize()));
}

bool TEncryption::WriteHeader(rtl::Stream& sDest) {
    lastError_ = {errEncrypt, 0, {}};
    try {
        std::array<std::uint8_t, 18> header{};
        return WriteAll(sDest, header.data(), MakeHeader(header.data()), lastError_);
    } catch (const std::exception&) {
        return false;
    }
}

void TEncryption::EncryptBlock(void* Buffer, std::uint32_t BLen) { Encrypt(static_cast<std::uint8_t*>(Buffer), BLen, false); }

void TEncryption::Encrypt(std::uint8_t* p, std::uint32_t BLen, bool deferred) {
    WaitForHash();
    if (BLen >= kPipelineMin) {
        // The helper hashes each piece of ciphertext as soon as it is made.
        HmacPipeline& pipeline = ctx_->Pipeline();
        pipeline.Start(p, BLen, 0);
        hashPending_ = true;
        try {
            for (std::size_t done = 0; done < BLen;) {
                std::size_t n = std::min<std::size_t>(BLen - done, kChunk);
                ctx_->Xor(p + done, n);
                done += n;
                pipeline.Available(done);
            }
        } catch (...) {
            pipeline.Abort();
            hashPending_ = false;
            throw;
        }
        if (!deferred) WaitForHash();
        return;
    }
    for (std::size_t done = 0; done < BLen;) {
        std::size_t n = std::min<std::size_t>(BLen - done, kChunk);
        ctx_->Xor(p + done, n);
        ctx_->hmac.Update(p + done, n);
        done += n;
    }
}

void TEncryption::WaitForHash() {
    if (hashPending_) {
        ctx_->pipeline->Wait();
        hashPending_ = false;
    }
}

void TEncryption::DecryptBlock(void* Buffer, std::uint32_t BLen) {
    auto* p = static_cast<std::uint8_t*>(Buffer);
    EndDecrypt(p, BLen, BeginDecrypt(p, BLen));
}

std::uint64_t TEncryption::BeginDecrypt(const std::uint8_t* p, std::uint32_t BLen) {
    if (BLen >= kPipelineMin) {
        // Queued behind the blocks before it: the helper goes on to this one without waiting.
        hashPending_ = true;
        return ctx_->Pipeline().Start(p, BLen, BLen);
    }
    // A small block is hashed here and now, after every block before it.
    WaitForHash();
    ctx_->hmac.Update(p, BLen);
    return 0;
}

void TEncryption::EndDecrypt(std::uint8_t* p, std::uint32_t BLen, std::uint64_t begun) {
    const bool queued = BLen >= kPipelineMin;
    try {
        for (std::size_t done = 0; done < BLen;) {
            std::size_t n = std::min<std::size_t>(BLen - done, kChunk);
            // Decrypting in place: each piece only once the helper has hashed it.
            if (queued) ctx_->pipeline->WaitHashed(begun + done + n);
            ctx_->Xor(p + done, n);
            done += n;
        }
    } catch (...) {
        WaitForHash();  // the caller's buffers must outlive the helper's reading
        throw;
    }
}

bool TEncryption::WriteTrailer(rtl::Stream& sDest) {
    try {
        std::uint8_t code[10];
        MakeTrailer(code);
        return WriteAll(sDest, code, sizeof code, lastError_);
    } catch (const std::exception&) {
        return false;
    }
}

bool TEncryption::ReadHeader(rtl::Stream& sSource) {
    lastError_ = {errDecrypt, 0, {}};
    try {
        std::array<std::uint8_t, 18> header{};
        const std::size_t s = static_cast<std::size_t>(SaltLength(mode_));
        std::size_t got = 0;
        if (!ReadAll(sSource, header.data(), s + 2, got, lastError_) || got != s + 2) return false;
        std::uint8_t verifier[2];
        StartKeys(header.data(), verifier);
        return verifier[0] == header[s] && verifier[1] == header[s + 1];
    } catch (const std::exception&) {
        return false;
    }
}

bool TEncryption::ReadTrailer(rtl::Stream& sSource) {
    try {
        WaitForHash();
        std::uint8_t code[20];
        ctx_->hmac.Finish(code);
        std::uint8_t stored[10]{};
        // A missing byte must not count as zero: a code ending in 0 would then pass truncated.
        std::size_t got = 0;
        if (!ReadAll(sSource, stored, sizeof stored, got, lastError_) || got != sizeof stored) return false;
        std::uint8_t diff = 0;
        for (int i = 0; i < 10; ++i) diff |= static_cast<std::uint8_t>(code[i] ^ stored[i]);
        return diff == 0;
    } catch (const std::exception&) {
        return false;
    }
}

TOpResult TEncryption::EncryptStreamEx(rtl::Stream& sSource, rtl::Stream& sDest, bool SpeedLimit,
                                       const TStatusEvent& CancelEncryption) {
    if (!WriteHeader(sDest)) return orError;
    lastError_ = {errEncrypt, 0, {}};
    // A large block is still being hashed while it is written and the next one is read into a
    // second buffer; Encrypt waits for that hash before it starts on the next block, and the
    // guard before the run returns, however it ends.
    const bool twoBuffers = bufSize_ >= kPipelineMin;
    std::uint8_t* current = buffer_.data();
    std::uint8_t* spare = twoBuffers ? Spare(1) : buffer_.data();
    struct HashGuard {
        TEncryption& cipher;
        ~HashGuard() { cipher.WaitForHash(); }
    } guard{*this};
    try {
        std::int64_t total = 0;
        for (;;) {
            WaitWhilePaused();
            if (!twoBuffers) WaitForHash();
            // A source may deliver less than asked before its end; only nothing at all ends it.
            std::size_t length = 0;
            if (!ReadAll(sSource, current, bufSize_, length, lastError_)) return orError;
            total += static_cast<std::int64_t>(length);
            if (onProgress_) onProgress_(acEncrypt, total, SpeedLimit);
            Encrypt(current, static_cast<std::uint32_t>(length), true);
            if (!WriteAll(sDest, current, length, lastError_)) return orError;
            if (CancelEncryption && CancelEncryption()) return orUserBreak;
            if (length < bufSize_) break;
            std::swap(current, spare);
        }
    } catch (const std::exception&) {
        return orError;
    }
    WaitForHash();
    return WriteTrailer(sDest) ? orOk : orError;
}

bool TEncryption::EncryptStream(rtl::Stream& sSource, rtl::Stream& sDest, bool SpeedLimit) {
    return EncryptStreamEx(sSource, sDest, SpeedLimit) == orOk;
}

TOpResult TEncryption::DecryptStreamEx(rtl::Stream& sSource, rtl::Stream* sDest, std::int64_t SLength,
                                       bool SpeedLimit, const TStatusEvent& CancelDecryption) {
    lastError_ = {errDecrypt, 0, {}};
    if (SLength < GetHeaderSize() + GetTrailerSize()) return orError;
    if (!ReadHeader(sSource)) return orError;
    std::int64_t toRead = SLength - GetHeaderSize() - GetTrailerSize();
    // With large buffers the blocks after the current one are read and queued for hashing
    // before it is decrypted, so the helper finds the next block ready whenever it finishes
    // one, even when this thread has to wait for the processor on a loaded machine.
    const std::int64_t blocksInStream = (toRead + bufSize_ - 1) / bufSize_;
    const std::size_t depth =
        bufSize_ >= kPipelineMin ? static_cast<std::size_t>(std::min<std::int64_t>(kReadAhead, blocksInStream)) : 1;
    std::uint8_t* spare = depth > 1 ? Spare(depth - 1) : nullptr;
    struct Block {
        std::uint8_t* data;
        std::size_t length;
        std::uint64_t start;
    } blocks[kReadAhead];
    for (std::size_t i = 0; i < depth; ++i) blocks[i].data = i == 0 ? buffer_.data() : spare + (i - 1) * bufSize_;
    struct HashGuard {
        TEncryption& cipher;
        ~HashGuard() { cipher.WaitForHash(); }
    } guard{*this};
    std::uint64_t read = 0, done = 0;
    // A source that ends before the data does is truncated; a read past the request is broken.
    auto readAhead = [&] {
        while (toRead > 0 && read - done < depth) {
            WaitWhilePaused();
            Block& block = blocks[read % depth];
            std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(bufSize_, toRead));
            try {
                block.length = sSource.Read(block.data, want);
            } catch (const std::exception& e) {
                lastError_ = ReadErrorOf(e);
                return false;
            }
            if (block.length == 0 || block.length > want) return false;
            toRead -= static_cast<std::int64_t>(block.length);
            block.start = BeginDecrypt(block.data, static_cast<std::uint32_t>(block.length));
            ++read;
        }
        return true;
    };
    try {
        std::int64_t total = 0;
        if (toRead == 0 && onProgress_) onProgress_(acDecrypt, 0, SpeedLimit);
        if (!readAhead()) return orError;
        while (done < read) {
            Block& block = blocks[done % depth];
            total += static_cast<std::int64_t>(block.length);
            if (onProgress_) onProgress_(acDecrypt, total, SpeedLimit);
            EndDecrypt(block.data, static_cast<std::uint32_t>(block.length), block.start);
            if (sDest && !WriteAll(*sDest, block.data, block.length, lastError_)) return orError;
            ++done;
            if (CancelDecryption && CancelDecryption()) return orUserBreak;
            if (!readAhead()) return orError;
        }
    } catch (const std::exception&) {
        return orError;
    }
    return ReadTrailer(sSource) ? orOk : orError;
}

bool TEncryption::DecryptStream(rtl::Stream& sSource, rtl::Stream* sDest, std::int64_t SLength, bool SpeedLimit) {
    return DecryptStreamEx(sSource, sDest, SLength, SpeedLimit) == orOk;
}

// ---- TAesWriteStream ----

TAesWriteStream::TAesWriteStream(TEncryption& cipher, rtl::Stream& dest) : cipher_(cipher), dest_(dest) {
    // A large block is still being hashed while it is written and the next one fills the spare
    // buffer; Encrypt waits for that hash before it starts on the next block.
    const bool twoBuffers = cipher_.bufSize_ >= kPipelineMin;
    current_ = cipher_.buffer_.data();
    spare_ = twoBuffers ? cipher_.Spare(1) : current_;
    std::array<std::uint8_t, 18> header{};
    Put(header.data(), cipher_.MakeHeader(header.data()));
}

TAesWriteStream::~TAesWriteStream() { cipher_.WaitForHash(); }

void TAesWriteStream::Put(const std::uint8_t* data, std::size_t count) {
    if (count > 0 && dest_.Write(data, count) != count) throw EWriteFileStreamError(ERROR_DISK_FULL);
}

void TAesWriteStream::Flush(bool last) {
    cipher_.Encrypt(current_, static_cast<std::uint32_t>(filled_), !last);
    Put(current_, filled_);
    filled_ = 0;
    if (current_ == spare_) {
        cipher_.WaitForHash();  // one buffer: it is filled again next
    } else {
        std::swap(current_, spare_);
    }
}

std::size_t TAesWriteStream::Write(const void* buffer, std::size_t count) {
    if (finished_) throw rtl::EWriteError(L"The encrypted stream is finished", 0);
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    for (std::size_t left = count; left > 0;) {
        std::size_t n = std::min<std::size_t>(left, cipher_.bufSize_ - filled_);
        std::memcpy(current_ + filled_, p, n);
        filled_ += n;
        p += n;
        left -= n;
        if (filled_ == cipher_.bufSize_) Flush(false);
    }
    total_ += static_cast<std::int64_t>(count);
    return count;
}

std::size_t TAesWriteStream::Read(void*, std::size_t) { throw rtl::EReadError(L"The encrypted stream only writes", 0); }

std::int64_t TAesWriteStream::Seek(std::int64_t offset, rtl::SeekOrigin origin) {
    const std::int64_t target = origin == rtl::SeekOrigin::Current ? total_ + offset
                                : origin == rtl::SeekOrigin::Begin ? offset
                                                                   : total_ + offset;
    if (target != total_) throw rtl::EWriteError(L"The encrypted stream cannot seek", 0);
    return total_;
}

void TAesWriteStream::Finish() {
    if (finished_) return;
    finished_ = true;
    Flush(true);
    std::uint8_t code[10];
    cipher_.MakeTrailer(code);
    Put(code, sizeof code);
}
