// How the confirmation dialog shortens a cell's text to its column: characters go from the end
// until the rest and "..." fit, the first three always stay, short texts stay whole.
#include <gtest/gtest.h>

#include <string>

#include "programs/hendra/dialogs/ConfirmFilesView.h"

namespace {

// Ten pixels per character.
int Measure(const std::wstring& text) { return static_cast<int>(text.size()) * 10; }

TEST(ConfirmFilesView, FitTextCutsFromTheEndKeepingThreeCharacters) {
    struct Case {
        const wchar_t* text;
        int width;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {L"holiday.jpg", 110, L"holiday.jpg"},  // fits exactly
        {L"holiday.jpg", 109, L"holiday..."},
        {L"holiday.jpg", 100, L"holiday..."},
        {L"holiday.jpg", 99, L"holida..."},
        {L"holiday.jpg", 60, L"hol..."},
        {L"holiday.jpg", 10, L"hol..."},   // never fewer than three characters
        {L"holiday.jpg", -5, L"hol..."},   // a column narrower than its margin
        {L"abcd", 30, L"abc..."},
        {L"abc", 0, L"abc"},               // up to three characters stay whole
        {L"", 0, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitText(c.text, c.width, Measure), c.shown) << std::string(c.text, c.text + wcslen(c.text)) << " "
                                                             << c.width;
}

}  // namespace
