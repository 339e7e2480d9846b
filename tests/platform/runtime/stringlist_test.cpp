/*
 * Covers a list of texts with an object attached to each entry, in the order given or kept sorted.
 * Lookups ignore case, and objects travel with their texts when entries move or get sorted. The
 * later tests treat entries as name and value pairs and turn whole lists into one comma-separated
 * line and back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/text/StringList.h"

namespace {

using Texts = std::vector<std::wstring>;

TEST(StringList, UnsortedKeepsOrderAndFindsWithoutCase) {
    rtl::StringList<int> list;
    list.Add(L"Zeta", 1);
    list.Add(L"alpha", 2);
    list.Add(L"ALPHA", 3);
    EXPECT_EQ(list.Texts(), (Texts{L"Zeta", L"alpha", L"ALPHA"}));
    EXPECT_EQ(list.IndexOf(L"zeta"), 0);
    EXPECT_EQ(list.IndexOf(L"Alpha"), 1);
    EXPECT_EQ(list.IndexOf(L"beta"), -1);
    // Not there yet; once added below it is found at 3, so ignoring case works beyond ASCII too.
    EXPECT_EQ(list.IndexOf(L"ÄRGER"), -1);
    list.Add(L"ärger", 4);
    EXPECT_EQ(list.IndexOf(L"ÄRGER"), 3);
    EXPECT_EQ(list.ObjectAt(3), 4);

    // Move gives ärger, Zeta, alpha, ALPHA; Exchange swaps the middle two; Delete drops ALPHA.
    // Object 2 is still attached to "alpha".
    list.Move(3, 0);
    list.Exchange(1, 2);
    list.Delete(3);
    EXPECT_EQ(list.Texts(), (Texts{L"ärger", L"alpha", L"Zeta"}));
    EXPECT_EQ(list.ObjectAt(1), 2);
}

TEST(StringList, SortedInsertsInPlaceAndHandlesDuplicates) {
    rtl::StringList<> ignore(true, rtl::Duplicates::Ignore);
    // "Zip" is dropped as a duplicate and the first spelling "ZIP" stays, so seven adds leave six
    // entries. "Äpfel" sorts before "b", which plain code point order would not do.
    for (const wchar_t* s : {L"pdf", L"ZIP", L"gz", L"Zip", L"7z", L"Äpfel", L"b"}) ignore.Add(s);
    EXPECT_EQ(ignore.Texts(), (Texts{L"7z", L"Äpfel", L"b", L"gz", L"pdf", L"ZIP"}));
    EXPECT_EQ(ignore.IndexOf(L"zip"), 5);
    EXPECT_EQ(ignore.IndexOf(L"äPFEL"), 1);
    EXPECT_EQ(ignore.IndexOf(L"rar"), -1);

    rtl::StringList<> accept(true, rtl::Duplicates::Accept);
    accept.Add(L"a");
    accept.Add(L"A");
    EXPECT_EQ(accept.Count(), 2u);

    rtl::StringList<> error(true, rtl::Duplicates::Error);
    error.Add(L"a");
    EXPECT_THROW(error.Add(L"A"), rtl::Exception);
    // "x" is no duplicate: a sorted list refuses Insert because the caller's position could break
    // the order.
    EXPECT_THROW(error.Insert(0, L"x"), rtl::Exception);

    // Texts equal only for the locale stay two entries.
    rtl::StringList<> words(true, rtl::Duplicates::Ignore);
    words.Add(L"Maße");
    words.Add(L"Masse");
    EXPECT_EQ(words.Count(), 2u);
}

TEST(StringList, OwnsMoveOnlyObjects) {
    rtl::StringList<std::unique_ptr<std::wstring>> list;
    list.Add(L"one", std::make_unique<std::wstring>(L"first"));
    list.Add(L"two", std::make_unique<std::wstring>(L"second"));
    list.Move(1, 0);
    EXPECT_EQ(*list.ObjectAt(0), L"second");
    // Sorting swaps the entries again, and the owned objects must follow without being copied.
    list.SetSorted(true);
    EXPECT_EQ(list[0], L"one");
    EXPECT_EQ(*list.ObjectAt(0), L"first");
}

TEST(StringList, NamesAndValues) {
    rtl::StringList<> list;
    list.SetNameValueSeparator(L'|');
    list.Add(L"C:\\Tasks\\a.cvt|1");
    list.Add(L"no separator");
    list.Add(L"C:\\Tasks\\b.cvt|0|x");
    EXPECT_EQ(list.Name(0), L"C:\\Tasks\\a.cvt");
    // The first separator splits the entry, so a later one stays in the value. An entry without
    // any has an empty name.
    EXPECT_EQ(list.ValueFromIndex(2), L"0|x");
    EXPECT_EQ(list.Name(1), L"");
    EXPECT_EQ(list.IndexOfName(L"c:\\tasks\\B.CVT"), 2);
    EXPECT_EQ(list.Value(L"C:\\Tasks\\a.cvt"), L"1");
    EXPECT_EQ(list.Value(L"missing"), L"");
}

TEST(StringList, CommaTextRoundTrips) {
    struct Case {
        Texts items;
        const wchar_t* text;
    };
    // Blanks, commas and quotes put an entry in quotes, with inner quotes doubled. A single empty
    // entry becomes "" in quotes, since an empty line already means an empty list.
    const Case cases[] = {
        {{L"a", L"b"}, L"a,b"},
        {{L"a b", L"c,d", L"say \"hi\""}, L"\"a b\",\"c,d\",\"say \"\"hi\"\"\""},
        {{L"a", L"", L"b"}, L"a,,b"},
        {{L""}, L"\"\""},
        {{}, L""},
        {{L"x@y.org", L"Jo Doe <j@d.org>"}, L"x@y.org,\"Jo Doe <j@d.org>\""},
    };
    for (const auto& c : cases) {
        rtl::StringList<> list;
        for (const auto& item : c.items) list.Add(item);
        EXPECT_EQ(list.CommaText(), c.text);
        rtl::StringList<> back;
        back.SetCommaText(c.text);
        EXPECT_EQ(back.Texts(), c.items);
    }
}

TEST(StringList, CommaTextReadsLooseInput) {
    // Blanks outside quotes separate too; a trailing comma adds an empty entry.
    EXPECT_EQ(rtl::SplitDelimited(L"  a b ,\"c d\" ,e,", L',', L'"'), (Texts{L"a", L"b", L"c d", L"e", L""}));
    // A missing end quote takes the rest of the line as one entry, comma included.
    EXPECT_EQ(rtl::SplitDelimited(L"\"unclosed, text", L',', L'"'), (Texts{L"unclosed, text"}));
}

}  // namespace
