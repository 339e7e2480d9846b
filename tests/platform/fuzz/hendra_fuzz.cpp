// Hendra's readers for the fuzz harness: its settings and device task files, and its command line.
#include "platform/runtime/text/CommandLine.h"
#include "programs/hendra/settings/HnSettings.h"
#include "suite/fileengine/readside/filter/TextFilter.h"
#include "tests/platform/fuzz/program_fuzz.h"

namespace {

// Both passes use the same file, so what the first writes back with forTask false is what the
// second reads with it true. An exception in either ends the case.
void ReadOptions(const std::string& bytes, const std::wstring& work) {
    const std::wstring file = fuzz::Place(bytes, work, L"Hendra.ini");
    for (bool forTask : {false, true}) {
        THendraOptions options;
        TTextFilter filter(true, true);
        ReadHendraOptions(*TUnicodeIniFile::CreateForRead(file), forTask, options, filter);
        auto ini = TUnicodeIniFile::CreateForWrite(file, false);
        WriteHendraOptions(*ini, options, filter);
        ini->Commit();
    }
}

// Each line is a command line of its own, but the first one refused with an exception ends the
// case and leaves the later lines untried.
void ReadCommandLines(const std::string& bytes, const std::wstring& work) {
    for (const std::wstring& line : fuzz::Lines(bytes)) ParseHendraCommandLine(rtl::SplitCommandLine(line), work);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    return fuzz::Main(argc, argv, {{L".hendra-ini", ReadOptions}, {L".cmdline", ReadCommandLines}});
}
