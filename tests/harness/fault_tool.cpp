// Faults the harness must end at once: the fuzz driver over readers that crash or hold far more
// memory than a case may. Usage: fault_tool FOLDER [--mutations N] [--seed S]; the folder's files
// ending in ".crash" are read by a reader that writes through a null pointer, those ending in
// ".hog" by one that keeps 64 MiB blocks until it holds 4 GiB.
#include <windows.h>

#include <memory>
#include <vector>

#include "tests/platform/fuzz/FuzzDriver.h"

int wmain(int argc, wchar_t** argv) {
    const std::vector<fuzz::Reader> readers = {
        {L".crash",
         [](const std::string&, const std::wstring&) {
             volatile int* nowhere = nullptr;
             *nowhere = 1;
         }},
        {L".hog",
         [](const std::string&, const std::wstring&) {
             // Never written: the blocks cost address space, not the machine's memory.
             std::vector<std::unique_ptr<char[]>> blocks;
             for (int i = 0; i < 64; ++i) blocks.emplace_back(new char[std::size_t{64} << 20]);
         }},
    };
    return fuzz::Main(argc, argv, readers);
}
