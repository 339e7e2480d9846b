#include "tests/support/Gui.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <iterator>
#include <set>
#include <thread>

#include "tests/support/TestSupport.h"
#include "tests/support/WindowInspector.h"

namespace test {

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[128] = L"";
    GetClassNameW(hwnd, name, 128);
    return name;
}

namespace {

std::wstring CurrentTestName() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    if (!info) return L"unknown";
    return Widen(std::string(info->test_suite_name()) + "." + info->name());
}

std::wstring FailureFolder() {
    std::wstring folder;
    try {
        folder = BinaryDir() + L"\\gui-failures";
    } catch (...) {
        wchar_t temp[MAX_PATH + 1];
        GetTempPathW(MAX_PATH + 1, temp);
        folder = std::wstring(temp) + L"gui-failures";
    }
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

std::wstring SafeFileName(std::wstring name) {
    for (wchar_t& c : name)
        if (c == L'/' || c == L'\\' || c == L':' || c == L'*' || c == L'?' || c == L'<' || c == L'>' || c == L'|')
            c = L'_';
    return name;
}

// Saves one screenshot per failing test, at the first failure (while its dialog still shows).
class ScreenshotOnFailure : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { saved_ = false; }
    void OnTestPartResult(const testing::TestPartResult& result) override {
        if (!result.failed() || saved_) return;
        saved_ = true;
        const std::wstring path = FailureFolder() + L"\\" + SafeFileName(CurrentTestName()) + L".bmp";
        if (SaveScreenshot(path)) std::fprintf(stderr, "screenshot: %s\n", Narrow(path).c_str());
    }
    bool saved_ = false;
};

void InstallScreenshotListener() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    testing::UnitTest::GetInstance()->listeners().Append(new ScreenshotOnFailure);
}

bool IsCandidateDialog(HWND hwnd) {
    if (!IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd)) return false;
    if (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) return false;
    const std::wstring cls = ClassOf(hwnd);
    if (cls == L"tooltips_class32" || cls == L"#32768") return false;
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r.right > r.left && r.bottom > r.top;
}

}  // namespace

struct DialogDriver::State {
    std::deque<std::function<void(HWND)>> steps;
    std::set<HWND> seen;
    UINT_PTR timer = 0;
    DWORD thread = GetCurrentThreadId();
    HANDLE finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // set when the driver goes
    std::atomic<bool> timedOut{false};
    std::thread watchdog;
    std::vector<std::string> errors;
};

namespace {

thread_local DialogDriver::State* activeDriver = nullptr;
// The dialog the running step was given: keys go there when no window of ours has the focus.
thread_local HWND currentDialog = nullptr;

void CALLBACK StepTimer(HWND, UINT, UINT_PTR, DWORD) {
    DialogDriver::State* state = activeDriver;
    if (!state || state->steps.empty()) return;
    struct Found {
        DialogDriver::State* state;
        HWND hwnd;
    } found{state, nullptr};
    EnumThreadWindows(
        state->thread,
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* f = reinterpret_cast<Found*>(lp);
            if (!f->state->seen.count(hwnd) && IsCandidateDialog(hwnd)) {
                f->hwnd = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    if (!found.hwnd) return;
    state->seen.insert(found.hwnd);
    auto step = std::move(state->steps.front());
    state->steps.pop_front();
    // A timer procedure is a boundary Windows calls into: nothing may escape it.
    currentDialog = found.hwnd;
    try {
        CheckShownForm(found.hwnd);
        step(found.hwnd);
    } catch (const std::exception& e) {
        state->errors.push_back(std::string("step threw: ") + e.what());
    } catch (...) {
        state->errors.push_back("step threw an unknown exception");
    }
}

void CloseThreadWindows(DWORD thread) {
    EnumThreadWindows(
        thread,
        [](HWND hwnd, LPARAM) -> BOOL {
            if (IsWindowVisible(hwnd)) PostMessageW(hwnd, WM_CLOSE, 0, 0);
            return TRUE;
        },
        0);
}

}  // namespace

DialogDriver::DialogDriver(DWORD watchdogMs) : state_(std::make_shared<State>()) {
    InstallScreenshotListener();
    activeDriver = state_.get();
    state_->timer = SetTimer(nullptr, 0, 25, StepTimer);
    std::shared_ptr<State> state = state_;
    state_->watchdog = std::thread([state, watchdogMs] {
        if (WaitForSingleObject(state->finished, watchdogMs) == WAIT_OBJECT_0) return;
        state->timedOut = true;
        const std::wstring path = FailureFolder() + L"\\watchdog-" + std::to_wstring(GetCurrentProcessId()) + L".bmp";
        SaveScreenshot(path);
        std::fprintf(stderr, "watchdog: a dialog stayed open; closing it (screenshot %s)\n", Narrow(path).c_str());
        // Keep closing what the test thread shows until it lets the driver go; if it never
        // does, end the process so the run does not hang.
        for (int round = 0; round < 100; ++round) {
            CloseThreadWindows(state->thread);
            if (WaitForSingleObject(state->finished, 100) == WAIT_OBJECT_0) return;
        }
        std::fprintf(stderr, "watchdog: the test thread does not respond; ending the test program\n");
        std::fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 3);
    });
}

DialogDriver::~DialogDriver() {
    KillTimer(nullptr, state_->timer);
    if (activeDriver == state_.get()) activeDriver = nullptr;
    const bool stepsLeft = !state_->steps.empty();
    SetEvent(state_->finished);
    state_->watchdog.join();
    for (const auto& error : state_->errors) ADD_FAILURE() << error;
    if (state_->timedOut) ADD_FAILURE() << "watchdog: a dialog stayed open and was closed by force";
    else if (stepsLeft) ADD_FAILURE() << state_->steps.size() << " dialog step(s) never ran (no dialog appeared)";
    CloseHandle(state_->finished);
}

DialogDriver& DialogDriver::Then(std::function<void(HWND)> step) {
    state_->steps.push_back(std::move(step));
    return *this;
}

bool DialogDriver::Done() const { return state_->steps.empty(); }
bool DialogDriver::TimedOut() const { return state_->timedOut; }

void PressKey(HWND target, UINT vk) {
    if (!target) target = GetFocus();
    if (!target) target = currentDialog;
    const UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    PostMessageW(target, WM_KEYDOWN, vk, 1 | (scan << 16));
    PostMessageW(target, WM_KEYUP, vk, 1 | (scan << 16) | (1u << 30) | (1u << 31));
}

void ClickButton(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

void PumpMessages() {
    MSG msg;
    for (int i = 0; i < 20; ++i) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
}

void RealClick(POINT screen) {
    SetCursorPos(screen.x, screen.y);
    INPUT input[2]{};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, input, sizeof(INPUT));
    PumpMessages();
}

void RealKey(UINT vk, std::initializer_list<UINT> modifiers) {
    std::vector<INPUT> input;
    auto key = [&](UINT code, bool up) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = static_cast<WORD>(code);
        in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(code, MAPVK_VK_TO_VSC));
        in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        input.push_back(in);
    };
    for (UINT m : modifiers) key(m, false);
    key(vk, false);
    key(vk, true);
    for (auto m = std::rbegin(modifiers); m != std::rend(modifiers); ++m) key(*m, true);
    SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
    PumpMessages();
}

std::wstring WindowText(HWND hwnd) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::vector<HWND> Children(HWND parent, const wchar_t* cls, bool hiddenToo) {
    struct Query {
        const wchar_t* cls;
        bool hiddenToo;
        std::vector<HWND> found;
    } query{cls, hiddenToo, {}};
    EnumChildWindows(
        parent,
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* q = reinterpret_cast<Query*>(lp);
            if ((q->hiddenToo || IsWindowVisible(hwnd)) && (!q->cls || _wcsicmp(ClassOf(hwnd).c_str(), q->cls) == 0))
                q->found.push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&query));
    return query.found;
}

HWND FindChild(HWND parent, const std::wstring& text, const wchar_t* cls) {
    struct Query {
        const std::wstring* text;
        const wchar_t* cls;
        HWND found;
    } query{&text, cls, nullptr};
    EnumChildWindows(
        parent,
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* q = reinterpret_cast<Query*>(lp);
            if (WindowText(hwnd) == *q->text && (!q->cls || _wcsicmp(ClassOf(hwnd).c_str(), q->cls) == 0)) {
                q->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&query));
    return query.found;
}

RECT RectIn(HWND child, HWND parent) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

SIZE ClientSizeOf(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return SIZE{r.right, r.bottom};
}

COLORREF Pixels::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
    const std::uint32_t v = bits_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

bool Pixels::Contains(const RECT& area, COLORREF color) const {
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (At(x, y) == color) return true;
    return false;
}

namespace {

// A top-down 32-bit DIB section selected into a memory DC.
struct Canvas {
    Canvas(int w, int h) : width(w), height(h) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bitmap);
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    int width, height;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    void* bits = nullptr;
};

}  // namespace

namespace {

// Wine's WM_PRINT ignores PRF_CHILDREN, so the children are printed one by one, bottom of the
// z-order first, each clipped to its own rectangle.
void PrintTree(HWND hwnd, HDC dc, const RECT& root) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    const int saved = SaveDC(dc);
    SetViewportOrgEx(dc, r.left - root.left, r.top - root.top, nullptr);
    IntersectClipRect(dc, 0, 0, r.right - r.left, r.bottom - r.top);
    SendMessageW(hwnd, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_NONCLIENT | PRF_ERASEBKGND);
    RestoreDC(dc, saved);
    std::vector<HWND> children;
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) children.push_back(child);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (IsWindowVisible(*it)) PrintTree(*it, dc, root);
}

}  // namespace

Pixels Pixels::Capture(HWND hwnd, const std::function<void(HDC dc, const RECT& window)>& draw) {
    Pixels pixels;
    RECT r{};
    GetWindowRect(hwnd, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return pixels;
    Canvas canvas(w, h);
    if (!canvas.bits) return pixels;
    draw(canvas.dc, r);
    GdiFlush();
    pixels.width_ = w;
    pixels.height_ = h;
    const auto* bits = static_cast<const std::uint32_t*>(canvas.bits);
    pixels.bits_.assign(bits, bits + static_cast<size_t>(w) * static_cast<size_t>(h));
    return pixels;
}

Pixels RenderWindow(HWND hwnd) {
    return Pixels::Capture(hwnd, [hwnd](HDC dc, const RECT& r) { PrintTree(hwnd, dc, r); });
}

Pixels ScreenPixels(HWND hwnd) {
    return Pixels::Capture(hwnd, [](HDC dc, const RECT& r) {
        HDC screen = GetDC(nullptr);
        if (!screen) return;
        BitBlt(dc, 0, 0, r.right - r.left, r.bottom - r.top, screen, r.left, r.top, SRCCOPY);
        ReleaseDC(nullptr, screen);
    });
}

HWND FindProcessWindow(DWORD pid, const std::wstring& className) {
    struct Search {
        DWORD pid;
        const std::wstring& cls;
        HWND found;
    } search{pid, className, nullptr};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            wchar_t cls[256];
            if (owner == s->pid && IsWindowVisible(w) && GetClassNameW(w, cls, 256) && s->cls == cls) {
                s->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool WaitForCondition(const std::function<bool()>& done, DWORD timeoutMs) {
    for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
        if (done()) return true;
        Sleep(50);
    }
    return done();
}

void FlushMessages(HWND wnd) {
    DWORD_PTR r;
    for (int i = 0; i < 2; ++i) SendMessageTimeoutW(wnd, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &r);
}

bool SaveScreenshot(const std::wstring& path) {
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (w <= 0 || h <= 0) return false;
    Canvas canvas(w, h);
    HDC screen = GetDC(nullptr);
    if (!screen || !canvas.bits) return false;
    BitBlt(canvas.dc, 0, 0, w, h, screen, x, y, SRCCOPY);
    ReleaseDC(nullptr, screen);
    GdiFlush();
    const DWORD rowBytes = static_cast<DWORD>((w * 3 + 3) & ~3);
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = w;
    info.biHeight = h;  // bottom-up rows, as BMP readers expect
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biSizeImage = rowBytes * static_cast<DWORD>(h);
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + info.biSizeImage;
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
    bytes.append(reinterpret_cast<const char*>(&info), sizeof(info));
    const auto* bits = static_cast<const std::uint32_t*>(canvas.bits);
    std::string row(rowBytes, '\0');
    for (int line = h - 1; line >= 0; --line) {
        for (int col = 0; col < w; ++col) {
            const std::uint32_t v = bits[static_cast<size_t>(line) * static_cast<size_t>(w) + static_cast<size_t>(col)];
            row[static_cast<size_t>(col) * 3] = static_cast<char>(v & 0xFF);
            row[static_cast<size_t>(col) * 3 + 1] = static_cast<char>((v >> 8) & 0xFF);
            row[static_cast<size_t>(col) * 3 + 2] = static_cast<char>((v >> 16) & 0xFF);
        }
        bytes += row;
    }
    try {
        WriteFileBytes(path, bytes);
    } catch (...) {
        return false;
    }
    return true;
}

}  // namespace test
