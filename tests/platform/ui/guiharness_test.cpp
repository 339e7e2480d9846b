// The GUI harness itself: a dialog that nobody closes is closed by the watchdog and fails the
// test instead of hanging the run; the failure says where and what stayed open.
#include <windows.h>
#include <zlib.h>

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/windows/Form.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace {

// The driver gets a limit of 500 and a step that does nothing, so the modal loop can only end
// through the watchdog. The test passes when exactly one non-fatal failure mentioning the watchdog
// is raised, and the dialog still returns a normal result to its caller.
TEST(GuiHarness, WatchdogClosesAStuckDialogAndFailsTheTest) {
    ui::App().Initialize();
    ui::Form form({.caption = L"Stuck", .clientWidth = 200, .clientHeight = 80});
    int result = -1;
    // Declared outside the macro's block, because the driver is gone by the time the values are
    // checked.
    bool timedOut = false;
    EXPECT_NONFATAL_FAILURE(
        {
            test::DialogDriver driver(500);
            driver.Then([](HWND) {});  // looks at the dialog and leaves it open
            result = form.ShowModal();
            timedOut = driver.TimedOut();
        },
        "watchdog");
    EXPECT_TRUE(timedOut);
    EXPECT_EQ(result, 2);  // closed like the close box does
    // A failure the test expects leaves no picture behind.
    EXPECT_FALSE(test::FileExists(test::BinaryDir() +
                                  L"\\gui-failures\\GuiHarness.WatchdogClosesAStuckDialogAndFailsTheTest.png"));
}

// The failures a driver reports, caught as EXPECT_NONFATAL_FAILURE catches them.
std::vector<testing::TestPartResult> DriverFailures(const std::function<void()>& body) {
    testing::TestPartResultArray results;
    {
        // The inner scope matters: body and any driver in it finish while failures are
        // intercepted, and the normal reporter is back before the caller makes its own checks.
        testing::ScopedFakeTestPartResultReporter reporter(testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                                                           &results);
        body();
    }
    std::vector<testing::TestPartResult> failures;
    // Copied out because results is local and ends with this function.
    for (int i = 0; i < results.size(); ++i) failures.push_back(results.GetTestPartResult(i));
    return failures;
}

TEST(GuiHarness, AStuckDialogIsNamedWithTheTestsOwnLine) {
    ui::App().Initialize();
    ui::Form form({.caption = L"Stuck here", .clientWidth = 300, .clientHeight = 80});
    int driverLine = 0;
    const auto failures = DriverFailures([&] {
        // Must stay directly above the construction of the driver, since the + 1 means the very
        // next line. Anything inserted between them makes the line check fail.
        driverLine = __LINE__ + 1;
        test::DialogDriver driver(500);
        driver.Then([](HWND dialog) {  // adds a text and leaves the dialog open
            // This child text exists only to be found in the failure message, next to the dialog's
            // caption.
            CreateWindowExW(0, L"STATIC", L"Waiting for an answer", WS_CHILD | WS_VISIBLE, 8, 8, 280, 20, dialog, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
        });
        form.ShowModal();
    });
    // Stops the test unless there is exactly one failure, because the checks below index element
    // 0.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_THAT(failures[0].file_name(), testing::HasSubstr("guiharness_test.cpp"));
    EXPECT_EQ(failures[0].line_number(), driverLine);
    EXPECT_THAT(failures[0].message(), testing::HasSubstr("\"Stuck here\""));
    EXPECT_THAT(failures[0].message(), testing::HasSubstr("\"Waiting for an answer\""));
}

TEST(GuiHarness, AStepThatNeverRunsIsNamedWithItsLine) {
    int stepLine = 0;
    const auto failures = DriverFailures([&] {
        test::DialogDriver driver(500);
        // The same adjacency rule: the call to Then has to be on the line right after this one.
        stepLine = __LINE__ + 1;
        driver.Then([](HWND) {});
    });
    // No dialog is ever shown, so the queued step is still pending when the driver goes out of
    // scope at the end of the lambda.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_THAT(failures[0].file_name(), testing::HasSubstr("guiharness_test.cpp"));
    EXPECT_EQ(failures[0].line_number(), stepLine);
    EXPECT_THAT(failures[0].message(), testing::HasSubstr("never ran"));
}

// Big-endian 32-bit number at `at`.
unsigned Number(const std::string& bytes, std::size_t at) {
    unsigned n = 0;
    // The cast to unsigned char prevents sign extension: a byte such as 0x89 would otherwise set
    // all the higher bits. The bytes 00 00 01 2C give 1 * 256 + 44 = 300. The caller must make
    // sure that four bytes exist from at onwards.
    for (std::size_t i = 0; i < 4; ++i) n = (n << 8) | static_cast<unsigned char>(bytes[at + i]);
    return n;
}

TEST(GuiHarness, ScreenshotsArePngPicturesOfTheDisplay) {
    ui::App().Initialize();
    ui::Form form({.caption = L"Colour", .clientWidth = 120, .clientHeight = 120});
    form.Show();
    HWND swatch = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, 10, 10, 100, 100, form.Handle(),
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(swatch, nullptr);
    // Lets the form and the swatch paint before the display is read.
    test::PumpMessages();
    test::TempDir dir;
    const std::wstring file = dir.File(L"display.png");
    RECT at{};
    GetWindowRect(swatch, &at);
    // The middle of the 100 by 100 swatch, in screen coordinates. They serve as picture
    // coordinates below, so the swatch has to lie on the primary display.
    const int x = at.left + 50, y = at.top + 50;
    HDC screen = GetDC(nullptr);
    // Read while the form is still up and just before the capture, so both see the same display.
    const COLORREF shown = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    ASSERT_TRUE(test::SaveScreenshot(file));
    form.Close();
    test::PumpMessages();

    const std::string png = test::ReadFileBytes(file);
    // 33 bytes are the 8 byte signature plus the IHDR chunk: 4 length, 4 type, 13 data and 4
    // checksum.
    ASSERT_GT(png.size(), 33u);
    ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    ASSERT_EQ(png.substr(12, 4), "IHDR");
    // Chunk data starts after signature, length and type, at 8 + 4 + 4 = 16. Width comes first,
    // height 4 bytes later.
    const unsigned width = Number(png, 16), height = Number(png, 20);
    EXPECT_EQ(width, static_cast<unsigned>(GetSystemMetrics(SM_CXSCREEN)));
    EXPECT_EQ(height, static_cast<unsigned>(GetSystemMetrics(SM_CYSCREEN)));
    // One IDAT chunk after IHDR: its rows are a filter byte, then RGB.
    const std::size_t idat = 8 + 25;
    // A chunk begins with its length, so the type is at idat + 4 and the compressed data at idat +
    // 8.
    ASSERT_EQ(png.substr(idat + 4, 4), "IDAT");
    const unsigned packed = Number(png, idat);
    std::string rows(static_cast<std::size_t>(height) * (width * 3 + 1), '\0');
    // In and out value for uncompress: the room available before the call, the bytes written after
    // it. A picture of 1920 by 1080 needs 1080 * 5761 = 6221880 bytes.
    uLongf size = static_cast<uLongf>(rows.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(rows.data()), &size, reinterpret_cast<const Bytef*>(png.data() + idat + 8), packed),
              Z_OK);
    ASSERT_EQ(size, rows.size());
    // The swatch's pixel as the display showed it.
    const std::size_t pixel = static_cast<std::size_t>(y) * (width * 3 + 1) + 1 + static_cast<std::size_t>(x) * 3;
    EXPECT_EQ(rows.substr(pixel, 3), std::string({static_cast<char>(GetRValue(shown)), static_cast<char>(GetGValue(shown)),
                                                  static_cast<char>(GetBValue(shown))}));
    // Guards against a picture that is stored without real compression.
    EXPECT_LT(png.size(), 1000000u);
}

TEST(GuiHarness, AStepThatNeverRunsFailsTheTest) {
    // The driver is destroyed at the end of the inner block, still within the macro, so its report
    // of the pending step is caught as the expected failure.
    EXPECT_NONFATAL_FAILURE(
        {
            test::DialogDriver driver(500);
            driver.Then([](HWND) {});
        },
        "never ran");
}

}  // namespace
