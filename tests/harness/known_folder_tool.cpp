// A command-line program for the sandbox test: writes one file into each user folder named on
// its command line (documents, desktop) through the shell's known-folder lookup, as a program
// saving there does, and prints "<name> <full path of the file written>" per folder.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

#include "tests/support/TestSupport.h"

int wmain(int argc, wchar_t** argv) {
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        const std::wstring name = argv[i];
        const KNOWNFOLDERID& id = name == L"desktop" ? FOLDERID_Desktop : FOLDERID_Documents;
        PWSTR folder = nullptr;
        if (FAILED(SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &folder))) {
            std::fprintf(stderr, "no known folder for %ls\n", name.c_str());
            ++failures;
            continue;
        }
        const std::wstring file = std::wstring(folder) + L"\\sandbox-probe-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
        CoTaskMemFree(folder);
        try {
            test::WriteFileBytes(file, "written by the sandbox test\r\n");
            std::printf("%ls %s\n", name.c_str(), test::Narrow(file).c_str());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            ++failures;
        }
    }
    return failures;
}
