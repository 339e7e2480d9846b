#pragma once
// Controls that hold other controls or show parts: panel, radio group, page control, status bar.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/StdControls.h"

namespace ui {

struct PanelParams {
    Bounds bounds{};
    unsigned anchors = kDefaultAnchors;
    Align align = Align::None;
    std::wstring hint{};
    bool visible = true;
    bool enabled = true;
    bool tabStop = false;
    bool border = false;
};

// A plain area of the form's colour; controls made with it as parent sit inside it.
class Panel : public Control {
public:
    Panel() = default;
    Panel(Window& parent, const PanelParams& params) { Create(parent, params); }
    void Create(Window& parent, const PanelParams& params);
    std::function<void(HDC dc, const RECT& client)> OnPaint;

protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
};

struct RadioGroupParams {
    Bounds bounds{};
    unsigned anchors = kDefaultAnchors;
    Align align = Align::None;
    std::wstring hint{};
    bool visible = true;
    bool enabled = true;
    bool tabStop = false;
    std::wstring caption{};
    std::vector<std::wstring> items{};
    int itemIndex = -1;
    int columns = 1;
};

// A group box with one radio button per item, in columns.
class RadioGroup : public GroupBox {
public:
    RadioGroup() = default;
    RadioGroup(Window& parent, const RadioGroupParams& params) { Create(parent, params); }
    void Create(Window& parent, const RadioGroupParams& params);
    int ItemIndex() const;
    void SetItemIndex(int index);
    int Count() const { return static_cast<int>(buttons_.size()); }
    RadioButton& Button(int index) { return *buttons_.at(static_cast<size_t>(index)); }
    std::function<void()> OnClick;

private:
    std::vector<std::unique_ptr<RadioButton>> buttons_;
};

struct PageControlParams {
    Bounds bounds{};
    unsigned anchors = kDefaultAnchors;
    Align align = Align::None;
    std::wstring hint{};
    bool visible = true;
    bool enabled = true;
    bool tabStop = true;
    std::vector<std::wstring> pages{};  // tab captions
};

// Tabs with one panel per page; the controls of a page are made with Page(i) as parent. The
// pages are the tabs' siblings (made right after them in their parent), lying in their body.
class PageControl : public Control {
public:
    PageControl() = default;
    PageControl(Window& parent, const PageControlParams& params) { Create(parent, params); }
    void Create(Window& parent, const PageControlParams& params);
    int PageCount() const { return static_cast<int>(pages_.size()); }
    Panel& Page(int index) { return *pages_.at(static_cast<size_t>(index)); }
    int ActivePage() const;
    void SetActivePage(int index);
    std::function<void()> OnChange;

protected:
    bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    void PlacePages();
    void PaintDarkTabs(HDC dc);
    std::vector<std::unique_ptr<Panel>> pages_;
};

struct StatusBarParams {
    Bounds bounds{};
    unsigned anchors = kDefaultAnchors;
    Align align = Align::Bottom;
    std::wstring hint{};
    bool visible = true;
    bool enabled = true;
    bool tabStop = false;
    std::vector<int> panelWidths{};  // at 96 DPI; -1 takes the rest; empty: one simple panel
};

class StatusBar : public Control {
public:
    StatusBar() = default;
    StatusBar(Window& parent, const StatusBarParams& params) { Create(parent, params); }
    void Create(Window& parent, const StatusBarParams& params);
    void SetPanelText(int panel, const std::wstring& text);
    std::wstring PanelText(int panel) const;

protected:
    void DpiChanged(int oldDpi, int newDpi) override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    void ApplyPanels();
    void PaintDarkPanels(HDC dc);
    std::vector<int> widths96_;
};

}  // namespace ui
