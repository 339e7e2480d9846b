#pragma once
// The base of every child control: a window of a system class (or of our own) that the object
// subclasses, so it sees its own messages as well as the notifications reflected to it.
#include "platform/ui/windows/Window.h"

namespace ui {

class Control : public Window {
public:
    ~Control() override;
    // The number Windows reports in WM_COMMAND for this control.
    int Id() const noexcept { return id_; }

protected:
    Control() = default;
    // Makes the control's window as a child of `parent`, at `placement` scaled to the parent's
    // DPI. `text` is translated in the form's text domain unless `translate` is false.
    void CreateControl(Window& parent, const wchar_t* className, DWORD style, DWORD exStyle,
                       const std::wstring& text, const Placement& placement, bool translate = true);

private:
    int id_ = 0;
};

// Registers (once) a window class of ours whose procedure binds the object given at creation.
// Forms, panels and image controls use it.
const wchar_t* OwnWindowClass(const wchar_t* name, UINT classStyle = CS_DBLCLKS, HICON icon = nullptr);

}  // namespace ui
