#pragma once
// Printing a text as plain pages: a header on every page (title, page number, file name and a
// rule), long lines wrapped at spaces, backslashes or closing braces and cut by characters
// where none fits, continuation lines marked with "* ". All lengths are tenths of a millimetre
// with y growing downwards. The page layout runs against a surface, so it can be checked on
// a memory device context or a recording double as well as printed.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/Handles.h"
#include "suite/core/settings/PrinterSettings.h"

class TPrintSurface {
public:
    virtual ~TPrintSurface() = default;
    virtual int TextWidth(const std::wstring& text) = 0;
    virtual void TextAt(int x, int y, const std::wstring& text) = 0;
    virtual void SetBold(bool bold) = 0;
    virtual void Rule(int x1, int x2, int y) = 0;
    // Ends the current page and begins the next.
    virtual void NewPage() = 0;
};

struct TPrintJob {
    std::wstring title;     // the header's title
    std::wstring fileName;  // the header's file name (shortened)
    TPrinterSettings settings;
    int pageWidth = 2000;   // printable size; 0 or less: 200 x 290 mm
    int pageHeight = 2900;
};

// FontSize x 3.53, rounded to the nearest integer (halves to even).
int PrintLineHeight(int fontSize);
// The usable width (page width less both margins) holds "* " and one more character, and the
// font gives lines of some height. Otherwise wrapping could not make progress.
bool CanPrintJob(TPrintSurface& surface, const TPrintJob& job);
// Prints `lines`; returns the number of pages begun. Call CanPrintJob first.
int PrintTextLines(TPrintSurface& surface, const TPrintJob& job, const std::vector<std::wstring>& lines);

// A surface over a device context whose units are already tenths of a millimetre (y down).
class TGdiPrintSurface : public TPrintSurface {
public:
    TGdiPrintSurface(HDC dc, const TPrinterSettings& settings);
    ~TGdiPrintSurface() override;
    int TextWidth(const std::wstring& text) override;
    void TextAt(int x, int y, const std::wstring& text) override;
    void SetBold(bool bold) override;
    void Rule(int x1, int x2, int y) override;
    void NewPage() override;
    std::function<void()> OnNewPage;

private:
    HDC dc_;
    w32::Font normal_;
    w32::Font bold_;
    HGDIOBJ oldFont_ = nullptr;
    HGDIOBJ oldBrush_ = nullptr;
};

// Maps a printer's (or any device's) units to tenths of a millimetre, y down; returns the
// printable size in those units (0 where the device reports none).
SIZE SetTenthMillimetreMapping(HDC dc);

// The system's printers: whether one exists, and the name of the one to print on (`name`
// when it exists, else the default printer; empty when there is none).
std::wstring ResolvePrinterName(const std::wstring& name);

// Shows the print dialog for `printerName` and prints `lines` with a job named `docName`.
// False when cancelled or when the page cannot hold a line (the caller tells the user).
enum class TPrintResult { Printed, Cancelled, TooNarrow, Failed };
TPrintResult PrintTextWithDialog(HWND owner, const std::wstring& docName, TPrintJob job,
                                 const std::vector<std::wstring>& lines);
