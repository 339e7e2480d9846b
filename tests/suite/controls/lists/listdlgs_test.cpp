// The list dialogs: moves of selected blocks, the history editor (rename rules, removed entries'
// objects, the returned index) and the selection list (multiple answers, conversion, removing
// and defaults with and without questions, the layout without a default, checked edits, the
// button column grown to its German captions).
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>

#include "platform/ui/Application.h"
#include "suite/controls/lists/EditHistListDlg.h"
#include "suite/controls/lists/SelectFromListDlg.h"
#include "tests/programs/german/GermanTexts.h"
#include "tests/support/Gui.h"

namespace {

using Texts = std::vector<std::wstring>;

class ListDialogs : public testing::Test {
protected:
    void SetUp() override { ui::App().Initialize(); }
};

// Reduces entries to their texts so that the order can be compared in one expression; the objects
// attached to the entries are not looked at.
Texts TextsOf(const TListEntries& entries) {
    Texts texts;
    for (const auto& e : entries) texts.push_back(e.text);
    return texts;
}

// Uses plain TEST because the move functions work on vectors alone and need neither the
// application nor a window.
TEST(ListEntryMoves, BlocksAtTheEndStayAndOthersMoveOnePlace) {
    TListEntries entries{{L"a", {}}, {L"b", {}}, {L"c", {}}, {L"d", {}}};
    std::vector<bool> selected{true, true, false, true};
    // "a" and "b" already fill the top and stay, while "d" changes places with the unselected "c".
    // The result is true as soon as one entry has moved.
    EXPECT_TRUE(MoveSelectedUp(entries, selected));
    EXPECT_EQ(TextsOf(entries), (Texts{L"a", L"b", L"d", L"c"}));
    // The flags travel with their entries: the one of "d" goes from index 3 to index 2.
    EXPECT_EQ(selected, (std::vector<bool>{true, true, true, false}));
    std::vector<bool> last{false, false, true, true};
    // The selected block already touches the end, so nothing moves, the order stays and the result
    // is false.
    EXPECT_FALSE(MoveSelectedDown(entries, last));
    EXPECT_EQ(TextsOf(entries), (Texts{L"a", L"b", L"d", L"c"}));
    std::vector<bool> one{false, true, false, false};
    // One call moves an entry by one place only: "b" goes from index 1 to index 2 and "d" takes
    // index 1.
    EXPECT_TRUE(MoveSelectedDown(entries, one));
    EXPECT_EQ(TextsOf(entries), (Texts{L"a", L"d", L"b", L"c"}));
}

// Each entry gets an object that no one but the list owns after the call. A weak pointer to it
// therefore tells exactly when the list, or a dialog working on it, has released it.
TObjectList History(std::initializer_list<const wchar_t*> texts) {
    TObjectList list;
    for (const wchar_t* t : texts) list.Add(t, std::make_shared<int>(1));
    return list;
}

// Fills the first edit field of an input dialog and confirms with Enter. Callers may queue further
// clicks right after it for the dialog below.
void EnterText(HWND input, const wchar_t* text) {
    SetWindowTextW(test::Children(input, L"Edit").front(), text);
    test::PressKey(nullptr, VK_RETURN);
}

TEST_F(ListDialogs, HistoryRenameRefusesAnotherEntrysTextButAcceptsItsOwn) {
    TEditHistListDialog d;
    TObjectList list = History({L"alpha", L"beta"});
    // Preselects "alpha", so both clicks on the edit button rename that entry.
    int index = 0;
    test::DialogDriver driver;
    driver.Then([&](HWND) { test::ClickButton(d.btnEdit.Handle()); });
    // Differs from the other entry "beta" in case only. The refusal below shows that duplicates
    // are found without regard to case.
    driver.Then([](HWND input) { EnterText(input, L"BETA"); });
    driver.Then([&](HWND box) {
        EXPECT_TRUE(test::FindChild(box, L"Item \"BETA\" already exists!"));
        // The message must be closed first; the click queued after it then opens a new input for
        // the same entry, which the next step handles.
        test::PressKey(box, VK_ESCAPE);
        test::ClickButton(d.btnEdit.Handle());
    });
    driver.Then([&](HWND input) {
        EXPECT_EQ(test::WindowText(input), L"Edit item");
        // Equals the entry's own text apart from case. The duplicate check has to leave out the
        // entry being renamed, or a mere change of case would be impossible.
        EnterText(input, L"ALPHA");
        test::ClickButton(d.OKBtn.Handle());  // waits in the queue until the input dialog closed
    });
    ASSERT_TRUE(d.Execute(CenterOnMainFormPos, L"History", L"Servers:", list, true, true, index));
    EXPECT_EQ(list.Texts(), (Texts{L"ALPHA", L"beta"}));
    EXPECT_EQ(index, 0);
}

TEST_F(ListDialogs, HistoryRemoveFreesObjectsOnlyOnOkAndReturnsThePreselectedPlace) {
    // The same removal runs twice, once ended with OK and once with Cancel, so that the two
    // outcomes differ by the closing button alone.
    for (const bool ok : {true, false}) {
        TEditHistListDialog d;
        TObjectList list = History({L"a", L"b", L"c", L"d"});
        std::weak_ptr<void> removed = list.ObjectAt(1);
        int index = 3;  // "d"
        test::DialogDriver driver;
        driver.Then([&](HWND) {
            // Index -1 addresses all rows and clears the preselected "d", which would otherwise be
            // removed together with "b".
            SendMessageW(d.lbxStringList.Handle(), LB_SETSEL, FALSE, -1);
            SendMessageW(d.lbxStringList.Handle(), LB_SETSEL, TRUE, 1);
            // In a list box with multiple selection the caret is separate from the selected rows,
            // so it is put on the same row explicitly.
            SendMessageW(d.lbxStringList.Handle(), LB_SETCARETINDEX, 1, FALSE);
            SendMessageW(d.btnDelete.Handle(), BM_CLICK, 0, 0);
            // Entries() shows the dialog's working state, which changes at once. The caller's list
            // is compared only after Execute has returned.
            EXPECT_EQ(TextsOf(d.Entries()), (Texts{L"a", L"c", L"d"}));
            EXPECT_TRUE(d.lbxStringList.Selected(1)) << "the entry that took its place";
            test::ClickButton((ok ? d.OKBtn : d.CancelBtn).Handle());
        });
        EXPECT_EQ(d.Execute(CenterOnMainFormPos, L"", L"", list, true, false, index), ok);
        if (ok) {
            EXPECT_EQ(list.Texts(), (Texts{L"a", L"c", L"d"}));
            // The index follows the preselected entry, not its old position: "d" stood at 3 and
            // stands at 2 once "b" before it is gone.
            EXPECT_EQ(index, 2);
            EXPECT_TRUE(removed.expired());
        } else {
            EXPECT_EQ(list.Count(), 4u);
            EXPECT_EQ(index, 3);
            // After Cancel the list must still hold all four entries together with their objects,
            // so the object of "b" may not have been freed when its row was removed.
            EXPECT_FALSE(removed.expired());
        }
    }
}

TEST_F(ListDialogs, HistoryUpMovesTheSelectedBlock) {
    TEditHistListDialog d;
    TObjectList list = History({L"a", L"b", L"c", L"d"});
    // No entry is preselected, so only the three rows selected in the step take part in the move.
    // The index must also come back as -1.
    int index = -1;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        for (int i : {0, 1, 3}) SendMessageW(d.lbxStringList.Handle(), LB_SETSEL, TRUE, i);
        SendMessageW(d.UpBtn.Handle(), BM_CLICK, 0, 0);
        // The selection moves along with "d" from row 3 to row 2, so a further click would go on
        // moving the same entries.
        EXPECT_TRUE(d.lbxStringList.Selected(2));
        EXPECT_FALSE(d.lbxStringList.Selected(3));
        test::ClickButton(d.OKBtn.Handle());
    });
    ASSERT_TRUE(d.Execute(CenterOnMainFormPos, L"", L"", list, true, false, index));
    EXPECT_EQ(list.Texts(), (Texts{L"a", L"b", L"d", L"c"}));
    EXPECT_EQ(index, -1);
}

TEST_F(ListDialogs, MultipleAnswersJoinedAndConvertedToLowerCase) {
    TSelectFromListDialog d;
    Texts list{L"One", L"Two", L"Three", L"Four"};
    // Empty, so that no entry is preselected; LB_SETSEL adds to the selection, and a preselected
    // row would turn up in the joined answer.
    std::wstring text;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        for (int i : {0, 2, 3}) SendMessageW(d.lbxStringList.Handle(), LB_SETSEL, TRUE, i);
        test::ClickButton(d.OKBtn.Handle());
    });
    ASSERT_TRUE(d.Select(CenterOnMainFormPos, L"Pick", L"Items:", L"", soMulti | soEdit, 1, tcLower, L"", list, text,
                         true, nullptr));
    // The selected texts are joined with "|" in list order.
    EXPECT_EQ(text, L"one|three|four");
    // The conversion covers the whole list, including "two", which was not selected.
    EXPECT_EQ(list, (Texts{L"one", L"two", L"three", L"four"}));
}

TEST_F(ListDialogs, RemoveAllAndDefaultWithoutQuestionsRestoreAQuotedEntryWhole) {
    TSelectFromListDialog d;
    Texts list{L"x"};
    std::wstring text;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        EXPECT_TRUE(d.btnDelAll.Visible());
        // A sent click returns only when its handler has finished. That works here because
        // soNoConfirm suppresses the question; a modal question would keep this line waiting for
        // an answer.
        SendMessageW(d.btnDelAll.Handle(), BM_CLICK, 0, 0);
        EXPECT_EQ(d.lbxStringList.Count(), 0);
        // The default text is split at commas outside quotes, so "a,b.txt" becomes one entry
        // without its quotes and the list gets three entries, not four.
        SendMessageW(d.btnDefault.Handle(), BM_CLICK, 0, 0);
        test::ClickButton(d.OKBtn.Handle());
    });
    ASSERT_TRUE(d.Select(CenterOnMainFormPos, L"", L"", L"", soEdit | soDelAll | soNoConfirm, 1, tcNone,
                         L"*.zip,\"a,b.txt\",*.7z", list, text, true, nullptr));
    EXPECT_EQ(list, (Texts{L"*.zip", L"a,b.txt", L"*.7z"}));
}

TEST_F(ListDialogs, RemoveAskesFirstAndNoKeepsTheEntry) {
    TSelectFromListDialog d;
    Texts list{L"keep", L"go"};
    std::wstring text = L"keep";
    test::DialogDriver driver;
    // The question opens as a window of its own, so the answer belongs in the next step.
    driver.Then([&](HWND) { test::ClickButton(d.btnDelete.Handle()); });
    driver.Then([&](HWND box) {
        // "keep" is named because the text passed in preselects it.
        EXPECT_TRUE(test::FindChild(box, L"Remove item: \"keep\"?"));
        // The caption is compared with its ampersand, as the button's window text holds it.
        test::ClickButton(test::FindChild(box, L"&No"));
        // After No the dialog stays open with both entries. The second round selects "go" and
        // removes it, which leaves "keep" as the answer.
        d.lbxStringList.SetItemIndex(1);
        test::ClickButton(d.btnDelete.Handle());
    });
    driver.Then([&](HWND box) {
        test::ClickButton(test::FindChild(box, L"&Yes"));
        test::ClickButton(d.OKBtn.Handle());
    });
    ASSERT_TRUE(d.Select(CenterOnMainFormPos, L"", L"", L"", soEdit, 1, tcNone, L"", list, text, true, nullptr));
    EXPECT_EQ(list, (Texts{L"keep"}));
    EXPECT_EQ(text, L"keep");
}

TEST_F(ListDialogs, WithoutADefaultRemoveAllTakesItsPlace) {
    // Lives outside the inner block, because the position measured in the first dialog is compared
    // with the second one. The two Select calls differ only in the default text, "a" and then
    // none.
    int defaultTop = 0;
    {
        TSelectFromListDialog d;
        Texts list;
        std::wstring text;
        test::DialogDriver driver;
        driver.Then([&](HWND) {
            defaultTop = d.btnDefault.Top();
            test::PressKey(nullptr, VK_ESCAPE);
        });
        d.Select(CenterOnMainFormPos, L"", L"", L"", soEdit | soDelAll, 1, tcNone, L"a", list, text, true, nullptr);
    }
    TSelectFromListDialog d;
    Texts list;
    std::wstring text;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        EXPECT_FALSE(d.btnDefault.Visible());
        // Without a default text its button is hidden, and the button for removing everything
        // moves up to close the gap.
        EXPECT_EQ(d.btnDelAll.Top(), defaultTop);
        test::PressKey(nullptr, VK_ESCAPE);
    });
    EXPECT_FALSE(d.Select(CenterOnMainFormPos, L"", L"", L"", soEdit | soDelAll, 1, tcNone, L"", list, text, true, nullptr));
}

// "Alle entfernen" needs more than the designed width beside its glyph: in German the whole
// button column and the dialog widen by as much, the list keeps its width and no caption runs
// into its frame; in English the column keeps its design.
TEST_F(ListDialogs, ButtonColumnGrowsToItsGermanCaptionsAndTheListKeepsItsWidth) {
    std::vector<int> listWidths;
    // English runs first, so listWidths[0] is the English width and listWidths[1] the German one.
    for (const bool german : {false, true}) {
        SCOPED_TRACE(german ? "German" : "English");
        // Declared before the dialog, so German is in force while the dialog is built and is given
        // up only after the dialog has been destroyed. In the English round it stays empty.
        std::optional<german_test::GermanScope> language;
        if (german) language.emplace();
        TSelectFromListDialog d;
        Texts list{L"*.tmp", L"Thumbs.db"};
        std::wstring text;
        test::DialogDriver driver;
        driver.Then([&](HWND hwnd) {
            const int column = d.OKBtn.Width();
            // All buttons of the column share the width of OK, and that width must be enough for
            // the caption of each of them.
            for (TNxButton* b : {&d.btnInsert, &d.btnDelete, &d.btnEdit, &d.btnDefault, &d.btnDelAll, &d.CancelBtn}) {
                EXPECT_EQ(b->Width(), column) << test::Narrow(b->Caption);
                EXPECT_GE(column, b->FitWidth()) << test::Narrow(b->Caption);
            }
            // 111 is the designed width, scaled to the dialog's DPI. English must match it exactly
            // and German must exceed it, or the growth would not be tested at all.
            if (german)
                EXPECT_GT(column, d.Scale(111));
            else
                EXPECT_EQ(column, d.Scale(111));
            // The group box around the buttons follows the column with a fixed margin of 10 scaled
            // units.
            EXPECT_EQ(d.gbxEdit.Width(), column + d.Scale(10));
            listWidths.push_back(d.lbxStringList.Width());
            EXPECT_EQ(german_test::InspectDrawn(hwnd), 0);
            test::PressKey(nullptr, VK_ESCAPE);
        });
        d.Select(CenterOnMainFormPos, L"Excluded files", L"Files not copied:", L"", soEdit | soOrder | soDelAll, 1, tcNone,
                 L"*.tmp", list, text, true, nullptr);
    }
    ASSERT_EQ(listWidths.size(), 2u);
    // What the column gains is added to the dialog and not taken from the list.
    EXPECT_EQ(listWidths[0], listWidths[1]);
}

TEST_F(ListDialogs, EditsAreCheckedAlsoOnDoubleClick) {
    TSelectFromListDialog d;
    Texts list{L"*.txt"};
    std::wstring text;
    // rfind with start position 0 can match only at the beginning, so this accepts texts starting
    // with "*.": "*.log" passes, "notes" does not.
    const TCheckEntry check = [](const std::wstring& e) { return e.rfind(L"*.", 0) == 0; };
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        d.lbxStringList.SetItemIndex(0);
        RECT r{};
        SendMessageW(d.lbxStringList.Handle(), LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
        // Posted, not sent: the double click opens a modal input, and a sent message would hold
        // this step until that input closed. The point lies 3 pixels inside the row, so it hits
        // the entry itself.
        PostMessageW(d.lbxStringList.Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(r.left + 3, r.top + 3));
    });
    driver.Then([](HWND input) { EnterText(input, L"notes"); });
    driver.Then([&](HWND box) {
        EXPECT_TRUE(test::FindChild(box, L"Invalid entry: \"notes\""));
        // The refused text is dropped with the message, so "*.txt" stays as it was. The click
        // queued here goes on to add an entry through the same check.
        test::PressKey(box, VK_ESCAPE);
        test::ClickButton(d.btnInsert.Handle());
    });
    driver.Then([&](HWND input) {
        EXPECT_EQ(test::WindowText(input), L"Add item");
        EnterText(input, L"*.log");
        test::ClickButton(d.OKBtn.Handle());
    });
    ASSERT_TRUE(d.Select(CenterOnMainFormPos, L"", L"Types:", L"", soEdit, 1, tcNone, L"", list, text, true, check));
    EXPECT_EQ(list, (Texts{L"*.txt", L"*.log"}));
    // The added entry becomes the selected one and is therefore the answer.
    EXPECT_EQ(text, L"*.log");
}

TEST_F(ListDialogs, DelimitedListComesBackSorted) {
    TSelectFromListDialog d;
    std::wstring listText = L"b,\"c d\",a";
    test::DialogDriver driver;
    driver.Then([](HWND) { test::PressKey(nullptr, VK_ESCAPE); });
    EXPECT_FALSE(d.Select(CenterOnMainFormPos, L"", L"", L"", 1, tcNone, L"", listText, L',', L'"'));
    // The sorted list is written back even though the dialog was cancelled. "c d" gets its quotes
    // again because of the blank.
    EXPECT_EQ(listText, L"a,b,\"c d\"");
}

}  // namespace
