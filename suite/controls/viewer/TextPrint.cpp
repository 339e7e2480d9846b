/*
 * Breaks text lines to the page width and prints them under a header on each page.
 * PrintTextWithDialog asks for the printer, sets the orientation and a mapping of tenths of a
 * millimetre, measures the page and passes a TGdiPrintSurface to PrintTextLines. There a
 * PageWriter does the layout and calls the surface to measure, draw and change pages, without
 * touching the device context itself. The orientation has to be set before the page is measured,
 * and the mapping before fonts are selected or widths taken.
 */
#include "suite/controls/viewer/TextPrint.h"

#include <commdlg.h>
#include <winspool.h>

#include <memory>

#include "platform/i18n/Translate.h"
#include "platform/runtime/format/Format.h"
#include "suite/core/paths/PathUtils.h"

namespace {

constexpr int kGap = 3;        // between two lines
constexpr int kRuleGap = 20;   // from the header's rule to the first line
const std::wstring kContinued = L"* ";

// y_ drives the pages: while it equals the top margin, the page's header is still due, and the
// first line that needs the page draws it. The surface and the job are held by reference and must
// outlive the writer.
class PageWriter {
public:
    PageWriter(TPrintSurface& surface, const TPrintJob& job) : s_(surface), job_(job) {
        const RECT& m = job.settings.Margins;
        h_ = PrintLineHeight(job.settings.FontSize);
        // Without a page size, 2900 by 2000 units stand in. bottom_ and right_ are positions: a
        // page 2970 high with a bottom margin of 200 ends at 2770.
        bottom_ = (job.pageHeight > 0 ? job.pageHeight : 2900) - m.bottom;
        right_ = (job.pageWidth > 0 ? job.pageWidth : 2000) - m.right;
        usable_ = right_ - m.left;
        y_ = m.top;
    }

    void Line(const std::wstring& line) {
        PageCheck();
        std::wstring prefix;
        std::wstring rest = line;
        // The exact opposite of Fits. TakePiece removes at least one character each time, so the
        // loop ends even on a very narrow page.
        while (!rest.empty() && s_.TextWidth(prefix + rest) >= usable_) {
            std::wstring piece = TakePiece(prefix, rest);
            Print(prefix + piece);
            prefix = kContinued;
            PageCheck();
        }
        // An empty line still takes up its row, while a line used up by its pieces adds no empty
        // continuation.
        if (!rest.empty() || prefix.empty()) Print(prefix + rest);
    }

    int Pages() const { return page_; }

private:
    bool Fits(const std::wstring& text) { return s_.TextWidth(text) < usable_; }

    // The next piece of `rest` that fits behind `prefix`: whole tokens ending in a blank, a
    // backslash or a closing brace, or, where not even one fits, single characters.
    std::wstring TakePiece(const std::wstring& prefix, std::wstring& rest) {
        std::wstring piece;
        while (true) {
            // In "C:\logs\run.txt done" the tokens are "C:\", "logs\" and "run.txt "; "done" has
            // no separator behind it and stays in rest for the next row.
            const size_t d = rest.find_first_of(L" \\}");
            if (d == std::wstring::npos) break;
            const std::wstring token = rest.substr(0, d + 1);
            if (!Fits(prefix + piece + token)) break;
            piece += token;
            rest.erase(0, d + 1);
        }
        if (!piece.empty()) return piece;
        piece += rest[0];  // every piece holds at least one character
        rest.erase(0, 1);
        while (!rest.empty() && Fits(prefix + piece + rest[0])) {
            piece += rest[0];
            rest.erase(0, 1);
        }
        return piece;
    }

    void Print(const std::wstring& text) {
        s_.TextAt(job_.settings.Margins.left, y_, text);
        y_ += h_ + kGap;
    }

    void PageCheck() {
        const int top = job_.settings.Margins.top;
        // The page change resets y_ to the top margin, so the test below finds a fresh page and
        // draws its header. The document's first page is started by PrintTextWithDialog.
        if (y_ >= bottom_) {
            y_ = top;
            s_.NewPage();
        }
        if (y_ != top) return;
        ++page_;
        const int left = job_.settings.Margins.left;
        s_.SetBold(true);
        s_.TextAt(left, y_, job_.title);
        const std::wstring page = rtl::Format(i18n::DGettext(L"dialogs-svg", L"Page: %u"), {page_});
        s_.TextAt(right_ - s_.TextWidth(page), y_, page);
        y_ += h_ + kGap;
        const std::wstring file = i18n::DGettext(L"dialogs-svg", L"File: ");
        // The label counts towards the 80 characters: "File: " takes 6 and leaves 74 for the path.
        s_.TextAt(left, y_, file + ShortenPathName(job_.fileName, 80 - static_cast<int>(file.size())));
        y_ += h_ + kGap;
        s_.Rule(left, right_, y_);
        s_.SetBold(false);
        y_ += kRuleGap;
    }

    TPrintSurface& s_;
    const TPrintJob& job_;
    int h_ = 0, bottom_ = 0, right_ = 0, usable_ = 0, y_ = 0;
    int page_ = 0;
};

}  // namespace

// One point is about 3.53 tenths of a millimetre. The product is in hundredths of that unit and is
// rounded half to even: size 10 gives 3530 and so 35, size 50 gives 17650 and so 176, size 150
// gives 52950 and so 530.
int PrintLineHeight(int fontSize) {
    const long long value = static_cast<long long>(fontSize) * 353;  // hundredths
    long long q = value / 100, r = value % 100;
    if (r < 0) r += 100, --q;
    if (r > 50 || (r == 50 && (q & 1))) ++q;
    return static_cast<int>(q);
}

// To be checked before PrintTextLines: a continuation row needs room for its mark and one wide
// character, and a font size whose line height rounds to less than 1 is refused.
bool CanPrintJob(TPrintSurface& surface, const TPrintJob& job) {
    if (PrintLineHeight(job.settings.FontSize) < 1) return false;
    const int width = (job.pageWidth > 0 ? job.pageWidth : 2000) - job.settings.Margins.right - job.settings.Margins.left;
    return width > surface.TextWidth(kContinued + L"W");
}

// The result counts the pages that got a header, so an empty list gives 0.
int PrintTextLines(TPrintSurface& surface, const TPrintJob& job, const std::vector<std::wstring>& lines) {
    PageWriter writer(surface, job);
    for (const auto& line : lines) writer.Line(line);
    return writer.Pages();
}

namespace {

w32::Font MakeFont(const TPrinterSettings& settings, bool bold) {
    LOGFONTW lf{};
    lf.lfHeight = PrintLineHeight(settings.FontSize);  // cell height
    lf.lfWeight = (bold || (settings.FontStyle & 1)) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (settings.FontStyle & 2) ? TRUE : FALSE;
    lf.lfUnderline = (settings.FontStyle & 4) ? TRUE : FALSE;
    lf.lfStrikeOut = (settings.FontStyle & 8) ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;  // a fixed-pitch face where the named one is missing
    lstrcpynW(lf.lfFaceName, settings.FontName.c_str(), LF_FACESIZE);
    return w32::Font(CreateFontIndirectW(&lf));
}

}  // namespace

TGdiPrintSurface::TGdiPrintSurface(HDC dc, const TPrinterSettings& settings)
    : dc_(dc), normal_(MakeFont(settings, false)), bold_(MakeFont(settings, true)) {
    oldFont_ = SelectObject(dc_, normal_.Get());
    oldBrush_ = SelectObject(dc_, GetStockObject(WHITE_BRUSH));
    SetBkColor(dc_, RGB(255, 255, 255));
    SetTextColor(dc_, RGB(0, 0, 0));
}

TGdiPrintSurface::~TGdiPrintSurface() {
    // GDI does not delete a font that is still selected, so the old objects go back in before
    // normal_ and bold_ are destroyed. The device context itself stays with the caller.
    SelectObject(dc_, oldFont_);
    SelectObject(dc_, oldBrush_);
}

int TGdiPrintSurface::TextWidth(const std::wstring& text) {
    SIZE size{};
    GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

void TGdiPrintSurface::TextAt(int x, int y, const std::wstring& text) {
    TextOutW(dc_, x, y, text.c_str(), static_cast<int>(text.size()));
}

void TGdiPrintSurface::SetBold(bool bold) { SelectObject(dc_, bold ? bold_.Get() : normal_.Get()); }

void TGdiPrintSurface::Rule(int x1, int x2, int y) {
    MoveToEx(dc_, x1, y, nullptr);
    LineTo(dc_, x2, y);
}

void TGdiPrintSurface::NewPage() {
    if (OnNewPage) OnNewPage();
}

SIZE SetTenthMillimetreMapping(HDC dc) {
    const int mmX = GetDeviceCaps(dc, HORZSIZE), mmY = GetDeviceCaps(dc, VERTSIZE);
    SetMapMode(dc, MM_ANISOTROPIC);
    // A printable width of 200 mm with 4724 pixels maps 2000 logical units onto those 4724 pixels.
    // Where the device reports no size, 0 is returned and the layout uses its default page.
    if (mmX > 0 && mmY > 0) {
        SetWindowExtEx(dc, mmX * 10, mmY * 10, nullptr);
        SetViewportExtEx(dc, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES), nullptr);
    }
    return SIZE{mmX > 0 ? mmX * 10 : 0, mmY > 0 ? mmY * 10 : 0};
}

// Tries the given name first, ignoring case, then the default printer, then the first one listed;
// with no printers the result is empty.
std::wstring ResolvePrinterName(const std::wstring& name) {
    DWORD needed = 0, count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed, &count);
    if (needed == 0) return {};
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, buffer.data(), needed, &needed,
                       &count) ||
        count == 0)
        return {};
    const auto* printers = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        if (!name.empty() && printers[i].pPrinterName && lstrcmpiW(printers[i].pPrinterName, name.c_str()) == 0)
            return printers[i].pPrinterName;
    DWORD size = 0;
    GetDefaultPrinterW(nullptr, &size);
    if (size == 0) return printers[0].pPrinterName ? printers[0].pPrinterName : L"";
    std::wstring def(size, L'\0');
    if (!GetDefaultPrinterW(def.data(), &size)) return printers[0].pPrinterName ? printers[0].pPrinterName : L"";
    // size includes the terminator, which must not stay in the string.
    def.resize(wcslen(def.c_str()));
    return def;
}

namespace {

// The DEVNAMES block that makes the print dialog start on `printer`.
HGLOBAL MakeDevNames(const std::wstring& printer) {
    // Offsets count characters from the start of the block. DEVNAMES fills 4, so the device name
    // starts at 5; with 8 letters its terminator is at 13, which the driver offset points to, and
    // the output offset is 14. GHND zero-fills the block, so driver and output read as empty
    // strings.
    const size_t offset = sizeof(DEVNAMES) / sizeof(wchar_t) + 1;
    const size_t chars = offset + printer.size() + 3;
    HGLOBAL memory = GlobalAlloc(GHND, chars * sizeof(wchar_t));
    if (!memory) return nullptr;
    auto* names = static_cast<DEVNAMES*>(GlobalLock(memory));
    auto* text = reinterpret_cast<wchar_t*>(names);
    names->wDriverOffset = static_cast<WORD>(offset + printer.size());
    names->wDeviceOffset = static_cast<WORD>(offset);
    names->wOutputOffset = static_cast<WORD>(offset + printer.size() + 1);
    printer.copy(text + offset, printer.size());
    GlobalUnlock(memory);
    return memory;
}

struct GlobalFree_ {
    void operator()(HGLOBAL memory) const {
        if (memory) GlobalFree(memory);
    }
};
using GlobalMemory = std::unique_ptr<void, GlobalFree_>;

struct DcDeleter {
    void operator()(HDC dc) const {
        if (dc) DeleteDC(dc);
    }
};

}  // namespace

TPrintResult PrintTextWithDialog(HWND owner, const std::wstring& docName, TPrintJob job,
                                 const std::vector<std::wstring>& lines) {
    PRINTDLGW pd{};
    pd.lStructSize = sizeof(pd);
    pd.hwndOwner = owner;
    pd.Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE;
    pd.hDevNames = job.settings.PrtName.empty() ? nullptr : MakeDevNames(job.settings.PrtName);
    if (!PrintDlgW(&pd)) {
        if (pd.hDevNames) GlobalFree(pd.hDevNames);
        return TPrintResult::Cancelled;
    }
    // PrintDlgW may have replaced the handles, so ownership is taken from pd after the call.
    GlobalMemory names(pd.hDevNames), mode(pd.hDevMode);
    std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter> dc(pd.hDC);
    if (!dc) return TPrintResult::Failed;
    if (pd.hDevMode) {
        if (auto* dm = static_cast<DEVMODEW*>(GlobalLock(pd.hDevMode))) {
            dm->dmFields |= DM_ORIENTATION;
            dm->dmOrientation = job.settings.Orientation == 1 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
            // Done before the page is measured, since turning it swaps width and height, and
            // before StartPage, since ResetDCW is not allowed within a page.
            ResetDCW(dc.get(), dm);
            GlobalUnlock(pd.hDevMode);
        }
    }
    const SIZE page = SetTenthMillimetreMapping(dc.get());
    job.pageWidth = page.cx;
    job.pageHeight = page.cy;
    // Declared after dc and therefore destroyed first, while the device context it restores still
    // exists.
    TGdiPrintSurface surface(dc.get(), job.settings);
    // Tested before StartDocW, so a page that is too narrow starts no print job.
    if (!CanPrintJob(surface, job)) return TPrintResult::TooNarrow;
    DOCINFOW doc{};
    doc.cbSize = sizeof(doc);
    doc.lpszDocName = docName.c_str();
    if (StartDocW(dc.get(), &doc) <= 0) return TPrintResult::Failed;
    StartPage(dc.get());
    surface.OnNewPage = [&] {
        EndPage(dc.get());
        StartPage(dc.get());
        SetTenthMillimetreMapping(dc.get());  // some drivers reset the mapping with each page
    };
    PrintTextLines(surface, job, lines);
    // Ends the page opened last, either by the first StartPage or by OnNewPage.
    EndPage(dc.get());
    EndDoc(dc.get());
    return TPrintResult::Printed;
}
