/*
 * Rates a password in three steps that share no state: AnalysePassword counts features into a
 * TPasswordAnalysis, PasswordScore weighs them into a clamped score, and RatePasswordAnalysis
 * bends that score into the quality. PasswordQuality chains them. Spaces are dropped first, so
 * they add nothing, and letters outside A-Z and a-z count as symbols.
 */
#include "suite/controls/passwords/PasswordStrength.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsUpper(wchar_t c) { return c >= L'A' && c <= L'Z'; }
bool IsLower(wchar_t c) { return c >= L'a' && c <= L'z'; }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Triples of `sequence` found forwards or backwards in `s`, each counted once.
int CountTriples(const std::wstring& s, const std::wstring& sequence) {
    int count = 0;
    // Adding 3 on the left avoids unsigned wraparound for a short sequence. "abcd" gives 2 (abc,
    // bcd) and "cba" gives 1; sequences do not wrap, so "890" gives 0.
    for (size_t i = 0; i + 3 <= sequence.size(); ++i) {
        std::wstring triple = sequence.substr(i, 3);
        const std::wstring reversed(triple.rbegin(), triple.rend());
        if (s.find(triple) != std::wstring::npos || s.find(reversed) != std::wstring::npos) ++count;
    }
    return count;
}

}  // namespace

TPasswordAnalysis AnalysePassword(const std::wstring& Pwd) {
    std::wstring s;
    for (wchar_t c : Pwd)
        if (c != L' ') s += c;
    const int n = static_cast<int>(s.size());
    TPasswordAnalysis a;
    a.CharCount = n;
    // Positions count from 1, so -1 can never look like the position before the first character.
    // "ABC" gives ConsecUpper 2.
    int lastUpper = -1, lastLower = -1, lastDigit = -1;
    for (int i = 1; i <= n; ++i) {
        const wchar_t c = s[static_cast<size_t>(i - 1)];
        if (IsUpper(c)) {
            if (lastUpper == i - 1) ++a.ConsecUpper;
            lastUpper = i;
            ++a.UpperCount;
        } else if (IsLower(c)) {
            if (lastLower == i - 1) ++a.ConsecLower;
            lastLower = i;
            ++a.LowerCount;
        } else if (IsDigit(c)) {
            // Only digits and symbols earn the middle count, and not at either end: "1a2b3" gives
            // 1.
            if (i > 1 && i < n) ++a.MiddleCount;
            if (lastDigit == i - 1) ++a.ConsecNumber;
            lastDigit = i;
            ++a.NumberCount;
        } else {
            if (i > 1 && i < n) ++a.MiddleCount;
            ++a.SymbolCount;
        }
        bool repeated = false;
        for (int j = 1; j <= n; ++j) {
            if (j != i && s[static_cast<size_t>(j - 1)] == c) {
                repeated = true;
                a.RepeatIncrement += static_cast<double>(n) / std::abs(j - i);
            }
        }
        // The running sum is divided and rounded up at each repeated character, so earlier shares
        // are scaled again and the order matters. For "aa" it goes 2, then 2 + 2 = 4, where
        // UniqueCount is 0 and the division is left out.
        if (repeated) {
            ++a.RepeatCount;
            a.UniqueCount = n - a.RepeatCount;
            a.RepeatIncrement = a.UniqueCount != 0 ? std::ceil(a.RepeatIncrement / a.UniqueCount)
                                                   : std::ceil(a.RepeatIncrement);
        }
    }
    std::wstring lower = s;
    for (wchar_t& c : lower)
        if (IsUpper(c)) c = static_cast<wchar_t>(c - L'A' + L'a');
    a.SeqLetters = CountTriples(lower, L"abcdefghijklmnopqrstuvwxyz");
    a.SeqNumbers = CountTriples(lower, L"0123456789");
    a.SeqSymbols = CountTriples(lower, L"!@#$%^&+-/*=?()[]{}~");
    const int letters = a.UpperCount + a.LowerCount;
    if (letters > 0 && a.SymbolCount == 0 && a.NumberCount == 0) a.LettersOnly = n;
    if (letters == 0 && a.SymbolCount == 0 && a.NumberCount > 0) a.NumbersOnly = n;
    a.Requirements = (n >= 8) + (a.UpperCount >= 1) + (a.LowerCount >= 1) + (a.NumberCount >= 1) + (a.SymbolCount >= 1);
    return a;
}

// "Ab1!" gets 16 for length, 6 + 6 for mixed case, 4 for the digit, 6 for the symbol, 2 for the
// middle digit and 8 for four requirements: 48. "abc" gets 12 - 3 - 4 - 3 = 2.
int PasswordScore(const TPasswordAnalysis& a) {
    const int n = a.CharCount;
    int score = 4 * n;
    if (a.UpperCount > 0 && a.UpperCount < n) score += 2 * (n - a.UpperCount);
    if (a.LowerCount > 0 && a.LowerCount < n) score += 2 * (n - a.LowerCount);
    if (a.NumberCount > 0 && a.NumberCount < n) score += 4 * a.NumberCount;
    score += 6 * a.SymbolCount;
    if (a.NumbersOnly == 0) score += 2 * a.MiddleCount;
    if (a.Requirements > 3) score += 2 * a.Requirements;
    score -= a.LettersOnly + a.NumbersOnly + static_cast<int>(std::trunc(a.RepeatIncrement));
    score -= 2 * (a.ConsecUpper + a.ConsecLower + a.ConsecNumber);
    score -= 3 * (a.SeqLetters + a.SeqNumbers + a.SeqSymbols);
    return std::clamp(score, 0, 500);
}

// The curve flattens as the score grows: 48 gives 38, 100 gives 63 and 500 gives 99. Score 0 comes
// out just below zero, hence the lower bound.
int RatePasswordAnalysis(const TPasswordAnalysis& Analysis) {
    const double score = PasswordScore(Analysis);
    // nearbyint rounds half to even in the default rounding mode.
    const int quality = static_cast<int>(std::nearbyint(100.0 * (1.0 - std::exp(-score / 100.0) / 0.993)));
    return std::max(quality, 0);
}

int PasswordQuality(const std::wstring& Pwd) { return RatePasswordAnalysis(AnalysePassword(Pwd)); }
