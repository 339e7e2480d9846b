// Linked into every test program: the file calls of the suite report a long path that reaches
// the system without its "\\?\" prefix (the seam in platform/runtime/files/SystemFiles.cpp) to
// the file named by SUITE_LONG_PATH_LOG. This program names one for itself and for every
// program it starts (they inherit the variable), and fails the running test when anything
// arrives there. Under Wine long paths open without the prefix, so only this check makes a
// missed prefix show.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

class LongPathCheck : public testing::EmptyTestEventListener {
public:
    LongPathCheck() {
        wchar_t existing[2]{};
        if (GetEnvironmentVariableW(L"SUITE_LONG_PATH_LOG", existing, 2) > 0) return;  // a parent test checks
        wchar_t temp[MAX_PATH + 1]{};
        const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
        if (n == 0 || n > MAX_PATH) return;
        log_ = std::wstring(temp) + L"suite-long-paths-" + std::to_wstring(GetCurrentProcessId()) + L".log";
        DeleteFileW(log_.c_str());
        SetEnvironmentVariableW(L"SUITE_LONG_PATH_LOG", log_.c_str());
    }
    ~LongPathCheck() override {
        if (!log_.empty()) DeleteFileW(log_.c_str());
    }

    void OnTestStart(const testing::TestInfo&) override { Take(); }
    // End events reach the listeners last-appended first, so the failure added here is counted
    // before the result is printed.
    void OnTestEnd(const testing::TestInfo&) override {
        const std::string found = Take();
        if (!found.empty()) ADD_FAILURE() << found;
    }

private:
    // What the log holds, emptying it.
    std::string Take() {
        if (log_.empty()) return {};
        std::string text;
        HANDLE file = CreateFileW(log_.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return {};
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
        CloseHandle(file);
        DeleteFileW(log_.c_str());
        return text;
    }

    std::wstring log_;
};

const bool installed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new LongPathCheck);
    return true;
}();

}  // namespace
