/*
 * Answers questions in place of a user and writes each one to a journal file. MessageAutoAnswer
 * picks the answerer once, on its first call; without the test define, or with no journal path in
 * the environment, it hands out nullptr and the callers show their dialogs.
 */
#include "suite/controls/messages/MessageAutoAnswer.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/runtime/text/Unicode.h"

namespace {

#ifdef SUITE_TEST_SEAMS
class JournalAutoAnswer : public TMessageAutoAnswer {
public:
    // `answers`: one answer, or a comma list answered in turn (the last one for every later question).
    JournalAutoAnswer(std::wstring path, const wchar_t* answers) : path_(std::move(path)) {
        // wcstol stops at the first character that cannot belong to the number, and only a comma
        // there carries the loop on: L"6,7" gives 6 and 7, so a third question gets 7 again.
        for (const wchar_t* p = answers; p && *p;) {
            wchar_t* end = nullptr;
            answers_.push_back(static_cast<int>(std::wcstol(p, &end, 10)));
            p = *end == L',' ? end + 1 : L"";
        }
    }
    int Answer(const std::wstring& kind, const std::wstring& title, const std::wstring& text, int proposed) override {
        int answer = proposed;
        if (!answers_.empty()) {
            answer = answers_[std::min(next_, answers_.size() - 1)];
            ++next_;
        }
        const std::wstring line = kind + L"\t" + Escape(title) + L"\t" + Escape(text) + L"\t" + std::to_wstring(proposed) +
                                  L"\t" + std::to_wstring(answer) + L"\n";
        // Binary append keeps the line end and the UTF-8 bytes as they are. If the file cannot be
        // opened, the line is dropped and the answer still returned.
        if (FILE* file = _wfopen(path_.c_str(), L"ab")) {
            const std::string bytes = rtl::WideToUtf8(line);
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        return answer;
    }

private:
    // A raw tab in the text would read as a column break, so it becomes a backslash and a "t".
    static std::wstring Escape(const std::wstring& text) {
        std::wstring out;
        for (size_t i = 0; i < text.size(); ++i) {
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
    std::vector<int> answers_;
    std::size_t next_ = 0;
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
