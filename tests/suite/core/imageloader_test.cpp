#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/Handles.h"

#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"
#include "tests/support/TestSupport.h"

namespace {

std::wstring BuiltZip(const std::wstring& name) { return test::BinaryDir() + L"\\bin\\images\\" + name; }

// The pixels an SVG source file of the tree draws at 24 x 24.
std::vector<std::uint32_t> SourcePixels(const std::wstring& relative) {
    return svg::Document::Parse(test::ReadFileBytes(test::SourceDir() + L"\\resources\\icons\\" + relative)).Render(24, 24).argb;
}
std::vector<std::uint32_t> Pixels(const svg::IconCollection& icons, const wchar_t* name) {
    return icons.Items()[static_cast<std::size_t>(icons.IndexOf(name))].picture.Render(24, 24).argb;
}

class IconGroups : public ::testing::Test {
protected:
    IconGroups() : images(dir.Path() + L"\\images") { CreateDirectoryW(images.c_str(), nullptr); }
    ~IconGroups() override { CloseImageZips(); }
    void Copy(const std::wstring& from, const std::wstring& to) {
        ASSERT_TRUE(CopyFileW(from.c_str(), (images + L"\\" + to).c_str(), FALSE));
    }
    test::TempDir dir;
    std::wstring images;
};

TEST_F(IconGroups, PlainDesignReplacesMainWindowIconsAndDialogsKeepTheirsWithoutTheirZip) {
    Copy(BuiltZip(L"default-plain.zip"), L"default-plain.zip");
    LoadImageGroups(images, {L"dialogs"}, 1);
    EXPECT_EQ(GetImageZipName(L"dialogs"), images + L"\\dialogs-plain.zip");
    // The zips live in memory: the file may go while the program runs.
    ASSERT_TRUE(DeleteFileW((images + L"\\default-plain.zip").c_str()));

    svg::IconCollection main = BuiltinIcons({L"ok", L"cancel", L"warning"});
    svg::IconCollection dialog = BuiltinIcons({L"ok", L"warning"});
    LoadDefaultZipIcons({&main});
    LoadZipIcons(L"dialogs", {&dialog});

    EXPECT_EQ(Pixels(main, L"ok"), SourcePixels(L"plain\\default\\ok.svg"));
    EXPECT_EQ(Pixels(main, L"cancel"), SourcePixels(L"plain\\default\\cancel.svg"));
    EXPECT_EQ(Pixels(main, L"warning"), SourcePixels(L"builtin\\warning.svg"));  // no entry in the zip
    EXPECT_EQ(Pixels(dialog, L"ok"), SourcePixels(L"builtin\\ok.svg"));
    EXPECT_NE(SourcePixels(L"plain\\default\\ok.svg"), SourcePixels(L"builtin\\ok.svg"));
}

TEST_F(IconGroups, BuiltInDesignLeavesEveryIconAlone) {
    Copy(BuiltZip(L"dialogs-plain.zip"), L"dialogs-plain.zip");
    Copy(BuiltZip(L"default-plain.zip"), L"default-plain.zip");
    LoadImageGroups(images, {L"dialogs"}, 0);
    svg::IconCollection icons = BuiltinIcons({L"ok"});
    LoadZipIcons(L"dialogs", {&icons});
    LoadZipIcons(L"", {&icons});
    EXPECT_EQ(Pixels(icons, L"ok"), SourcePixels(L"builtin\\ok.svg"));
}

TEST_F(IconGroups, EntryNamesMatchExactlyAndGroupsInAnyCase) {
    Copy(BuiltZip(L"dialogs-plain.zip"), L"dialogs-plain.zip");
    LoadImageGroups(images, {L"Dialogs"}, 1);
    ASSERT_NE(ZipImages.GetZipFile(L"DIALOGS"), nullptr);
    svg::IconCollection icons;
    icons.Add(L"OK", svg::Document::Parse(BuiltinIconSvg(L"ok")));
    icons.Add(L"close", svg::Document::Parse(BuiltinIconSvg(L"close")));
    LoadZipIcons(L"dialogs", {&icons});
    EXPECT_EQ(Pixels(icons, L"OK"), SourcePixels(L"builtin\\ok.svg"));
    EXPECT_EQ(Pixels(icons, L"close"), SourcePixels(L"plain\\dialogs\\close.svg"));
}

TEST_F(IconGroups, BrokenZipsAndEntriesKeepTheBuiltInIcons) {
    // dialogs: no zip at all, but random bytes under its name.
    test::WriteFileBytes(images + L"\\dialogs-plain.zip", std::string(3000, '\x5a'));
    // default: a zip whose entries are no SVG, broken XML, an entity bomb, and one good icon.
    Copy(test::SourceDir() + L"\\tests\\suite\\core\\fixtures\\broken-icons.zip", L"default-plain.zip");
    // content: the real zip with the checksum of "ok.svg" damaged in its directory.
    std::string bytes = test::ReadFileBytes(BuiltZip(L"dialogs-plain.zip"));
    const std::size_t name = bytes.rfind("ok.svg");
    ASSERT_NE(name, std::string::npos);
    bytes[name - 46 + 16] ^= 0x01;
    test::WriteFileBytes(images + L"\\content-plain.zip", bytes);

    LoadImageGroups(images, {L"dialogs", L"content"}, 1);
    EXPECT_EQ(ZipImages.GetZipFile(L"dialogs"), nullptr);

    svg::IconCollection dialogs = BuiltinIcons({L"ok"});
    LoadZipIcons(L"dialogs", {&dialogs});
    EXPECT_EQ(Pixels(dialogs, L"ok"), SourcePixels(L"builtin\\ok.svg"));

    svg::IconCollection main = BuiltinIcons({L"close", L"ok", L"cancel", L"error"});
    LoadDefaultZipIcons({&main});
    EXPECT_NE(Pixels(main, L"close"), SourcePixels(L"builtin\\close.svg"));  // the good entry is taken
    EXPECT_EQ(Pixels(main, L"ok"), SourcePixels(L"builtin\\ok.svg"));
    EXPECT_EQ(Pixels(main, L"cancel"), SourcePixels(L"builtin\\cancel.svg"));
    EXPECT_EQ(Pixels(main, L"error"), SourcePixels(L"builtin\\error.svg"));

    svg::IconCollection content = BuiltinIcons({L"ok", L"close"});
    LoadZipIcons(L"content", {&content});
    EXPECT_EQ(Pixels(content, L"ok"), SourcePixels(L"builtin\\ok.svg"));
    EXPECT_EQ(Pixels(content, L"close"), SourcePixels(L"plain\\dialogs\\close.svg"));
}

TEST_F(IconGroups, ImageListsTakeTheDesignsPicturesByName) {
    Copy(BuiltZip(L"dialogs-plain.zip"), L"dialogs-plain.zip");
    LoadImageGroups(images, {L"dialogs"}, 1);
    ui::ImageList list(24);
    AddBuiltinIcons(list, {L"ok", L"Save"});
    LoadZipIcons(L"dialogs", {&list});
    // Drawn over white: the tick of the plain design is grey where the built-in one is green.
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 24, -24, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::uint32_t* bits = nullptr;
    w32::Bitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0));
    w32::MemoryDC dc(nullptr);
    w32::SelectObjectScope select(dc.Get(), bitmap.Get());
    std::fill(bits, bits + 24 * 24, 0x00FFFFFFu);
    list.Draw(dc.Get(), 0, 0, 0);
    GdiFlush();
    EXPECT_EQ(bits[17 * 24 + 9] & 0xFFFFFF, 0x505050u);
    EXPECT_EQ(list.Count(), 2);  // "Save" has no entry and keeps its (empty) picture
}

// A name neither the built-in set nor a zip holds draws as an empty square: the loaders list it
// (once, in the order asked) so that a test of the form sees it.
TEST_F(IconGroups, NamesNoPictureHoldsAreListedAsMissing) {
    Copy(BuiltZip(L"dialogs-plain.zip"), L"dialogs-plain.zip");
    LoadImageGroups(images, {L"dialogs"}, 1);
    ClearMissingIconNames();
    svg::IconCollection icons = BuiltinIcons({L"ok", L"no-such-glyph", L"close"});
    ui::ImageList list(16);
    AddBuiltinIcons(list, {L"list-of-nothing", L"no-such-glyph", L"cancel"});
    LoadZipIcons(L"dialogs", {&icons});
    LoadZipIcons(L"dialogs", {&list});
    EXPECT_EQ(MissingIconNames(), (std::vector<std::wstring>{L"no-such-glyph", L"list-of-nothing"}));
    NoteIconFound(L"no-such-glyph");  // what a zip entry of that name does
    EXPECT_EQ(MissingIconNames(), std::vector<std::wstring>{L"list-of-nothing"});
    ClearMissingIconNames();
    EXPECT_TRUE(MissingIconNames().empty());
}

TEST_F(IconGroups, ImagesFolderIsRelativeToTheProgramFolder) {
    LoadImageGroups(L"images", {}, 1);
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring folder(exe);
    folder.resize(folder.find_last_of(L'\\') + 1);
    EXPECT_EQ(GetImageZipName(L"default"), folder + L"images\\default-plain.zip");
    EXPECT_EQ(ZipImages.Count(), 0u);  // no such file there: nothing added
}

struct DesignCase {
    const char* what;
    std::vector<std::wstring> args;
    const char* cfg;       // the configuration file's bytes, nullptr: no file
    const char* localCfg;  // the file of the same name in the program folder
    BYTE expected;
};

TEST(ReadIconDesign, OptionThenConfigurationFileThenProgramFolder) {
    const DesignCase cases[] = {
        {"option p beats the file's 0", {L"/design:p"}, "[Config]\r\nIconStyle=0\r\n", nullptr, 1},
        {"unknown design is none", {L"/design:x"}, "[Config]\r\nIconStyle=1\r\n", nullptr, 0},
        {"option n", {L"-des:n"}, "[Config]\r\nIconStyle=1\r\n", nullptr, 0},
        {"option in capitals", {L"/DESIGN:Plain"}, nullptr, nullptr, 1},
        {"the later option wins", {L"/design:plain", L"/design:none"}, nullptr, nullptr, 0},
        {"other options pass", {L"/ini:x.ini", L"/portable", L"task.buj", L"/designs:p"}, "[Config]\r\nIconStyle=1\r\n", nullptr, 1},
        {"file 1", {}, "[Config]\r\nIconStyle=1\r\n", nullptr, 1},
        {"file without the key", {}, "[Config]\r\nDarkMode=1\r\n", nullptr, 0},
        {"hexadecimal", {}, "[config]\r\niconstyle = 0x1\r\n", nullptr, 1},
        {"not a number", {}, "[Config]\r\nIconStyle=1x\r\n", nullptr, 0},
        {"beyond the designs", {}, "[Config]\r\nIconStyle=2\r\n", nullptr, 0},
        {"negative", {}, "[Config]\r\nIconStyle=-1\r\n", nullptr, 0},
        {"257 is no design, not 1 in a byte", {}, "[Config]\r\nIconStyle=257\r\n", nullptr, 0},
        {"UTF-16 file", {}, "\xff\xfe[\0C\0o\0n\0f\0i\0g\0]\0\r\0\n\0I\0c\0o\0n\0S\0t\0y\0l\0e\0=\0\x31\0\r\0\n\0", nullptr, 1},
        {"program folder's file", {}, nullptr, "[Config]\r\nIconStyle=1\r\n", 1},
        {"no file anywhere", {}, nullptr, nullptr, 0},
    };
    for (const DesignCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir cfgDir, prgDir;
        const std::wstring cfg = cfgDir.File(L"Corvex.cfg");
        // The UTF-16 case holds NUL bytes; its length is counted up to the final "\n\0".
        auto bytes = [](const char* text) {
            if (text[0] != '\xff') return std::string(text);
            std::size_t n = 2;
            while (!(text[n] == '\n' && text[n + 1] == '\0' && text[n + 2] == '\0')) n += 2;
            return std::string(text, n + 2);
        };
        if (c.cfg) test::WriteFileBytes(cfg, bytes(c.cfg));
        if (c.localCfg) test::WriteFileBytes(prgDir.File(L"Corvex.cfg"), c.localCfg);
        EXPECT_EQ(ReadIconDesign(c.args, cfg, prgDir.Path() + L"\\"), c.expected);
    }
}

}  // namespace

// The glyphs the list editors, the task picker, the shortcut dialog and the password entry ask
// for are in the built-in set: each draws a picture of several colours where it stood empty.
TEST(BuiltinIcons, TheGlyphsTheFormsAskForAreDrawn) {
    for (const wchar_t* name : {L"list-add", L"list-rem", L"list-edit", L"list-new", L"list-repl", L"list-delete",
                                L"run", L"sched-del", L"sched-edit", L"gear-blue", L"bulb", L"clip-paste-l"}) {
        SCOPED_TRACE(test::Narrow(name));
        ASSERT_FALSE(BuiltinIconSvg(name).empty());
        const std::vector<std::uint32_t> argb = svg::Document::Parse(BuiltinIconSvg(name)).Render(24, 24).argb;
        std::vector<std::uint32_t> opaque;
        for (std::uint32_t pixel : argb)
            if ((pixel >> 24) == 0xFF) opaque.push_back(pixel);
        std::sort(opaque.begin(), opaque.end());
        opaque.erase(std::unique(opaque.begin(), opaque.end()), opaque.end());
        EXPECT_GE(opaque.size(), 3u);
        // Neither a blank nor a filled square: some pixels stay transparent.
        EXPECT_LT(std::count_if(argb.begin(), argb.end(), [](std::uint32_t p) { return (p >> 24) == 0xFF; }),
                  24 * 24);
    }
}
