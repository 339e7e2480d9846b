// Text printing: line heights, the page header, wrapping at blanks, backslashes and braces or
// by characters, page breaks, the selection's lines, a usable width too small to wrap, and the
// same pages drawn onto a memory device context.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/win32/Handles.h"
#include "suite/controls/viewer/PrinterSettingsIni.h"
#include "suite/controls/viewer/TextPrint.h"
#include "tests/support/TestSupport.h"

namespace {

struct Op {
    char kind;  // 'T' text, 'R' rule, 'P' new page
    int x, y;
    // For a rule this holds the right end x2 as decimal digits, as x only has room for the left
    // end.
    std::wstring text;
    bool bold;
};

// Every character 20 units wide.
class RecordingSurface : public TPrintSurface {
public:
    // The width ignores bold, so the expected line breaks can be counted in characters.
    int TextWidth(const std::wstring& text) override { return 20 * static_cast<int>(text.size()); }
    void TextAt(int x, int y, const std::wstring& text) override { ops.push_back({'T', x, y, text, bold_}); }
    // Leaves no entry in ops; the state shows up only in what is drawn afterwards. The tests'
    // indexes into ops rely on that.
    void SetBold(bool bold) override { bold_ = bold; }
    void Rule(int x1, int x2, int y) override { ops.push_back({'R', x1, y, std::to_wstring(x2), bold_}); }
    void NewPage() override { ops.push_back({'P', 0, 0, L"", bold_}); }

    // The texts printed at the left margin below the header, in order.
    std::vector<Op> Body() const {
        std::vector<Op> body;
        // Tells header and body apart by weight alone: this works as long as the header is drawn
        // bold and the lines are not.
        for (const Op& op : ops)
            if (op.kind == 'T' && !op.bold) body.push_back(op);
        return body;
    }
    std::vector<Op> ops;

private:
    bool bold_ = false;
};

TPrintJob DefaultJob() {
    // Page size, margins and font stay at the defaults of TPrintJob, and the positions expected in
    // the tests below are worked out from them.
    TPrintJob job;
    job.title = L"Backup log";
    job.fileName = L"C:\\Logs\\backup.log";
    return job;  // margins 200, 150, 100, 150; page 2000 x 2900; usable width 1700 = 85 characters
}

TEST(TextPrint, LineHeightIsTheFontSizeTimes353HundredthsRoundedHalfToEven) {
    const struct {
        int size, height;
    } cases[] = {{10, 35}, {8, 28}, {12, 42}, {6, 21}, {20, 71}, {50, 176}, {150, 530}, {0, 0}, {-2, -7}};
    // The halves show the rounding: 50 gives 176.5 and goes down to 176, while 150 gives 529.5 and
    // goes up to 530, the even neighbour each time.
    for (const auto& c : cases) EXPECT_EQ(PrintLineHeight(c.size), c.height) << c.size;
}

TEST(TextPrint, HeaderOfTheFirstPageAndLinesThirtyEightUnitsApart) {
    RecordingSurface surface;
    EXPECT_EQ(PrintTextLines(surface, DefaultJob(), {L"first", L"second"}), 1);
    // Title, page number, file name, rule and two lines. The assertion has to stop the test here,
    // because the indexes below would otherwise run past the end.
    ASSERT_EQ(surface.ops.size(), 6u);
    const Op& title = surface.ops[0];
    EXPECT_EQ(title.text, L"Backup log");
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(title.x, 200);
    EXPECT_EQ(title.y, 150);
    EXPECT_EQ(surface.ops[1].text, L"Page: 1");
    EXPECT_EQ(surface.ops[1].x, 1900 - 7 * 20);  // right-aligned to the right margin
    EXPECT_EQ(surface.ops[1].y, 150);
    EXPECT_EQ(surface.ops[2].text, L"File: C:\\Logs\\backup.log");
    EXPECT_EQ(surface.ops[2].y, 188);
    EXPECT_EQ(surface.ops[3].kind, 'R');
    // Each header row takes 38 units, the line height 35 plus 3: 150, 188, then the rule at 226.
    EXPECT_EQ(surface.ops[3].y, 226);
    EXPECT_EQ(surface.ops[3].text, L"1900");
    // The first line 2 mm below the rule, the next 35 + 3 units further.
    EXPECT_EQ(surface.ops[4].text, L"first");
    EXPECT_FALSE(surface.ops[4].bold);
    EXPECT_EQ(surface.ops[4].y, 246);
    EXPECT_EQ(surface.ops[5].y, 284);
}

TEST(TextPrint, WrappingTable) {
    const std::wstring a84(84, L'a');
    const struct {
        const char* name;
        std::wstring line;
        std::vector<std::wstring> printed;
    } cases[] = {
        {"fits", std::wstring(84, L'x'), {std::wstring(84, L'x')}},
        {"one character too wide, no break", std::wstring(85, L'x'),
         {std::wstring(84, L'x'), L"* x"}},
        {"cut by characters", std::wstring(200, L'y'),
         {std::wstring(84, L'y'), L"* " + std::wstring(82, L'y'), L"* " + std::wstring(34, L'y')}},
        {"sentence broken after a blank", std::wstring(50, L'w') + L" " + std::wstring(50, L'v'),
         {std::wstring(50, L'w') + L" ", L"* " + std::wstring(50, L'v')}},
        {"path broken after a backslash",
         L"C:\\" + std::wstring(40, L'p') + L"\\" + std::wstring(39, L'q') + L"\\file.txt",
         {L"C:\\" + std::wstring(40, L'p') + L"\\" + std::wstring(39, L'q') + L"\\", L"* file.txt"}},
        {"brace ends a token", L"{" + std::wstring(60, L'k') + L"}" + std::wstring(30, L'm'),
         {L"{" + std::wstring(60, L'k') + L"}", L"* " + std::wstring(30, L'm')}},
        {"token wider than the line is cut", a84 + a84 + L" z",
         {a84, L"* " + std::wstring(82, L'a'), L"* aa z"}},
        {"empty line", L"", {L""}},
    };
    // A line has to be narrower than the 1700 units, so 84 characters fit and 85 do not.
    // Continuations spend two characters on the "* " prefix: 200 characters come out as 84, 82 and
    // 34. A break keeps its blank, backslash or brace on the upper line; the path's first part is
    // exactly 84 long. An empty line still prints an empty text.
    for (const auto& c : cases) {
        RecordingSurface surface;
        PrintTextLines(surface, DefaultJob(), {c.line});
        std::vector<std::wstring> printed;
        for (const Op& op : surface.Body()) printed.push_back(op.text);
        EXPECT_EQ(printed, c.printed) << c.name;
    }
}

TEST(TextPrint, ContinuationLinesFollowEachOther) {
    RecordingSurface surface;
    PrintTextLines(surface, DefaultJob(), {std::wstring(200, L'y'), L"next"});
    const auto body = surface.Body();
    ASSERT_EQ(body.size(), 4u);
    for (size_t i = 0; i < body.size(); ++i) {
        EXPECT_EQ(body[i].x, 200);
        EXPECT_EQ(body[i].y, 246 + 38 * static_cast<int>(i));
    }
}

TEST(TextPrint, PagesBreakAtTheBottomMarginWithTheHeaderRepeated) {
    std::vector<std::wstring> lines;
    for (int i = 1; i <= 140; ++i) lines.push_back(L"line " + std::to_wstring(i));
    RecordingSurface surface;
    // 246 + 38 k stays below 2900 - 150 for k up to 65: 66 lines a page.
    EXPECT_EQ(PrintTextLines(surface, DefaultJob(), lines), 3);
    int pages = 1;
    std::vector<std::wstring> pageNumbers;
    // Points into surface.ops, which must not grow during the loop.
    const Op* previous = nullptr;
    for (const Op& op : surface.ops) {
        if (op.kind == 'P') {
            ++pages;
            EXPECT_EQ(previous->text, L"line " + std::to_wstring(66 * (pages - 1)));
        }
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        if (op.kind == 'T' && op.bold && op.text.rfind(L"Page: ", 0) == 0) {
            pageNumbers.push_back(op.text);
            EXPECT_EQ(op.y, 150);
        }
        if (op.kind == 'T' && !op.bold && previous && previous->kind == 'R') {
            EXPECT_EQ(op.y, previous->y + 20);
        }
        previous = &op;
    }
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(pageNumbers, (std::vector<std::wstring>{L"Page: 1", L"Page: 2", L"Page: 3"}));
}

TEST(TextPrint, AWidthTooSmallToWrapIsRefusedAndStillEnds) {
    TPrintJob job = DefaultJob();
    // The prefix and one character take 3 * 20 = 60 units, and a line has to stay below the usable
    // width.
    job.settings.Margins = {1000, 150, 940, 150};  // usable width 60: "* " and one character do not fit
    RecordingSurface surface;
    EXPECT_FALSE(CanPrintJob(surface, job));
    job.settings.Margins = {1000, 150, 900, 150};  // 100: they do
    EXPECT_TRUE(CanPrintJob(surface, job));
    job.settings.Margins = {1000, 150, 970, 150};  // 30: not even "* " fits
    // Printing without asking CanPrintJob first must still finish, so each printed line uses up at
    // least one character even when it is too wide: "* b" takes 60 units of 30.
    PrintTextLines(surface, job, {L"abc"});  // ends: one character a line
    std::vector<std::wstring> printed;
    for (const Op& op : surface.Body()) printed.push_back(op.text);
    EXPECT_EQ(printed, (std::vector<std::wstring>{L"a", L"* b", L"* c"}));
    job = DefaultJob();
    // A font size of 0 gives a line height of 0.
    job.settings.FontSize = 0;
    EXPECT_FALSE(CanPrintJob(surface, job));
}

TEST(TextPrint, LongFileNamesAreShortenedInTheHeader) {
    TPrintJob job = DefaultJob();
    // 105 characters, 111 with "File: " in front, which would be 2220 units wide. The end of the
    // path has to survive the shortening.
    job.fileName = L"C:\\" + std::wstring(60, L'd') + L"\\" + std::wstring(30, L'e') + L"\\backup.log";
    RecordingSurface surface;
    PrintTextLines(surface, job, {L"x"});
    const std::wstring& file = surface.ops[2].text;
    EXPECT_EQ(file.rfind(L"File: ", 0), 0u);
    EXPECT_LE(file.size(), 80u);
    EXPECT_NE(file.find(L"backup.log"), std::wstring::npos);
}

TEST(TextPrint, DrawsOntoAMemoryDeviceContext) {
    w32::WindowDC screen(nullptr);
    w32::MemoryDC dc(screen.Get());
    // Made from the screen DC, because a fresh memory DC holds a monochrome bitmap and a
    // compatible one would be monochrome too.
    w32::Bitmap bitmap(CreateCompatibleBitmap(screen.Get(), 2000, 600));
    ASSERT_TRUE(bitmap);
    // Declared after the bitmap so that it goes first: GDI does not delete a bitmap that is still
    // selected into a DC.
    w32::SelectObjectScope select(dc.Get(), bitmap.Get());
    const RECT all{0, 0, 2000, 600};
    FillRect(dc.Get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    TPrintJob job = DefaultJob();
    job.pageHeight = 600;  // units of the memory DC: one pixel each
    TGdiPrintSurface surface(dc.Get(), job.settings);
    // A fixed-pitch face, whether or not "Courier New" is installed.
    EXPECT_EQ(surface.TextWidth(L"iiii"), surface.TextWidth(L"WWWW"));
    EXPECT_GT(surface.TextWidth(L"W"), 0);
    int newPages = 0;
    // Only counts; the bitmap is not cleared here between pages. The first page does not call it,
    // so three pages give two calls.
    surface.OnNewPage = [&] { ++newPages; };
    ASSERT_TRUE(CanPrintJob(surface, job));
    std::vector<std::wstring> lines(18, std::wstring(30, L'#'));
    EXPECT_EQ(PrintTextLines(surface, job, lines), 3);  // (450 - 246) / 38 + 1 = 6 lines a page
    EXPECT_EQ(newPages, 2);
    // The rule of the last page lies on row 226 across the usable width.
    EXPECT_EQ(GetPixel(dc.Get(), 1000, 226), RGB(0, 0, 0));
    // Row 240 lies between the rule at 226 and the first line at 246, so it has to stay white.
    EXPECT_EQ(GetPixel(dc.Get(), 1000, 240), RGB(255, 255, 255));
    bool ink = false;
    // Searches the 35 rows of the first line from the left margin on, and stops at the first fully
    // black pixel.
    for (int x = 200; x < 600 && !ink; ++x)
        for (int y = 246; y < 281 && !ink; ++y) ink = GetPixel(dc.Get(), x, y) == RGB(0, 0, 0);
    EXPECT_TRUE(ink);
}

TEST(PrinterSettingsIni, KeysDefaultsAndOrientation) {
    test::TempDir dir;
    const std::wstring ini = dir.File(L"Quilmar.ini");
    test::WriteFileBytes(ini, "[Printer]\r\nPrinter=Office\r\nTopMargin=100\r\nLeftMargin=250\r\nFontName=Lucida "
                              "Console\r\nFontSize=12\r\nFontStyle=3\r\nOrientation=1\r\n[Other]\r\nOrientation=2\r\n");
    TPrinterSettings s = LoadPrinterSettings(ini, L"Printer");
    // Loading also records the path for ViewSettingsIniName(), which is shared state: each later
    // load replaces it, even with an empty path.
    EXPECT_EQ(ViewSettingsIniName(), ini);
    EXPECT_EQ(s.PrtName, L"Office");
    EXPECT_EQ(s.Margins.top, 100);
    EXPECT_EQ(s.Margins.left, 250);
    // RightMargin and BottomMargin are not in the file, so these two are defaults.
    EXPECT_EQ(s.Margins.right, 100);
    EXPECT_EQ(s.Margins.bottom, 150);
    EXPECT_EQ(s.FontName, L"Lucida Console");
    EXPECT_EQ(s.FontSize, 12);
    EXPECT_EQ(s.FontStyle, 3);
    EXPECT_EQ(s.Orientation, 1);
    // The 2 stored under [Other] comes back as 0, whereas the 1 above is kept.
    EXPECT_EQ(LoadPrinterSettings(ini, L"Other").Orientation, 0);
    // An empty section name gives the defaults although the file exists, and the path is recorded
    // all the same.
    s = LoadPrinterSettings(ini, L"");
    EXPECT_EQ(s.PrtName, L"");
    EXPECT_EQ(s.Margins.left, 200);
    EXPECT_EQ(s.FontName, L"Courier New");
    EXPECT_EQ(ViewSettingsIniName(), ini);
    EXPECT_EQ(LoadPrinterSettings(L"", L"Printer").FontSize, 10);
    EXPECT_EQ(ViewSettingsIniName(), L"");
    EXPECT_EQ(LoadPrinterSettings(dir.File(L"missing.ini"), L"Printer").Margins.top, 150);
}

TEST(PrinterSettingsIni, NoPrinterUnderTheTestPrefix) {
    // The viewer disables printing when this is empty; the test machine has no printer.
    EXPECT_EQ(ResolvePrinterName(L"Office"), ResolvePrinterName(L""));
}

}  // namespace
