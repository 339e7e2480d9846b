#pragma once
// A work file for data that must not outlive the job (deflated data waiting to be encrypted,
// entry data waiting for the segments of a split archive): a unique name in the given folder,
// opened without sharing and deleted by the system when it is closed, even after a crash.
#include <memory>
#include <string>

#include "platform/runtime/FileStream.h"
#include "platform/win32/Handles.h"

class TTempWorkStream : public rtl::HandleStream {
public:
    // Raises rtl::EFCreateError with the Windows code when no such file can be made in `folder`.
    explicit TTempWorkStream(const std::wstring& folder);
    const std::wstring& FileName() const { return fileName_; }

private:
    std::wstring fileName_;
    w32::FileHandle file_;
};

// The user's temporary folder with a trailing backslash.
std::wstring UserTempFolder();
// `folder` with a trailing backslash when it exists, else the user's temporary folder.
std::wstring ExistingTempFolder(const std::wstring& folder);
