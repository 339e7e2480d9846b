/*
 * Watches one folder on a worker thread and reports its changes on the thread that owns a hidden
 * message-only window. Start builds a Worker, which opens the folder, keeps one overlapped request
 * pending and posts each record as a heap block; WatchWndProc takes the block over, frees it and
 * calls the handlers. The owning thread must therefore pump messages to get events. The worker
 * thread does not touch the watch object itself and reports its own end by a message too.
 */
#include "programs/wardel/DirWatch.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/SysError.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/TextCase.h"
#include "suite/core/ui/WinUtils.h"

namespace {

// The error and change messages carry a heap block and have adjacent numbers, so the destructor
// can drain both with one range; the end message carries none.
constexpr UINT kMsgError = 0x489;
constexpr UINT kMsgChange = 0x48A;
constexpr UINT kMsgEnded = 0x48B;
constexpr int kBufferUnit = 532;

// A heap block with a copy of `text`, for a posted message; the receiver frees it.
wchar_t* NewBlock(const wchar_t* text, std::size_t length) {
    auto* block = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, (length + 1) * sizeof(wchar_t)));
    if (block) {
        std::memcpy(block, text, length * sizeof(wchar_t));
        // Names in change records have a length but no terminating zero.
        block[length] = 0;
    }
    return block;
}

std::wstring TakeBlock(LPARAM lp) {
    auto* block = reinterpret_cast<wchar_t*>(lp);
    if (!block) return {};
    std::wstring text(block);
    HeapFree(GetProcessHeap(), 0, block);
    return text;
}

const wchar_t* WindowClass() {
    static const wchar_t* name = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TDirectoryWatchWnd";
        RegisterClassW(&wc);
        return L"TDirectoryWatchWnd";
    }();
    return name;
}

// The buffer a watch runs with, in units: the one asked for. Test builds may choose another:
// with no room at all the system reports every change as lost, as it does for a storm too large
// for the buffer, which drives the full rescan.
int BufferUnits(int asked) {
#ifdef SUITE_TEST_SEAMS
    static const int chosen = [] {
        const wchar_t* text = _wgetenv(L"SUITE_WARDEL_WATCH_BUFFER");
        return text && *text ? _wtoi(text) : -1;
    }();
    if (chosen >= 0) return chosen;
#endif
    return asked;
}

}  // namespace

DWORD GetNotifyFilter(TWatchOptions options) {
    // In the order of TWatchOption: bit i selects entry i, so options 9 (bits 0 and 3) give file
    // names and sizes.
    static const DWORD flags[] = {FILE_NOTIFY_CHANGE_FILE_NAME,  FILE_NOTIFY_CHANGE_DIR_NAME,  FILE_NOTIFY_CHANGE_ATTRIBUTES,
                                  FILE_NOTIFY_CHANGE_SIZE,       FILE_NOTIFY_CHANGE_LAST_WRITE, FILE_NOTIFY_CHANGE_LAST_ACCESS,
                                  FILE_NOTIFY_CHANGE_CREATION,   FILE_NOTIFY_CHANGE_SECURITY};
    DWORD filter = 0;
    for (int i = 0; i < 8; ++i)
        if (options & (1u << i)) filter |= flags[i];
    return filter;
}

// The worker: owns the folder handle, the change event and the buffer; ends on the abort event
// or a failed request, and never leaves a request pending behind it.
class TDirectoryWatch::Worker {
public:
    // DWORD elements give the buffer the alignment the request requires, and the extra one keeps
    // it non-empty for zero bytes: 32 units are 17024 bytes, held in 4257 elements.
    Worker(const std::wstring& dir, HWND wnd, int bufferBytes, DWORD filter, bool subTree)
        : wnd_(wnd), filter_(filter), subTree_(subTree), buffer_(static_cast<std::size_t>(bufferBytes) / sizeof(DWORD) + 1) {
        // Opening a folder needs the backup-semantics flag; the overlapped flag lets Execute wait
        // for a change and for the abort together.
        dirHandle_.Reset(sysfile::Open(dir, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED));
        if (!dirHandle_)
            throw rtl::Exception(SafeFormat(L"Error trying to create file handle for \"%s\". Error code: %d",
                                            {dir, static_cast<int>(GetLastError())}));
        changeEvent_.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        abortEvent_.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        // Manual reset, since Execute sets it again on every round.
        readyEvent_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        bytes_ = static_cast<DWORD>(bufferBytes);
        thread_ = std::make_unique<rtl::Thread>([this](rtl::Thread&) { Execute(); });
        thread_->Start();
        // The system queues changes for the handle only from its first request on: a file
        // written before the worker got that far would be missed, so wait for it.
        WaitForSingleObject(readyEvent_.Get(), kReadyWaitMs);
    }
    // Stops the worker and waits for its thread: only then are the buffer and handles released.
    ~Worker() {
        SetEvent(abortEvent_.Get());
        thread_->WaitFor();
    }

private:
    void PostError(int code, const std::wstring& text) {
        PostMessageW(wnd_, kMsgError, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(NewBlock(text.c_str(), text.size())));
    }
    void PostSysError(DWORD code) { PostError(static_cast<int>(code), rtl::SysErrorMessage(code)); }

    void Execute() {
        for (;;) {
            OVERLAPPED ov{};
            ov.hEvent = changeEvent_.Get();
            const BOOL requested = ReadDirectoryChangesW(dirHandle_.Get(), buffer_.data(), bytes_, subTree_, filter_, nullptr, &ov, nullptr);
            // Read before SetEvent can overwrite it. The ready event is set on failure too, or the
            // constructor would wait its full time.
            const DWORD requestError = GetLastError();
            SetEvent(readyEvent_.Get());
            if (!requested) {
                PostSysError(requestError);
                break;
            }
            HANDLE events[2] = {changeEvent_.Get(), abortEvent_.Get()};
            DWORD wait = WaitForMultipleObjects(2, events, FALSE, INFINITE);
            DWORD got = 0;
            // The request may write to ov and the buffer until it completes, so it is cancelled
            // and waited for before ov leaves the stack. Returning skips the end message: OnEnded
            // is for a worker that ended by itself.
            if (wait != WAIT_OBJECT_0) {
                CancelIoEx(dirHandle_.Get(), &ov);
                GetOverlappedResult(dirHandle_.Get(), &ov, &got, TRUE);
                return;
            }
            if (!GetOverlappedResult(dirHandle_.Get(), &ov, &got, FALSE)) {
                DWORD err = GetLastError();
                // Lost changes are reported and the watch goes on with a new request; other errors
                // end it.
                if (err == ERROR_NOTIFY_ENUM_DIR) {
                    PostSysError(err);
                    continue;
                }
                PostSysError(err);
                break;
            }
            // Success with no bytes also means that the changes did not fit, so it gets the same
            // code.
            if (got == 0) {
                PostSysError(ERROR_NOTIFY_ENUM_DIR);
                continue;
            }
            Walk();
        }
        PostMessageW(wnd_, kMsgEnded, 0, 0);
    }

    // Posts a copy of each record before the next request reuses the buffer. NextEntryOffset
    // counts from the current record and is 0 in the last; FileNameLength is in bytes, so 18 means
    // 9 characters.
    void Walk() {
        const auto* base = reinterpret_cast<const BYTE*>(buffer_.data());
        std::size_t offset = 0;
        for (;;) {
            const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(base + offset);
            PostMessageW(wnd_, kMsgChange, info->Action,
                         reinterpret_cast<LPARAM>(NewBlock(info->FileName, info->FileNameLength / sizeof(wchar_t))));
            if (info->NextEntryOffset == 0) break;
            offset += info->NextEntryOffset;
        }
    }

    HWND wnd_;
    DWORD filter_;
    bool subTree_;
    std::vector<DWORD> buffer_;
    DWORD bytes_ = 0;
    w32::FileHandle dirHandle_;
    w32::Handle changeEvent_;
    w32::Handle abortEvent_;
    w32::Handle readyEvent_;
    static constexpr DWORD kReadyWaitMs = 10000;
    std::unique_ptr<rtl::Thread> thread_;
};

TDirectoryWatch::TDirectoryWatch(int AId) : id_(AId) {
    wnd_ = CreateWindowExW(0, WindowClass(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(wnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(wnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchWndProc));
}

TDirectoryWatch::~TDirectoryWatch() {
    // Order matters: after Stop the worker posts nothing more, so the drain is complete, and the
    // default procedure goes back in before the object is gone.
    Stop();
    // Blocks of messages still queued are freed with them.
    MSG msg;
    while (PeekMessageW(&msg, wnd_, kMsgError, kMsgChange, PM_REMOVE)) TakeBlock(msg.lParam);
    SetWindowLongPtrW(wnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
    DestroyWindow(wnd_);
}

void TDirectoryWatch::Start() {
    if (directory_.empty()) throw rtl::Exception(L"Please specify a directory to watch");
    if (Running()) return;
    // A worker that ended by itself is still held here and is released before a new one opens the
    // folder. If that fails, worker_ stays null and Running is false.
    worker_.reset();
    workerEnded_ = false;
    worker_ = std::make_unique<Worker>(directory_, wnd_, BufferUnits(bufferUnits_) * kBufferUnit, GetNotifyFilter(options_), subTree_);
}

void TDirectoryWatch::Stop() {
    worker_.reset();
    workerEnded_ = false;
}

void TDirectoryWatch::Restart() {
    // Without a worker a changed setting is only stored for the next Start. Changes in the folder
    // between Stop and Start are not reported.
    if (!worker_) return;
    Stop();
    Start();
}

void TDirectoryWatch::SetDirectory(const std::wstring& dir) {
    std::wstring value = dir;
    while (!value.empty() && value.back() == L' ') value.pop_back();
    while (!value.empty() && value.front() == L' ') value.erase(0, 1);
    if (rtl::AnsiSameText(value, directory_)) return;
    directory_ = value;
    Restart();
}

void TDirectoryWatch::SetWatchOptions(TWatchOptions options) {
    if (options == options_) return;
    options_ = options;
    // The filter is fixed when a worker is made; the action mask needs no restart, as WatchWndProc
    // applies it to each change.
    Restart();
}

void TDirectoryWatch::SetWatchSubTree(bool subTree) {
    if (subTree == subTree_) return;
    subTree_ = subTree;
    Restart();
}

LRESULT CALLBACK TDirectoryWatch::WatchWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<TDirectoryWatch*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self || (msg != kMsgError && msg != kMsgChange && msg != kMsgEnded)) return DefWindowProcW(hwnd, msg, wp, lp);
    try {
        if (msg == kMsgEnded) {
            self->workerEnded_ = true;
            if (self->OnEnded) self->OnEnded(self->id_);
        } else if (msg == kMsgError) {
            std::wstring text = TakeBlock(lp);
            if (self->OnError) self->OnError(self->id_, static_cast<int>(wp), text);
        } else {
            // Taken before the checks, so the block is freed even when no handler wants the
            // change.
            std::wstring name = TakeBlock(lp);
            // System actions count from 1 and TWatchAction from 0: modified arrives as 3, becomes
            // 2 and is tested with mask value 4.
            int action = static_cast<int>(wp) - 1;
            if (action >= 0 && action <= 4 && (self->actions_ & (1u << action)) && self->OnNotify)
                self->OnNotify(self->id_, static_cast<TWatchAction>(action), name);
        }
    } catch (...) {
        // A handler's error must not unwind through the window procedure.
    }
    return 0;
}
