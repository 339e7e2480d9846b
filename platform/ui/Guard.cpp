/*
 * Keeps one error handler for the process and feeds it the text of the exception being handled.
 * Guard's catch block calls ReportCurrentException, which gets the text from CurrentMessage and
 * falls back to a message box when no handler is set.
 */
#include "platform/ui/Guard.h"

#include <windows.h>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/text/Unicode.h"

namespace ui {
namespace {

void DefaultHandler(const std::wstring& where, const std::wstring& message) {
    OutputDebugStringW((where + L": " + message + L"\n").c_str());
    MessageBoxW(nullptr, message.c_str(), where.c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

ErrorHandler& Handler() {
    static ErrorHandler handler;
    return handler;
}

std::wstring CurrentMessage() {
    try {
        // Rethrows the active exception to sort it by type; with none active this would end the
        // program, hence the catch-block rule.
        throw;
    } catch (const rtl::Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return rtl::Utf8ToWide(e.what());
    } catch (...) {
        return L"Unknown exception";
    }
}

}  // namespace

ErrorHandler SetErrorHandler(ErrorHandler handler) {
    ErrorHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

void ReportCurrentException(const wchar_t* where) noexcept {
    try {
        const std::wstring message = CurrentMessage();
        if (Handler())
            Handler()(where, message);
        else
            DefaultHandler(where, message);
    } catch (...) {
        // The handler itself failed: nothing more can be said without risking the boundary.
        OutputDebugStringW(L"ui: error handler failed\n");
    }
}

}  // namespace ui
