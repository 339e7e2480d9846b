#pragma once
// Showing and comparing an entry of a file transfer list: a plain file as it is; a gzip, zip or
// encrypted backup copy and an entry of a zip archive unpacked first into a private folder of
// this run under the user's temporary folder, which is deleted with all it holds at the end.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "programs/hendra/run/CvFileList.h"

class TEncryption;

// What the shell is asked to open: a program or document, its parameters, the working folder.
struct TShellOpen {
    std::wstring File;
    std::wstring Parameters;
    std::wstring Directory;
};
// ShellExecuteW with "open" and a normal window.
void ShellOpen(const TShellOpen& request);

class TFilePreview {
public:
    TFilePreview();
    // Cleanup().
    ~TFilePreview();
    TFilePreview(const TFilePreview&) = delete;
    TFilePreview& operator=(const TFilePreview&) = delete;

    // Kept between runs of the dialog: the password of encrypted copies and zip entries.
    std::string CryptPwd;
    int KeyMode = 0;
    std::wstring ViewProg, CompProg, CompOpt;
    // Asks for a password (the text names the file); false when the user cancels.
    std::function<bool(const std::wstring& prompt, std::string& password)> AskPassword;
    std::function<void(const std::wstring& message)> ShowError;
    std::function<void(const TShellOpen& request)> Launch = ShellOpen;

    // FileName: the file to show (the entry's source, or the unpacked copy); DestName: the
    // entry's destination. False after an error (already shown) or a cancelled password.
    bool PrepareViewFile(const TFileTransferList& list, int index, std::wstring& FileName, std::wstring& DestName);
    void ShowFile(const TFileTransferList& list, int index);
    void CompareFile(const TFileTransferList& list, int index);

    // Deletes every unpacked file and the private folder.
    void Cleanup();
    const std::vector<std::wstring>& TempFiles() const { return tempFiles_; }
    // The private folder of this run (with trailing backslash); made on first use.
    std::wstring UnpackFolder();

private:
    bool UnpackZipEntry(const TFileTransferList& list, int index, const std::wstring& target);
    bool UnpackCopy(const TFileTransferInfo& info, const std::wstring& target);
    bool EnsurePassword(const std::wstring& source);
    void Register(const std::wstring& file);
    void Error(const std::wstring& message);
    void ReportUnpackError(std::uint32_t code, const std::wstring& source);

    std::unique_ptr<TEncryption> decryption_;
    std::string decryptionPwd_;
    std::vector<std::wstring> tempFiles_;
    std::wstring folder_;
};
