// History lists against real INI files: order and limits, the stored "?" and "#" forms, keys of
// a longer older history, the encoding of a rewritten file, and the mirrored menus and lists.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/runtime/files/MemIniFile.h"
#include "platform/runtime/files/Stream.h"
#include "platform/runtime/files/TextEncoding.h"
#include "suite/core/history/HListBox.h"
#include "suite/core/history/ListUtils.h"
#include "tests/support/TestSupport.h"

namespace {

using Texts = std::vector<std::wstring>;

// Whole files are compared with this result, so it has to agree with the file writer on every
// byte, including how the text begins.
std::string Utf16Le(const std::wstring& text) { return rtl::EncodeText(text, rtl::TextEncoding::Utf16LE); }

Texts Captions(const ui::MenuItem& menu) {
    Texts captions;
    for (const auto& item : menu.items) captions.push_back(item.caption);
    return captions;
}

// Entries are matched without regard to case: "SERVER" takes out "Server" at index 3 and goes in
// at index 0, so the count stays at 5.
TEST(HistoryList, AddingPutsTheNewSpellingOnTopAndDropsTheOldest) {
    THistoryList list;
    list.AssignList({L"a", L"b", L"c", L"Server", L"e"});
    list.AddString(L"SERVER");
    EXPECT_EQ(list.Texts(), (Texts{L"SERVER", L"a", L"b", L"c", L"e"}));
    // An empty text is ignored; it neither becomes an entry nor pushes one out.
    list.AddString(L"");
    EXPECT_EQ(list.Count(), 5);

    // A new list holds 15 entries unless told otherwise. After the loop t14 is on top and t0 last,
    // so "new" pushes out exactly t0.
    THistoryList full;
    for (int i = 0; i < 15; ++i) full.AddString(L"t" + std::to_wstring(i));
    full.AddString(L"new");
    EXPECT_EQ(full.Count(), 15);
    EXPECT_EQ(full[0], L"new");
    EXPECT_EQ(full.IndexOf(L"t0"), -1);

    // The free function follows the same rules on a plain vector, with the limit passed in. Adding
    // "x" to p0..p9 drops p9 and leaves p8 last. "P3" then replaces "p3", so nothing falls off the
    // end and the size is still 10.
    Texts plain;
    for (int i = 0; i < 10; ++i) plain.push_back(L"p" + std::to_wstring(i));
    AddToHistory(plain, L"x", 10);
    EXPECT_EQ(plain.size(), 10u);
    EXPECT_EQ(plain.front(), L"x");
    EXPECT_EQ(plain.back(), L"p8");
    AddToHistory(plain, L"P3", 10);
    EXPECT_EQ(plain.front(), L"P3");
    EXPECT_EQ(plain.size(), 10u);
}

TEST(HistoryList, MaxLenAcceptsOneToHundredAndTrims) {
    THistoryList list;
    list.AssignList({L"a", L"b", L"c", L"d"});
    // The values just outside 1 to 100 are refused without an error, and the limit in force stays
    // at its default of 15.
    for (int bad : {0, 101, -3}) {
        list.SetMaxLen(bad);
        EXPECT_EQ(list.MaxLen(), 15);
    }
    // Lowering the limit cuts at once and from the tail, so the entries nearest the top survive.
    list.SetMaxLen(2);
    EXPECT_EQ(list.Texts(), (Texts{L"a", L"b"}));
}

TEST(HistoryList, BlankEntryIsStoredAsQuestionMarkAndReadBack) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"h.ini");
    THistoryList list;
    list.AssignList({L"one", L" ", L"three"});
    list.SaveToIni(path, L"Subjects", false);
    const rtl::MemIniFile ini(path);
    // The raw key is read first to pin the stored form. Comparing only the reloaded list would
    // also pass if the blank were written as it is and happened to survive.
    EXPECT_EQ(ini.ReadString(L"Subjects", L"History1", L""), L"?");
    THistoryList back;
    back.LoadFromIni(path, L"Subjects");
    EXPECT_EQ(back.Texts(), (Texts{L"one", L" ", L"three"}));
}

TEST(HistoryList, MissingSectionEmptiesTheHistoryButKeepsAPlainList) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"h.ini");
    test::WriteFileBytes(path, "[Other]\r\nHistory0=x\r\n");
    THistoryList list;
    list.AssignList({L"a"});
    // The class treats a missing section as an empty history, while the free function leaves the
    // caller's vector untouched. A section that exists replaces the vector's content instead of
    // adding to it, which is why "kept" is gone after the last load.
    list.LoadFromIni(path, L"Servers");
    EXPECT_EQ(list.Count(), 0);
    Texts plain{L"kept"};
    LoadHistoryFromIni(path, L"Servers", L"", plain, 10, false);
    EXPECT_EQ(plain, (Texts{L"kept"}));
    // An empty key prefix stands for "History", so this reads History0.
    LoadHistoryFromIni(path, L"Other", L"", plain, 10, false);
    EXPECT_EQ(plain, (Texts{L"x"}));
}

TEST(HistoryList, LoadSkipsGapsDuplicatesAndKeysBeyondTheCount) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"h.ini");
    test::WriteFileBytes(path, "[S]\r\nItem0=a\r\nItem2=b\r\nItem3=A\r\nItem4=c\r\nOther=z\r\n");
    Texts list;
    // The limit of 4 bounds the key numbers, not the entries found: Item0 to Item3 are looked at.
    // Item1 is missing and skipped, Item3 repeats "a" in another case, and Item4 is never reached
    // although only two entries were collected.
    LoadHistoryFromIni(path, L"S", L"Item", list, 4, false);
    EXPECT_EQ(list, (Texts{L"a", L"b"}));
}

TEST(HistoryList, SwappedQuotesAreStoredAsHashes) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"h.ini");
    SaveHistoryList(path, L"Paths", L"Path", true, {L"\"C:\\My Files\\a.txt\" /x"}, true);
    // Read without the swap, the value shows its hashes; the load below must be given the same
    // flag as the save to get the quotes back.
    EXPECT_EQ(rtl::MemIniFile(path).ReadString(L"Paths", L"Path0", L""), L"#C:\\My Files\\a.txt# /x");
    Texts back;
    LoadHistoryList(path, L"Paths", L"Path", back, true);
    EXPECT_EQ(back, (Texts{L"\"C:\\My Files\\a.txt\" /x"}));
}

TEST(HistoryList, ShorterHistoryRemovesOlderKeysAndKeepsOtherKeys) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"h.ini");
    SaveHistoryList(path, L"S", L"", false, {L"a", L"b", L"c", L"d"}, false);
    {
        rtl::MemIniFile ini(path);
        ini.WriteString(L"S", L"Width", L"300");
        // This key begins with the history prefix but has no number after it, so clearing out old
        // history keys must not take it along.
        ini.WriteString(L"S", L"HistoryMode", L"1");
        ini.UpdateFile();
    }
    // Only History0 is written now. History1 to History3 have to be deleted, or the next load
    // would bring back "b", "c" and "d" from the longer list.
    SaveHistoryList(path, L"S", L"", false, {L"b"}, false);
    Texts back;
    LoadHistoryList(path, L"S", L"", back, false);
    EXPECT_EQ(back, (Texts{L"b"}));

    THistoryList list;
    list.AssignList({L"x", L"y", L"z"});
    list.SaveToIni(path, L"S", false);
    list.ClearAll();
    // Saving an empty list removes every numbered key, but the section and its unrelated keys stay
    // in their order.
    list.SaveToIni(path, L"S", false);
    const rtl::MemIniFile ini(path);
    EXPECT_EQ(ini.ReadSection(L"S"), (Texts{L"Width", L"HistoryMode"}));
}

TEST(HistoryList, RewrittenFileKeepsCharactersOutsideTheCodePage) {
    test::TempDir dir;
    const std::wstring plain = dir.File(L"plain.ini");
    test::WriteFileBytes(plain, "[Mail]\r\nServer=smtp.example.org\r\n");
    // The file starts as plain bytes without a byte order mark. Polish and Japanese names together
    // do not fit one ANSI code page, so the whole file is rewritten as UTF-16, including the
    // section that was there before.
    SaveHistoryList(plain, L"Names", L"", false, {L"Łódź", L"日本"}, false);
    EXPECT_EQ(test::ReadFileBytes(plain),
              Utf16Le(L"[Mail]\r\nServer=smtp.example.org\r\n\r\n[Names]\r\nHistory0=Łódź\r\nHistory1=日本\r\n\r\n"));

    const std::wstring utf8 = dir.File(L"utf8.ini");
    // A file that already carries the UTF-8 mark stays UTF-8, since that encoding can hold the new
    // names.
    test::WriteFileBytes(utf8, "\xEF\xBB\xBF[A]\r\nK=v\r\n");
    THistoryList list;
    list.AssignList({L"日本"});
    list.SaveToIni(utf8, L"H", true);
    EXPECT_EQ(test::ReadFileBytes(utf8), "\xEF\xBB\xBF[A]\r\nK=v\r\n\r\n[H]\r\nHistory0=\xE6\x97\xA5\xE6\x9C\xAC\r\n\r\n");
}

TEST(HistoryList, WriteIntoAMissingFolderRaises) {
    test::TempDir dir;
    THistoryList list;
    list.AssignList({L"a"});
    // Saving does not create missing folders, and the failure reaches the caller as an exception
    // through the class as well as the free function.
    EXPECT_THROW(list.SaveToIni(dir.File(L"no\\such\\h.ini"), L"S", false), rtl::EWriteError);
    EXPECT_THROW(SaveHistoryList(dir.File(L"no\\such\\h.ini"), L"S", L"", false, {L"a"}, false), rtl::EWriteError);
}

TEST(HistoryList, MenuCaptionsAreHexNumbersAndHotKeysCanBeShownLiterally) {
    ui::MenuItem menu;
    THistoryList list;
    // The default limit of 15 would drop E16 and E17, so it is raised first. Adding runs from 17
    // down to 1 because each new entry goes on top, which leaves E1 first.
    list.SetMaxLen(20);
    for (int i = 17; i >= 1; --i) list.AddString(L"E" + std::to_wstring(i));
    list.SetMenu(&menu);
    ASSERT_EQ(menu.items.size(), 17u);
    // Numbers start at 1 and are hexadecimal: index 9 is entry 10, shown as "a", and index 16 is
    // entry 17, shown as "11".
    EXPECT_EQ(menu.items[9].caption, L"a E10");
    EXPECT_EQ(menu.items[16].caption, L"11 E17");

    ui::MenuItem own;
    own.items.push_back({.caption = L"Open"});
    THistoryList amp;
    amp.AddString(L"R&D");
    // With hot keys off, "&" is doubled so that the menu draws it instead of underlining the next
    // letter. A menu with items of its own also gets a separator, and detaching removes that along
    // with the history entries.
    amp.SetShowHotKeys(false);
    amp.SetMenu(&own);
    EXPECT_EQ(Captions(own), (Texts{L"Open", L"-", L"1 R&&D"}));
    amp.SetMenu(nullptr);
    EXPECT_EQ(Captions(own), (Texts{L"Open"}));
}

TEST(HistoryList, ClickReportsTheEntryAndRadioCheckSurvivesAnAdd) {
    ui::MenuItem menu;
    ui::MenuItem copy;
    THistoryList list;
    list.AssignList({L"alpha", L"beta"});
    list.SetRadioMenu(true);
    list.SetMenu(&menu);
    list.SetMenu2(&copy);
    std::wstring clicked;
    list.OnAutoItemClick = [&](ui::MenuItem* sender, const std::wstring& text) {
        // The handler receives the attached menu, not the item that was clicked.
        EXPECT_EQ(sender, &menu);
        clicked = text;
    };
    menu.items[1].onClick();
    EXPECT_EQ(clicked, L"beta");
    EXPECT_TRUE(menu.items[1].checked);
    list.AddString(L"gamma");
    EXPECT_EQ(Captions(menu), (Texts{L"1 gamma", L"2 alpha", L"3 beta"}));
    // The check belongs to the entry, not the position: "beta" was checked at index 1 and moves to
    // index 2 when "gamma" goes on top.
    EXPECT_TRUE(menu.items[2].checked);
    EXPECT_FALSE(menu.items[0].checked);
    EXPECT_FALSE(menu.items[1].checked);
    EXPECT_EQ(Captions(copy), Captions(menu));

    int index = -1;
    list.OnAutoItemClick = nullptr;
    list.OnAutoItemClickIndex = [&](ui::MenuItem*, int i) { index = i; };
    menu.items[1].onClick();
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(menu.items[1].checked);
    EXPECT_FALSE(menu.items[2].checked) << "one radio item checked";
}

TEST(HistoryList, MenusAndMirrorFollowAssignLoadAndMaxLen) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"h.ini");
    SaveHistoryList(path, L"S", L"", true, {L"i", L"j"}, false);
    ui::MenuItem menu;
    Texts mirror{L"own"};
    THistoryList list;
    list.AssignList({L"a", L"b", L"c", L"d"});
    list.SetMenu(&menu);
    list.SetStrList(&mirror);
    // A click handler kept from before a shrink must not reach past the end of the list.
    const auto staleClick = menu.items[3].onClick;
    // The handler kept above belongs to index 3, which no longer exists once the list is cut to
    // two entries. The mirror's first line is the caller's own and survives each refresh; only the
    // lines after it are replaced.
    list.SetMaxLen(2);
    EXPECT_EQ(Captions(menu), (Texts{L"1 a", L"2 b"}));
    EXPECT_EQ(mirror, (Texts{L"own", L"a", L"b"}));
    int calls = 0;
    list.OnAutoItemClickIndex = [&](ui::MenuItem*, int) { ++calls; };
    staleClick();
    EXPECT_EQ(calls, 0);

    list.AssignList({L"x"});
    EXPECT_EQ(Captions(menu), (Texts{L"1 x"}));
    EXPECT_EQ(mirror, (Texts{L"own", L"x"}));
    list.LoadFromIni(path, L"S");
    EXPECT_EQ(Captions(menu), (Texts{L"1 i", L"2 j"}));
    EXPECT_EQ(mirror, (Texts{L"own", L"i", L"j"}));
    // Removal ignores case too, so "I" takes out "i".
    list.RemString(L"I");
    EXPECT_EQ(mirror, (Texts{L"own", L"j"}));
    list.ClearAll();
    EXPECT_TRUE(menu.items.empty());
    EXPECT_EQ(mirror, (Texts{L"own"}));
}

}  // namespace
