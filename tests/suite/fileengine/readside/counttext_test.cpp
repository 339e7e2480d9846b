// Count texts: zero, one and many, thousands separators from 10000 on, and bad formats.
#include <gtest/gtest.h>

#include "suite/fileengine/readside/CountText.h"

namespace {

// Runs FormatCountText over a table of counts, forms and flags and compares each text with the
// expected one, so a new rule is checked by adding a row.
TEST(FormatCountText, Table) {
    const struct {
        const wchar_t* zero;
        const wchar_t* one;
        const wchar_t* many;
        int count;
        // The flag alone does not group digits: with it 12345 gives "12,345" and 9999 stays as it
        // is; without it 12345 stays plain too. A bad format is refused in both settings.
        bool thousands;
        const wchar_t* expected;
    } cases[] = {
        {L"No files", L"1 file", L"%u files", 0, false, L"No files"},
        {L"No files", L"1 file", L"%u files", 1, false, L"1 file"},
        {L"No files", L"1 file", L"%u files", 2, false, L"2 files"},
        {L"", L"1 error", L"%u errors", 0, true, L"0 errors"},
        {L"", L"1 error", L"%u errors", 12345, true, L"12,345 errors"},
        {L"", L"1 error", L"%u errors", 12345, false, L"12345 errors"},
        {L"", L"1 error", L"%u errors", 9999, true, L"9999 errors"},
        {L"", L"1 error", L"%u errors", 10000, true, L"10,000 errors"},
        {L"", L"one", L"%s files", 5, false, L"Format error: %s files"},
        {L"", L"one", L"%s files", 50000, true, L"Format error: %s files"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatCountText(c.zero, c.one, c.many, c.count, c.thousands), c.expected) << c.count;
}

}  // namespace
