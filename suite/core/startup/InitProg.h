#pragma once
// Program identity: the program's folder and name, the backup program's configuration file as
// start-up fixes it, and the running executable's version record.
#include <string>

#include "suite/core/system/WinApiUtils.h"

// Set when the unit initialises (folder with trailing backslash; name without extension).
extern std::wstring PrgPath;
extern std::wstring PrgName;
// Set by InitTranslation, then only read.
extern std::wstring CfgSubDir;
extern std::wstring CfgFileName;
// Filled by InitProgramInfoEx; Comments holds the program's version text.
extern TFileVersionInfo VersionInfo;

std::wstring GetAppDataFolder();
// The application-data folder + "\" + subFolder (PrgPath when that folder is unknown, or when
// creating it was asked for and failed).
std::wstring GetAppDataSubFolder(const std::wstring& subFolder, bool create);
std::wstring GetDocumentsFolder();
std::wstring GetProgramsFolder();

// "Version" (translated) + " " + the first count dot-separated fields of version.
std::wstring MakeVersionText(const std::wstring& version, int count);
std::wstring GetProgramVersionText(int count, const std::wstring& defaultText);
void InitProgramInfoEx(const std::wstring& name, const std::wstring& version, const std::wstring& copyright,
                       int count, std::wstring& progName, std::wstring& versionSuffix, std::wstring& dateText);
void InitProgramInfo(const std::wstring& name, const std::wstring& version, const std::wstring& copyright,
                     int reserved, int count, std::wstring& title, std::wstring& dateText);
