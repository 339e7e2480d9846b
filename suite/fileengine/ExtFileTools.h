#pragma once
// The result codes of the copy engine (copy, gzip, zip, cipher), the write error with its
// Windows code, and the two write streams that raise it.
#include <windows.h>

#include <cstdint>
#include <exception>
#include <string>

#include "platform/runtime/files/FileStream.h"
#include "suite/fileengine/CBFunctions.h"

// Result code: bits 0-7 the error number, 8-11 the severity, 12-15 the operation; 0 = success.
// A user break is errUserBreak with the operation and no severity.
constexpr std::uint32_t esError = 0x100;    // the step failed
constexpr std::uint32_t esError2 = 0x200;   // a step after the data were copied failed; data kept
constexpr std::uint32_t esWarning = 0x300;
constexpr std::uint32_t eoCopy = 0x1000, eoGZip = 0x2000, eoGUnZip = 0x3000, eoZip = 0x4000, eoEncrypt = 0x5000,
                        eoDecrypt = 0x6000, eoUnZip = 0x7000;

enum : std::uint32_t {
    errFileCreate = 1, errFileOpen, errFileClose, errFileRead, errFileWrite, errSetAttr, errLowDiskSpace,
    errFileHeader, errCorruptFile, errEncrypt, errDecrypt, errVerify, errPathTooLong, errFileNotFound,
    errSetTimestamp, errCopySummary, errCopyTimeout, errUndefinedStream, errCopyAcl, errFileExists,
    errSizeMismatch, errVerifyOpen, errCreateDir, errFtpRead, errFtpWrite, errFtpConnect, errFtpClosed,
    errFtpData, errFtpTimeout, errDifferentContent, errNewSegment, errZipSignature, errExtract,
    errUnsupportedFormat, errRenameTemp, errNextSegment, errCopyAltStreams, errDeleteFile, errRenameZip,
    errZipFormat,
    errUserBreak = 128,
};

constexpr std::uint32_t MakeResultCode(std::uint32_t operation, std::uint32_t severity, std::uint32_t number) {
    return operation | severity | (number & 0xFF);
}
constexpr std::uint32_t ResultNumber(std::uint32_t code) { return code & 0xFF; }
constexpr std::uint32_t ResultSeverity(std::uint32_t code) { return code & 0xF00; }
constexpr std::uint32_t ResultOperation(std::uint32_t code) { return code & 0xF000; }

// The text of an error number ("Could not create file"); empty for a number without one.
std::wstring CopyErrorNumberText(std::uint32_t number);

// The text of any exception: ours carry a wide message, others a narrow one.
std::wstring ExceptionMessage(const std::exception& e);
// Reads until `count` bytes arrived or the source delivers nothing more (a source may deliver
// less than asked before its end); what arrived.
std::size_t ReadFull(rtl::Stream& source, std::uint8_t* buffer, std::size_t count);

// "System error: <system text> (0x%.8x)".
std::wstring FormatSystemError(std::int32_t errorCode);
std::wstring FormatLastSystemError();

// The copy engine's write error; ErrorCode is the Windows code (112 for a full disk).
class EWriteFileStreamError : public rtl::Exception {
public:
    explicit EWriteFileStreamError(std::int32_t code) : rtl::Exception(FormatSystemError(code)), code_(code) {}
    std::int32_t ErrorCode() const noexcept { return code_; }

private:
    std::int32_t code_;
};

// A stream that only writes. Create and failed writes raise EWriteFileStreamError; a short write
// returns the smaller count, which callers compare with what they gave.
class TWriteFileStream : public rtl::HandleStream {
public:
    TWriteFileStream(const std::wstring& fileName, bool overwrite, std::uint32_t writeMode = 0,
                     std::uint16_t shareMode = 0);
    // A file the caller opened for writing; the stream closes it.
    TWriteFileStream(w32::FileHandle file, const std::wstring& fileName);
    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    const std::wstring& FileName() const { return fileName_; }
    // Closes the file; the stream is of no use afterwards.
    void Close() {
        file_.Reset();
        SetHandle(INVALID_HANDLE_VALUE);
    }

private:
    std::wstring fileName_;
    w32::FileHandle file_;
};

// The zip writer's archive file, opened with the file-stream modes (a failed open raises
// rtl::EFOpenError / EFCreateError); writes behave as TWriteFileStream's. It keeps its position
// itself: the writer and its data steps ask for it several times per entry.
class TZipStream : public rtl::FileStream {
public:
    TZipStream(const std::wstring& fileName, std::uint16_t mode) : rtl::FileStream(fileName, mode) { KeepPosition(); }
    std::size_t Write(const void* buffer, std::size_t count) override;
};
