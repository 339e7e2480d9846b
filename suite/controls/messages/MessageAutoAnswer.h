#pragma once
// The seam for questions in unattended test runs: when active, the message form and the choice
// dialog show nothing, record what they would have asked and return an answer. Test builds turn
// it on with SUITE_MSG_JOURNAL (the file the questions are appended to, one UTF-8 line each:
// kind, title, text, proposed answer and answer, separated by tabs; line breaks as "\n") and
// SUITE_MSG_ANSWER (the answer, or a comma list of answers given in turn, the last repeated;
// without it the proposed one: the default button's result).
#include <string>

class TMessageAutoAnswer {
public:
    virtual ~TMessageAutoAnswer() = default;
    virtual int Answer(const std::wstring& kind, const std::wstring& title, const std::wstring& text, int proposed) = 0;
};

// The auto-answer in use, chosen at the first call; nullptr when questions are shown.
TMessageAutoAnswer* MessageAutoAnswer();
