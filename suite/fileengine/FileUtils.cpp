/*
 * Copies file contents, alternate streams and access lists, and holds small helpers for empty
 * directories and deletion. TExtFileStream carries the data: opening raises an exception, while
 * its Read and Write return Windows error codes. CopyFileWithTimestamp turns failures into
 * ECopyError and also sets time and attributes; CopyFileBuffered moves only data and returns
 * codes. CopyAltStreams walks the streams that an enumerator reports and hands each named one to
 * CopyFileBuffered.
 */
#include "suite/fileengine/FileUtils.h"

#include <aclapi.h>

#include <vector>

#include "platform/runtime/SysError.h"
#include "platform/runtime/files/SystemFiles.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/fileengine/FileEngineText.h"

namespace {

// The file system's rule for names: ordinal, without regard to case.
bool SameName(const std::wstring& a, const std::wstring& b) {
    // Only the text is compared and nothing is expanded: "A.TXT" equals "a.txt", but ".\a.txt"
    // does not.
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// A file link whose target cannot be opened still counts as existing, because FileGetAttr then
// reports the link's own attributes.
bool FileExistsFollowingLink(const std::wstring& fileName) {
    DWORD attr = FileGetAttr(fileName, true);
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

[[noreturn]] void RaiseCopyError(std::wstring_view fmt, const std::wstring& name, DWORD code) {
    throw ECopyError(FormatEngineText(fmt, {name}), static_cast<std::int32_t>(code));
}

}  // namespace

TExtFileStream::TExtFileStream(const std::wstring& fileName, std::uint16_t mode, std::uint32_t)
    : rtl::HandleStream(INVALID_HANDLE_VALUE), fileName_(fileName) {
    // The base class is built before file_ exists, so it starts with an invalid handle and gets
    // the real one once the open has succeeded.
    DWORD error = 0;
    file_ = rtl::OpenFileByMode(fileName, mode, error);
    if (!file_) {
        std::wstring_view fmt = rtl::IsCreateMode(mode) ? L"Cannot create file \"%s\". %s" : L"Cannot open file \"%s\". %s";
        throw EExtFileStreamError(FormatEngineText(fmt, {rtl::ExpandFileName(fileName), rtl::SysErrorMessage(error)}),
                                  static_cast<std::int32_t>(error));
    }
    // The base only borrows the handle; file_ goes on holding it.
    SetHandle(file_.Get());
}

// A negative count is treated as 0, since cast to DWORD it would become a huge size. On an error
// readCount is -1, so it never looks like the 0 of an end of file.
DWORD TExtFileStream::Read(void* buffer, std::int32_t count, std::int32_t& readCount) {
    DWORD done = 0;
    DWORD error = TryRead(buffer, static_cast<DWORD>(count < 0 ? 0 : count), done);
    readCount = error ? -1 : static_cast<std::int32_t>(done);
    return error;
}

DWORD TExtFileStream::Write(const void* buffer, std::int32_t count, std::int32_t& writeCount) {
    DWORD done = 0;
    DWORD error = TryWrite(buffer, static_cast<DWORD>(count < 0 ? 0 : count), done);
    writeCount = error ? -1 : static_cast<std::int32_t>(done);
    return error;
}

void CopyFileWithTimestamp(const std::wstring& source, const std::wstring& dest, std::int32_t attr,
                           std::int32_t bufferSize) {
    // Creating the destination would empty the source if both were one file.
    if (SameName(source, dest)) return;
    if (dest.empty() || !FileExistsFollowingLink(source)) RaiseCopyError(L"File not found: \"%s\"", source, ERROR_FILE_NOT_FOUND);
    if (bufferSize < 1) bufferSize = kDefaultCopyBufferSize;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(bufferSize));
    // The zero time of a failed read is not caught here.
    const FILETIME writeTime = GetFileWriteTime(source);
    // A negative attr asks for the source's attributes; if they cannot be read, the copy is just
    // marked for archiving.
    if (attr < 0) {
        DWORD sourceAttr = FileGetAttr(source, true);
        attr = sourceAttr == INVALID_FILE_ATTRIBUTES ? FILE_ATTRIBUTE_ARCHIVE : static_cast<std::int32_t>(sourceAttr);
    }
    // Only the low 16 bits are carried over to the copy.
    attr &= 0xFFFF;
    {
        // Both streams live in this block so that they are closed before SetFileWriteTime opens
        // the destination without sharing.
        std::unique_ptr<TExtFileStream> in;
        try {
            in = std::make_unique<TExtFileStream>(source, rtl::fmShareDenyNone);
        } catch (const EExtFileStreamError& e) {
            RaiseCopyError(L"Error opening \"%s\"", source, e.ErrorCode());
        }
        // A read-only destination would refuse to be opened for writing, so its attributes are
        // reset first. The final ones are set at the very end.
        if (sysfile::Attributes(dest) != INVALID_FILE_ATTRIBUTES &&
            !sysfile::SetAttributes(dest, FILE_ATTRIBUTE_ARCHIVE))
            RaiseCopyError(L"Error creating \"%s\"", dest, GetLastError());
        std::unique_ptr<TExtFileStream> out;
        try {
            out = std::make_unique<TExtFileStream>(dest, rtl::fmCreate);
        } catch (const EExtFileStreamError& e) {
            // Nothing is deleted on this path, as no data has been written yet.
            RaiseCopyError(L"Error creating \"%s\"", dest, e.ErrorCode());
        }
        // From here a failure leaves a partial destination: it goes before the error is raised,
        // so no caller mistakes a truncated file for a copy.
        auto failData = [&](std::wstring_view fmt, const std::wstring& name, DWORD code) {
            // The stream goes first, because an open handle would block or delay the delete. The
            // error code was passed in by value, so the delete cannot change what is reported.
            out.reset();
            sysfile::Delete(dest);
            RaiseCopyError(fmt, name, code);
        };
        for (;;) {
            std::int32_t got = 0, put = 0;
            if (DWORD error = in->Read(buffer.data(), bufferSize, got)) failData(L"Error reading from \"%s\"", source, error);
            if (got > 0) {
                if (DWORD error = out->Write(buffer.data(), got, put)) failData(L"Error writing to \"%s\"", dest, error);
                // A write that reports success but stores less than asked is taken as a full disk.
                if (put < got) failData(L"Error writing to \"%s\"", dest, ERROR_DISK_FULL);
            }
            // A short read marks the end. With a buffer of 4, a file of 10 bytes is read as 4, 4,
            // 2 and one of 8 bytes as 4, 4, 0, where the empty last read writes nothing.
            if (got < bufferSize) break;
        }
    }
    // The time comes before the attributes: once the file is read-only, it could not be opened for
    // writing. A failure from here on leaves the complete copy in place.
    if (DWORD error = SetFileWriteTime(dest, writeTime, true))
        RaiseCopyError(L"Error setting timestamps of \"%s\"", dest, error);
    if (!sysfile::SetAttributes(ResolveLinkTarget(dest, true), static_cast<DWORD>(attr)))
        RaiseCopyError(L"Error setting attributes of \"%s\"", dest, GetLastError());
}

// Also takes stream paths such as "a.txt:name", which is how CopyAltStreams uses it. It sets no
// times or attributes, and after a failure what was written so far stays in the destination.
DWORD CopyFileBuffered(const std::wstring& source, const std::wstring& dest, std::int32_t bufferSize) {
    if (SameName(source, dest)) return 0;
    if (bufferSize < 1) bufferSize = kDefaultCopyBufferSize;
    std::unique_ptr<TExtFileStream> in, out;
    try {
        in = std::make_unique<TExtFileStream>(source, rtl::fmShareDenyNone);
        out = std::make_unique<TExtFileStream>(dest, rtl::fmCreate);
    } catch (const EExtFileStreamError& e) {
        // If the destination fails to open, the source stream is closed by its owner on return.
        return e.ErrorCode();
    }
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(bufferSize));
    for (;;) {
        std::int32_t got = 0, put = 0;
        if (DWORD error = in->Read(buffer.data(), bufferSize, got)) return error;
        if (got > 0) {
            if (DWORD error = out->Write(buffer.data(), got, put)) return error;
            if (put < got) return ERROR_DISK_FULL;
        }
        if (got < bufferSize) return 0;
    }
}

// Copies only the access list; owner and group are not asked for.
DWORD CopyFileAcl(const std::wstring& source, const std::wstring& dest) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    DWORD error = GetNamedSecurityInfoW(source.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                        &dacl, nullptr, &sd);
    if (error == ERROR_SUCCESS)
        error = SetNamedSecurityInfoW(const_cast<wchar_t*>(dest.c_str()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                      nullptr, nullptr, dacl, nullptr);
    // The list points into the descriptor, so the descriptor may be freed only after the list has
    // been applied, and the list is not freed on its own.
    if (sd) LocalFree(sd);
    return error;
}

namespace {

// Lists streams through system functions looked up when the object is built. First stores the
// search handle that Next continues, so First has to come before Next.
class SystemStreams : public IFileStreamEnumerator {
public:
    using FindFirst = HANDLE(WINAPI*)(LPCWSTR, STREAM_INFO_LEVELS, LPVOID, DWORD);
    using FindNext = BOOL(WINAPI*)(HANDLE, LPVOID);

    DWORD First(const std::wstring& fileName, std::wstring& streamName) override {
        // Both functions are needed for a walk; if either is missing, the caller gets an error and
        // not an empty list.
        if (!first_ || !next_) return ERROR_CALL_NOT_IMPLEMENTED;
        WIN32_FIND_STREAM_DATA data{};
        find_.Reset(first_(fileName.c_str(), FindStreamInfoStandard, &data, 0));
        if (!find_) return GetLastError();
        streamName = data.cStreamName;
        return 0;
    }
    DWORD Next(std::wstring& streamName) override {
        WIN32_FIND_STREAM_DATA data{};
        // After the last stream the system reports ERROR_HANDLE_EOF, which CopyAltStreams reads as
        // the normal end.
        if (!find_ || !next_(find_.Get(), &data)) return GetLastError();
        streamName = data.cStreamName;
        return 0;
    }

private:
    // Missing before Vista; a stub under Wine 8 (it fails with 38 even for a plain file).
    FindFirst first_ = reinterpret_cast<FindFirst>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "FindFirstStreamW")));
    FindNext next_ = reinterpret_cast<FindNext>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "FindNextStreamW")));
    w32::FindHandle find_;
};

// ":name:$DATA" -> "name"; "::$DATA" (the main stream) -> "".
std::wstring StreamNameOf(const std::wstring& reported) {
    // In ":abc:$DATA" the colons stand at 0 and 4, which leaves the three characters "abc". Text
    // with fewer than two colons gives an empty name and is skipped like the main stream.
    std::size_t first = reported.find(L':');
    std::size_t last = reported.rfind(L':');
    if (first == std::wstring::npos || last == first) return {};
    return reported.substr(first + 1, last - first - 1);
}

}  // namespace

std::unique_ptr<IFileStreamEnumerator> SystemStreamEnumerator() { return std::make_unique<SystemStreams>(); }

DWORD CopyAltStreams(const std::wstring& source, const std::wstring& dest) {
    // The temporary enumerator lives until the whole call has returned, so passing a reference to
    // it is valid.
    return CopyAltStreams(source, dest, *SystemStreamEnumerator());
}

DWORD CopyAltStreams(const std::wstring& source, const std::wstring& dest, IFileStreamEnumerator& streams) {
    std::wstring reported;
    DWORD error = streams.First(source, reported);
    if (error == ERROR_HANDLE_EOF) {
        // A directory may have no data stream at all; a file always reports its main stream,
        // so an empty list for a file means the enumeration does not work here.
        DWORD attr = sysfile::Attributes(source);
        bool isDirectory = attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
        return isDirectory ? 0 : ERROR_CALL_NOT_IMPLEMENTED;
    }
    while (error == 0) {
        std::wstring name = StreamNameOf(reported);
        // The main stream has no name here and is left out: this function adds streams to dest and
        // does not copy its main data.
        if (!name.empty()) {
            error = CopyFileBuffered(source + L':' + name, dest + L':' + name, kDefaultCopyBufferSize);
            // Leaving at once keeps a copy error from being mistaken for the enumerator's end mark
            // below.
            if (error) return error;
        }
        error = streams.Next(reported);
    }
    return error == ERROR_HANDLE_EOF ? 0 : error;
}

bool IsDirectoryEmpty(const std::wstring& dir) {
    WIN32_FIND_DATAW data;
    w32::FindHandle find(sysfile::FindFirstEx(AppendPathDelimiter(dir) + L"*.*", FindExInfoStandard, data, 0));
    if (!find) {
        DWORD error = GetLastError();
        // A directory that does not exist counts as empty; one that cannot be read, for example
        // for lack of rights, does not.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_NO_MORE_FILES;
    }
    // The search has already delivered the first entry, so it is examined before the next is
    // fetched.
    do {
        std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") return false;
    } while (FindNextFileW(find.Get(), &data));
    // Only a listing that ran to its end proves the directory empty; if it broke off with another
    // error, the answer is false.
    return GetLastError() == ERROR_NO_MORE_FILES;
}

// True means no file was there or it has been deleted. A directory of that name also gives true
// and is left alone.
bool DeleteFileIfExists(const std::wstring& fileName) {
    if (!FileExistsFollowingLink(fileName)) return true;
    return sysfile::Delete(fileName) != FALSE;
}
