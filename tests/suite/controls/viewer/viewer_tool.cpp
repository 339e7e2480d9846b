// A command-line program for the host tests of the text viewer and the folder delete: Python
// writes the files, this program runs our side, and Python checks the result with its own tools.
// Usage:
//   controls_viewer_tool load FILE          -> "R <code page> <bom 0/1> <text as UTF-8 hex>"
//   controls_viewer_tool export FILE ZIP    -> "R ok" or "R error <message>"
//   controls_viewer_tool deltree FOLDER     -> "R <dirs> <files> <errors>"
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/runtime/Exceptions.h"
#include "suite/core/system/DeleteTree.h"
#include "suite/controls/viewer/ShowMemo.h"
#include "suite/controls/viewer/TextFileCodec.h"
#include "tests/support/TestSupport.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    const std::wstring command = argv[1];
    if (command == L"load") {
        const TLoadedText loaded = LoadTextFile(argv[2], 0);
        if (loaded.status != TTextLoadStatus::Loaded) {
            std::printf("R error %lu\n", loaded.error);
            return 1;
        }
        std::string hex;
        for (const unsigned char c : test::Narrow(loaded.text)) {
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02x", c);
            hex += digits;
        }
        std::printf("R %u %d %s\n", loaded.encoding.codePage, loaded.encoding.bom ? 1 : 0, hex.c_str());
        return 0;
    }
    if (command == L"export" && argc >= 4) {
        try {
            ExportTextFileToZip(argv[2], argv[3]);
            std::printf("R ok\n");
            return 0;
        } catch (const rtl::Exception& e) {
            std::printf("R error %s\n", test::Narrow(e.Message()).c_str());
            return 1;
        }
    }
    if (command == L"deltree") {
        int dirs = 0, files = 0, errors = 0;
        DeleteDirectoryTree(argv[2], L"", true, dirs, files, errors);
        std::printf("R %d %d %d\n", dirs, files, errors);
        return 0;
    }
    return 2;
}
