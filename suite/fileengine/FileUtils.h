#pragma once
// File streams that report Windows codes, the exceptions that carry them, buffered copies
// (with the source's write time and attributes), and the copying of a file's permissions and
// alternate data streams. Time and attribute helpers: FileTimes.h.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/runtime/files/FileStream.h"
#include "suite/fileengine/FileTimes.h"

// An input/output error with the Windows code in ErrorCode.
class EExtFileStreamError : public rtl::EInOutError {
public:
    EExtFileStreamError(std::wstring msg, std::int32_t error) : rtl::EInOutError(std::move(msg), static_cast<std::uint32_t>(error)) {}
};

// Raised only by CopyFileWithTimestamp.
class ECopyError : public EExtFileStreamError {
public:
    using EExtFileStreamError::EExtFileStreamError;
};

// A file opened by name with the file-stream modes (rtl::fmCreate, rtl::fmOpenRead, ...).
// The constructor raises EExtFileStreamError ("Cannot open file "%s". %s" or "Cannot create
// file "%s". %s"); Read and Write with a count variable report codes and never raise.
class TExtFileStream : public rtl::HandleStream {
public:
    TExtFileStream(const std::wstring& fileName, std::uint16_t mode, std::uint32_t rights = 0);

    using rtl::HandleStream::Read;
    using rtl::HandleStream::Write;
    // 0 or the Windows code; readCount is -1 on failure.
    DWORD Read(void* buffer, std::int32_t count, std::int32_t& readCount);
    // 0 or the Windows code; a short write is not an error here: the caller compares the counts.
    DWORD Write(const void* buffer, std::int32_t count, std::int32_t& writeCount);

    const std::wstring& FileName() const { return fileName_; }

private:
    std::wstring fileName_;
    w32::FileHandle file_;
};

constexpr std::int32_t kDefaultCopyBufferSize = 262144;

// Copies the data, then gives Dest the source's write time (a time more than a day ahead becomes
// now) and attributes (attr < 0: the source's). Raises ECopyError with the step's message and
// Windows code; a destination whose data were not completely written is deleted first.
void CopyFileWithTimestamp(const std::wstring& source, const std::wstring& dest, std::int32_t attr = -1,
                           std::int32_t bufferSize = kDefaultCopyBufferSize);
// Data only; 0 or a Windows code (112 when fewer bytes were written than read).
DWORD CopyFileBuffered(const std::wstring& source, const std::wstring& dest, std::int32_t bufferSize);
// The discretionary access list only; 0 or the first failing call's code.
DWORD CopyFileAcl(const std::wstring& source, const std::wstring& dest);

// Stream enumeration of a file (":name:$DATA" texts, "::$DATA" for the main stream).
class IFileStreamEnumerator {
public:
    virtual ~IFileStreamEnumerator() = default;
    // 0 and the first stream's name, or a Windows code: 38 when there is no stream, 120 when
    // the system offers no enumeration.
    virtual DWORD First(const std::wstring& fileName, std::wstring& streamName) = 0;
    // 0 and the next name, or a code (38 at the end of the list).
    virtual DWORD Next(std::wstring& streamName) = 0;
};
// The system's enumeration (FindFirstStreamW, looked up at run time).
std::unique_ptr<IFileStreamEnumerator> SystemStreamEnumerator();

// Copies every named data stream of Source to Dest; 0 or the first error. A file that reports
// no stream at all (not even its main data) means the system cannot enumerate: 120.
DWORD CopyAltStreams(const std::wstring& source, const std::wstring& dest);
DWORD CopyAltStreams(const std::wstring& source, const std::wstring& dest, IFileStreamEnumerator& streams);

// True when the folder holds nothing but "." and "..", or does not exist; false for any other
// failure of the search (access denied, network error), so callers never skip a question for
// a folder they could not read.
bool IsDirectoryEmpty(const std::wstring& dir);
// Deletes the file when it exists (a link is judged by its target); true when it was absent.
bool DeleteFileIfExists(const std::wstring& fileName);
