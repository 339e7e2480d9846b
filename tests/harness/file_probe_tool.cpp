// A command-line program for the sandbox tests: does to each path what a program there could do
// and prints one line per path.
//   write PATH     creates the file PATH: "written PATH" or "refused PATH <error code>"
//   recycle PATH   deletes PATH to the recycle bin, as the shell's delete with undo does:
//                  "recycled PATH" or "not recycled PATH <code>"
// Usage: file_probe_tool write|recycle PATH...
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

void Write(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("refused %ls %lu\n", path.c_str(), GetLastError());
        return;
    }
    DWORD written = 0;
    WriteFile(file, "written by the sandbox test\r\n", 29, &written, nullptr);
    CloseHandle(file);
    std::printf("written %ls\n", path.c_str());
}

void Recycle(const std::wstring& path) {
    std::wstring from = path;
    from.push_back(L'\0');  // the list ends with an empty name
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    const int rc = SHFileOperationW(&op);
    if (rc == 0 && !op.fAnyOperationsAborted) std::printf("recycled %ls\n", path.c_str());
    else std::printf("not recycled %ls %d\n", path.c_str(), rc);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: file_probe_tool write|recycle PATH...\n");
        return 2;
    }
    const std::wstring verb = argv[1];
    if (verb != L"write" && verb != L"recycle") return 2;
    for (int i = 2; i < argc; ++i) {
        if (verb == L"write") Write(argv[i]);
        else Recycle(argv[i]);
    }
    return 0;
}
