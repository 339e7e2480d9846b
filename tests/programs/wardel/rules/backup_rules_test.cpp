// The backup thread on a real folder: where each file lands (drive folders, the hour's
// sub-folder), how older versions move along under their ".bak-" names, what the log line
// counts, and what a destination that refuses the new copy's name leaves behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/files/FileNameParts.h"
#include "programs/wardel/BackupThread.h"
#include "suite/core/paths/PathUtils.h"
#include "tests/support/TestSupport.h"

namespace {

class BackupRules : public testing::Test {
protected:
    void SetUp() override {
        CreateDirectoryW(src_.c_str(), nullptr);
        CreateDirectoryW(dest_.c_str(), nullptr);
    }

    std::vector<TFileResult> Run(const std::vector<std::wstring>& names, int retain, const std::wstring& destDir = L"",
                                 const std::wstring& drvId = L"") {
        TMatchList files;
        for (const auto& name : names) files.Add(name);
        TBackupJob job{1, L"watch.buj", destDir.empty() ? dest_ + L"\\" : destDir, src_, drvId, L"", 0, retain};
        TBackupThread thread(job, files);
        WaitForSingleObject(thread.DoneEvent(), INFINITE);
        return thread.TakeResults();
    }
    // Where a file of the source folder lands with the full original structure below `root`.
    std::wstring Target(const std::wstring& rel, const std::wstring& root = L"") const {
        return (root.empty() ? dest_ : root) + L"\\" + (src_ + L"\\" + rel).substr(3);
    }
    std::string Read(const std::wstring& path) const { return test::FileExists(path) ? test::ReadFileBytes(path) : "(none)"; }
    // Files under the destination that are, or lie in a folder, named "*.tmp".
    int TemporaryCopies(const std::wstring& folder = L"", bool inTemp = false) const {
        int found = 0;
        WIN32_FIND_DATAW data;
        const std::wstring dir = folder.empty() ? dest_ : folder;
        HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) return 0;
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            const bool temp = inTemp || (name.size() > 4 && name.compare(name.size() - 4, 4, L".tmp") == 0);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                found += TemporaryCopies(dir + L"\\" + name, temp);
            else
                found += temp ? 1 : 0;
        } while (FindNextFileW(find, &data));
        FindClose(find);
        return found;
    }
    std::string Line(const std::vector<TFileResult>& results) const {
        return results.size() == 1 ? test::Narrow(results[0].Line) : "(" + std::to_string(results.size()) + " results)";
    }

    test::TempDir dir_;
    std::wstring src_ = dir_.File(L"src");
    std::wstring dest_ = dir_.File(L"dest");
};

// Each case: the versions standing before (current first, then .bak-1, .bak-2, ...), the number
// kept, what stands afterwards and the count in the log line.
TEST_F(BackupRules, OlderVersionsMoveAlongAndTheLogLineCountsTheMoves) {
    struct Case {
        int retain;
        std::vector<std::string> before;
        std::vector<std::string> after;
        int moved;
    } const cases[] = {
        {2, {}, {"new"}, 0},
        {0, {"v1"}, {"new"}, 0},
        {1, {"v1"}, {"new", "v1"}, 1},
        {3, {"v3", "v2", "v1"}, {"new", "v3", "v2", "v1"}, 3},
        {2, {"v3", "v2", "v1"}, {"new", "v3", "v2"}, 2},
        // A gap in the versions: only what stands moves.
        {3, {"v3", "", "v1"}, {"new", "v3", "", "v1"}, 2},
    };
    int round = 0;
    for (const Case& c : cases) {
        const std::wstring name = L"r" + std::to_wstring(++round) + L".txt";
        auto version = [&](std::size_t i) {
            return i == 0 ? Target(name) : Target(L"r" + std::to_wstring(round) + L".bak-" + std::to_wstring(i) + L".txt");
        };
        ForceDirectories(rtl::ExtractFilePath(Target(name)));
        for (std::size_t i = 0; i < c.before.size(); ++i)
            if (!c.before[i].empty()) test::WriteFileBytes(version(i), c.before[i]);
        test::WriteFileBytes(src_ + L"\\" + name, "new");

        const auto results = Run({name}, c.retain);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_TRUE(results[0].Ok) << Line(results);
        for (std::size_t i = 0; i < c.after.size() || i <= c.before.size(); ++i) {
            const std::string expected = i < c.after.size() && !c.after[i].empty() ? c.after[i] : "(none)";
            EXPECT_EQ(Read(version(i)), expected) << "case " << round << ", version " << i;
        }
        EXPECT_EQ(TemporaryCopies(), 0) << "case " << round;
        const std::wstring expectedLine = L"   => 01: " + src_ + L"\\" + name + L" => " + dest_ + L"\\" +
                                          (c.moved > 0 ? L" (+" + std::to_wstring(c.moved) + L")" : L"") + L" (watch.buj)";
        EXPECT_EQ(results[0].Line, expectedLine) << "case " << round;
    }
}

TEST_F(BackupRules, SeparateFoldersPerDriveAndTheHourSubFolder) {
    test::WriteFileBytes(src_ + L"\\a.txt", "a");
    const std::wstring letter(1, static_cast<wchar_t>(towupper(src_[0])));

    ASSERT_TRUE(Run({L"a.txt"}, 0, dest_ + L"\\", L"Drv").at(0).Ok);
    EXPECT_EQ(Read(Target(L"a.txt", dest_ + L"\\Drv" + letter)), "a");
    ASSERT_TRUE(Run({L"a.txt"}, 0, dest_ + L"\\", L"Disk?-").at(0).Ok);
    EXPECT_EQ(Read(Target(L"a.txt", dest_ + L"\\Disk" + letter + L"-")), "a");

    // The hour is taken when the file is copied: either side of the run's start will do.
    auto hour = [] {
        SYSTEMTIME now;
        GetLocalTime(&now);
        wchar_t text[8];
        swprintf(text, 8, L"%02u", now.wHour);
        return std::wstring(text);
    };
    const std::wstring before = hour();
    ASSERT_TRUE(Run({L"a.txt"}, 0, dest_ + L"\\at %HOUR%\\").at(0).Ok);
    const std::wstring after = hour();
    EXPECT_TRUE(Read(Target(L"a.txt", dest_ + L"\\at " + before)) == "a" || Read(Target(L"a.txt", dest_ + L"\\at " + after)) == "a")
        << test::Narrow(before);
}

// The current version held by a reader that shares no deletion for longer than the thread waits:
// the older version has moved along, the current one stays, and the count shows the one move
// that was made.
TEST_F(BackupRules, TheCountShowsOnlyTheMovesThatWereMade) {
    test::WriteFileBytes(src_ + L"\\a.txt", "new");
    ForceDirectories(rtl::ExtractFilePath(Target(L"a.txt")));
    test::WriteFileBytes(Target(L"a.txt"), "v2");
    test::WriteFileBytes(Target(L"a.bak-1.txt"), "v1");
    HANDLE reader = CreateFileW(Target(L"a.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    const auto results = Run({L"a.txt"}, 2);
    CloseHandle(reader);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].Ok);
    EXPECT_NE(results[0].Line.find(L" (+1) (watch.buj)\r\n  *** "), std::wstring::npos) << Line(results);
    EXPECT_EQ(Read(Target(L"a.txt")), "v2");
    EXPECT_EQ(Read(Target(L"a.bak-2.txt")), "v1");
    EXPECT_EQ(TemporaryCopies(), 0);
}

// A folder standing under the file's name cannot make way: the file fails, the folder and what
// it holds stay, and no temporary copy is left behind.
TEST_F(BackupRules, AFolderUnderTheTargetNameFailsTheFileAndLeavesNoTemporaryCopy) {
    test::WriteFileBytes(src_ + L"\\a.txt", "new");
    ForceDirectories(Target(L"a.txt"));
    test::WriteFileBytes(Target(L"a.txt\\inside.txt"), "kept");
    const auto results = Run({L"a.txt"}, 0);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].Ok);
    EXPECT_NE(results[0].Line.find(L"\r\n  *** "), std::wstring::npos) << Line(results);
    EXPECT_EQ(Read(Target(L"a.txt\\inside.txt")), "kept");
    EXPECT_EQ(TemporaryCopies(), 0);
}

}  // namespace
