#pragma once
// The conversation log: every line sent and received, with status texts, each entry as
// "Sent ", "Recv " or "Stat ", the date, " hh:nn:ss.zzz", ": " and the data. Credentials never
// reach it: see Sent.
#include <string>
#include <string_view>

#include "platform/win32/Handles.h"

namespace smtp {

class SmtpLog {
public:
    // Opens `fileName` for appending (created when missing) and writes an empty line and a
    // line of 46 "="; false when the file cannot be opened.
    bool Open(const std::wstring& fileName);
    void Close();
    bool Active() const { return file_.Get() != INVALID_HANDLE_VALUE; }

    // Data the client sent. `secret` (the answers of a login exchange) is written as
    // "PASS xxxxxx"; so is any line holding "PASS", and one holding "USER" as "USER xxxxxx".
    void Sent(std::string_view data, bool secret = false);
    void Recv(std::string_view data);
    void Stat(std::wstring_view text);
    // An entry with its own prefix ("Error ", ...).
    void Entry(std::wstring_view prefix, std::string_view data);
    // A line as it stands.
    void Line(std::string_view text);

private:
    w32::FileHandle file_;
};

}  // namespace smtp
