#pragma once
// Workers that turn a backup copy back into a plain file: a gzip file (also an AES-encrypted
// one), the first entry of a zip archive, an encrypted copy. Each is created suspended or not,
// runs one job and reports ErrorCode (0x3000 gunzip or 0x6000 decrypt with the step's result)
// and SysErrorMsg. A failed job leaves no partial file under the destination's name, and no
// decrypted data anywhere.
#include "suite/fileengine/readside/copy/DeviceCopyThread.h"

class TGUnZipThread final : public TDeviceCopyThread {
public:
    // AEncryption: the cipher for encrypted gzip files, or nullptr; it must outlive the thread.
    TGUnZipThread(const std::wstring& ASourceName, const std::wstring& ADestName, TEncryption* AEncryption,
                  bool ASuspend, std::int32_t ABufSize, int APriority = THREAD_PRIORITY_NORMAL);
    ~TGUnZipThread() override;

protected:
    std::uint32_t Job() override;

private:
    // 265 when the trailer's CRC or size differs from the data written.
    std::uint32_t CheckTrailer(rtl::Stream& stream, const TGzipHeaderInfo& info);
};

class TUnZipThread final : public TDeviceCopyThread {
public:
    TUnZipThread(const std::wstring& ASourceName, const std::wstring& ADestName, TEncryption* AEncryption,
                 bool ASuspend, std::int32_t ABufSize, int APriority = THREAD_PRIORITY_NORMAL);
    ~TUnZipThread() override;

protected:
    std::uint32_t Job() override;
};

// With a cipher an encrypted copy (with or without its header); without one a plain copy.
class TDecryptThread final : public TDeviceCopyThread {
public:
    TDecryptThread(const std::wstring& ASourceName, const std::wstring& ADestName, TEncryption* AEncryption,
                   bool ASuspend, std::int32_t ABufSize, int APriority = THREAD_PRIORITY_NORMAL);
    ~TDecryptThread() override;

protected:
    std::uint32_t Job() override;
};
