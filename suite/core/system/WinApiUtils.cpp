/*
 * Wraps Windows calls for processes, file streams, user and folder names, versions and DLL
 * loading. Functions that some Windows versions lack are looked up by name. Five of them are
 * resolved into one OptionalApi table during start-up, and their wrappers test the pointer before
 * use; the others are looked up through Entry when needed and are not affected by the test switch.
 * LoadLibrarySafe is the common way to load a DLL here, and the table itself is built with it.
 */
#include "suite/core/system/WinApiUtils.h"

#include <float.h>
#include <tlhelp32.h>
#define SECURITY_WIN32
#include <security.h>

#include <array>
#include <memory>
#include <vector>

#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/SystemString.h"
#include "platform/win32/Handles.h"

namespace {

using FindFirstStreamWFunc = HANDLE(WINAPI*)(LPCWSTR, STREAM_INFO_LEVELS, LPVOID, DWORD);
using FindNextStreamWFunc = BOOL(WINAPI*)(HANDLE, LPVOID);
using QueryFullProcessImageNameWFunc = BOOL(WINAPI*)(HANDLE, DWORD, LPWSTR, PDWORD);
using GetUserNameExWFunc = BOOLEAN(WINAPI*)(int, LPWSTR, PULONG);
using GetNativeSystemInfoFunc = void(WINAPI*)(LPSYSTEM_INFO);
using IsWow64ProcessFunc = BOOL(WINAPI*)(HANDLE, PBOOL);
using RtlGetVersionFunc = LONG(WINAPI*)(PRTL_OSVERSIONINFOW);

// A null module gives a null entry, so the result of GetModuleHandleW can be passed in unchecked
// and callers need only one test.
template <typename F>
F Entry(HMODULE module, const char* name) {
    if (!module) return nullptr;
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Where the optional functions come from, chosen once: the system's modules, or (in test
// builds with SUITE_TEST_NO_OPTIONAL_API set) nowhere, as on a Windows that lacks them all.
class FunctionLookup {
public:
    virtual ~FunctionLookup() = default;
    // The named function of the module, or null.
    virtual void* Find(HMODULE module, const char* name) const = 0;
};

class ModuleFunctionLookup : public FunctionLookup {
public:
    void* Find(HMODULE module, const char* name) const override { return Entry<void*>(module, name); }
};

#ifdef SUITE_TEST_SEAMS
class MissingFunctionLookup : public FunctionLookup {
public:
    void* Find(HMODULE, const char*) const override { return nullptr; }
};
#endif

std::unique_ptr<FunctionLookup> ChooseFunctionLookup() {
#ifdef SUITE_TEST_SEAMS
    // With no buffer the call returns the size needed, including the terminator. A variable set to
    // "1" gives 2 and one that is not defined gives 0.
    if (GetEnvironmentVariableW(L"SUITE_TEST_NO_OPTIONAL_API", nullptr, 0) > 0)
        return std::make_unique<MissingFunctionLookup>();
#endif
    return std::make_unique<ModuleFunctionLookup>();
}

// Resolved once when the unit initialises, read-only afterwards.
struct OptionalApi {
    CreateProcessWithLogonWFunc createProcessWithLogon = nullptr;
    SetSuspendStateFunc setSuspendState = nullptr;
    FindFirstStreamWFunc findFirstStream = nullptr;
    FindNextStreamWFunc findNextStream = nullptr;
    QueryFullProcessImageNameWFunc queryFullProcessImageName = nullptr;

    // Fills each field with the entry or null. The lambda takes the function type from the field,
    // so a field and its name string must be kept in step by hand; the compiler cannot notice a
    // mismatch.
    explicit OptionalApi(const FunctionLookup& lookup) {
        auto find = [&lookup]<typename F>(F& entry, HMODULE module, const char* name) {
            entry = reinterpret_cast<F>(lookup.Find(module, name));
        };
        HMODULE advapi = GetModuleHandleW(L"advapi32.dll");
        find(createProcessWithLogon, advapi, "CreateProcessWithLogonW");
        // Kept loaded for the life of the program.
        HMODULE powrprof = LoadLibrarySafe(L"powrprof.dll", SEM_NOOPENFILEERRORBOX);
        find(setSuspendState, powrprof, "SetSuspendState");
        HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        find(findFirstStream, kernel, "FindFirstStreamW");
        find(findNextStream, kernel, "FindNextStreamW");
        find(queryFullProcessImageName, kernel, "QueryFullProcessImageNameW");
    }
};

const OptionalApi& Api() {
    // The lookup object lives only until the constructor is done. That is enough, because the
    // table keeps the found pointers and no reference to the lookup.
    static const OptionalApi api(*ChooseFunctionLookup());
    return api;
}
// Resolve at start-up, before any thread exists, not at the first call.
[[maybe_unused]] const OptionalApi& apiAtStart = Api();

// The defaults stand when the version cannot be read: with major 0 every "or later" test below
// answers false.
struct VersionNumbers {
    DWORD platform = VER_PLATFORM_WIN32_NT;
    DWORD major = 0;
    DWORD minor = 0;
};

const VersionNumbers& Version() {
    static const VersionNumbers numbers = [] {
        VersionNumbers v;
        RTL_OSVERSIONINFOW info{};
        info.dwOSVersionInfoSize = sizeof(info);
        // RtlGetVersion reports the real version, whereas GetVersionEx gives newer systems an
        // older number unless the program's manifest names them.
        auto rtlGetVersion = Entry<RtlGetVersionFunc>(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion");
        // 0 is the success status of this call, not a failure.
        if (rtlGetVersion && rtlGetVersion(&info) == 0) {
            v.platform = info.dwPlatformId;
            v.major = info.dwMajorVersion;
            v.minor = info.dwMinorVersion;
        }
        return v;
    }();
    return numbers;
}

std::wstring FromBuffer(const wchar_t* text, std::size_t length) { return std::wstring(text, length); }

std::wstring ExpandEnvironment(const wchar_t* text, bool& ok) {
    // The answer counts the terminating zero, written or needed.
    std::wstring expanded = rtl::StringFromSystem([&](wchar_t* buffer, DWORD size) {
        const DWORD n = ExpandEnvironmentStringsW(text, buffer, size);
        // Turned into the usual convention: the length without the terminator when it fits, the
        // needed size when it does not. For a 15-character result n is 16; a buffer of 16 gives
        // 15, a buffer of 10 gives 16.
        return n == 0 ? 0 : n <= size ? n - 1 : n;
    });
    // An empty result is a success only when the text itself was empty.
    ok = !expanded.empty() || (text && !*text);
    return expanded;
}

// Cuts everything up to and including the blank (code 32) from the end, so tabs, line ends and
// stray zeros go as well.
std::wstring TrimRightControls(std::wstring s) {
    while (!s.empty() && s.back() <= L' ') s.pop_back();
    return s;
}

std::wstring SystemFolder() {
    return rtl::StringFromSystem([](wchar_t* buffer, DWORD size) { return GetSystemDirectoryW(buffer, size); });
}

}  // namespace

CreateProcessWithLogonWFunc CreateProcessWithLogonEntry() { return Api().createProcessWithLogon; }
SetSuspendStateFunc SetSuspendStateEntry() { return Api().setSuspendState; }

// Returns 0 or a Windows error code. On success `info` holds open process and thread handles,
// which the caller has to close.
std::uint32_t CreateProcessWithLogon(const std::wstring& user, const std::wstring& domain,
                                     const std::wstring& password, DWORD logonFlags,
                                     const std::wstring& commandLine, DWORD creationFlags,
                                     const std::wstring& currentDir, STARTUPINFOW& startup,
                                     PROCESS_INFORMATION& info) {
    if (!Api().createProcessWithLogon) return ERROR_CALL_NOT_IMPLEMENTED;
    std::wstring line = commandLine;  // the call may write into it
    // Cleared so that a 0 read after a failure really means that the call set no error, not that
    // an old one is left over.
    SetLastError(0);
    // An empty domain is passed as null, the form Windows expects for a user name written as
    // user@domain; an empty folder as null means the caller's current folder.
    if (Api().createProcessWithLogon(user.c_str(), domain.empty() ? nullptr : domain.c_str(), password.c_str(),
                                     logonFlags, nullptr, line.data(), creationFlags, nullptr,
                                     currentDir.empty() ? nullptr : currentDir.c_str(), &startup, &info))
        return 0;
    // Wine's stub fails without setting an error: never report such a failure as 0.
    DWORD error = GetLastError();
    return error ? error : ERROR_CALL_NOT_IMPLEMENTED;
}

// Starts a stream enumeration and delivers the first stream. On success the handle in `findStream`
// stays open for FindNextFileStream and the caller must close it. On failure the handle is
// INVALID_HANDLE_VALUE, the size 0 and the name empty.
std::uint32_t FindFirstFileStream(const std::wstring& fileName, TWin32FindStream& findStream) {
    findStream.Size = 0;
    findStream.Name.clear();
    if (!Api().findFirstStream) {
        findStream.FindHandle = INVALID_HANDLE_VALUE;
        return ERROR_CALL_NOT_IMPLEMENTED;
    }
    WIN32_FIND_STREAM_DATA data{};
    HANDLE h = Api().findFirstStream(sysfile::ForSystem(fileName).c_str(), FindStreamInfoStandard, &data, 0);
    if (h == INVALID_HANDLE_VALUE) {
        findStream.FindHandle = INVALID_HANDLE_VALUE;
        return GetLastError();
    }
    findStream.FindHandle = h;
    findStream.Size = data.StreamSize.QuadPart;
    findStream.Name = data.cStreamName;
    return 0;
}

// Needs the handle from a successful FindFirstFileStream. The end of the list is reported as an
// error code too (ERROR_HANDLE_EOF); size and name then keep the values of the last stream, and
// the handle stays open.
std::uint32_t FindNextFileStream(TWin32FindStream& findStream) {
    if (!Api().findNextStream) return ERROR_CALL_NOT_IMPLEMENTED;
    WIN32_FIND_STREAM_DATA data{};
    if (!Api().findNextStream(findStream.FindHandle, &data)) return GetLastError();
    findStream.Size = data.StreamSize.QuadPart;
    findStream.Name = data.cStreamName;
    return 0;
}

// Empty when the process cannot be opened, the entry is missing or the path does not fit the
// buffer.
std::wstring GetProcessImagePath(std::uint32_t processId) {
    // The limited right is enough for the image path and is granted for more processes than the
    // full query right.
    w32::Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process || !Api().queryFullProcessImageName) return {};
    std::array<wchar_t, 1024> buffer{};
    DWORD size = static_cast<DWORD>(buffer.size());
    if (!Api().queryFullProcessImageName(process.Get(), 0, buffer.data(), &size)) return {};
    // On return `size` is the length without the terminator, so it can be used directly.
    return FromBuffer(buffer.data(), size);
}

std::wstring GetWindowsDir() {
    return rtl::StringFromSystem([](wchar_t* buffer, DWORD size) { return GetWindowsDirectoryW(buffer, size); });
}

std::wstring GetTempDir() {
    return rtl::TempPath();
}

std::wstring GetCurrentUserName() {
    std::array<wchar_t, 1024> buffer{};
    DWORD size = static_cast<DWORD>(buffer.size());
    // Here the returned size counts the terminator, so the name is read up to its zero instead.
    return GetUserNameW(buffer.data(), &size) ? std::wstring(buffer.data()) : std::wstring();
}

// `nameFormat` is an EXTENDED_NAME_FORMAT value. `name` is written only on success, so a caller's
// default survives a failure.
bool GetUserNameByFormat(std::uint32_t nameFormat, std::wstring& name) {
    // The module is held until the function returns, so the entry stays valid during the call.
    w32::Module secur(LoadLibrarySafe(L"Secur32.dll", SEM_NOOPENFILEERRORBOX));
    auto getUserNameEx = Entry<GetUserNameExWFunc>(secur.Get(), "GetUserNameExW");
    if (!getUserNameEx) return false;
    std::array<wchar_t, 1024> buffer{};
    ULONG size = static_cast<ULONG>(buffer.size());
    if (!getUserNameEx(static_cast<int>(nameFormat), buffer.data(), &size)) return false;
    name = std::wstring(buffer.data());
    return true;
}

std::wstring GetDomainUserName() {
    std::wstring name;
    if (GetUserNameByFormat(NameSamCompatible, name)) return name;
    return GetCurrentUserName();
}

std::wstring GetLocalComputerName() {
    std::array<wchar_t, 1024> buffer{};
    DWORD size = static_cast<DWORD>(buffer.size());
    return GetComputerNameW(buffer.data(), &size) ? std::wstring(buffer.data()) : std::wstring();
}

std::wstring GetAllUsersProfileDir() {
    bool ok = false;
    std::wstring dir = ExpandEnvironment(L"%ALLUSERSPROFILE%", ok);
    return ok ? dir : GetWindowsDir();
}

std::wstring GetPublicDir() {
    bool ok = false;
    return ExpandEnvironment(L"%PUBLIC%", ok);
}

DWORD WindowsMajorVersion() { return Version().major; }
DWORD WindowsMinorVersion() { return Version().minor; }
bool IsNT4OrLater() { return Version().platform == VER_PLATFORM_WIN32_NT && Version().major >= 4; }
bool IsWin2000OrLater() { return Version().platform == VER_PLATFORM_WIN32_NT && Version().major >= 5; }
// Only the major number counts: 6.0 and 10.0 both pass, 5.1 does not.
bool IsVistaOrLater() { return Version().platform == VER_PLATFORM_WIN32_NT && Version().major >= 6; }

bool Is64BitProcessor() {
    auto getNativeSystemInfo =
        Entry<GetNativeSystemInfoFunc>(GetModuleHandleW(L"kernel32.dll"), "GetNativeSystemInfo");
    // Unlike GetSystemInfo, this entry tells a 32-bit process under WOW64 the real architecture.
    // Where it is missing the answer is false.
    if (!getNativeSystemInfo) return false;
    SYSTEM_INFO info{};
    getNativeSystemInfo(&info);
    return info.wProcessorArchitecture != PROCESSOR_ARCHITECTURE_INTEL;
}

// Answers for the running process too: a 32-bit process under WOW64 gets false even though the
// processor test passes. A missing entry or a failed query also gives false.
bool Is64BitWindows() {
    if (!Is64BitProcessor()) return false;
    auto isWow64Process = Entry<IsWow64ProcessFunc>(GetModuleHandleW(L"kernel32.dll"), "IsWow64Process");
    BOOL wow64 = FALSE;
    return isWow64Process && isWow64Process(GetCurrentProcess(), &wow64) && !wow64;
}

bool IsRunningOnWine() {
    w32::Module ntdll(LoadLibrarySafe(L"ntdll.dll", SEM_NOOPENFILEERRORBOX));
    // Wine's ntdll exports this name and the one from Windows does not, so its mere presence is
    // the answer; it is never called.
    return ntdll && GetProcAddress(ntdll.Get(), "wine_get_version") != nullptr;
}

bool ReadFileVersionInfo(const std::wstring& fileName, TFileVersionInfo& info) {
    // Reset first, so nothing from an earlier file remains when the function leaves early.
    info = TFileVersionInfo{};
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(fileName.c_str(), &ignored);
    if (size == 0) return false;
    // VerQueryValueW returns pointers into this buffer, so it has to outlive every query below.
    std::vector<BYTE> buffer(size);
    if (!GetFileVersionInfoW(fileName.c_str(), 0, size, buffer.data())) return false;
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translation = nullptr;
    UINT length = 0;
    // Without a translation table there is no string table to address: true with empty fields.
    if (!VerQueryValueW(buffer.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                        &length) ||
        length < sizeof(Translation))
        return true;
    wchar_t prefix[16];
    // Builds the string table's name from the first translation: language 0x0409 with code page
    // 0x04B0 gives "040904B0". Further translations are not read.
    swprintf(prefix, 16, L"%04X%04X", translation->language, translation->codePage);
    static const wchar_t* const keys[12] = {L"CompanyName",   L"FileDescription", L"FileVersion",
                                            L"InternalName",  L"LegalCopyright",  L"Comments",
                                            L"LegalTradeMarks", L"OriginalFileName", L"ProductName",
                                            L"ProductVersion", L"PrivateBuild",    L"SpecialBuild"};
    // Runs parallel to `keys`, so both must change together. A null target means the value is
    // queried but dropped.
    std::wstring* targets[12] = {&info.Company,   &info.Description, &info.Version,     &info.InternalName,
                                 &info.Copyright, &info.Comments,    nullptr,           nullptr,
                                 &info.ProductName, &info.ProductVersion, nullptr,      nullptr};
    for (int i = 0; i < 12; ++i) {
        std::wstring query = std::wstring(L"\\StringFileInfo\\") + prefix + L"\\" + keys[i];
        wchar_t* value = nullptr;
        UINT chars = 0;
        // A key the file does not have leaves its field empty and the loop goes on.
        if (!VerQueryValueW(buffer.data(), query.c_str(), reinterpret_cast<void**>(&value), &chars) || !value)
            continue;
        // The length is capped at `chars`, so a value without a terminator is not read past its
        // end.
        if (targets[i]) *targets[i] = TrimRightControls(std::wstring(value, wcsnlen(value, chars)));
    }
    return true;
}

// Drops the last part of the version: "5.2.3790.0" gives "5.2.3790", and "7" stays whole. The
// default is used only when the version data cannot be read; data without a version text gives an
// empty string.
std::wstring GetShortFileVersion(const std::wstring& fileName, const std::wstring& defaultText) {
    TFileVersionInfo info;
    if (!ReadFileVersionInfo(fileName, info)) return defaultText;
    std::size_t dot = info.Version.rfind(L'.');
    return dot == std::wstring::npos ? info.Version : info.Version.substr(0, dot);
}

bool IsProcessRunning(const std::wstring& name, bool fullPath) {
    w32::Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return false;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
        std::wstring compared;
        if (!fullPath)
            compared.assign(entry.szExeFile, wcsnlen(entry.szExeFile, MAX_PATH));
        else if (entry.th32ProcessID != 0)
            compared = GetProcessImagePath(entry.th32ProcessID);
        // Processes whose path could not be read are skipped, so they cannot match an empty
        // `name`. The comparison ignores case, and both lengths are passed explicitly.
        if (!compared.empty() &&
            CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, compared.c_str(), static_cast<int>(compared.size()),
                           name.c_str(), static_cast<int>(name.size())) == CSTR_EQUAL)
            return true;
    }
    return false;
}

// Loads with the given error mode and with floating-point exceptions masked, then puts both back
// whether or not the load worked. The error mode belongs to the whole process, so other threads
// see it for that moment. Returns null on failure; otherwise the caller owns the reference.
HMODULE LoadLibrarySafe(const std::wstring& fileName, std::uint32_t errorMode) {
    UINT oldMode = SetErrorMode(errorMode);
    // A mask of 0 changes nothing and just reads the current control word.
    unsigned int oldMask = _controlfp(0, 0);
    // Start-up code of the DLL may do floating-point work that would otherwise raise an exception
    // in this thread.
    _controlfp(oldMask | _EM_INVALID | _EM_ZERODIVIDE | _EM_OVERFLOW | _EM_UNDERFLOW, _MCW_EM);
    // Only the system folder: a bare name would let a DLL planted in the program or current
    // folder run. Some old systems reject the flag; there the full system path is used.
    HMODULE module = LoadLibraryExW(fileName.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Only a bare name can be joined to the system folder. A name with a backslash, or any other
    // error, gets no second try.
    if (!module && GetLastError() == ERROR_INVALID_PARAMETER && fileName.find(L'\\') == std::wstring::npos) {
        std::wstring system = SystemFolder();
        if (!system.empty()) module = LoadLibraryExW((system + L"\\" + fileName).c_str(), nullptr, 0);
    }
    _controlfp(oldMask, _MCW_EM);
    SetErrorMode(oldMode);
    return module;
}
