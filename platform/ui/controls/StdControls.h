#pragma once
// Wrappers for the standard controls: each owns its HWND, is made from a plain struct with
// named, defaulted fields (positions at 96 DPI) and reports its events through std::function
// members named after the event.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/windows/Control.h"

namespace ui {

struct ButtonParams {
    Bounds bounds{};
    unsigned anchors = kDefaultAnchors;
    Align align = Align::None;
    std::wstring hint{};
    bool visible = true;
    bool enabled = true;
    bool tabStop = true;
    std::wstring caption{};
    int modalResult = 0;  // non-zero: a click closes a modal form with it
    bool isDefault = false;
    bool isCancel = false;
    bool wordWrap = false;
};

class Button : public Control {
public:
    Button() = default;
    Button(Window& parent, const ButtonParams& params) { Create(parent, params); }
    void Create(Window& parent, const ButtonParams& params) { CreateButton(parent, params, BS_PUSHBUTTON); }

    // A press: OnClick, then the modal result of the button closes its modal form.
    virtual void Click();
    // The button that Enter presses; a push button shows it with a heavier frame.
    virtual void SetDefault(bool isDefault);
    bool IsDefault() const noexcept { return default_; }
    int ModalResultValue() const noexcept { return modalResult_; }
    void SetModalResult(int result) noexcept { modalResult_ = result; }

    std::function<void()> OnClick;

protected:
    // For kinds of buttons built on this one (owner-drawn, speed buttons): `style` is the
    // BUTTON style (BS_PUSHBUTTON, BS_OWNERDRAW ...).
    void CreateButton(Window& parent, const ButtonParams& params, DWORD style);
    bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    int modalResult_ = 0;
    bool default_ = false;
};

enum class TextAlign { Left, Center, Right };

struct LabelParams {
    Bounds bounds{};
    unsigned anchors = kDefaultAnchors;
    Align align = Align::None;
    std::wstring hint{};
    bool visible = true;
    bool enabled = true;
    bool tabStop = false;  // a static text a screen reader can reach
    std::wstring caption{};
    bool wordWrap = true;
    bool showAccelChar = true;
    TextAlign alignment = TextAlign::Left;
    bool translate = true;
};

class Label : public Control {
public:
    Label() = default;
    Label(Window& parent, const LabelParams& params) { Create(parent, params); }
    void Create(Window& parent, const LabelParams& params);
    std::function<void()> OnClick;

protected:
    bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
};

struct EditParams {
    Bounds bounds{};
    unsigned anchors = kDefaultAnchors;
    Align align = Align::None;
    std::wstring hint{};
    bool visible = true;
    bool enabled = true;
    bool tabStop = true;
    std::wstring text{};
    bool readOnly = false;
    bool password = false;
    int maxLength = 0;
};

class Edit : public Control {
public:
    Edit() = default;
    Edit(Window& parent, const EditParams& params) { Create(parent, params); }
    void Create(Window& parent, const EditParams& params);
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    void SelectAll();
    std::function<void()> OnChange;

protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
};

struct MemoParams {
    Bounds bounds{};
    unsigned anchors = kDefaultAnchors;
    Align align = Align::None;
    std::wstring hint{};
    bool visible = true;
    bool enabled = true;
    bool tabStop = true;
    std::wstring text{};  // lines separated by CR LF
    bool readOnly = false;
    bool wordWrap = true;
    bool wantReturns = true;
    bool scrollBars = true;
    bool hideSelection = true;  // false: the selection stays visible without the focus
};

class Memo : public Edit {
public:
    Memo() = default;
    Memo(Window& parent, const MemoParams& params) { Create(parent, params); }
    void Create(Window& parent, const MemoParams& params);
    std::vector<std::wstring> Lines() const;
    void SetLines(const std::vector<std::wstring>& lines);

protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
};

struct CheckBoxParams {
    Bounds bounds{};
    unsigned anchors = kDefaultAnchors;
    Align align = Align::None;
    std::wstring hint{};
    bool visible = true;
    bool enabled = true;
    bool tabStop = true;
    std::wstring caption{};
    bool checked = false;
    bool wordWrap = false;
};

class CheckBox : public Control {
public:
    CheckBox() = default;
    CheckBox(Window& parent, const CheckBoxParams& params) { Create(parent, params); }
    void Create(Window& parent, const CheckBoxParams& params);
    bool Checked() const;
    void SetChecked(bool checked);
    std::function<void()> OnClick;

protected:
    bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
};

struct RadioButtonParams {
    Bounds bounds{};
    unsigned anchors = kDefaultAnchors;
    Align align = Align::None;
    std::wstring hint{};
    bool visible = true;
    bool enabled = true;
    bool tabStop = true;
    std::wstring caption{};
    bool checked = false;
    bool firstOfGroup = false;
};

class RadioButton : public CheckBox {
public:
    RadioButton() = default;
    RadioButton(Window& parent, const RadioButtonParams& params) { Create(parent, params); }
    void Create(Window& parent, const RadioButtonParams& params);
};

struct GroupBoxParams {
    Bounds bounds{};
    unsigned anchors = kDefaultAnchors;
    Align align = Align::None;
    std::wstring hint{};
    bool visible = true;
    bool enabled = true;
    bool tabStop = false;
    std::wstring caption{};
};

// A framed group; controls made with it as parent sit inside it.
class GroupBox : public Control {
public:
    GroupBox() = default;
    GroupBox(Window& parent, const GroupBoxParams& params) { Create(parent, params); }
    void Create(Window& parent, const GroupBoxParams& params);

protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    void PaintDarkFrame(HDC dc);
};

enum class ComboStyle { DropDown, DropDownList, Simple, OwnerDrawFixed, OwnerDrawVariable };

struct ComboBoxParams {
    Bounds bounds{};
    unsigned anchors = kDefaultAnchors;
    Align align = Align::None;
    std::wstring hint{};
    bool visible = true;
    bool enabled = true;
    bool tabStop = true;
    ComboStyle style = ComboStyle::DropDownList;
    std::vector<std::wstring> items{};
    int itemIndex = -1;
    int itemHeight = 0;  // at 96 DPI, owner-drawn styles; 0 keeps Windows' height
    int dropDownCount = 8;
};

// Draw and measure events of owner-drawn lists.
using DrawItemEvent = std::function<void(const DRAWITEMSTRUCT& item)>;
using MeasureItemEvent = std::function<void(int index, int& height)>;

class ComboBox : public Control {
public:
    ComboBox() = default;
    ComboBox(Window& parent, const ComboBoxParams& params) { Create(parent, params); }
    void Create(Window& parent, const ComboBoxParams& params);
    ComboStyle Style() const noexcept { return style_; }
    // Windows fixes a combo box's kind when it is made: the window is made anew in its place,
    // keeping text, items, selection, tab order and focus.
    void SetStyle(ComboStyle style);
    // How many items the open list shows.
    int DropDownCount() const noexcept { return dropDownCount_; }
    bool IsOwnerDrawn() const noexcept { return style_ == ComboStyle::OwnerDrawFixed || style_ == ComboStyle::OwnerDrawVariable; }

    int Add(const std::wstring& item);
    void Clear();
    int Count() const;
    std::wstring Item(int index) const;
    int ItemIndex() const;
    void SetItemIndex(int index);
    // Height of the list items in pixels (the owner-drawn kinds scale it with the DPI).
    int ItemHeight() const;
    void SetItemHeight(int height);

    std::function<void()> OnChange;
    DrawItemEvent OnDrawItem;
    MeasureItemEvent OnMeasureItem;

protected:
    bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void DpiChanged(int oldDpi, int newDpi) override;

private:
    ComboStyle style_ = ComboStyle::DropDownList;
    int dropDownCount_ = 8;
    int itemHeight96_ = 0;
};

struct ListBoxParams {
    Bounds bounds{};
    unsigned anchors = kDefaultAnchors;
    Align align = Align::None;
    std::wstring hint{};
    bool visible = true;
    bool enabled = true;
    bool tabStop = true;
    std::vector<std::wstring> items{};
    int itemIndex = -1;
    bool multiSelect = false;
    bool sorted = false;
    bool ownerDraw = false;
    int itemHeight = 0;  // at 96 DPI, owner-drawn only
    int columns = 0;     // above 1: that many columns side by side (scrolling sideways)
};

class ListBox : public Control {
public:
    ListBox() = default;
    ListBox(Window& parent, const ListBoxParams& params) { Create(parent, params); }
    void Create(Window& parent, const ListBoxParams& params);
    int Add(const std::wstring& item);
    void Clear();
    int Count() const;
    std::wstring Item(int index) const;
    int ItemIndex() const;
    void SetItemIndex(int index);
    bool Selected(int index) const;

    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    DrawItemEvent OnDrawItem;
    MeasureItemEvent OnMeasureItem;

protected:
    bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    bool multiSelect_ = false;
};

}  // namespace ui
