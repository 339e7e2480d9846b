#pragma once
// Lunsett's forms shown in the test's own process: the message seam (message boxes answered
// with their default button and recorded in a journal of the process, so a test reads what was
// asked instead of driving a box), and a fixture with a settings file of its own, the program's
// state read from it and the main window.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "programs/lunsett/main/LsMainForm.h"
#include "suite/core/settings/IniFileUtils.h"
#include "tests/support/Gui.h"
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

class InProcessLunsett : public testing::Test {
protected:
    void SetUp() override { ui::App().Initialize(); }
    void TearDown() override { form.reset(); }

    // Writes "Lunsett.ini" with `settings`, reads it as Lunsett does with `args` and shows the
    // main window.
    void Open(const lunsett::TStarterSettings& settings, std::vector<std::wstring> args = {}) {
        auto ini = TUnicodeIniFile::CreateForWrite(dir.File(L"Lunsett.ini"), false);
        lunsett::WriteStarterSettings(*ini, settings);
        ini->Commit();
        args.insert(args.begin(), L"/ini:" + dir.Path() + L"\\");
        form.reset();
        starter = std::make_unique<lunsett::TStarter>(args);
        form = std::make_unique<lunsett::TMainForm>(*starter);
        form->Show();
        PumpMessages();
    }
    // Groups of these names without tasks.
    static lunsett::TStarterSettings Groups(std::initializer_list<const wchar_t*> names) {
        lunsett::TStarterSettings s;
        for (const wchar_t* name : names) s.groups.push_back(lunsett::TTaskProperties(name));
        return s;
    }

    InProcessMessages messages;
    TempDir dir;
    std::unique_ptr<lunsett::TStarter> starter;
    std::unique_ptr<lunsett::TMainForm> form;
};

}  // namespace test
