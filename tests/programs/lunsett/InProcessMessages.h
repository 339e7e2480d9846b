#pragma once
// The message seam for tests that show Lunsett's forms in their own process: message boxes are
// answered with their default button and recorded in a journal of the process, so a test reads
// what was asked instead of driving a box.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace test {

class InProcessMessages {
public:
    // Call before the first message box of the process; the seam is chosen once.
    InProcessMessages() {
        static TempDir dir;
        journal_ = dir.File(L"messages.txt");
        SetEnvironmentVariableW(L"SUITE_MSG_JOURNAL", journal_.c_str());
        _wputenv_s(L"SUITE_MSG_JOURNAL", journal_.c_str());
        seen_ = All().size();
    }

    // The texts of the boxes shown since the last call (or since construction).
    std::vector<std::string> Texts() {
        std::vector<std::string> all = All(), texts;
        for (size_t i = seen_; i < all.size(); ++i) {
            // kind, title, text, proposed answer, answer
            size_t a = all[i].find('\t'), b = all[i].find('\t', a + 1), c = all[i].find('\t', b + 1);
            texts.push_back(all[i].substr(b + 1, c - b - 1));
        }
        seen_ = all.size();
        return texts;
    }

private:
    std::vector<std::string> All() const {
        std::vector<std::string> lines;
        if (!FileExists(journal_)) return lines;
        const std::string bytes = ReadFileBytes(journal_);
        size_t start = 0;
        for (size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(bytes.substr(start, end - start));
        return lines;
    }

    std::wstring journal_;
    size_t seen_ = 0;
};

}  // namespace test
