#pragma once
// A combo box whose drop-down list shows a check box before every item (a click or the space
// bar toggles an item and the list stays open; the closed combo shows the checked items in short
// form), and a group box whose caption is a check box that enables or disables its contents.
#include <windows.h>

#include <bitset>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/controls/StdControls.h"
#include "suite/core/ui/StyleUtils.h"

struct CheckComboParams {
    ui::Bounds bounds{};
    unsigned anchors = ui::kDefaultAnchors;
    ui::Align align = ui::Align::None;
    std::wstring hint{};
    bool visible = true;
    bool enabled = true;
    bool tabStop = true;
    int dropDownCount = 8;
    int itemHeight = 17;  // at 96 DPI
};

class TCheckComboBox : public ui::ComboBox {
public:
    TCheckComboBox() = default;
    ~TCheckComboBox() override;
    void Create(ui::Window& parent, const CheckComboParams& params);

    // Called when the owning form is shown again: the drop-down list is subclassed anew only if
    // its window changed (a window is never subclassed twice).
    void Init();

    // Items are "long form|short form" (or one text for both).
    int AddChecked(const std::wstring& value, bool checked);
    void SetChecked(int index, bool checked);
    bool IsChecked(int index) const;
    void CheckAll(bool checked);
    std::wstring GetLongString(int index) const;
    std::wstring GetShortString(int index) const;
    int CheckedCount();
    // Bit i: item i of the first 32 is checked.
    std::uint32_t Selected() const;
    void SetSelected(std::uint32_t bits);
    std::bitset<256> SelectedIndexes() const;
    void SetSelectedIndexes(const std::bitset<256>& indexes);

    // A fixed text shown in the closed combo instead of the checked items.
    const std::wstring& Caption() const noexcept { return fixedText_; }
    void SetCaption(const std::wstring& text);
    const std::wstring& HintPrefix() const noexcept { return hintPrefix_; }
    void SetHintPrefix(const std::wstring& text);
    int DefaultIndex() const noexcept { return defaultIndex_; }
    void SetDefaultIndex(int index);
    TColor ColorFocus = RGB(0xA6, 0xCA, 0xF0);  // sky blue
    TColor ColorNotFocus = clInfoBk;
    // The short forms of the checked items as the closed combo shows them.
    std::wstring ShownText();

    std::function<void()> OnCheckClick;
    std::function<void()> OnCloseUp;

    // The drop-down list window that is subclassed (null before the first drop-down).
    HWND ListHandle() const noexcept { return listHandle_; }

protected:
    bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    static LRESULT CALLBACK ListProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR self);
    LRESULT HandleList(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void SubclassList();
    void ReleaseList();
    void CalcText();
    void MarkTexts();
    void DrawItem(const DRAWITEMSTRUCT& item);
    void Toggle(HWND list, int index);

    HWND listHandle_ = nullptr;
    int checkWidth_ = 13;
    int checkHeight_ = 13;
    int defaultIndex_ = -1;
    int checkedCount_ = 0;
    std::wstring fixedText_;
    std::wstring hintPrefix_;
    std::wstring sHint_;
    bool calcText_ = true;
};

struct CheckGroupBoxParams {
    ui::Bounds bounds{};
    unsigned anchors = ui::kDefaultAnchors;
    ui::Align align = ui::Align::None;
    std::wstring hint{};
    bool visible = true;
    bool enabled = true;
    bool tabStop = false;
    std::wstring caption{};
    bool checked = false;
};

class TCheckGroupBox : public ui::GroupBox {
public:
    TCheckGroupBox() = default;
    ~TCheckGroupBox() override;
    void Create(ui::Window& parent, const CheckGroupBoxParams& params);

    std::wstring Caption() const { return CheckBox.Text(); }
    void SetCaption(const std::wstring& text);
    bool Checked() const { return CheckBox.Checked(); }
    void SetChecked(bool checked);
    // Enables the controls inside the box when the check box is ticked, else disables them.
    void UpdateChildren();

    ui::CheckBox CheckBox;
    std::function<void()> OnCheckClick;

private:
    void PlaceCheckBox();
    int checkWidth_ = 13;
};
