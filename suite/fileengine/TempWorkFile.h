#pragma once
// A temporary work file for data that must not outlive the job (deflated data before they are
// encrypted, segments being assembled): a unique name in the given folder, opened without
// sharing and deleted by the system when it is closed, also when the program dies.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/runtime/files/FileStream.h"
#include "platform/win32/Handles.h"

class TTempWorkFile : public rtl::HandleStream {
public:
    // dir: an existing folder (empty: the user's temporary folder); prefix: up to three
    // characters of the name. Raises EExtFileStreamError ("Cannot create file ...") with the
    // Windows code.
    TTempWorkFile(const std::wstring& dir, const std::wstring& prefix);
    const std::wstring& FileName() const { return fileName_; }

private:
    std::wstring fileName_;
    w32::FileHandle file_;
};

// Work data up to this size stay in memory; above, a temporary file holds them.
constexpr std::int64_t kMaxMemoryWorkSize = 0x3200000;
// A work stream for `size` bytes: memory, or a TTempWorkFile in `dir` above kMaxMemoryWorkSize.
std::unique_ptr<rtl::Stream> MakeWorkStream(std::int64_t size, const std::wstring& dir, const std::wstring& prefix);

// The user's temporary folder with a trailing backslash.
std::wstring UserTempFolder();
// `folder` with a trailing backslash when it exists, else the user's temporary folder.
std::wstring ExistingTempFolder(const std::wstring& folder);
// A name beside `target` for writing its replacement: the target's name with "~" and eight
// hexadecimal digits before its extension; each attempt gives another name.
std::wstring SiblingTempName(const std::wstring& target, unsigned attempt);
