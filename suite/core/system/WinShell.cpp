/*
 * Copies, moves and deletes through the Windows shell, reads and writes shortcut files, and looks
 * up the shell's folders. The FileOperation functions build flags and enter ExecuteFileOperation,
 * which tries IFileOperation and drops to ExecuteShFileOperation where that object is not
 * available; the ShFileOperation functions enter the older call directly. Both routes hand paths
 * beyond the shell's limit to LongPathOperation and share the codes 1 for move, 2 for copy and 3
 * for delete. The two shell calls a test may want to record go through the one ShellOperationCalls
 * object, chosen on first use. IsDeletablePath guards the two delete helpers, but not the general
 * Execute functions, whose callers must check for themselves.
 */
#include "suite/core/system/WinShell.h"

#include <knownfolders.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <shlwapi.h>

#include <array>
#include <cstring>
#include <cwchar>
#include <memory>
#include <vector>

#include "platform/runtime/files/LongPath.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/SystemString.h"
#include "platform/win32/Com.h"
#include "platform/runtime/text/Unicode.h"
#include "platform/win32/Handles.h"
#include "suite/core/system/OwnFileOperation.h"
#include "suite/core/system/WinApiUtils.h"

namespace {

std::wstring EnvironmentValue(const wchar_t* name) {
    return rtl::EnvironmentVariable(name);
}

// The folder part (with its backslash) and the name part of a full path.
void SplitPath(const std::wstring& path, std::wstring& folder, std::wstring& name) {
    // The colon counts as a separator too, so C:a.txt splits into C: and a.txt. A bare name gives
    // an empty folder.
    std::size_t slash = path.find_last_of(L"\\/:");
    folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    name = slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// A double-zero-terminated list of one name for SHFileOperationW.
std::vector<wchar_t> ZeroList(const std::wstring& text) {
    // Two zeros are needed: the first ends the name, the second ends the list. With one, the shell
    // would read on past the buffer for another name.
    std::vector<wchar_t> list(text.begin(), text.end());
    list.push_back(L'\0');
    list.push_back(L'\0');
    return list;
}

// Bit 20 lies above the 16 bits of the older call's flag field, so only IFileOperation can receive
// it.
constexpr std::uint32_t kFofxEarlyFailure = 0x00100000;

// Runs one operation as a chain in which a step happens only while hr is still a success, so the
// first failure is what the caller gets. Nothing on disk changes before PerformOperations; the
// earlier steps only describe the work. COM must already be initialised on this thread, which
// ExecuteFileOperation sees to.
HRESULT RunFileOperation(HWND wnd, const std::wstring& source, const std::wstring& dest, int operation,
                         std::uint32_t flags) {
    w32::ComPtr<IFileOperation> op;
    HRESULT hr = CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_IFileOperation, op.PutVoid());
    if (SUCCEEDED(hr)) hr = ShellOperationCalls().SetOperationFlags(*op.Get(), operation, flags);
    if (SUCCEEDED(hr)) hr = op->SetOwnerWindow(wnd);
    w32::ComPtr<IShellItem> item;
    if (SUCCEEDED(hr)) hr = SHCreateItemFromParsingName(source.c_str(), nullptr, IID_IShellItem, item.PutVoid());
    if (SUCCEEDED(hr)) {
        // A delete needs only the source item. Everything else needs the target folder as a shell
        // item, and a code other than 1 or 3 is taken as a copy.
        if (operation == 3) {
            hr = op->DeleteItem(item.Get(), nullptr);
        } else {
            std::wstring folder, name;
            SplitPath(dest, folder, name);
            w32::ComPtr<IShellItem> target;
            hr = SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_IShellItem, target.PutVoid());
            if (SUCCEEDED(hr))
                hr = operation == 1 ? op->MoveItem(item.Get(), target.Get(), name.c_str(), nullptr)
                                    : op->CopyItem(item.Get(), target.Get(), name.c_str(), nullptr);
        }
    }
    if (SUCCEEDED(hr)) hr = op->PerformOperations();
    if (SUCCEEDED(hr)) {
        // A cancel, or a silent abort under FOF_NOERRORUI, still comes back as S_OK.
        BOOL aborted = FALSE;
        HRESULT asked = op->GetAnyOperationsAborted(&aborted);
        // Never a code that would make the caller run the older call again after this one ran.
        if (FAILED(asked)) return asked == E_NOTIMPL || asked == E_NOINTERFACE ? E_FAIL : asked;
        // Turned into a failure so that a caller testing SUCCEEDED does not take a cancelled run
        // for a finished one.
        if (aborted) return HRESULT_FROM_WIN32(ERROR_CANCELLED);
    }
    return hr;
}

// For a path the shell cannot take: the suite's own copy, move or delete; a delete into the
// Recycle Bin by the short form of the path through `shell`, or refused when there is none.
template <typename Shell>
int LongPathOperation(const std::wstring& source, const std::wstring& dest, int operation, std::uint32_t flags,
                      Shell shell) {
    if (operation == 3 && (flags & FOF_ALLOWUNDO)) {
        const std::wstring shortSource = ShellFormOf(source);
        // Refused rather than passed on to RunOwnFileOperation, which is not told about
        // FOF_ALLOWUNDO and so could not honour the wish for the Recycle Bin.
        if (shortSource.empty()) return ERROR_FILENAME_EXCED_RANGE;
        // The caller's lambda enters its own public function again with the short path, so the
        // delete takes the normal shell route with the same flags.
        return static_cast<int>(shell(shortSource));
    }
    return static_cast<int>(RunOwnFileOperation(source, dest, operation, (flags & FOF_NOCONFIRMATION) != 0));
}

// Positive Windows codes are wrapped: 1223 (ERROR_CANCELLED) becomes 0x800704C7. A value that is
// already a failed HRESULT is negative and passes unchanged, which matters because the lambda in
// ExecuteFileOperation returns HRESULTs through the same int.
HRESULT ShResultToHResult(int result) {
    return result == 0 ? S_OK : HRESULT_FROM_WIN32(static_cast<unsigned>(result));
}

// Wine's link object reports its own flags, not those of the loaded file: read the header's.
bool RunAsFlagInFile(const std::wstring& linkName) {
    w32::FileHandle file(
        sysfile::Open(linkName, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0));
    unsigned char header[24]{};
    DWORD got = 0;
    // A file that cannot be opened or has fewer than 24 bytes counts as having no flag, so this
    // check can add the flag to what the link object said but never turns reading into an error.
    if (!file || !ReadFile(file.Get(), header, sizeof header, &got, nullptr) || got != sizeof header) return false;
    DWORD flags = 0;
    std::memcpy(&flags, header + 20, sizeof flags);
    return header[0] == 0x4C && (flags & SLDF_RUNAS_USER) != 0;
}

// Wine's link object accepts the run-as flag but does not write it into the file. The flag is
// bit 0x2000 of the 32-bit link flags at offset 20 of the link header; set it there when the
// saved file lacks it (on Windows it is already set and nothing is written).
HRESULT EnsureRunAsFlagInFile(const std::wstring& linkName) {
    constexpr LONG kFlagsOffset = 20;
    // Share mode 0 keeps others out between reading and writing the flags. It also means the link
    // must have been saved and closed before this runs.
    w32::FileHandle file(sysfile::Open(linkName, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING));
    if (!file) return HRESULT_FROM_WIN32(GetLastError());
    unsigned char header[24]{};
    DWORD got = 0;
    if (!ReadFile(file.Get(), header, sizeof header, &got, nullptr)) return HRESULT_FROM_WIN32(GetLastError());
    if (got != sizeof header || header[0] != 0x4C) return E_FAIL;  // not a link header
    DWORD flags = 0;
    std::memcpy(&flags, header + kFlagsOffset, sizeof flags);
    if (flags & SLDF_RUNAS_USER) return S_OK;
    flags |= SLDF_RUNAS_USER;
    DWORD written = 0;
    // Reading the header left the file position at 24, so it has to go back to 20. Only these four
    // bytes are rewritten and the other link flags keep their values.
    if (SetFilePointer(file.Get(), kFlagsOffset, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
        !WriteFile(file.Get(), &flags, sizeof flags, &written, nullptr) || written != sizeof flags)
        return HRESULT_FROM_WIN32(GetLastError());
    return S_OK;
}

class WindowsShellOperationCalls : public TShellOperationCalls {
public:
    HRESULT SetOperationFlags(IFileOperation& operation, int, DWORD flags) override {
        return operation.SetOperationFlags(flags);
    }
    int ShFileOperation(SHFILEOPSTRUCTW& operation) override { return SHFileOperationW(&operation); }
};

#ifdef SUITE_TEST_SEAMS
// Writes a line for each call before acting on it, so tests can check which route and flags were
// used. Deletes to the Recycle Bin are only written down: SetOperationFlags refuses them, which
// sends ExecuteFileOperation to the older call, and ShFileOperation then answers 0 without running
// anything. Other operations are really carried out.
class JournalShellOperationCalls : public WindowsShellOperationCalls {
public:
    explicit JournalShellOperationCalls(std::wstring path) : path_(std::move(path)) {}
    HRESULT SetOperationFlags(IFileOperation& operation, int kind, DWORD flags) override {
        Write(L"IFileOperation kind=" + std::to_wstring(kind) + L" flags=" + Hex(flags));
        // As Wine's stub answers: the delete to the bin then goes the older way, written down below.
        if (kind == 3 && (flags & FOF_ALLOWUNDO)) return E_NOTIMPL;
        return WindowsShellOperationCalls::SetOperationFlags(operation, kind, flags);
    }
    int ShFileOperation(SHFILEOPSTRUCTW& operation) override {
        std::wstring line = L"SHFileOperation func=" + std::to_wstring(operation.wFunc) + L" flags=" +
                            Hex(operation.fFlags) + L" owner=" + (operation.hwnd ? L"1" : L"0");
        if (operation.lpszProgressTitle) line += std::wstring(L" title=") + operation.lpszProgressTitle;
        Write(line);
        if (operation.wFunc == FO_DELETE && (operation.fFlags & FOF_ALLOWUNDO)) return 0;
        return WindowsShellOperationCalls::ShFileOperation(operation);
    }

private:
    static std::wstring Hex(unsigned long value) {
        // Sixteen characters hold the longest text, 0x with eight digits and the final zero. Short
        // values are padded to four digits, so 0x614 is written as 0x0614.
        wchar_t text[16];
        swprintf(text, 16, L"0x%04lx", value);
        return text;
    }
    void Write(const std::wstring& line) {
        // Opened anew for each line with append access only, so a line lands at the end of the
        // file and is there even if the program stops later. If the journal cannot be opened, the
        // line is dropped and the operation goes on.
        w32::FileHandle file(sysfile::Open(path_, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS));
        std::string bytes = rtl::WideToUtf8(line) + "\n";
        DWORD written = 0;
        if (file) WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
    std::wstring path_;
};
#endif

std::unique_ptr<TShellOperationCalls> ChooseShellOperationCalls() {
#ifdef SUITE_TEST_SEAMS
    // An empty variable counts as unset. The value is read once, so it must be set before the
    // first shell operation.
    if (const wchar_t* journal = _wgetenv(L"SUITE_SHELL_JOURNAL"); journal && *journal)
        return std::make_unique<JournalShellOperationCalls>(journal);
#endif
    return std::make_unique<WindowsShellOperationCalls>();
}

}  // namespace

TShellOperationCalls& ShellOperationCalls() {
    static const std::unique_ptr<TShellOperationCalls> calls = ChooseShellOperationCalls();
    return *calls;
}

std::wstring GetShellFolderByCsidl(int csidl) {
    PIDLIST_ABSOLUTE item = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &item)) || !item) return {};
    std::array<wchar_t, MAX_PATH + 1> buffer{};
    BOOL ok = SHGetPathFromIDListW(item, buffer.data());
    // The item list belongs to this function and can be freed only after the path has been taken
    // from it, whether or not that worked.
    CoTaskMemFree(item);
    return ok ? std::wstring(buffer.data()) : std::wstring();
}

std::wstring GetKnownFolder(const GUID& folderId) {
    PWSTR path = nullptr;
    HRESULT hr = SHGetKnownFolderPath(folderId, 0, nullptr, &path);
    std::wstring result = SUCCEEDED(hr) && path ? std::wstring(path) : std::wstring();
    // Freed on failure as well, which is harmless because CoTaskMemFree accepts null.
    CoTaskMemFree(path);
    return result;
}

// Kinds 2 to 5 ask the environment first and the known folder second. For 4 and 5 this order
// matters in a 32-bit process on 64-bit Windows, where the known folder names the x86 directory
// while ProgramW6432 names the 64-bit one. An unknown kind gives the plain program folder of the
// process.
std::wstring GetProgramFilesFolder(std::uint8_t kind) {
    switch (kind) {
    case 1:
        return GetKnownFolder(FOLDERID_ProgramFilesCommon);
    case 2: {
        std::wstring value = EnvironmentValue(L"ProgramFiles(x86)");
        return value.empty() ? GetKnownFolder(FOLDERID_ProgramFilesX86) : value;
    }
    case 3: {
        std::wstring value = EnvironmentValue(L"CommonProgramFiles(x86)");
        return value.empty() ? GetKnownFolder(FOLDERID_ProgramFilesCommonX86) : value;
    }
    case 4: {
        std::wstring value = EnvironmentValue(L"ProgramW6432");
        return value.empty() ? GetKnownFolder(FOLDERID_ProgramFiles) : value;
    }
    case 5: {
        std::wstring value = EnvironmentValue(L"CommonProgramW6432");
        if (!value.empty()) return value;
        value = GetKnownFolder(FOLDERID_ProgramFilesCommon);
        return value.empty() ? GetShellFolderByCsidl(CSIDL_PROGRAM_FILES_COMMON) : value;
    }
    default:
        return GetKnownFolder(FOLDERID_ProgramFiles);
    }
}

std::wstring GetProfileFolder() { return GetKnownFolder(FOLDERID_Profile); }
std::wstring GetShellDocumentsFolder() { return GetKnownFolder(FOLDERID_Documents); }
std::wstring GetUserAppDataFolder() { return GetKnownFolder(FOLDERID_RoamingAppData); }
std::wstring GetDesktopFolder() { return GetKnownFolder(FOLDERID_Desktop); }

void RefreshDesktop() {
    PIDLIST_ABSOLUTE desktop = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop)) || !desktop) return;
    SHChangeNotify(SHCNE_ALLEVENTS, SHCNF_IDLIST, desktop, nullptr);
    CoTaskMemFree(desktop);
}

// Fills a link object in memory and writes it with Save. The caller must have initialised COM on
// this thread. A failure to set the target ends the call before a file is written, while failures
// to set the arguments, icon, folder or description are ignored and the link is saved without
// them.
HRESULT CreateShellLinkEx(const std::wstring& linkName, const std::wstring& target, const std::wstring& iconFile,
                          const std::wstring& arguments, const std::wstring& workDir,
                          const std::wstring& description, int iconIndex, bool runAs) {
    w32::ComPtr<IShellLinkW> link;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.PutVoid());
    if (FAILED(hr)) return hr;
    if (FAILED(hr = link->SetPath(target.c_str()))) return hr;
    link->SetArguments(arguments.c_str());
    if (!iconFile.empty()) link->SetIconLocation(iconFile.c_str(), iconIndex);
    if (!workDir.empty()) link->SetWorkingDirectory(workDir.c_str());
    if (!description.empty()) link->SetDescription(description.c_str());
    w32::ComPtr<IPersistFile> file;
    if (FAILED(hr = link.As(file))) return hr;
    if (runAs) {
        w32::ComPtr<IShellLinkDataList> data;
        if (FAILED(hr = link.As(data))) return hr;
        DWORD flags = 0;
        if (FAILED(hr = data->GetFlags(&flags))) return hr;
        // Has to be set before Save to be part of what is written. The old flags are kept by the
        // OR.
        if (!(flags & SLDF_RUNAS_USER) && FAILED(hr = data->SetFlags(flags | SLDF_RUNAS_USER))) return hr;
    }
    hr = file->Save(linkName.c_str(), TRUE);
    if (SUCCEEDED(hr)) file->SaveCompleted(linkName.c_str());
    // Comes last because it edits the saved file. If it fails, the caller gets an error although
    // the shortcut already exists, only without the run-as mark.
    if (SUCCEEDED(hr) && runAs) hr = EnsureRunAsFlagInFile(linkName);
    return hr;
}

HRESULT CreateShellLink(const std::wstring& linkName, const std::wstring& target, const std::wstring& arguments,
                        const std::wstring& workDir, const std::wstring& description, bool runAs) {
    // The target doubles as the icon file with index 0, so the shortcut shows the program's own
    // first icon.
    return CreateShellLinkEx(linkName, target, target, arguments, workDir, description, 0, runAs);
}

HRESULT ReadShellLinkEx(const std::wstring& linkName, std::wstring& target, std::wstring& arguments,
                        std::wstring& workDir, std::wstring& description, bool& runAs) {
    // Cleared first, so that an early return does not leave texts from an earlier link in the
    // caller's variables.
    target.clear();
    arguments.clear();
    workDir.clear();
    description.clear();
    runAs = false;
    if (sysfile::Attributes(linkName) == INVALID_FILE_ATTRIBUTES) return ERROR_FILE_NOT_FOUND;
    w32::ComPtr<IShellLinkW> link;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.PutVoid());
    if (FAILED(hr)) return hr;
    w32::ComPtr<IPersistFile> file;
    if (FAILED(hr = link.As(file))) return hr;
    // An unreadable link must not come back as success with empty texts.
    if (FAILED(hr = file->Load(linkName.c_str(), STGM_READ))) return hr;
    w32::ComPtr<IShellLinkDataList> data;
    if (FAILED(hr = link.As(data))) return hr;
    DWORD flags = 0;
    if (FAILED(hr = data->GetFlags(&flags))) return hr;
    // Either source is enough: the link object's answer or the bit in the file itself.
    runAs = (flags & SLDF_RUNAS_USER) != 0 || RunAsFlagInFile(linkName);
    std::array<wchar_t, MAX_PATH> buffer{};
    hr = link->GetPath(buffer.data(), static_cast<int>(buffer.size()), nullptr, SLGP_UNCPRIORITY);
    if (FAILED(hr)) return hr;
    target = buffer.data();
    // The one buffer serves four texts. Wiping it between calls keeps the end of a longer text,
    // such as the target, from showing up in the next one.
    buffer.fill(0);
    // Arguments, folder and description are optional: a failure leaves that text empty and does
    // not change hr, which still holds the result of GetPath.
    if (SUCCEEDED(link->GetArguments(buffer.data(), static_cast<int>(buffer.size())))) arguments = buffer.data();
    buffer.fill(0);
    if (SUCCEEDED(link->GetWorkingDirectory(buffer.data(), static_cast<int>(buffer.size())))) workDir = buffer.data();
    buffer.fill(0);
    if (SUCCEEDED(link->GetDescription(buffer.data(), static_cast<int>(buffer.size())))) description = buffer.data();
    return hr;
}

bool ReadShellLink(const std::wstring& linkName, std::wstring& target, std::wstring& arguments,
                   std::wstring& workDir, std::wstring& description) {
    bool runAs = false;
    HRESULT hr = ReadShellLinkEx(linkName, target, arguments, workDir, description, runAs);
    // A missing link comes back as the positive code ERROR_FILE_NOT_FOUND, which SUCCEEDED passes.
    return hr != ERROR_FILE_NOT_FOUND && SUCCEEDED(hr);
}

HRESULT ExecuteFileOperation(HWND wnd, const std::wstring& source, const std::wstring& dest, int operation,
                             std::uint32_t flags) {
    // Tested before COM is started, so the suite's own long-path operation does not depend on it.
    if (BeyondShellLimit(source) || BeyondShellLimit(dest)) {
        const int result = LongPathOperation(source, dest, operation, flags, [&](const std::wstring& shortSource) {
            return ExecuteFileOperation(wnd, shortSource, dest, operation, flags);
        });
        return ShResultToHResult(result);
    }
    // Also succeeds with S_FALSE when the thread already has an apartment of this kind, and that
    // still needs its CoUninitialize. A thread set up as multithreaded gets an error here and
    // nothing is run.
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (FAILED(hr)) return hr;
    // Kept in a function of its own so that its COM pointers are released before CoUninitialize
    // runs.
    HRESULT result = RunFileOperation(wnd, source, dest, operation, flags);
    CoUninitialize();
    // Wine's file-operation object is a stub (E_NOTIMPL), and old systems have none at all.
    if (result == E_NOTIMPL || result == REGDB_E_CLASSNOTREG || result == E_NOINTERFACE) {
        std::uint16_t shFlags = static_cast<std::uint16_t>(flags & 0xFFFF & ~kFofxEarlyFailure);
        // The destination is a full file name, not a folder to copy into. This flag makes the
        // older call pair the source with exactly that name.
        if (operation != 3) shFlags |= FOF_MULTIDESTFILES;
        return ShResultToHResult(
            ExecuteShFileOperation(wnd, source, operation == 3 ? std::wstring() : dest, L"", operation, shFlags));
    }
    return result;
}

namespace {
constexpr std::uint32_t kCopyAlways = FOF_FILESONLY | FOF_NO_CONNECTED_ELEMENTS;
// These four add up to 0x614 and fit the older call's 16-bit field, so both routes can use them.
// Since errors are not shown either, the returned code is the only sign that a silent operation
// failed.
constexpr std::uint32_t kSilent = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;
}  // namespace

HRESULT FileOperationCopy(HWND wnd, const std::wstring& source, const std::wstring& dest, bool silent) {
    return ExecuteFileOperation(wnd, source, dest, 2, kCopyAlways | (silent ? kSilent | kFofxEarlyFailure : 0));
}

HRESULT FileOperationMove(HWND wnd, const std::wstring& source, const std::wstring& dest, bool silent) {
    return ExecuteFileOperation(wnd, source, dest, 1, kCopyAlways | (silent ? kSilent | kFofxEarlyFailure : 0));
}

HRESULT FileOperationDeleteDir(HWND wnd, const std::wstring& dir, bool recycle, bool silent) {
    if (!IsDeletablePath(dir)) return E_INVALIDARG;
    // Reading the last character relies on the check above, which refuses an empty path.
    std::wstring folder = dir.back() == L'\\' ? dir : dir + L'\\';
    std::uint32_t flags = FOF_NO_CONNECTED_ELEMENTS | (silent ? kSilent | kFofxEarlyFailure : 0) |
                          (recycle ? FOF_ALLOWUNDO : 0);
    return ExecuteFileOperation(wnd, folder, L"", 3, flags);
}

int ExecuteShFileOperation(HWND wnd, const std::wstring& source, const std::wstring& dest,
                           const std::wstring& title, int operation, std::uint16_t flags) {
    if (BeyondShellLimit(source) || BeyondShellLimit(dest)) {
        return LongPathOperation(source, dest, operation, flags, [&](const std::wstring& shortSource) {
            return ExecuteShFileOperation(wnd, shortSource, dest, title, operation, flags);
        });
    }
    std::vector<wchar_t> from = ZeroList(source);
    std::vector<wchar_t> to = ZeroList(dest);
    SHFILEOPSTRUCTW op{};
    op.hwnd = wnd;
    // Only 1, 2 and 3 may be passed: here a code other than 1 or 2 becomes a delete, whereas
    // RunFileOperation would treat it as a copy.
    op.wFunc = operation == 1 ? FO_MOVE : operation == 2 ? FO_COPY : FO_DELETE;
    op.pFrom = from.data();
    // The structure only points into the two lists and the title, so they must live until the call
    // returns. A delete has no destination and passes null.
    op.pTo = dest.empty() ? nullptr : to.data();
    op.fFlags = flags;
    if (!title.empty()) {
        op.lpszProgressTitle = title.c_str();
        op.fFlags |= FOF_SIMPLEPROGRESS;
    }
    int result = ShellOperationCalls().ShFileOperation(op);
    // A cancelled operation may still report 0.
    if (result == 0 && op.fAnyOperationsAborted) return ERROR_CANCELLED;
    return result;
}

int ShFileOperationCopy(HWND wnd, const std::wstring& source, const std::wstring& dest, const std::wstring& title,
                        bool silent) {
    return ExecuteShFileOperation(wnd, source, dest, title, 2,
                                  static_cast<std::uint16_t>(FOF_MULTIDESTFILES | kCopyAlways | (silent ? kSilent : 0)));
}

int ShFileOperationMove(HWND wnd, const std::wstring& source, const std::wstring& dest, const std::wstring& title,
                        bool silent) {
    return ExecuteShFileOperation(wnd, source, dest, title, 1,
                                  static_cast<std::uint16_t>(FOF_MULTIDESTFILES | kCopyAlways | (silent ? kSilent : 0)));
}

int ShFileOperationDelete(HWND wnd, const std::wstring& source, const std::wstring& title, bool recycle,
                          bool silent) {
    if (!IsDeletablePath(source)) return ERROR_INVALID_PARAMETER;
    // Confirmation is off even when silent is false, unlike in FileOperationDeleteDir, so a caller
    // that wants the user asked must do it beforehand.
    std::uint16_t flags = static_cast<std::uint16_t>(FOF_MULTIDESTFILES | FOF_NOCONFIRMATION |
                                                     FOF_NO_CONNECTED_ELEMENTS | (silent ? kSilent : 0) |
                                                     (recycle ? FOF_ALLOWUNDO : 0));
    return ExecuteShFileOperation(wnd, source, L"", title, 3, flags);
}

bool IsDeletablePath(const std::wstring& path) {
    std::wstring p = path;
    if (p.rfind(L"\\\\?\\UNC\\", 0) == 0)
        p = L"\\\\" + p.substr(8);
    else if (p.rfind(L"\\\\?\\", 0) == 0)
        p = p.substr(4);
    bool drive = p.size() >= 3 && iswalpha(p[0]) && p[1] == L':' && p[2] == L'\\';
    bool unc = p.size() > 2 && p[0] == L'\\' && p[1] == L'\\';
    if (!drive && !unc) return false;
    if (p.find_first_of(L"*?") != std::wstring::npos) return false;
    // Resolve "." and ".." before judging, so C:\x\.. counts as the root it is.
    std::wstring f = rtl::FullPathName(p);
    if (f.empty()) return false;
    while (f.size() > 3 && f.back() == L'\\') f.pop_back();
    if (drive) return f.size() > 3;
    // \\server\share\folder: at least one element after the share.
    std::size_t server = f.find(L'\\', 2);
    if (server == std::wstring::npos) return false;
    std::size_t share = f.find(L'\\', server + 1);
    return share != std::wstring::npos && share + 1 < f.size();
}
