// The name filter: mask lists (wildcards, sets, AND/OR, negation, names with and without an
// extension, case) and regular expressions (PCRE2, without case), and what a refused text does.
#include <gtest/gtest.h>

#include "suite/fileengine/readside/filter/FileMask.h"
#include "suite/fileengine/readside/filter/TextFilter.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(FileMask, Language) {
    const struct {
        const wchar_t* mask;
        const wchar_t* text;
        bool match;
    } cases[] = {
        {L"*.txt", L"a.TXT", true},      {L"*.txt", L"a.txt.bak", false}, {L"a?c", L"abc", true},
        {L"a?c", L"ac", false},          {L"*", L"", true},               {L"", L"", true},
        {L"", L"a", false},              {L"[a-c]x", L"Bx", true},        {L"[A-C]x", L"bx", true},
        {L"[!a-c]x", L"dx", true},       {L"[!a-c]x", L"Ax", false},      {L"a*b*c", L"aXXbYYc", true},
        {L"a*b*c", L"aXXbYY", false},    {L"*.*", L"README", false},      {L"\u00e4*", L"\u00c4x", false},
        {L"\u00e4*", L"\u00e4x", true},  {L"[\u00e4]", L"\u00e4", true},  {L"**a", L"xa", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesFileMask(c.mask, c.text), c.match) << test::Narrow(c.mask) << " / " << test::Narrow(c.text);
}

TEST(FileMask, InvalidMasks) {
    // Builds "*a" 31 times, one star more than the mask language accepts. Dropping the first pair
    // with substr(2) leaves 30 stars, the largest count shown to be valid.
    std::wstring many;
    for (int i = 0; i < 31; ++i) many += L"*a";
    for (const wchar_t* mask : {L"[ab", L"[]", L"[-a]", L"[!]", many.c_str()}) {
        EXPECT_FALSE(IsValidFileMask(mask)) << test::Narrow(mask);
        // A mask that fails validation matches nothing and raises no error, so a caller that skips
        // IsValidFileMask gets false.
        EXPECT_FALSE(MatchesFileMask(mask, L"ab"));
    }
    EXPECT_TRUE(IsValidFileMask(L"*****************************************x"));  // a run counts once
    EXPECT_TRUE(IsValidFileMask(many.substr(2)));                                 // 30 stars
}

// One row of MaskTable. The field fileRules goes to the filter's constructor, and passes is the
// final answer of MatchesFilter, after an exclude mode has turned the list's result round.
struct FilterCase {
    bool fileRules;
    TFilterMode mode;
    const wchar_t* filter;
    const wchar_t* name;
    bool passes;
};

// With file rules "readme" is kept as "readme.*", so it takes "README.md" but not "README"; a
// closing dot, as in "readme.", asks for a name without an extension. In "+*.txt|!a*" both parts
// must hold: "b.txt" passes, "a.txt" breaks the second and "b.doc" the first. A plus sign inside a
// mask, as in "a+b.txt", is an ordinary character.
TEST(TextFilter, MaskTable) {
    const FilterCase cases[] = {
        {true, fmOff, L"[ab", L"anything", true},
        {true, fmInclude, L"*.txt|*.doc", L"a.TXT", true},
        {true, fmInclude, L"*.txt|*.doc", L"a.txt.bak", false},
        {true, fmInclude, L"*.txt|*.doc", L"b.doc", true},
        {true, fmInclude, L"readme", L"README.md", true},
        {true, fmInclude, L"readme", L"README", false},
        {true, fmInclude, L"readme.", L"README", true},
        {true, fmInclude, L"readme.", L"README.md", false},
        {true, fmInclude, L"*.", L"Makefile", true},
        {true, fmInclude, L"*.", L"a.c", false},
        // Every file, also one without a dot.
        {true, fmInclude, L"*", L"README", true},
        {true, fmInclude, L"*.*", L".hidden", true},
        {true, fmExclude, L"*", L"README", false},
        {true, fmInclude, L"+*.txt|!a*", L"b.txt", true},
        {true, fmInclude, L"+*.txt|!a*", L"a.txt", false},
        {true, fmInclude, L"+*.txt|!a*", L"A.txt", false},
        {true, fmInclude, L"+*.txt|!a*", L"b.doc", false},
        {true, fmInclude, L"!*.tmp", L"x.doc", true},
        {true, fmInclude, L"!*.tmp", L"x.tmp", false},
        {true, fmExclude, L"!*.tmp", L"x.tmp", true},
        {true, fmExclude, L"!*.tmp", L"x.doc", false},
        {true, fmInclude, L"a+b.txt", L"a+b.txt", true},
        {true, fmInclude, L"*.txt|", L"a.txt", true},
        {true, fmInclude, L"*.txt|", L"a.doc", false},
        // An empty mask first neither settles nor matches.
        {true, fmInclude, L"|*.tmp", L"x.doc", false},
        {true, fmInclude, L"|*.tmp", L"x.tmp", true},
        {false, fmExclude, L"|tmp", L"src", true},
        {false, fmExclude, L"|tmp", L"tmp", false},
        {false, fmInclude, L"*", L"no dot", true},
        {false, fmInclude, L"tmp", L"tmp", true},
        {false, fmInclude, L"tmp", L"tmp.x", false},
        {true, fmInclude, L"x.tmp", L"X.TMP", true},
        {true, fmInclude, L"[a-c]*.jpg", L"Beach.JPG", true},
    };
    for (const auto& c : cases) {
        // A new filter for each row keeps the mode and text of one row from reaching the next.
        TTextFilter filter(c.fileRules, true);
        filter.SetMode(c.mode);
        // The row with fmOff carries the invalid mask "[ab", which SetFilter would refuse with an
        // exception. It is left out there, and the row checks that a filter switched off passes
        // any name.
        if (c.mode != fmOff) filter.SetFilter(c.filter);
        EXPECT_EQ(filter.MatchesFilter(c.name), c.passes)
            << test::Narrow(c.filter) << " / " << test::Narrow(c.name) << " mode " << c.mode;
    }
}

// Filter() returns the text as rewritten by SetFilter, not as typed. With file rules a mask
// without a dot in its last path part gains ".*", so "a.b\x" becomes "a.b\x.*" although its folder
// has a dot. Empty parts inside a list become ".*", but a wholly empty text becomes "*". Without
// file rules the text stays as given.
TEST(TextFilter, StoredFormsOfMaskLists) {
    const struct {
        bool fileRules;
        const wchar_t* value;
        const wchar_t* stored;
    } cases[] = {
        {true, L"readme", L"readme.*"}, {true, L"*", L"*.*"},         {true, L"a||b.c", L"a.*|.*|b.c"},
        {true, L"*.", L"*."},           {true, L"", L"*"},            {true, L"dir\\x", L"dir\\x.*"},
        {true, L"a.b\\x", L"a.b\\x.*"}, {false, L"*", L"*"},          {false, L"readme", L"readme"},
    };
    for (const auto& c : cases) {
        TTextFilter filter(c.fileRules, true);
        filter.SetFilter(c.value);
        EXPECT_EQ(filter.Filter(), c.stored) << test::Narrow(c.value);
    }
}

TEST(TextFilter, RegularExpressions) {
    TTextFilter filter(true, true);
    filter.SetRegular(true);
    filter.SetMode(fmInclude);
    // The expression is searched for, not matched against the whole name: "^img_\d+" accepts
    // "IMG_0012.jpg" although ".jpg" is left over. The ^ is what refuses "x_IMG_0012.jpg".
    filter.SetFilter(L"^img_\\d+");
    EXPECT_TRUE(filter.MatchesFilter(L"IMG_0012.jpg"));
    EXPECT_FALSE(filter.MatchesFilter(L"x_IMG_0012.jpg"));
    filter.SetFilter(L"\u00e4");  // letters beyond ASCII without case as well
    EXPECT_TRUE(filter.MatchesFilter(L"B\u00c4R"));
    // An empty expression is replaced by ".", the same text MatchAll() gives in regular mode; in
    // mask mode that text is "*".
    filter.SetFilter(L"");
    EXPECT_EQ(filter.Filter(), L".");
    EXPECT_EQ(filter.MatchAll(), L".");

    // The second constructor argument decides about case: with false, "^img" no longer finds
    // "IMG_1.jpg".
    TTextFilter exact(true, false);
    exact.SetRegular(true);
    exact.SetMode(fmInclude);
    exact.SetFilter(L"^img");
    EXPECT_FALSE(exact.MatchesFilter(L"IMG_1.jpg"));
}

TEST(TextFilter, RefusedTexts) {
    TTextFilter filter(true, true);
    filter.SetRegular(true);
    try {
        filter.SetFilter(L"(");
        FAIL() << "no error";
    } catch (const EFilterError& e) {
        EXPECT_EQ(e.Message(), L"Illegal regular expression!");
    }
    // After a refusal the filter holds the text that matches everything in the current mode, not
    // the refused one.
    EXPECT_EQ(filter.Filter(), L".");

    filter.SetRegular(false);
    // One bad mask refuses the whole list; the valid "*.txt" in front of it is not kept.
    EXPECT_THROW(filter.SetFilter(L"*.txt|[ab"), EFilterError);
    EXPECT_EQ(filter.Filter(), L"*");
    EXPECT_EQ(filter.MatchAll(), L"*");

    // Switching the mode keeps both texts.
    filter.SetFilter(L"*.txt");
    filter.SetRegular(true);
    // The expression and the mask list are stored apart, so setting "^a" in regular mode leaves
    // "*.txt" in place for the return to masks.
    filter.SetFilter(L"^a");
    filter.SetRegular(false);
    EXPECT_EQ(filter.Filter(), L"*.txt");
}

TEST(TextFilter, ApplyChangesNothingOnRefusal) {
    TTextFilter filter(true, true);
    filter.Apply(false, fmInclude, L"*.jpg");
    // Apply takes kind, mode and text together. The checks below show that a refused text leaves
    // all three at their old values and that matching still works with the old mask, so no
    // half-changed filter can be seen.
    EXPECT_THROW(filter.Apply(true, fmExclude, L"(unclosed"), EFilterError);
    EXPECT_FALSE(filter.Regular());
    EXPECT_EQ(filter.Mode(), fmInclude);
    EXPECT_EQ(filter.Filter(), L"*.jpg");
    EXPECT_TRUE(filter.MatchesFilter(L"a.JPG"));
    EXPECT_FALSE(filter.MatchesFilter(L"a.png"));
}

TEST(TextFilter, LoadSwitchesARefusedStoredTextOff) {
    TTextFilter filter(true, true);
    // Load reports a bad text by returning false where SetFilter and Apply throw. It also switches
    // the filter off, so that names pass instead of being judged by a text that could not be read.
    EXPECT_FALSE(filter.Load(true, fmExclude, L"[z-"));
    EXPECT_EQ(filter.Mode(), fmOff);
    EXPECT_TRUE(filter.MatchesFilter(L"anything.txt"));
    // A refused load does no lasting harm: the next valid one sets the mode and text again.
    EXPECT_TRUE(filter.Load(false, fmExclude, L"*.tmp"));
    EXPECT_FALSE(filter.MatchesFilter(L"x.tmp"));
    EXPECT_TRUE(filter.MatchesFilter(L"x.doc"));
}

TEST(TextFilter, AssignAndReset) {
    TTextFilter a(true, true), b(true, true);
    // The separator is set before the text, because SetFilter splits the list by the separator in
    // force. With ';' the text holds two masks, and each already has a dot, so it is stored
    // unchanged.
    a.SetSeparator(L';');
    a.SetMode(fmExclude);
    a.SetFilter(L"*.tmp;*.bak");
    // Assign has to carry over the separator and the mode as well as the text: "x.bak" is refused
    // only if the list is split at ';' and the mode is still exclude.
    b.Assign(a);
    EXPECT_EQ(b.Filter(), L"*.tmp;*.bak");
    EXPECT_EQ(b.Separator(), L';');
    EXPECT_FALSE(b.MatchesFilter(L"x.bak"));
    b.Reset();
    EXPECT_EQ(b.Mode(), fmOff);
    EXPECT_EQ(b.Filter(), L"*");
}

}  // namespace
