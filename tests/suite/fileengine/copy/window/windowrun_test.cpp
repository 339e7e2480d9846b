// Runs of small files started from a window's thread, as the programs start them: each file is
// a job small enough to run inside Start, on that thread. The window must keep answering and
// painting during a long run, and its Pause, Resume and Cancel buttons must reach the run,
// between files and while a job waits at its pause gate.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/threads/Synchronize.h"
#include "suite/fileengine/copy/CopyThread.h"
#include "suite/fileengine/zip/ZipWrite.h"
#include "tests/suite/fileengine/CopyTestSupport.h"
#include "tests/suite/fileengine/StreamDoubles.h"
#include "tests/support/Gui.h"

namespace {

constexpr UINT kPing = WM_APP + 1;
constexpr LRESULT kPingAnswer = 42;
constexpr DWORD kPatienceMs = 60000;
enum ButtonId { kPause = 101, kResume, kCancel };

// A window with Pause, Resume and Cancel buttons whose clicks call the run's handlers. It
// answers kPing and notes, for each ping and paint, how far the run had come by then.
class RunWindow {
public:
    std::function<void()> onPause, onResume, onCancel;
    std::atomic<int> progress{0};       // files done (or steps reached) so far; set by the run
    std::atomic<int> progressAtPing{-1};
    std::atomic<int> progressAtPaint{-1};

    RunWindow() {
        static const ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &RunWindow::Proc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
            wc.lpszClassName = L"WindowRunProbe";
            return RegisterClassW(&wc);
        }();
        EXPECT_NE(atom, 0);
        painted_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        hwnd_ = CreateWindowExW(0, L"WindowRunProbe", L"Copy run", WS_OVERLAPPEDWINDOW, 40, 40, 360, 120, nullptr,
                                nullptr, GetModuleHandleW(nullptr), this);
        EXPECT_NE(hwnd_, nullptr);
        int x = 10;
        for (auto [id, text] : {std::pair{kPause, L"Pause"}, {kResume, L"Resume"}, {kCancel, L"Cancel"}}) {
            buttons_[id - kPause] = CreateWindowExW(0, L"BUTTON", text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, 20,
                                                    100, 30, hwnd_, reinterpret_cast<HMENU>(INT_PTR(id)), nullptr, nullptr);
            x += 110;
        }
        ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
        UpdateWindow(hwnd_);
    }
    ~RunWindow() {
        DestroyWindow(hwnd_);
        CloseHandle(painted_);
    }

    HWND Handle() const { return hwnd_; }
    HWND Button(ButtonId id) const { return buttons_[id - kPause]; }
    HANDLE Painted() const { return painted_; }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_NCCREATE) {
            SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        }
        auto* self = reinterpret_cast<RunWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
        switch (msg) {
            case kPing:
                self->progressAtPing = self->progress.load();
                return kPingAnswer;
            case WM_PAINT: {
                PAINTSTRUCT ps;
                BeginPaint(hwnd, &ps);
                EndPaint(hwnd, &ps);
                self->progressAtPaint = self->progress.load();
                SetEvent(self->painted_);
                return 0;
            }
            case WM_COMMAND:
                if (HIWORD(wParam) == BN_CLICKED) {
                    const auto& handler = LOWORD(wParam) == kPause    ? self->onPause
                                          : LOWORD(wParam) == kResume ? self->onResume
                                                                      : self->onCancel;
                    if (handler) handler();
                }
                return 0;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }

    HWND hwnd_ = nullptr;
    HWND buttons_[3] = {};
    HANDLE painted_ = nullptr;
};

// The user, on a thread of its own: once `ready` is set, asks the window for an answer and a
// repaint, then clicks `button`. Joined with messages flowing. A window that does not answer
// fails the test; `rescue` then frees it from here, so the test ends instead of hanging.
class User {
public:
    User(RunWindow& window, HANDLE ready, ButtonId button, std::function<void()> rescue = {}) {
        finished_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = std::thread([this, &window, ready, button, rescue] {
            if (WaitForSingleObject(ready, kPatienceMs) == WAIT_OBJECT_0) {
                DWORD_PTR answer = 0;
                answered_ = SendMessageTimeoutW(window.Handle(), kPing, 0, 0, SMTO_NORMAL, kPatienceMs, &answer) &&
                            answer == kPingAnswer;
                if (!answered_ && rescue) rescue();
                ResetEvent(window.Painted());
                InvalidateRect(window.Handle(), nullptr, TRUE);
                repainted_ = WaitForSingleObject(window.Painted(), kPatienceMs) == WAIT_OBJECT_0;
                test::ClickButton(window.Button(button));
            }
            SetEvent(finished_);
        });
    }
    ~User() {
        rtl::WaitWithMessages(finished_, 2 * kPatienceMs + 10000);
        thread_.join();
        CloseHandle(finished_);
    }
    // Readable once the run is over and Join has returned.
    void Join() { rtl::WaitWithMessages(finished_, 3 * kPatienceMs); }
    bool Answered() const { return answered_; }
    bool Repainted() const { return repainted_; }

private:
    std::thread thread_;
    HANDLE finished_ = nullptr;
    std::atomic<bool> answered_{false}, repainted_{false};
};

void WriteSources(const std::wstring& folder, int count) {
    CreateDirectoryW(folder.c_str(), nullptr);
    for (int i = 0; i < count; ++i) {
        auto bytes = test::Pattern(200 + (i * 397) % 8000, static_cast<unsigned>(i));
        test::WriteFileBytes(folder + L"\\f" + std::to_wstring(i) + L".txt", std::string(bytes.begin(), bytes.end()));
    }
}

enum class Kind { Copy, Zip };

// A long run of small files, Cancel clicked after the first few: the window answered and
// repainted while the run went on, and the run stopped there. The copies it made are whole;
// the cancelled archive is gone with its temporary file, as the writer's result says.
TEST(WindowRun, ARunOfSmallFilesKeepsTheWindowAliveAndStopsAtCancel) {
    constexpr int kFiles = 600, kClickAfter = 20;
    for (Kind kind : {Kind::Copy, Kind::Zip}) {
        SCOPED_TRACE(kind == Kind::Copy ? "copy" : "zip");
        test::TempDir dir;
        const std::wstring src = dir.File(L"src"), dst = dir.File(L"dst");
        WriteSources(src, kFiles);
        CreateDirectoryW(dst.c_str(), nullptr);
        RunWindow window;
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        bool cancelled = false;
        TCopyThread* job = nullptr;
        std::unique_ptr<TZipWrite> zip;
        if (kind == Kind::Zip) zip = std::make_unique<TZipWrite>(dst + L"\\run.zip", src, "", 3, 0);
        window.onCancel = [&] {
            cancelled = true;
            if (zip) zip->Cancel();
            if (job) {
                job->CancelThread();
                job->SetPaused(false);
            }
        };
        std::uint32_t zipError = 0;
        {
            User user(window, ready, kCancel);
            for (int i = 0; i < kFiles && !cancelled; ++i) {
                const std::wstring name = L"\\f" + std::to_wstring(i) + L".txt";
                if (kind == Kind::Copy) {
                    TCopyThread copy(src + name, dst + name, 65536);
                    job = &copy;
                    copy.Start();
                    rtl::PollUntilDone(copy, 1);
                    job = nullptr;
                    ASSERT_EQ(copy.ErrorCode(), 0) << test::Narrow(copy.SysErrorMsg());
                } else {
                    try {
                        zip->AddFile(src + name, true);
                    } catch (const EZipError& e) {
                        zipError = e.ZipError();
                        break;
                    }
                }
                if (++window.progress == kClickAfter) SetEvent(ready);
            }
            user.Join();
            EXPECT_TRUE(user.Answered());
            EXPECT_TRUE(user.Repainted());
        }
        CloseHandle(ready);
        const int done = window.progress;
        EXPECT_TRUE(cancelled);
        EXPECT_LT(done, kFiles) << "the run did not see the Cancel click";
        EXPECT_GE(window.progressAtPing, kClickAfter);
        EXPECT_LT(window.progressAtPing, kFiles) << "the window answered only after the run";
        EXPECT_LT(window.progressAtPaint, kFiles) << "the window painted only after the run";
        const auto names = test::FolderNames(dst);
        if (kind == Kind::Copy) {
            EXPECT_EQ(names.size(), static_cast<std::size_t>(done));
            for (const auto& name : names)
                EXPECT_EQ(test::ReadFileBytes(dst + L"\\" + name), test::ReadFileBytes(src + L"\\" + name)) << test::Narrow(name);
        } else {
            EXPECT_EQ(zipError, 0x4180u);
            zip.reset();
            EXPECT_TRUE(test::FolderNames(dst).empty());
        }
    }
}

// Pause clicked while a small job runs on the window's thread (its progress report keeps the
// window served, as a progress form does): the job holds at its gate while the window goes on
// answering, then Resume finishes it or Cancel ends it as cancelled.
TEST(WindowRun, ASmallJobPausedOnTheWindowsThreadWaitsWithTheWindowAlive) {
    struct Case {
        Kind kind;
        ButtonId click;
        std::uint32_t code;
    } cases[] = {
        {Kind::Copy, kResume, 0},
        {Kind::Copy, kCancel, 0x1080},
        {Kind::Zip, kResume, 0},
        {Kind::Zip, kCancel, 0x4180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind == Kind::Copy ? "copy, " : "zip, ") + (c.click == kResume ? "resume" : "cancel"));
        test::TempDir dir;
        auto bytes = test::Pattern(30000, 5);
        const std::string data(bytes.begin(), bytes.end());
        const std::wstring src = dir.File(L"small.txt"), dst = dir.File(L"copy.txt"), archive = dir.File(L"small.zip");
        test::WriteFileBytes(src, data);
        RunWindow window;
        HANDLE paused = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::unique_ptr<TCopyThread> copy;
        std::unique_ptr<TZipWrite> zip;
        // The report that announces the job's data: the user clicks Pause right then.
        TFileProgressEvent onProgress = [&](TFileAction, std::int64_t count, bool) {
            if (count < 0 && WaitForSingleObject(paused, 0) != WAIT_OBJECT_0) {
                test::ClickButton(window.Button(kPause));
                rtl::ProcessMessages();
            }
        };
        if (c.kind == Kind::Copy) {
            copy = std::make_unique<TCopyThread>(src, dst, 65536);
            copy->SetOnProgress(onProgress);
            window.onPause = [&] { copy->SetPaused(true), SetEvent(paused); };
            window.onResume = [&] { copy->SetPaused(false); };
            window.onCancel = [&] { copy->CancelThread(), copy->SetPaused(false); };
        } else {
            zip = std::make_unique<TZipWrite>(archive, dir.Path(), "", 3, 0);
            zip->SetOnProgress(onProgress);
            window.onPause = [&] { zip->Suspend(), SetEvent(paused); };
            window.onResume = [&] { zip->Resume(); };
            window.onCancel = [&] { zip->Cancel(); };
        }
        std::uint32_t code = 0;
        {
            User user(window, paused, c.click, [&] {
                if (copy) copy->SetPaused(false);
                if (zip) zip->Resume();
            });
            if (copy) {
                copy->Start();
                EXPECT_EQ(copy->ThreadId(), GetCurrentThreadId()) << "the job did not run inside Start";
                rtl::PollUntilDone(*copy, 10);
                code = static_cast<std::uint32_t>(copy->ErrorCode());
            } else {
                try {
                    zip->AddFile(src, true);
                } catch (const EZipError& e) {
                    code = e.ZipError();
                }
            }
            window.progress = 1;  // the job has ended
            user.Join();
            EXPECT_TRUE(user.Answered()) << "the window did not answer while the job was paused";
            EXPECT_TRUE(user.Repainted());
            EXPECT_EQ(window.progressAtPing, 0) << "the job did not hold at its gate";
        }
        CloseHandle(paused);
        EXPECT_EQ(code, c.code);
        if (c.code == 0 && copy) {
            EXPECT_EQ(test::ReadFileBytes(dst), data);
        }
        if (c.code == 0 && zip) {
            zip->WriteDirectory();
            EXPECT_TRUE(test::FileExists(archive));
        }
    }
}

}  // namespace
