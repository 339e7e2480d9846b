#pragma once
// A worker that writes one file as a gzip file (RFC 1952), optionally with its deflated data
// AES-encrypted (the stream format of AesLib.h). The header always carries the extra subfield
// 0x0001 with the 64-bit compressed and uncompressed sizes (filled in at the end); encrypted
// data add the subfield "NX" with the AES strength, set FLG 0x20 and store CRC 0.
// Times, attributes and the rest are copied onto the gzip file as TCopyThread does.
#include <cstdint>
#include <string>

#include "suite/fileengine/copy/CopyThread.h"

// The stored form of a header name: the given ANSI code page when every character is below 256
// and converts without loss (OS byte 0), else UTF-8 (OS byte 11). Returns the OS byte.
std::uint8_t GzipHeaderName(const std::wstring& name, UINT codePage, std::string& bytes);

class TGZipThread : public TCopyThread {
public:
    // encryption: the caller's cipher, or nullptr for a plain gzip file; it must outlive the thread.
    TGZipThread(const std::wstring& sourceName, const std::wstring& destName, TEncryption* encryption,
                std::int32_t bufSize, int priority = THREAD_PRIORITY_NORMAL);
    ~TGZipThread() override;

    // The name stored in the header; initially the name part of the source; empty stores none.
    const std::wstring& Filename() const { return name_; }
    void SetFilename(const std::wstring& name) { name_ = name; }

    // EncMode: the AES strength 1-3, or -1 for plain data. Results are codes (263 a short write).
    std::uint32_t WriteGzipHeader(rtl::Stream& dest, const std::wstring& name, std::int64_t mtime, std::int32_t encMode);
    std::uint32_t WriteGzipTrailer(rtl::Stream& dest, std::uint32_t crc);

protected:
    // Always on the worker: its subclasses read other sources than the named file.
    bool StartsInline() override { return false; }
    std::uint32_t RunJob() override;
    std::uint32_t GZipFile();

private:
    std::wstring name_;
};
