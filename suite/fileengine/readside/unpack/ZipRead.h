#pragma once
// Reads back zip archives: the engine's writer's (plain, deflated, zip64, split, AES entries,
// encrypted names) and those of other tools in the same formats. Lists the central directory,
// extracts one entry into a file or a stream, compares one entry with a file. Extracts and
// compares run on a worker while the window thread keeps processing messages. Failures raise
// EZipError (operation 0x4000, severity 0x100 and the error number).
//
// Names from the archive are made safe for joining to a folder: no drive, root or "..".
// ExtractToFile keeps a file under the destination's name only when all data arrived and checked
// out (streams/FileTarget.h); an existing destination stays as it was until then.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "suite/fileengine/zip/ZipWrite.h"
#include "suite/fileengine/readside/copy/DeviceCopyThread.h"

using TGetNumStrProc = std::function<void(int Value, const std::wstring& s)>;
using TDirStat = std::function<void(int n, const std::wstring& s)>;

// One entry's extract or compare, from the source positioned at the entry's data.
class TZipReadThread final : public TDeviceCopyThread {
public:
    // Reference: the file's data to compare with (null: extract into Dest).
    TZipReadThread(rtl::Stream& Source, rtl::Stream* Dest, rtl::Stream* Reference, TEncryption* AEncryption,
                   const TZipFileInfo& AZipInfo, std::int32_t ABufSize, int APriority,
                   TFileProgressEvent AOnProgress);
    ~TZipReadThread() override;

protected:
    std::uint32_t Job() override;
    // A small entry runs on the caller's thread: handing it to a worker costs more than the entry
    // itself, and the caller's window waits no longer than for that.
    bool StartsInline() override;

private:
    std::uint32_t ExtractData(rtl::Stream& dest);
    std::uint32_t CompareData(rtl::Stream& reference);

    rtl::Stream& source_;
    rtl::Stream* dest_;
    rtl::Stream* reference_;
    TZipFileInfo info_;
};

class TZipRead : public TZip {
public:
    // Opens the archive for reading (EZipError 258). ABufSize below 1 gives 0x80000 bytes.
    TZipRead(const std::wstring& ZipName, std::string_view Password, int AKeyMode, int ABufSize);
    ~TZipRead() override;

    void ClearFileList();
    // Rebuilds Directory; entries read before an error stay listed.
    void ReadDirectory(const TDirStat& Callback = {});
    const std::vector<TZipEntry>& Directory() const { return fileList_; }
    std::int64_t DirectoryOffset() const { return bod_; }
    // The number of the last segment; 0 for an archive that is not split.
    std::int32_t LastSegment() const { return lastSeg_; }
    void SetOnReadDirStatus(TGetNumStrProc handler) { onReadDirStatus_ = std::move(handler); }

    // Empty / false when Index is out of range. The name is empty too for an entry whose name
    // leaves nothing to extract to (".."): extracting it is refused (EZipError, errExtract, naming the
    // entry as stored).
    std::wstring Filename(int Index) const;
    bool IsEncrypted(int Index) const;

    void ExtractToFile(int Index, const std::wstring& DestFilename, bool ResetArchiveBit);
    void ExtractToFile(const TPkHeader& pkHeader, const std::wstring& DestFilename, bool ResetArchiveBit);
    // The entry named Filename (any case) into sDest, rewound; false when there is none. No
    // password is used: encrypted entries fail.
    bool ExtractToStream(const std::wstring& Filename, rtl::Stream& sDest);
    // Returns when equal, raises EZipError otherwise.
    void CompareToFile(int Index, const std::wstring& RefFilename);
    void CompareToFile(const TPkHeader& pkHeader, const std::wstring& RefFilename);
    // Stops a running extract or compare after its current block (128).
    void Cancel();

private:
    struct DirTail;
    DirTail ReadEndRecords();
    std::uint32_t ReadEntry(rtl::Stream& stream, TZipEntry& entry, bool& nameFailed);
    bool DecryptEntryName(const TByteBuffer& Extra, std::string& Name, std::uint16_t keyMode);
    // Segment into `owned` (or the archive itself for the last one); 36 when missing.
    std::uint32_t OpenSegment(std::int32_t Segment, std::unique_ptr<rtl::Stream>& owned, rtl::Stream*& current);
    bool ReadEntryHeader(rtl::Stream& Stream, const TPkHeader& pkHeader, TZipFileInfo& Info);
    // Positions a stream at the entry's data (collecting data that span segments into `work`)
    // and runs the worker on it.
    std::uint32_t RunEntry(const TPkHeader& pkHeader, rtl::Stream* Dest, rtl::Stream* Reference,
                           TEncryption* cipher, std::wstring& SysErr);
    std::uint32_t RunThread(rtl::Stream& Source, rtl::Stream* Dest, rtl::Stream* Reference, TEncryption* cipher,
                            const TZipFileInfo& Info, std::wstring& SysErr);
    // Raises the refusal of an entry without a usable name.
    void RefuseUnnamed(const TPkHeader& pkHeader);
    [[noreturn]] void Fail(const wchar_t* text, const std::wstring& name, std::uint32_t number,
                           const std::wstring& sysErr = {});

    TZipReadThread* zipThread_ = nullptr;
    TGetNumStrProc onReadDirStatus_;
    std::int64_t bod_ = 0;
    std::int32_t lastSeg_ = 0;
    std::uint16_t lastKeyMode_ = 0;
};
