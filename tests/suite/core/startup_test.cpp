// The start-up steps as a program runs them: the configuration location and the language,
// from real command lines, registry values of this prefix, configuration files and LANG.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "suite/core/system/WinShell.h"
#include "tests/support/TestSupport.h"

namespace {

// The fields stand in the order in which the probe writes its lines, because RunProbe fills them
// by position. A result with all fields empty means that the probe did not start or left no output
// file.
struct ProbeResult {
    std::wstring cfgFileName, cfgSubDir, langCode, langId, catalogLanguage, translated;
};

// The trailing backslash is part of the value, since callers append a file name directly, as in
// "startup_probe.exe" or "x.cfg".
std::wstring ProbeFolder() { return test::BinaryDir() + L"\\tests\\"; }

// Starts the probe with `args` in `currentDir`, with the given environment changes.
ProbeResult RunProbe(const std::wstring& args, const std::wstring& currentDir,
                     std::map<std::wstring, std::wstring> env = {}) {
    test::TempDir out;
    // The map is a copy, so the two probe variables are added without touching the caller's map.
    // Being added last, they also win over equal names passed in.
    env[L"PROBE_OUT"] = out.File(L"probe.txt");
    env[L"PROBE_LOCALE"] = test::BinaryDir() + L"\\bin\\locale";
    std::map<std::wstring, std::wstring> saved;
    for (const auto& [name, value] : env) {
        wchar_t old[4096]{};
        DWORD n = GetEnvironmentVariableW(name.c_str(), old, 4096);
        // A string holding one NUL character marks a variable to delete again afterwards. No real
        // value can equal it, because environment values end at their first NUL.
        saved[name] = n ? std::wstring(old, n) : std::wstring(1, L'\0');
        SetEnvironmentVariableW(name.c_str(), value.c_str());
    }
    // The path is quoted because the build folder may contain spaces. CreateProcessW may write
    // into its command line, so the text has to be in a modifiable string.
    std::wstring line = L"\"" + ProbeFolder() + L"startup_probe.exe\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // A null environment makes the child inherit this process's variables, which is why they are
    // set before the call. The child has its own copy from then on, so they can be put back at
    // once, even if the start failed.
    BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, currentDir.c_str(),
                                  &si, &pi);
    for (const auto& [name, value] : saved)
        SetEnvironmentVariableW(name.c_str(), value == std::wstring(1, L'\0') ? nullptr : value.c_str());
    if (!started) return {};
    // The probe writes its file shortly before it exits, so the file is read only after this wait.
    WaitForSingleObject(pi.hProcess, 60000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (!test::FileExists(out.File(L"probe.txt"))) return {};
    std::string bytes = test::ReadFileBytes(out.File(L"probe.txt"));
    // The probe writes raw UTF-16 units without a byte order mark, so two bytes make one character
    // and nothing has to be skipped.
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    std::vector<std::wstring> lines;
    std::size_t start = 0, end;
    // Splitting keeps empty lines, so an empty cfgSubDir still takes its place and the later
    // fields do not shift. The last line also ends with a newline and is therefore not lost.
    while ((end = text.find(L'\n', start)) != std::wstring::npos) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // A short output is padded with empty strings, which keeps the six index accesses in range.
    lines.resize(6);
    return {lines[0], lines[1], lines[2], lines[3], lines[4], lines[5]};
}

// Sets HKCU\Software\Corvane6 "IniPath" for one test and removes it afterwards.
class IniPathValue {
public:
    explicit IniPathValue(const std::wstring& value) {
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Corvane6", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key_,
                        nullptr);
        // The size is in bytes and includes the terminating NUL: the 18 characters of "D:\Corvex
        // Settings" give 19 * 2 = 38.
        RegSetValueExW(key_, L"IniPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    ~IniPathValue() {
        // Only the value is deleted; the key itself stays in the prefix.
        RegDeleteValueW(key_, L"IniPath");
        RegCloseKey(key_);
    }

private:
    HKEY key_ = nullptr;
};

// Expected paths start from the user's application data folder (c), the probe's own folder (p) or
// the current directory (t). Without "/portable", "/ini" contributes only its folder and the name
// stays Corvex.cfg; with a later "/portable" the base name counts too, so x.ini becomes x.cfg, and
// a relative folder is taken from p instead of t.
TEST(StartUp, ConfigurationLocationFromTheCommandLine) {
    test::TempDir current;
    std::wstring c = GetUserAppDataFolder() + L"\\Corvex6\\";
    std::wstring p = ProbeFolder();
    std::wstring t = current.Path() + L"\\";
    struct Case {
        std::wstring args, expected;
    } cases[] = {
        {L"", c + L"Corvex.cfg"},
        {L"/portable", p + L"Corvex.cfg"},
        {L"/ini:D:\\Data\\", L"D:\\Data\\Corvex.cfg"},
        {L"/ini:D:\\Data\\x.ini", L"D:\\Data\\Corvex.cfg"},
        {L"/ini:D:\\Data\\x.ini /portable", L"D:\\Data\\x.cfg"},
        {L"/ini:x.ini", c + L"Corvex.cfg"},
        {L"/ini:x.ini /portable", p + L"x.cfg"},
        {L"/ini:sub\\x.ini", t + L"sub\\Corvex.cfg"},
        {L"/ini:sub\\x.ini /portable", p + L"sub\\x.cfg"},
        // The later option wins over the folder that "portable" set; portable mode stays on.
        {L"/portable /ini:D:\\Data\\", L"D:\\Data\\Corvex.cfg"},
        {L"-", p + L"Corvex.cfg"},
        {L"\"/ini:D:\\My Data\\\" /x", L"D:\\My Data\\Corvex.cfg"},
        {L"/ini:%PROBE_ROOT%\\X\\", L"E:\\Root\\X\\Corvex.cfg"},
        {L"/ini:D:\\50%\\", L"D:\\50%\\Corvex.cfg"},
        {L"free words /lang:de", c + L"Corvex.cfg"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(test::Narrow(k.args));
        // PROBE_ROOT exists only for the child, where "%PROBE_ROOT%\X\" must become "E:\Root\X\".
        // The single percent sign in "D:\50%\" names no variable and must survive.
        ProbeResult r = RunProbe(k.args, current.Path(), {{L"PROBE_ROOT", L"E:\\Root"}});
        EXPECT_EQ(r.cfgFileName, k.expected);
    }
    EXPECT_EQ(RunProbe(L"", current.Path()).cfgSubDir, L"Corvex6\\");
}

TEST(StartUp, ConfigurationFolderFromTheRegistry) {
    test::TempDir current;
    // The value has no trailing backslash, yet the expected file name has one before Corvex.cfg.
    // The object must outlive RunProbe, because its destructor removes the value.
    IniPathValue value(L"D:\\Corvex Settings");
    ProbeResult r = RunProbe(L"", current.Path());
    EXPECT_EQ(r.cfgFileName, L"D:\\Corvex Settings\\Corvex.cfg");
    EXPECT_EQ(r.cfgSubDir, L"");
}

// A usable option wins over LangID in the configuration file, and without either the result is
// en-US. "xx-YY" is well formed but unknown: the code is kept, the id is 0 and the text stays
// untranslated.
TEST(StartUp, LanguageFromOptionConfigurationFileAndInterface) {
    test::TempDir dir;
    test::WriteFileBytes(dir.File(L"Corvex.cfg"), "[Language]\r\nLangID=de-AT\r\n");
    test::TempDir bad;
    test::WriteFileBytes(bad.File(L"Corvex.cfg"), "[Language]\r\nLangID=..\\..\\x\r\n");
    std::wstring withCfg = L" /ini:" + dir.Path() + L"\\";
    std::wstring withBadCfg = L" /ini:" + bad.Path() + L"\\";
    struct Case {
        std::wstring args, code, id, translated;
    } cases[] = {
        {L"/l:de", L"de", L"0407", L"Aufgabe nicht gefunden"},
        {L"-LANG:de", L"de", L"0407", L"Aufgabe nicht gefunden"},
        {L"/lang:de" + withCfg, L"de", L"0407", L"Aufgabe nicht gefunden"},
        {L"/language:de", L"en-US", L"0409", L"Task not found"},
        {L"/lang:" + withCfg, L"de-AT", L"0C07", L"Aufgabe nicht gefunden"},
        {withCfg, L"de-AT", L"0C07", L"Aufgabe nicht gefunden"},
        // Malformed codes never reach the catalogue path: they count as not given.
        {L"/lang:..\\..\\x", L"en-US", L"0409", L"Task not found"},
        {L"/lang:..\\..\\x" + withCfg, L"de-AT", L"0C07", L"Aufgabe nicht gefunden"},
        {withBadCfg, L"en-US", L"0409", L"Task not found"},
        {L"/lang:xx-YY", L"xx-YY", L"0000", L"Task not found"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(test::Narrow(k.args));
        // The current directory holds the de-AT file, yet "/language:de" expects en-US: a file
        // there counts only when "/ini" points to it.
        ProbeResult r = RunProbe(k.args, dir.Path());
        EXPECT_EQ(r.langCode, k.code);
        EXPECT_EQ(r.langId, k.id);
        EXPECT_EQ(r.translated, k.translated);
    }
}

// The interface language follows LANG, which Wine reads when a process starts from Linux:
// ui_language_host.py checks that choice.

}  // namespace
