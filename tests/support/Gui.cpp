#include "tests/support/Gui.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "tests/support/Png.h"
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

// The display as the watchdog found it, before it closed anything: the picture of the failure
// it is about to report (a picture taken at the report would show the dialogs closed).
std::mutex pendingPictureLock;
std::optional<Pixels> pendingPicture;

void KeepFailurePicture(Pixels picture) {
    std::lock_guard<std::mutex> lock(pendingPictureLock);
    pendingPicture = std::move(picture);
}

std::optional<Pixels> TakeFailurePicture() {
    std::lock_guard<std::mutex> lock(pendingPictureLock);
    std::optional<Pixels> picture = std::move(pendingPicture);
    pendingPicture.reset();
    return picture;
}

Pixels DisplayPixels() { return ScreenPixels(GetDesktopWindow()); }

// Writes <build>/gui-failures/<suite>.<test>.png and says where, as the developer's own path.
void SaveFailurePicture(const Pixels& picture) {
    const std::wstring path = FailureFolder() + L"\\" + SafeFileName(CurrentTestName()) + L".png";
    if (WritePng(path, picture)) std::fprintf(stderr, "screenshot: %s\n", PathForMessage(path).c_str());
}

// Saves one screenshot per failing test, at the first failure that reaches the results (while
// its dialog still shows, or as the watchdog found it). A failure that the test expects (caught
// by EXPECT_NONFATAL_FAILURE) never arrives here, so a passing test leaves no picture.
class ScreenshotOnFailure : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        saved_ = false;
        TakeFailurePicture();
    }
    void OnTestPartResult(const testing::TestPartResult& result) override {
        if (!result.failed() || saved_) return;
        saved_ = true;
        std::optional<Pixels> picture = TakeFailurePicture();
        SaveFailurePicture(picture ? *picture : DisplayPixels());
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

// A window's text as stored with it: asked from another thread it must not wait for the
// window's own thread, which may be stuck.
std::string StoredText(HWND hwnd) {
    wchar_t text[512] = L"";
    InternalGetWindowText(hwnd, text, 512);
    std::string shown = Narrow(text);
    for (char& c : shown)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    return shown;
}

// The visible windows of `thread` with their titles and the texts they show, for the message
// of a dialog that stayed open, for example: "Confirm" (TMessageForm) showing "Replace it?", "&Yes".
std::string DescribeThreadWindows(DWORD thread) {
    std::string described;
    EnumThreadWindows(
        thread,
        [](HWND hwnd, LPARAM lp) -> BOOL {
            if (!IsWindowVisible(hwnd) || ClassOf(hwnd) == L"tooltips_class32") return TRUE;
            auto& out = *reinterpret_cast<std::string*>(lp);
            out += (out.empty() ? "\"" : "; \"") + StoredText(hwnd) + "\" (" + Narrow(ClassOf(hwnd)) + ")";
            std::string texts;
            EnumChildWindows(
                hwnd,
                [](HWND child, LPARAM lp2) -> BOOL {
                    const std::string text = IsWindowVisible(child) ? StoredText(child) : std::string();
                    auto& shown = *reinterpret_cast<std::string*>(lp2);
                    if (!text.empty() && shown.size() < 1500) shown += (shown.empty() ? "\"" : ", \"") + text + "\"";
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&texts));
            if (!texts.empty()) out += " showing " + texts;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&described));
    return described.empty() ? "no visible window" : described;
}

}  // namespace

struct DialogDriver::State {
    struct Step {
        std::function<void(HWND)> run;
        std::source_location where;
    };
    struct Error {
        std::string text;
        std::source_location where;
    };
    std::deque<Step> steps;
    std::set<HWND> seen;
    UINT_PTR timer = 0;
    DWORD thread = GetCurrentThreadId();
    HANDLE finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // set when the driver goes
    std::atomic<bool> timedOut{false};
    std::thread watchdog;
    std::vector<Error> errors;
    std::source_location where;       // the test's line that made the driver
    std::string openWindows;          // what the watchdog found open (written before timedOut)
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
        step.run(found.hwnd);
    } catch (const std::exception& e) {
        state->errors.push_back({std::string("step threw: ") + e.what(), step.where});
    } catch (...) {
        state->errors.push_back({"step threw an unknown exception", step.where});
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

namespace {

// The watchdog's work once the time is up: note what stays open and keep the picture of it,
// then close it. The failure itself is reported on the test's thread when the driver goes.
void RunWatchdog(const std::shared_ptr<DialogDriver::State>& state, DWORD watchdogMs) {
    if (WaitForSingleObject(state->finished, watchdogMs) == WAIT_OBJECT_0) return;
    state->openWindows = DescribeThreadWindows(state->thread);
    KeepFailurePicture(DisplayPixels());
    state->timedOut = true;
    // Keep closing what the test thread shows until it lets the driver go; if it never does,
    // end the process so the run does not hang (no failure can be reported then: say it here).
    for (int round = 0; round < 100; ++round) {
        CloseThreadWindows(state->thread);
        if (WaitForSingleObject(state->finished, 100) == WAIT_OBJECT_0) return;
    }
    std::fprintf(stderr, "%s:%u: watchdog: %s stayed open; the test thread does not respond; ending the test program\n",
                 state->where.file_name(), static_cast<unsigned>(state->where.line()), state->openWindows.c_str());
    if (std::optional<Pixels> picture = TakeFailurePicture()) SaveFailurePicture(*picture);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
}

}  // namespace

DialogDriver::DialogDriver(DWORD watchdogMs, std::source_location where) : state_(std::make_shared<State>()) {
    InstallScreenshotListener();
    state_->where = where;
    activeDriver = state_.get();
    state_->timer = SetTimer(nullptr, 0, 25, StepTimer);
    std::shared_ptr<State> state = state_;
    state_->watchdog = std::thread([state, watchdogMs] { RunWatchdog(state, watchdogMs); });
}

DialogDriver::~DialogDriver() {
    KillTimer(nullptr, state_->timer);
    if (activeDriver == state_.get()) activeDriver = nullptr;
    const bool stepsLeft = !state_->steps.empty();
    SetEvent(state_->finished);
    state_->watchdog.join();
    for (const auto& error : state_->errors)
        ADD_FAILURE_AT(error.where.file_name(), static_cast<int>(error.where.line())) << error.text;
    const std::source_location& at = state_->where;
    if (state_->timedOut)
        ADD_FAILURE_AT(at.file_name(), static_cast<int>(at.line()))
            << "watchdog: a dialog stayed open and was closed by force: " << state_->openWindows;
    else if (stepsLeft)
        ADD_FAILURE_AT(state_->steps.front().where.file_name(), static_cast<int>(state_->steps.front().where.line()))
            << state_->steps.size() << " dialog step(s) never ran (no dialog appeared), the first of them this one";
    // A failure the test expected took no picture; the next test starts without it.
    TakeFailurePicture();
    CloseHandle(state_->finished);
}

DialogDriver& DialogDriver::Then(std::function<void(HWND)> step, std::source_location where) {
    state_->steps.push_back({std::move(step), where});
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
    TypeKey(vk, modifiers);
    PumpMessages();
}

void TypeKey(UINT vk, std::initializer_list<UINT> modifiers) {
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

// Edit messages that answer in their result, so they work across processes.
bool EditShowsTextStart(HWND edit) { return SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0) == 0; }

bool EditShowsTextEnd(HWND edit) {
    const int length = GetWindowTextLengthW(edit);
    if (length == 0) return true;
    const LRESULT at = SendMessageW(edit, EM_POSFROMCHAR, static_cast<WPARAM>(length - 1), 0);
    const int x = static_cast<short>(LOWORD(at));
    return at != -1 && x >= 0 && x < ClientSizeOf(edit).cx;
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

HWND FocusOfThread(HWND wnd) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(wnd, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

void FlushMessages(HWND wnd) {
    DWORD_PTR r;
    for (int i = 0; i < 2; ++i) SendMessageTimeoutW(wnd, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &r);
}

bool SaveScreenshot(const std::wstring& path) { return WritePng(path, DisplayPixels()); }

}  // namespace test

namespace test {
namespace {

// Wine gives a process its display driver when the process makes its first window, by asking the
// session's desktop; a desktop that does not answer in time (a loaded machine) leaves the process
// without one for good, and every window it makes fails with "invalid window handle". That is
// Wine losing the program at start, not a fault of the test: a GUI test program tries a window
// before its first test, and without one says so as the programs do and ends with their code
// for it, which scripts/wine-run takes for a start to try again.
class DisplayAtStart : public testing::Environment {
public:
    void SetUp() override {
        HWND probe = CreateWindowExW(WS_EX_TOOLWINDOW, L"Static", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
        if (probe) {
            DestroyWindow(probe);
            return;
        }
        const unsigned long error = GetLastError();
        std::fprintf(stderr,
                     "test program cannot show its window and ends: no usable display was found (cannot create a "
                     "window, system error %lu)\n",
                     error);
        std::fflush(stderr);
        ExitProcess(9);
    }
};

[[maybe_unused]] testing::Environment* const displayAtStart = testing::AddGlobalTestEnvironment(new DisplayAtStart);

}  // namespace
}  // namespace test
