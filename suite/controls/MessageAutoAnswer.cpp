/*
 * Supplies, in builds with SUITE_TEST_SEAMS, an object that answers messages and appends each one
 * to a journal file. The environment is read once, on the first MessageAutoAnswer call, and later
 * calls return the same object, owned by the function's static. The pointer is null when no
 * journal is named or the seams are not built in, so callers must check it.
 */
#include "suite/controls/MessageAutoAnswer.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/runtime/Unicode.h"

namespace {

#ifdef SUITE_TEST_SEAMS
class JournalAutoAnswer : public TMessageAutoAnswer {
public:
    JournalAutoAnswer(std::wstring path, const wchar_t* answer) : path_(std::move(path)) {
        // A missing or empty answer leaves the proposed one in force; text that is no number
        // parses as 0 and still counts as fixed.
        if (answer && *answer) {
            fixed_ = true;
            answer_ = static_cast<int>(std::wcstol(answer, nullptr, 10));
        }
    }
    int Answer(const std::wstring& kind, const std::wstring& title, const std::wstring& text, int proposed) override {
        const int answer = fixed_ ? answer_ : proposed;
        const std::wstring line = kind + L"\t" + Escape(title) + L"\t" + Escape(text) + L"\t" + std::to_wstring(proposed) +
                                  L"\t" + std::to_wstring(answer) + L"\n";
        // Opened and closed for each message, so the line is written out before the answer
        // returns. A failed open loses the line, not the answer.
        if (FILE* file = _wfopen(path_.c_str(), L"ab")) {
            const std::string bytes = rtl::WideToUtf8(line);
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        return answer;
    }

private:
    static std::wstring Escape(const std::wstring& text) {
        std::wstring out;
        for (size_t i = 0; i < text.size(); ++i) {
            // The pair becomes one visible \n, and the extra step skips its LF. Tabs are escaped
            // because they separate the journal's columns.
            if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
                out += L"\\n";
                ++i;
            } else if (text[i] == L'\t') {
                out += L"\\t";
            } else {
                out += text[i];
            }
        }
        return out;
    }
    std::wstring path_;
    bool fixed_ = false;
    int answer_ = 0;
};
#endif

std::unique_ptr<TMessageAutoAnswer> ChooseAutoAnswer() {
#ifdef SUITE_TEST_SEAMS
    if (const wchar_t* journal = _wgetenv(L"SUITE_MSG_JOURNAL"); journal && *journal)
        return std::make_unique<JournalAutoAnswer>(journal, _wgetenv(L"SUITE_MSG_ANSWER"));
#endif
    return nullptr;
}

}  // namespace

TMessageAutoAnswer* MessageAutoAnswer() {
    static const std::unique_ptr<TMessageAutoAnswer> autoAnswer = ChooseAutoAnswer();
    return autoAnswer.get();
}
