#pragma once
// The watch of one folder for changes: a worker keeps an overlapped directory-change request
// pending and posts each change to a hidden window of the watch, whose procedure turns the posts
// into events on the thread that made the watch.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/runtime/threads/Thread.h"
#include "platform/win32/Handles.h"

enum TWatchOption { woFileName, woDirName, woAttributes, woSize, woLastWrite, woLastAccess, woCreation, woSecurity };
using TWatchOptions = unsigned;  // bit n: the option with ordinal n
enum TWatchAction { waAdded, waRemoved, waModified, waRenamedOld, waRenamedNew };
using TWatchActions = unsigned;

constexpr TWatchOptions kAllWatchOptions = 0xFF;
constexpr TWatchActions kAllWatchActions = 0x1F;
// A request the system completed without the changes (too many at once).
constexpr int kWatchOverflow = ERROR_NOTIFY_ENUM_DIR;
// Buffer units (of 532 bytes) for a watch that must keep up with a busy tree: the most a
// network share takes (64 KiB). Under Wine each write is a record of its own, and a worker held
// up for a moment on a loaded machine overflows the default 32 units at 1,000 files a second.
constexpr int kBusyWatchBufferUnits = 123;

// The notification flags of a set of options.
DWORD GetNotifyFilter(TWatchOptions options);

class TDirectoryWatch {
public:
    explicit TDirectoryWatch(int AId);
    ~TDirectoryWatch();
    TDirectoryWatch(const TDirectoryWatch&) = delete;
    TDirectoryWatch& operator=(const TDirectoryWatch&) = delete;

    // Raises rtl::Exception when the folder is empty or cannot be opened.
    void Start();
    // Ends the worker and waits until its request is done.
    void Stop();
    // True while a worker is watching; false again once a worker has ended by itself.
    bool Running() const { return worker_ != nullptr && !workerEnded_; }

    void SetDirectory(const std::wstring& dir);
    const std::wstring& Directory() const { return directory_; }
    void SetWatchOptions(TWatchOptions options);
    void SetWatchActions(TWatchActions actions) { actions_ = actions; }
    void SetWatchSubTree(bool subTree);
    void SetBufferSize(int units) { bufferUnits_ = units; }

    std::function<void(int id, TWatchAction action, const std::wstring& fileName)> OnNotify;
    // Code kWatchOverflow: changes were dropped by the system; the worker goes on.
    std::function<void(int id, int code, const std::wstring& message)> OnError;
    // The worker ended by itself (after an error reported through OnError).
    std::function<void(int id)> OnEnded;

private:
    class Worker;
    static LRESULT CALLBACK WatchWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void Restart();

    int id_;
    TWatchOptions options_ = kAllWatchOptions;
    TWatchActions actions_ = kAllWatchActions;
    bool subTree_ = true;
    int bufferUnits_ = 32;
    std::wstring directory_;
    HWND wnd_ = nullptr;
    std::unique_ptr<Worker> worker_;
    bool workerEnded_ = false;
};
