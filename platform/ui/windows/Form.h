#pragma once
// A top-level window of ours: made from a table of controls at 96-DPI positions, scaled to its
// monitor and rescaled when the monitor's DPI changes; shown modelessly or in its own modal
// loop with key preview, a default and a cancel button and a modal result.
#include <functional>
#include <string>

#include "platform/ui/windows/Window.h"

namespace ui {

class Button;

// Modal results; the numbers are those of the Windows dialog answers (IDOK ... IDNO).
enum ModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

enum class Border { Sizeable, Dialog, ToolWindow, Single, None };
enum class Position { Designed, ScreenCenter, MainFormCenter };

struct FormParams {
    std::wstring className{};  // the window class; empty gives "SuiteForm"
    std::wstring caption{};
    int clientWidth = 400;   // at 96 DPI
    int clientHeight = 300;
    int left = CW_USEDEFAULT;  // screen position in pixels, for Position::Designed
    int top = CW_USEDEFAULT;
    Border border = Border::Dialog;
    bool minimizeBox = false;
    bool maximizeBox = false;
    bool systemMenu = true;
    bool stayOnTop = false;
    bool keyPreview = false;
    Position position = Position::MainFormCenter;
    FontSpec font{};
    std::wstring textDomain{};  // domain the form's texts are translated in; empty: default
    HWND owner = nullptr;     // empty: the application's main form
};

class Form : public Window {
public:
    explicit Form(const FormParams& params);
    ~Form() override;

    // Shows the form modally and returns its modal result. Every other window of the thread is
    // disabled meanwhile; messages, timers and synchronised calls keep running.
    int ShowModal();
    void Show();
    void Hide();
    // Asks the form to close (as the close box does).
    void Close();

    int GetModalResult() const noexcept { return modalResult_; }
    // A non-zero result ends the modal loop.
    void SetModalResult(int result) noexcept { modalResult_ = result; }
    bool IsModal() const noexcept { return modal_; }

    void SetCaption(const std::wstring& caption) { SetText(caption); }
    // Sets the client area size in pixels (at the current DPI).
    void SetClientSize(int width, int height);
    void SetClientWidth(int width) { SetClientSize(width, ClientSize().cy); }
    void SetClientHeight(int height) { SetClientSize(ClientSize().cx, height); }
    void SetPosition(Position position) noexcept { position_ = position; }
    Position GetPosition() const noexcept { return position_; }
    void SetLeftTop(int left, int top);
    // The monitor a centred form opens on when there is no main form to centre on.
    void SetDefaultMonitor(HMONITOR monitor) noexcept { defaultMonitor_ = monitor; }

    // Enter presses the default button (unless the focused control is a button or wants the
    // key); Escape presses the cancel button.
    void SetDefaultButton(Button* button);
    Button* DefaultButton() const noexcept { return defaultButton_; }
    void SetCancelButton(Button* button) noexcept { cancelButton_ = button; }
    Button* CancelButton() const noexcept { return cancelButton_; }
    // The control that gets the focus when the form is shown.
    void SetActiveControl(Window* control);

    bool KeyPreview() const noexcept { return keyPreview_; }
    void SetKeyPreview(bool on) noexcept { keyPreview_ = on; }

    // Events.
    std::function<void()> OnShow;
    // Key preview: the form sees keys before its controls; set `handled` to swallow the key.
    std::function<void(WORD key, bool& handled)> OnKeyDown;
    std::function<void(bool& canClose)> OnCloseQuery;
    std::function<void()> OnClose;
    std::function<void(int oldDpi, int newDpi)> OnAfterMonitorDpiChanged;
    std::function<void(HDC dc, const RECT& client)> OnPaint;

    // Shared brushes of the palette in use (for controls' colour requests).
    HBRUSH FaceBrush();
    HBRUSH WindowBrush();

    // Offers `text` as tooltip of `control`; an empty text removes it.
    void SetToolTip(HWND control, const std::wstring& text);

    // Handles the keys of the form (key preview, Enter, Escape, Tab); used by the message
    // loops. Returns true when the message was consumed.
    bool PreTranslateMessage(MSG& msg);

protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    void PlaceBeforeShow();
    void ChangeDpi(int newDpi, const RECT* suggested);
    void Paint(HDC dc);
    bool PressButton(Button* button);

    int modalResult_ = mrNone;
    bool modal_ = false;
    bool keyPreview_ = false;
    bool shownOnce_ = false;
    Position position_ = Position::MainFormCenter;
    HWND owner_ = nullptr;
    HMONITOR defaultMonitor_ = nullptr;
    Button* defaultButton_ = nullptr;
    Button* cancelButton_ = nullptr;
    Window* activeControl_ = nullptr;
    HWND tooltip_ = nullptr;
    w32::Brush faceBrush_;
    w32::Brush windowBrush_;
    COLORREF faceColor_ = CLR_INVALID;
    COLORREF windowColor_ = CLR_INVALID;
};

}  // namespace ui
