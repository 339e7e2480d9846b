/*
 * Checks how command-line options are read and written. On the reading side a word is matched
 * against a keyword, and a value is cut out of the word in place; on the writing side each option
 * starts with a space, so that options can simply be appended to a command line. The last test
 * joins both sides: it writes a line, splits it with rtl::SplitCommandLine and reads the value
 * back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/text/CommandLine.h"
#include "suite/core/startup/CommandOptions.h"
#include "tests/support/TestSupport.h"

namespace {

// A word matches when it is a beginning of the keyword, ignoring case, also for letters such as Ä.
// The empty word therefore matches too, while "portables" is too long and "portx" departs at its
// last letter.
TEST(CommandOptions, MatchOptionTable) {
    struct Case {
        const wchar_t* word;
        const wchar_t* keyword;
        bool match;
    };
    const Case cases[] = {
        {L"p", L"portable", true},       {L"port", L"portable", true}, {L"Portable", L"portable", true},
        {L"portable", L"portable", true}, {L"PORT", L"portable", true}, {L"portables", L"portable", false},
        {L"", L"portable", true},        {L"", L"lang", true},          {L"x", L"portable", false},
        {L"portx", L"portable", false},  {L"la", L"lang", true},        {L"ÄN", L"änderung", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchOption(c.word, c.keyword), c.match) << test::Narrow(c.word) << " / " << test::Narrow(c.keyword);
    }
}

// The first colon separates name and value, so "lang:de:AT" yields "de:AT" and the colon of a
// drive survives. The name may be shortened as in MatchOption. "lang:" counts as read with an
// empty value, but "lang" without a colon does not.
TEST(CommandOptions, ReadOptionValueTable) {
    struct Case {
        const wchar_t* word;
        const wchar_t* keyword;
        bool read;
        const wchar_t* after;
    };
    const Case cases[] = {
        {L"lang:de:AT", L"lang", true, L"de:AT"},
        {L"lang", L"lang", false, L"lang"},
        {L":de", L"lang", true, L"de"},
        {L"LA:en", L"lang", true, L"en"},
        {L"language:en", L"lang", false, L"language:en"},
        {L"ini:C:\\My Data\\x.ini", L"ini", true, L"C:\\My Data\\x.ini"},
        {L"lang:", L"lang", true, L""},
    };
    for (const auto& c : cases) {
        // ReadOptionValue overwrites its argument, so it gets a copy. When it returns false the
        // word must be unchanged.
        std::wstring word = c.word;
        EXPECT_EQ(ReadOptionValue(word, c.keyword), c.read) << test::Narrow(c.word);
        EXPECT_EQ(word, c.after) << test::Narrow(c.word);
    }
}

// Quotes enclose the whole option including its slash, and inner quotes are doubled. The second
// argument of MakeQuotedStr lists what makes quoting necessary: "abc" has no comma and stays bare,
// while an empty list quotes any non-empty text tried here.
TEST(CommandOptions, WrittenForms) {
    EXPECT_EQ(CmdOption(L"portable"), L" /portable");
    EXPECT_EQ(CmdOptionStr(L"dest", L"C:\\My Files"), L" \"/dest:C:\\My Files\"");
    EXPECT_EQ(CmdOptionStr(L"dest", L"C:\\Data"), L" /dest:C:\\Data");
    EXPECT_EQ(CmdOptionStr(L"n", L"say \"hi\" now"), L" \"/n:say \"\"hi\"\" now\"");
    EXPECT_EQ(CmdOptionStr(L"n", L"a\"b"), L" \"/n:a\"\"b\"");
    EXPECT_EQ(CmdOptionStr(L"n", L"a\tb"), L" \"/n:a\tb\"");
    EXPECT_EQ(CmdOptionInt(L"delay", -15), L" /delay:-15");
    EXPECT_EQ(MakeQuotedStr(L"", L""), L"");
    EXPECT_EQ(MakeQuotedStr(L"abc", L""), L"\"abc\"");
    EXPECT_EQ(MakeQuotedStr(L"abc", L","), L"abc");
    EXPECT_EQ(MakeQuotedStr(L"a,\"c", L","), L"\"a,\"\"c\"");
}

// Whatever a value holds, the written option splits back into that value and leaves the
// options around it alone.
TEST(CommandOptions, QuotingRoundTripsThroughTheSplitter) {
    // Values ending in a backslash are the delicate ones: once quoted, the backslash stands right
    // before the closing quote and must not be taken as escaping it.
    const wchar_t* values[] = {
        L"C:\\Data",        L"C:\\My Files",     L"a\"b",           L"\"",          L"\"\"",
        L"say \"hi\" now",  L"D:\\My Data\\",    L"D:\\Data\\",     L"tab\there",   L"de:AT",
        L"",                L" lead and trail ", L"end\\\"",        L"50% \"off\"", L"Grüße",
    };
    for (const wchar_t* value : values) {
        // The option behind the value exposes a quote left open: it would be swallowed by the
        // value, and the line would split into fewer than four arguments.
        std::wstring line = L"prog.exe" + CmdOption(L"portable") + CmdOptionStr(L"n", value) + CmdOption(L"quiet");
        std::vector<std::wstring> args = rtl::SplitCommandLine(line);
        ASSERT_EQ(args.size(), 4u) << test::Narrow(line);
        EXPECT_EQ(args[1], L"/portable");
        EXPECT_EQ(args[3], L"/quiet") << test::Narrow(line);
        // Drops the slash, which ReadOptionValue does not expect: "/n:de:AT" becomes "n:de:AT" and
        // then "de:AT".
        std::wstring word = args[2].substr(1);
        ASSERT_TRUE(ReadOptionValue(word, L"n")) << test::Narrow(line);
        EXPECT_EQ(word, value) << test::Narrow(line);
    }
}

}  // namespace
