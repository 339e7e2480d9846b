#pragma once
// The boundary between Windows and our code: window procedures, timer and thread entries run
// their work inside Guard, so no exception ever unwinds through a user32 frame. What is caught
// goes to the application's error handler (by default a message box).
#include <exception>
#include <functional>
#include <string>

namespace ui {

using ErrorHandler = std::function<void(const std::wstring& where, const std::wstring& message)>;

// Replaces the handler; an empty one restores the default. Returns the previous handler.
ErrorHandler SetErrorHandler(ErrorHandler handler);

// Reports the exception that is being handled (call only inside a catch block).
void ReportCurrentException(const wchar_t* where) noexcept;

// Runs `work`; anything it throws is reported and swallowed. Returns false when it threw.
template <typename Work>
bool Guard(const wchar_t* where, Work&& work) noexcept {
    try {
        work();
        return true;
    } catch (...) {
        ReportCurrentException(where);
        return false;
    }
}

}  // namespace ui
