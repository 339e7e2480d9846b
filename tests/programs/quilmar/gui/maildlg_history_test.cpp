// The context menu of the mail dialog's history boxes under real windows: a right click (or the
// keyboard's menu request) on a box opens the dialog's own menu, "Edit list ..." opens the
// history-pruning dialog just below the box, described by the box's hint; removing an entry there
// changes that box's history (for the sender and reply-to boxes the shared address history,
// both boxes refilled with their texts kept), and the histories go back to the settings file.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "suite/core/history/HListBox.h"
#include "suite/core/history/ListUtils.h"
#include "suite/mail/MailDlg.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace {

using Texts = std::vector<std::wstring>;

class NoSender : public TTestMailSender {
public:
    bool SendTestMail(const TMailData&, TSendErrors&) override { return false; }
    std::wstring LogFile() const override { return L""; }
};

Texts Items(const ui::ComboBox& box) {
    Texts items;
    for (int i = 0; i < box.Count(); ++i) items.push_back(box.Item(i));
    return items;
}

HWND FieldOf(const ui::ComboBox& box) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    GetComboBoxInfo(box.Handle(), &info);
    return info.hwndItem ? info.hwndItem : box.Handle();
}

struct MenuCase {
    const char* name;
    bool sender;    // the sender box (address history), else the server box (its own history)
    bool keyboard;  // the menu asked for from the keyboard (opens below the box)
};

class MailDialogHistoryMenu : public ::testing::TestWithParam<MenuCase> {
protected:
    void SetUp() override {
        ui::App().Initialize();
        ini = dir.File(L"Quilmar.ini");
        SaveHistoryList(ini, L"MailTo", L"Address", true, {L"ann@example.org", L"bob@example.org", L"cy@example.org"},
                        false);
        THistoryList servers;
        servers.AddString(L"smtp2.example.org");
        servers.AddString(L"smtp1.example.org");
        servers.SaveToIni(ini, L"SmtpServer", true);
    }

    test::TempDir dir;
    std::wstring ini;
};

TEST_P(MailDialogHistoryMenu, EditListPrunesTheBoxesHistory) {
    const MenuCase& c = GetParam();
    NoSender sender;
    TMailData data = DefaultMailData();
    data.SMTP = L"typed.example.org";
    data.Sender = L"Typed sender";
    data.ReplyTo = L"reply@example.org";
    TMailMode mode = mmAlways;
    {
        TMailDialog dialog;
        dialog.Init(ini);
        ui::ComboBox& box = c.sender ? static_cast<ui::ComboBox&>(dialog.cbSender) : dialog.cbServer;
        Texts before;
        RECT boxRect{};
        test::DialogDriver driver(60000);
        driver
            .Then([&](HWND mail) {
                before = Items(box);
                EXPECT_EQ(before.size(), c.sender ? 3u : 2u);
                GetWindowRect(box.Handle(), &boxRect);
                // The menu reads the keys waiting in the queue: the first item is "Edit list ...".
                test::PressKey(mail, VK_DOWN);
                test::PressKey(mail, VK_RETURN);
                HWND field = FieldOf(box);
                SendMessageW(field, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(field),
                             c.keyboard ? static_cast<LPARAM>(-1) : MAKELPARAM(boxRect.left + 5, boxRect.top + 5));
                test::ClickButton(dialog.CancelBtn.Handle());
            })
            .Then([&](HWND prune) {
                RECT r{};
                GetWindowRect(prune, &r);
                EXPECT_LE(std::abs(r.top - boxRect.bottom), 2) << r.top << " " << boxRect.bottom;
                EXPECT_LE(std::abs(r.left - boxRect.left), 2) << r.left << " " << boxRect.left;
                EXPECT_NE(test::FindChild(prune, c.sender ? L"Sender" : L"Server name", L"Static"), nullptr);
                HWND list = test::Children(prune, L"ListBox").front();
                EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), static_cast<LRESULT>(before.size()));
                SendMessageW(list, LB_SETSEL, FALSE, -1);
                SendMessageW(list, LB_SETSEL, TRUE, 0);
                SendMessageW(list, LB_SETCURSEL, 0, 0);
                test::ClickButton(test::FindChild(prune, L"Remove", L"Button"));
                test::ClickButton(test::FindChild(prune, L"OK", L"Button"));
            });
        EXPECT_FALSE(dialog.Execute(sender, L"Backup mail data", data, mode));
        EXPECT_TRUE(driver.Done());
        ASSERT_FALSE(before.empty());
        const Texts pruned(before.begin() + 1, before.end());
        if (c.sender) {
            EXPECT_EQ(Items(dialog.cbSender), pruned);
            EXPECT_EQ(Items(dialog.cbReplyTo), pruned);
            EXPECT_EQ(dialog.cbSender.Text(), L"Typed sender");
            EXPECT_EQ(dialog.cbReplyTo.Text(), L"reply@example.org");
        } else {
            EXPECT_EQ(Items(dialog.cbServer), pruned);
            EXPECT_EQ(dialog.cbServer.Text(), L"typed.example.org");
            EXPECT_EQ(Items(dialog.cbSender).size(), 3u);
        }
    }
    // Freeing the dialog writes the histories back.
    std::vector<std::wstring> addresses;
    LoadHistoryList(ini, L"MailTo", L"Address", addresses, false);
    THistoryList servers;
    servers.LoadFromIni(ini, L"SmtpServer");
    EXPECT_EQ(addresses.size(), c.sender ? 2u : 3u);
    // The other box's history keeps its entries.
    if (c.sender) {
        EXPECT_GE(servers.IndexOf(L"smtp1.example.org"), 0);
        EXPECT_GE(servers.IndexOf(L"smtp2.example.org"), 0);
    } else {
        EXPECT_EQ(servers.Count(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Boxes, MailDialogHistoryMenu,
                         ::testing::Values(MenuCase{"SenderByMouse", true, false}, MenuCase{"ServerByKeyboard", false, true}),
                         [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

// The menu is the dialog's own drawing: its items, a separator drawn as a line in the style's
// border colour, the highlighted item on the highlight colour.
TEST(MailDialogHistoryMenuLook, ItemsAndSeparatorAreDrawnByTheDialog) {
    ui::App().Initialize();
    TMailDialog dialog;
    auto& items = dialog.pmHistory.Items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].caption, L"Edit list ...");
    EXPECT_EQ(items[1].caption, L"-");
    EXPECT_EQ(items[2].caption, L"Cancel");
    EXPECT_TRUE(dialog.pmHistory.OwnerDraw());
    for (const auto& item : items) ASSERT_TRUE(item.onDrawItem && item.onMeasureItem);

    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 120, 20);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT rect{0, 0, 120, 20};
    items[1].onDrawItem(items[1], dc, rect, false);
    EXPECT_EQ(GetPixel(dc, 60, 10), GetSysColor(COLOR_ACTIVEBORDER));
    EXPECT_EQ(GetPixel(dc, 60, 3), GetSysColor(COLOR_MENU));
    items[0].onDrawItem(items[0], dc, rect, true);
    EXPECT_EQ(GetPixel(dc, 2, 2), GetSysColor(COLOR_HIGHLIGHT));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

}  // namespace
