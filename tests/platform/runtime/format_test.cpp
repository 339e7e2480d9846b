/*
 * Tests the text formatter with its typed argument list: first the results for valid formats, then
 * the error for each kind of mismatch. Numbers with decimals depend on separators, which come from
 * settings passed in or, when none are given, from the shared current settings. One test changes
 * those shared settings and puts them back. Errors all arrive as one exception type whose message
 * quotes the format.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/format/Format.h"

namespace {

// A thousands separator of 0 turns grouping off: with it, "%.0n" writes 12345 without a break.
rtl::FormatSettings Separators(wchar_t decimal, wchar_t thousands) {
    rtl::FormatSettings settings;
    settings.DecimalSeparator = decimal;
    settings.ThousandSeparator = thousands;
    return settings;
}

// Passed explicitly by the table rows, so their results do not depend on the current settings.
const rtl::FormatSettings kEnglish = Separators(L'.', L',');
const rtl::FormatSettings kGerman = Separators(L',', L'.');

TEST(Format, Table) {
    const std::wstring name = L"Daten";
    // The row holds a finished result, so all calls run while the table is being built. One that
    // throws ends the test before any row is compared.
    struct Case {
        std::wstring actual;
        const wchar_t* expected;
    };
    // Precision on an integer is a minimum number of digits, applied before the width: -7 with
    // "%6.3d" becomes "-007" and is then padded to "  -007". On a string it is a maximum length. A
    // width taken from "*" may be negative and then aligns left, so -3 with 9 gives "9  ". "%n"
    // groups thousands where "%f" does not, and both default to two decimals. Hex digits come out
    // in upper case for "%x" as well as "%X".
    const Case cases[] = {
        {rtl::Format(L"plain text", {}), L"plain text"},
        {rtl::Format(L"%s has %d files", {name, 12}), L"Daten has 12 files"},
        {rtl::Format(L"100%%", {}), L"100%"},
        {rtl::Format(L"%d|%d|%u", {-5, 0LL, 7u}), L"-5|0|7"},
        {rtl::Format(L"%d", {-9223372036854775807LL - 1}), L"-9223372036854775808"},
        {rtl::Format(L"%d", {18446744073709551615ULL}), L"18446744073709551615"},
        // A negative 32-bit value reads as its 32-bit pattern, a 64-bit one as its 64-bit pattern.
        {rtl::Format(L"%u", {-1}), L"4294967295"},
        {rtl::Format(L"%x", {-1}), L"FFFFFFFF"},
        {rtl::Format(L"%x", {-1LL}), L"FFFFFFFFFFFFFFFF"},
        {rtl::Format(L" (0x%.8x)", {0x80070005UL}), L" (0x80070005)"},
        {rtl::Format(L" (0x%.8x)", {static_cast<long>(0x80004005UL)}), L" (0x80004005)"},
        {rtl::Format(L"%.8x", {0xabcU}), L"00000ABC"},
        {rtl::Format(L"%X", {255}), L"FF"},
        {rtl::Format(L"[%5d][%-5d][%.3d][%6.3d][%.3d]", {42, 42, 7, -7, -7}), L"[   42][42   ][007][  -007][-007]"},
        {rtl::Format(L"[%*d][%-*d][%*d]", {4, 1, 3, 2, -3, 9}), L"[   1][2  ][9  ]"},
        {rtl::Format(L"[%8s][%-8s][%.3s][%5.2s]", {L"abc", L"abc", L"abcdef", L"xyz"}), L"[     abc][abc     ][abc][   xy]"},
        {rtl::Format(L"[%.*s]", {2, L"abcdef"}), L"[ab]"},
        {rtl::Format(L"%s", {L'Q'}), L"Q"},
        {rtl::Format(L"%s", {static_cast<const wchar_t*>(nullptr)}), L""},
        // Index specifiers count from 0; later specifiers go on after the indexed one.
        {rtl::Format(L"%1:s %0:s", {L"a", L"b"}), L"b a"},
        {rtl::Format(L"%1:s %s %0:s %s", {L"a", L"b", L"c"}), L"b c a b"},
        {rtl::Format(L"%0:s-%0:s", {L"x"}), L"x-x"},
        // Upper-case type letters are accepted; arguments left over are ignored.
        {rtl::Format(L"%S=%D", {L"k", 3, L"unused"}), L"k=3"},
        {rtl::Format(L"%f|%.1f|%.0f|%.3f|%.2f", {1.5, 2.25, 2.5, -0.0004, 0.0}, kEnglish), L"1.50|2.3|3|0.000|0.00"},
        {rtl::Format(L"%.2f|%.1f|%.0f|%.2f", {9.995, 0.05, 0.4, 123456789.125}, kEnglish), L"10.00|0.1|0|123456789.13"},
        {rtl::Format(L"%8.2f|%-8.2f|", {3.14159, -3.14159}, kEnglish), L"    3.14|-3.14   |"},
        {rtl::Format(L"%.1f", {1234.56}, kGerman), L"1234,6"},
        {rtl::Format(L"%.0n|%.2n|%n", {1234567.0, -1234.5, 999.0}, kGerman), L"1.234.567|-1.234,50|999,00"},
        {rtl::Format(L"%.0n", {12345.0}, Separators(L'.', 0)), L"12345"},
        {rtl::Format(L"%f|%f", {1.0 / 0.0, -1.0 / 0.0}, kEnglish), L"INF|-INF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(Format, DefaultSeparatorsAreTheCurrentFormatSettings) {
    // This must be a copy: CurrentFormatSettings returns the shared object itself, and the next
    // line overwrites it. The old value goes back before the check, so later tests see the
    // settings they expect.
    rtl::FormatSettings saved = rtl::CurrentFormatSettings();
    rtl::CurrentFormatSettings() = kGerman;
    std::wstring text = rtl::Format(L"%.2n", {1234.5});
    rtl::CurrentFormatSettings() = saved;
    EXPECT_EQ(text, L"1.234,50");
}

TEST(Format, EveryKindOfErrorRaisesConvertError) {
    struct Case {
        const char* what;
        // The call is stored rather than made, so that it throws inside the loop's try block and
        // not while the table is built.
        std::function<std::wstring()> call;
    };
    // Arguments are never converted to suit the specifier: an integer is refused for "%f", a float
    // for "%d" and a number for "%s". A narrow string counts as a pointer, not as text. Specifiers
    // and flags known only from printf are errors too, and so are very large widths, whether
    // written in the format or taken from "*".
    const Case cases[] = {
        {"missing argument", [] { return rtl::Format(L"%s and %s", {L"one"}); }},
        {"no arguments", [] { return rtl::Format(L"%d", {}); }},
        {"index past the end", [] { return rtl::Format(L"%2:s", {L"a", L"b"}); }},
        {"text for %d", [] { return rtl::Format(L"%d", {L"12"}); }},
        {"number for %s", [] { return rtl::Format(L"%s", {12}); }},
        {"float for %d", [] { return rtl::Format(L"%d", {1.5}); }},
        {"integer for %f", [] { return rtl::Format(L"%f", {1}); }},
        {"character for %x", [] { return rtl::Format(L"%x", {L'a'}); }},
        {"pointer for %s", [] { return rtl::Format(L"%s", {"narrow"}); }},
        {"text for *", [] { return rtl::Format(L"%*d", {L"4", 1}); }},
        {"unknown type", [] { return rtl::Format(L"%q", {1}); }},
        {"printf %n", [] { return rtl::Format(L"%hn", {1}); }},
        {"printf %p", [] { return rtl::Format(L"%p", {static_cast<const void*>(nullptr)}); }},
        {"printf %c", [] { return rtl::Format(L"%c", {L'a'}); }},
        {"printf flags", [] { return rtl::Format(L"%+d", {1}); }},
        {"lone percent at the end", [] { return rtl::Format(L"50%", {}); }},
        {"unfinished specifier", [] { return rtl::Format(L"%-8", {1}); }},
        {"dot without precision", [] { return rtl::Format(L"%.s", {L"a"}); }},
        {"unbounded width", [] { return rtl::Format(L"%999999999s", {L"a"}); }},
        {"unbounded width from *", [] { return rtl::Format(L"%*s", {100000000, L"a"}); }},
    };
    for (const auto& c : cases) {
        try {
            std::wstring result = c.call();
            // Prints only the length, because a wrongly accepted width could give a huge text.
            ADD_FAILURE() << c.what << ": no error, gave " << result.size() << " characters";
        } catch (const rtl::EConvertError& e) {
            EXPECT_NE(e.Message().find(L"invalid or incompatible with argument"), std::wstring::npos) << c.what;
        }
    }
}

TEST(Format, ErrorNamesTheFormat) {
    try {
        // The first specifier has its argument and the second has none. The message quotes the
        // format as written, not the partly built "Copied 3 of ".
        rtl::Format(L"Copied %d of %s", {3});
        FAIL() << "no error";
    } catch (const rtl::EConvertError& e) {
        EXPECT_EQ(e.Message(), L"Format 'Copied %d of %s' invalid or incompatible with argument");
    }
}

}  // namespace
