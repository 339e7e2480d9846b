#pragma once
// The combined copy thread: one file, from the file system or from a device's read stream, as a
// plain copy, a gzip file, a zip archive with one entry, an encrypted copy, or through the shell,
// each optionally read back and checked. The caller creates it, starts it (unless it started at
// once), polls Done (rtl::PollUntilDone on a window thread; a worker thread polls Done with
// plain sleeps), reads ErrorCode and SysErrorMsg and frees it.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "suite/fileengine/readside/copy/DeviceCopyThread.h"

enum TCopyOption : std::uint16_t {
    coCompress,      // deflate: a gzip file, or a deflated zip entry with coZipCompress
    coZipCompress,   // a zip archive with one entry
    coVerify,        // read the result back and check it (the destination is written through)
    coOverwrite,
    coStorage,       // the document summary
    coAltStreams,
    coPermissions,
    coAttributes,
    coTimeStamp,
    coCreationTime,  // creation and access times as well
    coCheckTime,     // times more than a day ahead become now
    coNoCache,       // write-through
    coResetArchive,  // the archive bit is left out of the attributes set
};
// Bit n is the option with ordinal n.
using TCopyOptions = std::uint16_t;
constexpr TCopyOptions CopyOptions(std::initializer_list<TCopyOption> options) {
    TCopyOptions set = 0;
    for (TCopyOption o : options) set = static_cast<TCopyOptions>(set | (1u << o));
    return set;
}

class TWinCopyThread final : public TDeviceCopyThread {
public:
    // A file. AEncryption may be nullptr; it must outlive the thread.
    TWinCopyThread(const std::wstring& ASourceName, const std::wstring& ADestName, TEncryption* AEncryption,
                   TCopyOptions AOptions, bool ASuspend, std::int32_t ABufSize,
                   int APriority = THREAD_PRIORITY_NORMAL);
    // A device file (ASource's stream). Only coCompress, coZipCompress, coOverwrite, coTimeStamp,
    // coCreationTime, coCheckTime and coNoCache apply: no verification, and the attributes are
    // the ones the new file gets.
    TWinCopyThread(const TFileData& ASource, const std::wstring& ADestName, TEncryption* AEncryption,
                   TCopyOptions AOptions, bool ASuspend, int APriority = THREAD_PRIORITY_NORMAL);
    ~TWinCopyThread() override;

protected:
    std::uint32_t Job() override;

private:
    // The options both sources take.
    void ApplyOptions(TCopyOptions options);
    void SetOperation(bool hasCipher);

    bool zipCompress_ = false;
};
