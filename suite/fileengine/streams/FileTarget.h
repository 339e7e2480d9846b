#pragma once
// The file a writer makes under a destination name (a copy, a gzip file, an extracted entry). A
// destination that does not exist yet is created under its own name and held delete-pending
// until Commit: a failed job, or a process that ends before (also when it is killed), leaves
// nothing under that name. An existing destination is written through a temporary sibling,
// delete-pending the same way, that replaces it only at Commit: until then the old file stays
// as it was, with its attributes.
// (Under Wine every look-up of a name not yet in a folder reads the whole folder: a new
// destination costs one such look-up, its creation.)
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "suite/fileengine/ExtFileTools.h"

class TFileTarget final : public TWriteFileStream {
public:
    // dest: the destination's name (its long-path form is made here); writeFlags: FILE_FLAG_*
    // hints. Raises EWriteFileStreamError with the Windows code when no file can be made:
    // ERROR_FILE_EXISTS for an existing destination when `overwrite` is false, ERROR_ACCESS_DENIED
    // for a folder of that name.
    static std::unique_ptr<TFileTarget> Open(const std::wstring& dest, bool overwrite, DWORD writeFlags);
    // Throws away whatever was not committed.
    ~TFileTarget() override;

    // The data are complete: the file stands under the destination's name. 0, or the Windows
    // code with `step` the engine's error number of the step that failed (errFileWrite,
    // errSetAttr: the old file's attributes could not be cleared, errRenameTemp); nothing is kept
    // then and an old file stays as it was. A new file stays open; a replacement is closed.
    DWORD Commit(std::uint32_t& step);
    bool IsOpen() const { return Handle() != INVALID_HANDLE_VALUE; }
    // The destination's name in long-path form.
    const std::wstring& Destination() const { return dest_; }

private:
    TFileTarget(w32::FileHandle file, std::wstring writeName, std::wstring dest, bool pending);

    std::wstring dest_;
    bool replacing_;    // written under a temporary sibling
    bool pending_;      // delete-pending: the system removes the file when it is closed
    bool committed_ = false;
};
