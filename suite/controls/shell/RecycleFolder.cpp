/*
 * Supplies the one TRecycleBin that the program uses. RecycleBin picks the implementation once and
 * keeps it until the program ends, so callers must not delete it.
 */
#include "suite/controls/shell/RecycleFolder.h"

#include <cstdlib>
#include <memory>

#include "platform/runtime/files/SystemFiles.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/system/WinShell.h"

namespace {

class ShellRecycleBin : public TRecycleBin {
public:
    HRESULT RecycleFolder(HWND owner, const std::wstring& dir) override {
        // Where the file-operation object is a stub (Wine), the older shell call does the work.
        return FileOperationDeleteDir(owner, AppendPathDelimiter(dir), true, false);
    }
};

#ifdef SUITE_TEST_SEAMS
class FolderRecycleBin : public TRecycleBin {
public:
    explicit FolderRecycleBin(std::wstring folder) : folder_(std::move(folder)) {}
    HRESULT RecycleFolder(HWND, const std::wstring& dir) override {
        std::wstring source = dir;
        while (source.size() > 3 && source.back() == L'\\') source.pop_back();
        // Trailing backslashes are gone by now, so "D:\a\b\" yields "b" and becomes a folder of
        // that name in the target. Without a backslash, npos + 1 is 0 and the whole text is the
        // name.
        const size_t slash = source.find_last_of(L'\\');
        const std::wstring target = AppendPathDelimiter(folder_) + source.substr(slash + 1);
        if (!IsDeletablePath(source)) return E_INVALIDARG;
        return sysfile::Move(source, target) ? S_OK : HRESULT_FROM_WIN32(GetLastError());
    }

private:
    std::wstring folder_;
};
#endif

std::unique_ptr<TRecycleBin> ChooseRecycleBin() {
#ifdef SUITE_TEST_SEAMS
    // A variable that is set but empty counts as unset.
    if (const wchar_t* folder = _wgetenv(L"SUITE_RECYCLE_DIR"); folder && *folder)
        return std::make_unique<FolderRecycleBin>(folder);
#endif
    return std::make_unique<ShellRecycleBin>();
}

}  // namespace

TRecycleBin& RecycleBin() {
    // A later change of the environment has no effect, since the static is initialised only once.
    static const std::unique_ptr<TRecycleBin> bin = ChooseRecycleBin();
    return *bin;
}
