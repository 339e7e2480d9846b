// Where Lunsett's files lie with the option ini, and what it reads from the backup program's
// "Corvex.ini" there: the printer settings of the text viewer, from real UTF-16 bytes.
#include <gtest/gtest.h>
#include <windows.h>

#include "programs/lunsett/run/LsStarter.h"
#include "suite/core/settings/BuConsts.h"
#include "tests/programs/lunsett/LunsettTestFiles.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(LunsettSettingsFiles, IniOptionMovesTheSettingsFolderAndCorvexIniWithItsPrinterSettings) {
    test::TempDir dir;
    const std::wstring folder = dir.Path() + L"\\cfg\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    test::WriteUtf16File(folder + L"Corvex.ini", L"[Printer]\r\nPrinter=Office Laser\r\nTopMargin=300\r\nFontName=Consolas\r\n"
                                       L"FontSize=12\r\nOrientation=1\r\n");
    struct Case {
        std::wstring option, iniName;
    };
    for (const Case& c : {Case{folder, folder + L"Lunsett.ini"}, Case{folder + L"night.ini", folder + L"night.ini"},
                          Case{dir.Path() + L"\\cfg", folder + L"Lunsett.ini"}}) {
        SuiteSettings.PrinterSettings = TPrinterSettings{};
        lunsett::TStarter starter({L"/ini:" + c.option});
        EXPECT_EQ(starter.IniName, c.iniName);
        EXPECT_EQ(starter.AIniPath, folder);
        EXPECT_EQ(starter.LogName, folder + L"Lunsett.log");
        EXPECT_EQ(BackupSettingsDir, folder);
        EXPECT_EQ(BackupIniName, folder + L"Corvex.ini");
        const TPrinterSettings& p = SuiteSettings.PrinterSettings;
        EXPECT_EQ(p.PrtName, L"Office Laser");
        EXPECT_EQ(p.Margins.top, 300);
        EXPECT_EQ(p.Margins.left, 200);  // not in the file: the default
        EXPECT_EQ(p.FontName, L"Consolas");
        EXPECT_EQ(p.FontSize, 12);
        EXPECT_EQ(p.Orientation, 1);
    }
}

}  // namespace
