/*
 * Checks the suite's string helpers against fixed inputs and, for the reading functions, against
 * thousands of generated ones. Those functions take the text by reference, return its first item
 * and remove that item with its separator, so successive calls in a test depend on each other and
 * the remaining text is checked as well. Positions count from 1, and 0 means not found.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "suite/core/text/StringUtils.h"
#include "tests/support/TestSupport.h"

namespace {

using test::Narrow;

TEST(StringUtils, MechanicalRoutines) {
    EXPECT_EQ(TextPos(L"\u00c4B", L"xx\u00e4b"), 3);
    EXPECT_EQ(TextPos(L"cd", L"abCD"), 3);
    EXPECT_EQ(TextPos(L"x", L"abc"), 0);
    EXPECT_EQ(TextPos(L"", L"abc"), 0);
    // The search from position 2 skips the first "a" and finds the one at 4. A start behind the
    // end or below 1 gives 0.
    EXPECT_EQ(TextPosEx(L"A", L"abca", 2), 4);
    EXPECT_EQ(TextPosEx(L"a", L"abca", 5), 0);
    EXPECT_EQ(TextPosEx(L"a", L"abca", 0), 0);

    EXPECT_EQ(RemoveChars(L"a-b_c-", L"-_"), L"abc");
    EXPECT_EQ(RemoveChars(L"", L"-"), L"");
    // The sharp s has no single capital here and stays as it is, so the length does not change.
    EXPECT_EQ(ChangeCase(L"Gr\u00fc\u00dfe", tcUpper), L"GR\u00dc\u00dfE");
    EXPECT_EQ(ChangeCase(L"\u00c4b", tcLower), L"\u00e4b");
    EXPECT_EQ(ChangeCase(L"\u00c4b", tcNone), L"\u00c4b");
    // Only spaces go; the tab stays.
    EXPECT_EQ(RemoveSpaces(L" a b\tc "), L"ab\tc");
    EXPECT_EQ(RepeatChar(L'*', 3), L"***");
    EXPECT_EQ(RepeatChar(L'*', 0), L"");
    EXPECT_EQ(RepeatChar(L'-', 255).size(), 255u);
    EXPECT_TRUE(IsEmptyStr(L""));
    EXPECT_FALSE(IsEmptyStr(L" "));
    EXPECT_EQ(ReplaceChar(L"a/b/c", L'/', L'\\'), L"a\\b\\c");
    EXPECT_EQ(RemoveLeadingChar(L"00120", L'0'), L"120");
    EXPECT_EQ(RemoveLeadingChar(L"000", L'0'), L"");
    EXPECT_EQ(RemoveTrailingChar(L"C:\\x\\\\", L'\\'), L"C:\\x");
    EXPECT_EQ(GetFirstItem(L"a;b;c", L';'), L"a");
    EXPECT_EQ(GetFirstItem(L"abc", L';'), L"abc");
    EXPECT_EQ(GetFirstItem(L"", L';'), L"");
}

TEST(StringUtils, ReadNextItemTakesEveryItemThenNothing) {
    std::wstring s = L"a;b;;c";
    std::vector<std::wstring> items;
    // Four items are read five times. The fifth result is empty just like the third, so a caller
    // can recognise the end only by the text having become empty.
    for (int i = 0; i < 5; ++i) items.push_back(ReadNextItem(s, L';'));
    EXPECT_EQ(items, (std::vector<std::wstring>{L"a", L"b", L"", L"c", L""}));
    EXPECT_EQ(s, L"");
}

TEST(StringUtils, ReadNextQuotedItem) {
    struct Case {
        const wchar_t* text;
        wchar_t sep, quote;
        const wchar_t* item;
        const wchar_t* rest;
    };
    // A quote counts only as the first character after leading blanks; inside quotes a doubled one
    // stands for one. Text between the closing quote and the separator is dropped, as "tail " is.
    // Without a closing quote the whole rest, separators included, is the item. Unquoted items
    // keep their trailing blanks.
    const Case cases[] = {
        {L"'a;b' ; c", L';', L'\'', L"a;b", L" c"},
        {L"  c", L';', L'\'', L"c", L""},
        {L"'x''y',z", L',', L'\'', L"x'y", L"z"},
        {L"'',z", L',', L'\'', L"", L"z"},
        {L"'ab,c", L',', L'\'', L"'ab,c", L""},
        {L"'ab'tail ,z", L',', L'\'', L"ab", L"z"},
        {L"plain 'q' , z", L',', L'\'', L"plain 'q' ", L" z"},
        {L"\t\r\n'a'", L',', L'\'', L"a", L""},
        {L",x", L',', L'\'', L"", L"x"},
        {L"   ", L',', L'\'', L"", L""},
        {L"", L',', L'\'', L"", L""},
        {L":BACKUP-DISK:\\Data", L'\\', L':', L"BACKUP-DISK", L"Data"},
    };
    for (const auto& c : cases) {
        std::wstring s = c.text;
        EXPECT_EQ(ReadNextQuotedItem(s, c.sep, c.quote), c.item) << Narrow(c.text);
        EXPECT_EQ(s, c.rest) << Narrow(c.text);
    }
}

TEST(StringUtils, ReadNextIntAndItsErrorFlag) {
    std::wstring s = L"12, 34,x";
    EXPECT_EQ(ReadNextInt(s, L',', -1), 12);
    EXPECT_EQ(ReadNextInt(s, L',', -1), 34);
    bool error = false;
    // The invalid "x" yields the default and raises the flag, but it is still removed from the
    // text.
    EXPECT_EQ(ReadNextIntEx(s, L',', -1, error), -1);
    EXPECT_TRUE(error);
    EXPECT_EQ(s, L"");

    // An empty or blank text gives the default without an error; the flag is never cleared.
    for (std::wstring blank : {std::wstring(), std::wstring(L"  \t")}) {
        bool flag = false;
        EXPECT_EQ(ReadNextIntEx(blank, L',', 7, flag), 7);
        EXPECT_FALSE(flag);
    }
    std::wstring valid = L"5";
    bool sticky = true;
    EXPECT_EQ(ReadNextIntEx(valid, L',', 0, sticky), 5);
    EXPECT_TRUE(sticky);

    // Either character of the set separates. "$1F" is hexadecimal, 1 * 16 + 15 = 31. The long
    // number does not fit a signed 64-bit integer, so it gives the default with the flag set, and
    // the next read continues at 4.
    std::wstring mixed = L"$1F;-3,99999999999999999999;4";
    bool overflow = false;
    EXPECT_EQ(ReadNextIntSet(mixed, L",;", 0, overflow), 31);
    EXPECT_EQ(ReadNextIntSet(mixed, L",;", 0, overflow), -3);
    EXPECT_FALSE(overflow);
    EXPECT_EQ(ReadNextIntSet(mixed, L",;", 0, overflow), 0);
    EXPECT_TRUE(overflow);
    EXPECT_EQ(ReadNextIntSet(mixed, L",;", 0, overflow), 4);
}

TEST(StringUtils, InvalidNumbersAreConsumed) {
    std::wstring s = L"x,1";
    // The limit of 10 turns a read that consumes nothing into a failed comparison instead of an
    // endless loop.
    std::vector<std::int64_t> values;
    while (!s.empty() && values.size() < 10) values.push_back(ReadNextInt(s, L',', -1));
    EXPECT_EQ(values, (std::vector<std::int64_t>{-1, 1}));
}

// Every "while text remains: read" loop must end, whatever the text: each read consumes at
// least one character.
TEST(StringUtils, ReadingLoopsEndOnAnyInput) {
    std::vector<std::wstring> inputs = {L"x,1", L",,,", L"'", L"'a,'b", L"''''", L"a''b,", L"  ,  ", L"\t\r\n",
                                        L"$,-,+", L"1 2,3", L"'x' 'y','", L"--1,$$,0x"};
    // Plus every text of up to five characters from a small alphabet of troublemakers.
    const std::wstring alphabet = L"a1,' $";
    // Each round appends the six characters to every text of the previous length: 6 + 36 + 216 +
    // 1296 + 7776 = 9330 texts.
    std::vector<std::wstring> level = {L""};
    for (int length = 1; length <= 5; ++length) {
        std::vector<std::wstring> next;
        for (const auto& prefix : level)
            for (wchar_t c : alphabet) next.push_back(prefix + c);
        inputs.insert(inputs.end(), next.begin(), next.end());
        level = std::move(next);
    }
    for (const auto& input : inputs) {
        // If each read takes at least one character, size() reads are enough. The extra one lets
        // the loop stop by itself when that rule is broken, and the leftover text then fails the
        // check.
        const size_t limit = input.size() + 1;
        const auto runs = [&](auto read) {
            std::wstring s = input;
            size_t reads = 0;
            while (!s.empty() && reads <= limit) {
                read(s);
                ++reads;
            }
            return s.empty();
        };
        bool error = false;
        EXPECT_TRUE(runs([](std::wstring& s) { ReadNextItem(s, L','); })) << Narrow(input);
        EXPECT_TRUE(runs([](std::wstring& s) { ReadNextQuotedItem(s, L',', L'\''); })) << Narrow(input);
        EXPECT_TRUE(runs([](std::wstring& s) { ReadNextInt(s, L',', 0); })) << Narrow(input);
        EXPECT_TRUE(runs([&](std::wstring& s) { ReadNextIntSet(s, L", ", 0, error); })) << Narrow(input);
        int count = 0;
        // SplitToLines loops internally, so no read limit can be applied from here; the result is
        // ignored and the point is that the call returns.
        SplitToLines(input, L',', L'\'', count);
    }
}

TEST(StringUtils, FindQuotedStr) {
    const std::wstring s = L"x 'ab' y 'c";
    int pos = 1;
    // On success pos moves just behind the closing quote: 'ab' covers 3 to 6, so it becomes 7. On
    // failure it stays where it was.
    EXPECT_EQ(FindQuotedStr(s, L'\'', pos), L"'ab'");
    EXPECT_EQ(pos, 7);
    EXPECT_EQ(FindQuotedStr(s, L'\'', pos), L"");
    EXPECT_EQ(pos, 7);

    pos = 1;
    EXPECT_EQ(FindQuotedStr(L"%a%b%c%", L'%', pos), L"%a%");
    // The search resumes at 4, so the percent sign that closed "%a%" is not reused as an opening
    // one, and "b" is passed over.
    EXPECT_EQ(FindQuotedStr(L"%a%b%c%", L'%', pos), L"%c%");
    EXPECT_EQ(pos, 8);
    EXPECT_EQ(FindQuotedStr(L"%a%b%c%", L'%', pos), L"");
}

TEST(StringUtils, SplitToLines) {
    struct Case {
        const wchar_t* text;
        const wchar_t* lines;
        int count;
    };
    // The count is not simply the number of lines: the empty first item of ",a" adds a line break
    // but is not counted, while the empty middle item of "a,,b" is.
    const Case cases[] = {
        {L"a,'b,c',d", L"a\r\nb,c\r\nd", 3},
        {L"", L"", 0},
        {L",a", L"\r\na", 1},
        {L"a,,b", L"a\r\n\r\nb", 3},
        {L"'x''y'", L"x'y", 1},
    };
    for (const auto& c : cases) {
        // Starting at -1 shows that the function sets the count itself, even to 0 for an empty
        // text.
        int count = -1;
        EXPECT_EQ(SplitToLines(c.text, L',', L'\'', count), c.lines) << Narrow(c.text);
        EXPECT_EQ(count, c.count) << Narrow(c.text);
    }
}

}  // namespace
