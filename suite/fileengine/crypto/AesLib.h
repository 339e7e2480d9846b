#pragma once
// The AES stream format shared by encrypted zip entries, encrypted gzip data, encrypted copies
// and stored passwords:
//   salt (8, 12 or 16 bytes) | password verifier (2) | data in AES counter mode | HMAC-SHA1 (10)
// Keys come from PBKDF2-HMAC-SHA1 over the password and the salt (1000 iterations). The
// counter is a 64-bit little-endian number in bytes 0-7 of the counter block, starting at 1.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/files/Stream.h"
#include "suite/fileengine/CBFunctions.h"
#include "suite/fileengine/FileEngineError.h"

class SaltGenerator;

enum TOpResult { orOk = 0, orError = 1, orUserBreak = 2 };

// Password, key mode and work buffer of one cipher object.
class TCrypt {
public:
    // Password: bytes in the system code page; only the first 128 are kept. AMode 1-3 selects
    // AES-128, -192 or -256; any other value picks the mode from the password's length.
    // ABufSize below 1 gives the archive default of 0x80000 bytes.
    TCrypt(std::string_view Password, int AMode, int ABufSize);
    virtual ~TCrypt();
    TCrypt(const TCrypt&) = delete;
    TCrypt& operator=(const TCrypt&) = delete;

    int KeyMode() const { return mode_; }
    // 1-3 are kept; any other value clears FixedKey and picks the mode from the password.
    void SetKeyMode(int mode);
    bool FixedKey() const { return fixedKey_; }

    int GetHeaderSize() const;  // salt + verifier: 10, 14 or 18
    static constexpr int GetTrailerSize() { return 10; }

protected:
    struct Context;

    int mode_ = 1;
    bool fixedKey_ = true;
    std::unique_ptr<Context> ctx_;
    std::string password_;
    std::uint32_t bufSize_;
    std::vector<std::uint8_t> buffer_;
    HANDLE event_ = nullptr;  // pause gate (manual-reset event), not owned
};

class TEncryption : public TCrypt {
public:
    TEncryption(std::string_view Password, int AMode, int ABufSize);
    ~TEncryption() override;

    // While this event is reset, a running stream waits before its next block.
    void SetEvent(HANDLE event) { event_ = event; }
    HANDLE Event() const { return event_; }
    const TFileProgressEvent& OnProgress() const { return onProgress_; }
    void SetOnProgress(TFileProgressEvent handler) { onProgress_ = std::move(handler); }

    // Block interface: WriteHeader, EncryptBlock (write each block yourself), WriteTrailer;
    // or ReadHeader, DecryptBlock, ReadTrailer. The Boolean calls never raise: a failed or
    // short read or write gives false.
    bool WriteHeader(rtl::Stream& sDest);
    void EncryptBlock(void* Buffer, std::uint32_t BLen);
    bool WriteTrailer(rtl::Stream& sDest);
    // False for a wrong password as well as for a short or unreadable source.
    bool ReadHeader(rtl::Stream& sSource);
    void DecryptBlock(void* Buffer, std::uint32_t BLen);
    bool ReadTrailer(rtl::Stream& sSource);

    // Encrypts sSource from its position to its end into sDest (header, data, trailer).
    TOpResult EncryptStreamEx(rtl::Stream& sSource, rtl::Stream& sDest, bool SpeedLimit,
                              const TStatusEvent& CancelEncryption = {});
    bool EncryptStream(rtl::Stream& sSource, rtl::Stream& sDest, bool SpeedLimit);
    // SLength: the whole encrypted stream (header, data, trailer) from sSource's position.
    // sDest may be null: the data are then only authenticated. Output is valid only with orOk.
    TOpResult DecryptStreamEx(rtl::Stream& sSource, rtl::Stream* sDest, std::int64_t SLength, bool SpeedLimit,
                              const TStatusEvent& CancelDecryption = {});
    bool DecryptStream(rtl::Stream& sSource, rtl::Stream* sDest, std::int64_t SLength, bool SpeedLimit);

    // Why the last of the calls above ended with false or orError: errEncrypt or errDecrypt when
    // the data were not authentic or complete (a wrong password, a changed or truncated stream),
    // else the source's or the destination's failure (read, write, full disk) with its text.
    const TEngineError& LastError() const { return lastError_; }

private:
    friend class TAesWriteStream;

    // Draws a salt, starts the keys and puts salt and verifier into `header`; their length.
    std::size_t MakeHeader(std::uint8_t* header);
    // Finishes the authentication code into code[0, 10).
    void MakeTrailer(std::uint8_t* code);
    void StartKeys(const std::uint8_t* salt, std::uint8_t verifier[2]);
    void WaitWhilePaused();
    // With `deferred`, a large block may still be hashed on return: WaitForHash before the
    // buffer changes or the code is read.
    void Encrypt(std::uint8_t* data, std::uint32_t length, bool deferred);
    // Decryption in two steps: Begin hands a block to the authentication code (a large one is
    // queued for the helper, which hashes it while the caller reads or decrypts others) and
    // returns what End needs; End decrypts it. Blocks go through Begin, and through End, in
    // stream order.
    std::uint64_t BeginDecrypt(const std::uint8_t* data, std::uint32_t length);
    void EndDecrypt(std::uint8_t* data, std::uint32_t length, std::uint64_t begun);
    // `buffers` work buffers of the cipher's size beside the first, kept for later streams.
    std::uint8_t* Spare(std::size_t buffers);
    void WaitForHash();

    TEngineError lastError_;
    bool hashPending_ = false;
    std::vector<std::uint8_t> ahead_;  // the further buffers of a stream read ahead

    std::unique_ptr<SaltGenerator> salts_;
    TFileProgressEvent onProgress_;
};

// Encrypts what is written through it into `dest` in the stream format above, in one pass: the
// header when it is made, the data as they come, the authentication code at Finish. Data and
// pause gate, progress and cancel are the writer's; the cipher's buffers do the work, so one
// cipher serves one stream at a time. A destination that fails raises its own error, one that
// stores less than given raises EWriteFileStreamError 112; the stream is then of no use.
class TAesWriteStream : public rtl::Stream {
public:
    TAesWriteStream(TEncryption& cipher, rtl::Stream& dest);
    ~TAesWriteStream() override;
    TAesWriteStream(const TAesWriteStream&) = delete;
    TAesWriteStream& operator=(const TAesWriteStream&) = delete;

    std::size_t Write(const void* buffer, std::size_t count) override;
    // Raises: the stream only writes.
    std::size_t Read(void* buffer, std::size_t count) override;
    // Positions count the plain bytes taken in; only the current one can be asked or set.
    std::int64_t Seek(std::int64_t offset, rtl::SeekOrigin origin) override;
    std::int64_t Size() override { return total_; }
    // Encrypts and writes what is still buffered, then the authentication code.
    void Finish();

private:
    void Flush(bool last);
    void Put(const std::uint8_t* data, std::size_t count);

    TEncryption& cipher_;
    rtl::Stream& dest_;
    std::uint8_t* current_;
    std::uint8_t* spare_;
    std::size_t filled_ = 0;
    std::int64_t total_ = 0;
    bool finished_ = false;
};
