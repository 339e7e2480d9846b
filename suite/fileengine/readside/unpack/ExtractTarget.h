#pragma once
// The file one extract writes. A destination that does not exist yet is created under its own
// name and held delete-pending until its data are complete and checked: a failed extract, or a
// process that ends before, leaves nothing under that name. An existing destination is replaced
// only then, by a temporary sibling (delete-pending the same way) moved over it, so a failure
// leaves it as it was.
// (Under Wine every look-up of a name not yet in a folder reads the whole folder: a new
// destination costs one such look-up, its creation.)
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "suite/fileengine/ExtFileTools.h"

class TExtractTarget {
public:
    // Dest: the destination's long-path form.
    explicit TExtractTarget(std::wstring Dest);
    // Removes whatever was not kept.
    ~TExtractTarget();
    TExtractTarget(const TExtractTarget&) = delete;
    TExtractTarget& operator=(const TExtractTarget&) = delete;

    // 0, or the error number with SysErr: 262 the attributes of an existing destination cannot be
    // set to archive only, 257 no file could be created.
    std::uint32_t Open(std::wstring& SysErr);
    rtl::Stream& Stream() { return *out_; }
    // The data are complete: the file stands under the destination's name. 0, or the error
    // number with SysErr (a failed close is a write error, a failed move 257); nothing is kept then.
    std::uint32_t Keep(std::wstring& SysErr);
    // After Keep: the write time from a local DOS time and the attributes (FileSetAttrXL's bits,
    // links not followed). Windows codes.
    DWORD SetDosTime(std::int32_t DosTime);
    DWORD SetAttributes(DWORD Attr);

private:
    bool OpenNew();
    std::uint32_t OpenReplacement(std::wstring& SysErr);

    std::wstring dest_;
    std::wstring temp_;  // the sibling written in place of an existing destination
    bool tempPending_ = false;
    std::unique_ptr<TWriteFileStream> out_;
    bool kept_ = false;
};
