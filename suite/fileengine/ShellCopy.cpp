// The copy engine's shell path: TCopyThread::ShellCopyFile.
#include "suite/fileengine/CopyThread.h"

std::uint32_t TCopyThread::ShellCopyFile() { return esError | errFileWrite; }
