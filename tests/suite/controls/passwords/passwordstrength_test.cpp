// The password quality as a table of passwords, scores and qualities.
#include <gtest/gtest.h>

#include <string>

#include "suite/controls/passwords/PasswordStrength.h"

namespace {

TEST(PasswordStrength, ScoresAndQualities) {
    struct Case {
        std::wstring pwd;
        int score;
        int quality;
    };
    const Case cases[] = {
        {L"", 0, 0},
        {L"     ", 0, 0},
        {L"a", 3, 2},
        {L"ab", 4, 3},  // two letters in a row of one class
        {L"aaaaaaaa", 0, 0},
        {L"abcdefgh", 0, 0},
        {L"12345678", 0, 0},
        {L"Aa1!", 48, 38},
        {L"Aa", 10, 9},  // the same letter in two cases is no repeat
        {L"\u0141", 10, 9},  // a letter outside ASCII is a symbol
        {L"a b", 4, 3},      // blanks do not count
    };
    for (const Case& c : cases) {
        const TPasswordAnalysis a = AnalysePassword(c.pwd);
        EXPECT_EQ(PasswordScore(a), c.score) << testing::PrintToString(c.pwd.size());
        EXPECT_EQ(RatePasswordAnalysis(a), c.quality) << testing::PrintToString(c.pwd.size());
        EXPECT_EQ(PasswordQuality(c.pwd), c.quality);
    }
}

TEST(PasswordStrength, SequencesCountInAnyCaseAndDirection) {
    for (const wchar_t* pwd : {L"xAbCx", L"xcbax", L"xCBAx", L"9870", L"x#@!x"}) {
        const TPasswordAnalysis a = AnalysePassword(pwd);
        EXPECT_EQ(a.SeqLetters + a.SeqNumbers + a.SeqSymbols, 1) << testing::PrintToString(std::wstring(pwd).size());
    }
    EXPECT_EQ(AnalysePassword(L"abcabc").SeqLetters, 1);  // a triple counts once
}

TEST(PasswordStrength, QualityFormulaPoints) {
    struct Point {
        int score;
        int quality;
    };
    for (const Point p : {Point{2, 1}, Point{70, 50}, Point{227, 90}, Point{420, 98}, Point{421, 99}, Point{500, 99}}) {
        // An analysis whose score is exactly p.score: 4 x CharCount minus LettersOnly.
        TPasswordAnalysis direct;
        direct.CharCount = p.score;
        direct.LettersOnly = 3 * p.score;
        EXPECT_EQ(PasswordScore(direct), p.score);
        EXPECT_EQ(RatePasswordAnalysis(direct), p.quality) << p.score;
    }
}

}  // namespace
