/*
 * Makes one entry of a transfer list available as an ordinary file and hands it to a viewer or a
 * comparing program. ShowFile and CompareFile both go through PrepareViewFile, which returns a
 * plain source untouched and otherwise unpacks into the private folder by way of UnpackZipEntry or
 * UnpackCopy. Both unpackers share CryptPwd, which is asked for when empty and dropped again when
 * decryption fails. Targets are registered before they are written, so Cleanup, also run by the
 * destructor, knows about half-written ones too.
 */
#include "programs/hendra/dialogs/ConfirmFilesPreview.h"

#include <windows.h>

#include <shellapi.h>

#include <atomic>

#include "platform/i18n/Translate.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/files/FileNameParts.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/SystemString.h"
#include "platform/runtime/text/Unicode.h"
#include "platform/runtime/threads/Thread.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/startup/CommandOptions.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/fileengine/ExtFileTools.h"
#include "suite/fileengine/XlFileUtils.h"
#include "suite/fileengine/crypto/AesLib.h"
#include "suite/fileengine/readside/DeviceFileUtils.h"
#include "suite/fileengine/readside/FileErrors.h"
#include "suite/fileengine/readside/unpack/UnpackThreads.h"
#include "suite/fileengine/readside/unpack/ZipRead.h"

namespace {

// The unpacking threads and the decryption never get a zero buffer: they would make no progress.
constexpr int kUnpackBufferSize = 0x80000;

std::wstring Quoted(const std::wstring& s) { return MakeQuotedStr(s, L" "); }

// The length is counted in bytes, not characters: empty gives 0, 1 to 15 bytes give 1, and 16 or
// more give 3.
int KeyModeOf(const std::string& password) {
    if (password.empty()) return 0;
    return password.size() > 15 ? 3 : 1;
}

}  // namespace

void ShellOpen(const TShellOpen& request) {
    // Empty parameters or folder are passed as null, so the shell starts the program with no
    // arguments and in the current folder.
    ShellExecuteW(nullptr, L"open", request.File.c_str(),
                  request.Parameters.empty() ? nullptr : request.Parameters.c_str(),
                  request.Directory.empty() ? nullptr : request.Directory.c_str(), SW_SHOWNORMAL);
}

TFilePreview::TFilePreview() = default;

TFilePreview::~TFilePreview() { Cleanup(); }

// Returns an empty string when there is no temporary path or no folder could be made; callers must
// check for that before adding a file name.
std::wstring TFilePreview::UnpackFolder() {
    if (!folder_.empty()) return folder_;
    // A folder of its own under the user's temporary folder: deleting the unpacked files can
    // never reach a file of the user's.
    static std::atomic<unsigned> serial{0};
    const std::wstring base = rtl::TempPath();
    if (base.empty()) return {};
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        // Process id, tick count and a serial shared by all previews make the name, such as
        // hn-view-1234-56789-1. When CreateDir fails, the next attempt raises the serial and so
        // tries another name, up to 100 times.
        const std::wstring candidate = AppendPathDelimiter(base) + L"hn-view-" + std::to_wstring(GetCurrentProcessId()) +
                                       L"-" + std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(++serial);
        if (sysfile::CreateDir(candidate)) {
            folder_ = AppendPathDelimiter(candidate);
            break;
        }
    }
    return folder_;
}

// Viewing the same entry twice gives the same target, which is listed only once.
void TFilePreview::Register(const std::wstring& file) {
    for (const std::wstring& known : tempFiles_)
        if (known == file) return;
    tempFiles_.push_back(file);
}

void TFilePreview::Cleanup() {
    for (const std::wstring& file : tempFiles_) ForceDeleteFile(file);
    tempFiles_.clear();
    // Clearing folder_ lets the object be used again: the next unpacking makes a new folder.
    if (!folder_.empty()) {
        sysfile::RemoveDir(folder_);
        folder_.clear();
    }
}

void TFilePreview::Error(const std::wstring& message) {
    if (ShowError) ShowError(message);
}

void TFilePreview::ReportUnpackError(std::uint32_t code, const std::wstring& source) {
    // Only the low twelve bits are kept before the code is compared or turned into text: 0x12345
    // becomes 0x345.
    code &= 0xFFF;
    if (ResultNumber(code) == errDecrypt) {
        // A wrong password and changed data fail the same check: the password is asked again.
        Error(_(L"The password entered for file:") + L"\r\n" + source + L"\r\n" + _(L"is invalid!"));
        // EnsurePassword asks only while CryptPwd is empty, so clearing it is what brings the
        // question back at the next try.
        CryptPwd.clear();
    } else {
        Error(GetCopyErrorText(code) + L":\r\n" + source);
    }
}

bool TFilePreview::EnsurePassword(const std::wstring& source) {
    if (!CryptPwd.empty()) return true;
    std::string password;
    const std::wstring prompt =
        _(L"To view encrypted file:") + L"\r\n" + ShortenPathName(source, 50) + L"\r\n" + _(L"requires a password!");
    // No handler, a cancelled question and an empty answer all end here, without an error message
    // and with CryptPwd still empty.
    if (!AskPassword || !AskPassword(prompt, password) || password.empty()) return false;
    CryptPwd = password;
    return true;
}

bool TFilePreview::UnpackZipEntry(const TFileTransferList& list, int index, const std::wstring& target) {
    // Entries of an archive follow the archive's own entry in the list, so the nearest ftZipName
    // before the index names the file to open. For index 7 with archives at 1 and 4, the search
    // passes 6 and 5 and stops at 4.
    int archive = index - 1;
    while (archive >= 0 && list.GetFileType(archive) != ftZipName) --archive;
    if (archive < 0) return false;
    const TFileTransferInfo& info = list.GetFileTransferInfo(index);
    const std::wstring& zipName = list.GetFileTransferInfo(archive).FSource;
    if (info.Encrypted) {
        if (!EnsurePassword(info.FSource)) return false;
    } else {
        CryptPwd.clear();
    }
    TZipRead reader(zipName, CryptPwd, KeyMode, kUnpackBufferSize);
    reader.ReadDirectory();
    try {
        reader.ExtractToFile(info.DirIndex, target, false);
        return true;
    } catch (const EZipError& e) {
        ReportUnpackError(e.ZipError(), info.FSource);
        return false;
    }
}

bool TFilePreview::UnpackCopy(const TFileTransferInfo& info, const std::wstring& target) {
    TEncryption* cipher = nullptr;
    if (info.Encrypted) {
        if (!EnsurePassword(info.FSource)) return false;
        // The cipher is kept between calls and built anew only when the password differs from the
        // one it was made with. decryptionPwd_ must therefore change together with decryption_.
        if (!decryption_ || decryptionPwd_ != CryptPwd) {
            decryption_ = std::make_unique<TEncryption>(CryptPwd, KeyModeOf(CryptPwd), kUnpackBufferSize);
            decryptionPwd_ = CryptPwd;
        }
        cipher = decryption_.get();
    }
    // The thread borrows the cipher through a raw pointer, while decryption_ keeps owning it. A
    // null cipher means that the copy is not encrypted.
    std::unique_ptr<TDeviceCopyThread> thread;
    if (info.ZipCompressed)
        thread = std::make_unique<TUnZipThread>(info.FSource, target, cipher, true, kUnpackBufferSize);
    else if (info.Compressed)
        thread = std::make_unique<TGUnZipThread>(info.FSource, target, cipher, true, kUnpackBufferSize);
    else
        thread = std::make_unique<TDecryptThread>(info.FSource, target, cipher, true, kUnpackBufferSize);
    thread->SetCopyAttr(false);
    thread->Start();
    // ErrorCode is read only after the wait, when the thread has set its final result.
    rtl::PollUntilDone(*thread, 10);
    const std::uint32_t code = static_cast<std::uint32_t>(thread->ErrorCode());
    if (ResultNumber(code) == 0) return true;
    ReportUnpackError(code, info.FSource);
    return false;
}

bool TFilePreview::PrepareViewFile(const TFileTransferList& list, int index, std::wstring& FileName,
                                   std::wstring& DestName) {
    if (index < 0 || index >= list.Count()) return false;
    const TFileTransferInfo& info = list.GetFileTransferInfo(index);
    DestName = info.FDest;
    const std::wstring name = rtl::ExtractFileName(info.FSource);
    std::wstring target;
    bool ok;
    if (info.FromZip || info.Encrypted || info.Compressed) {
        const std::wstring folder = UnpackFolder();
        if (folder.empty()) return false;
        // A backup copy loses its last extension, so report.txt.gz is unpacked as report.txt and
        // the shell can pick the program for .txt. An archive entry already has its real name.
        target = folder + (info.FromZip ? name : RemoveExt(name));
        // Known before anything is written: whatever the outcome, the end of the run deletes it.
        Register(target);
        // Entries of the same name from different folders share one target, so an earlier unpacked
        // file is removed first.
        ForceDeleteFile(target);
        ok = info.FromZip ? UnpackZipEntry(list, index, target) : UnpackCopy(info, target);
    } else {
        FileName = info.FSource;
        return true;
    }
    if (!ok) return false;
    FileName = target;
    return true;
}

void TFilePreview::ShowFile(const TFileTransferList& list, int index) {
    std::wstring file, dest;
    if (!PrepareViewFile(list, index, file, dest)) return;
    const std::wstring folder = rtl::ExtractFilePath(file);
    // With a viewer set, the file is its parameter; without one, the file itself is opened and the
    // shell picks the program. The quotes keep a path with spaces in one piece.
    if (!ViewProg.empty())
        Launch({ViewProg, Quoted(file), folder});
    else
        Launch({Quoted(file), L"", folder});
}

void TFilePreview::CompareFile(const TFileTransferList& list, int index) {
    std::wstring file, dest;
    if (!PrepareViewFile(list, index, file, dest)) return;
    // The destination is checked only after the source is prepared, so a password may be asked for
    // even when there is nothing to compare with.
    if (!FileExistsXL(dest, true)) {
        Error(SafeFormat(_(L"Original file not found: \"%s\""), {dest}));
        return;
    }
    // The destination comes first, then the backup's file, then the options.
    Launch({CompProg, Quoted(dest) + L" " + Quoted(file) + L" " + CompOpt, rtl::ExtractFilePath(file)});
}
