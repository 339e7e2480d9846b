#pragma once
// The fuzz harness's driver: every file of a corpus folder whose name ends in a kind a reader
// takes, and mutations of it, fed to that reader. A reader may refuse an input with one of the
// suite's own exceptions (rtl::Exception); it must not crash, hang, or let anything else out.
// Each program's readers are a tool of their own (their units cannot all link into one).
#include <functional>
#include <string>
#include <vector>

namespace fuzz {

struct Reader {
    std::wstring kind;  // the end of the corpus file's name: ".svg", ".lunsett-ini", ...
    // Reads `bytes` as the reader's file; `work` is an empty folder of this case's own for the
    // files the reader needs on disk (removed afterwards).
    std::function<void(const std::string& bytes, const std::wstring& work)> read;
};

// The tool's entry: TOOL FOLDER [--mutations N] [--seed S]. Exit code 0 when every case came
// through, 1 when one did not (or no file matched), 2 for a bad command line; a case that runs
// longer than a minute ends the tool with exit code 3 and names the case. A case that holds more
// than 512 MiB at once is refused the allocation and fails.
int Main(int argc, wchar_t** argv, const std::vector<Reader>& readers);

// Helpers for readers.
void WriteBytes(const std::wstring& path, const std::string& bytes);
// The lines of a text corpus file (UTF-8, LF or CR LF), as UTF-16.
std::vector<std::wstring> Lines(const std::string& bytes);

}  // namespace fuzz
