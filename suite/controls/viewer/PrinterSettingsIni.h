#pragma once
// Loading the text viewer's printer record from a settings INI, and the INI file in which the
// viewer keeps its own view settings (named by the same call, once at start-up).
#include <string>

#include "suite/core/settings/PrinterSettings.h"

// Remembers `IniName` as the viewer's settings file. With both arguments non-empty, reads the
// printer keys of `Section` (a missing file or key gives the default); otherwise the defaults.
TPrinterSettings LoadPrinterSettings(const std::wstring& IniName, const std::wstring& Section);

// The file named by the last LoadPrinterSettings (empty before).
const std::wstring& ViewSettingsIniName();
