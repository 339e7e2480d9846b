// Kalvo's window in German, in this process against the in-memory Task Scheduler (the program
// itself needs a running scheduler service to keep its window): no text of it is still its
// English original.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/i18n/Translate.h"
#include "programs/kalvo/KalvoMain.h"
#include "tests/programs/german/GermanTexts.h"
#include "tests/programs/kalvo/KalvoWindowFixture.h"
#include "tests/support/Gui.h"

namespace {

using KalvoGerman = KalvoWindowFixture;

TEST_F(KalvoGerman, TheWindowShowsNoEnglishOriginal) {
    i18n::SetLocaleFolder(test::BinaryDir() + L"\\bin\\locale");
    i18n::UseLanguage(L"de");
    const auto english = german_test::EnglishWithGerman();
    std::vector<std::wstring> shown;
    {
        THauptForm form({L"/ini:" + settings});
        test::DialogDriver driver;
        driver.Then([&](HWND window) {
            shown = german_test::ShownTexts(window);
            form.Close();
        });
        form.ShowModal();
    }
    i18n::UseLanguage(L"");
    EXPECT_GT(shown.size(), 10u);
    for (const std::wstring& text : shown)
        if (auto it = english.find(text); it != english.end())
            ADD_FAILURE() << "shows the English \"" << test::Narrow(text) << "\" (German: \"" << test::Narrow(it->second) << "\")";
    EXPECT_NE(std::find(shown.begin(), shown.end(), L"Anzahl der Zyklen:"), shown.end());
}

}  // namespace
