// The shortcut dialog's option line: read into the controls' state and built back.
#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/text/CommandLine.h"
#include "suite/controls/shortcut/DesktopIconOptions.h"

namespace {

// Reads an option line into the state behind the dialog's controls and builds it back, so that one
// string comparison covers both directions. Words the state understands return in their full form
// and a fixed order, while unknown switches are carried along as written. The last test sets the
// state's fields directly to check what each choice writes.
std::wstring RoundTrip(const std::wstring& options) {
    TShortcutOptionState state;
    ParseShortcutOptions(options, state);
    return BuildShortcutOptions(state);
}

TEST(ShortcutOptions, UnchangedOkGivesTheOptionsBack) {
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    };
    // Names and values may be shortened: /pr:w becomes /prompt:wait. An empty value takes logoff,
    // an unknown one such as /end:sleep drops the option, and /end without a colon is carried as
    // an unknown word. A word without a slash or dash is dropped. /prompt is always written in
    // these cases, but /hide is not added to a line like /prompt:silent.
    const Case cases[] = {
        {L"", L" /prompt:delay /hide"},
        {L" /prompt:error /hide /status:ontop /force", L" /prompt:error /hide /status:ontop /force"},
        {L" /prompt:silent", L" /prompt:silent"},
        {L" -h", L" /prompt:delay /hide"},
        {L" /hidden", L" /prompt:delay /hidden"},
        {L" /e:log", L" /prompt:delay /end:logoff"},
        {L" /end:", L" /prompt:delay /end:logoff"},
        {L" /end:sleep", L" /prompt:delay"},
        {L" /end", L" /prompt:delay /end"},
        {L" force", L" /prompt:delay"},
        {L" -force", L" /prompt:delay /force"},
        {L" /suspend:h /pr:w", L" /prompt:wait /suspend:hibernate"},
        {L" /PROMPT:Quiet /End:Hybrid", L" /prompt:quiet /end:hybrid"},
        // Words the controls write are read into them, so they come back once.
        {L" /parallel /noaction /erractions:5 /end:shutdown", L" /prompt:delay /parallel /end:shutdown /erractions:5"},
        {L" /noaction", L" /prompt:delay /noaction"},
        {L" /erractions:x", L" /prompt:delay"},
        // A carried word keeps its quotes.
        {L" \"/dest:C:\\My Files\" /x", L" /prompt:delay \"/dest:C:\\My Files\" /x"},
    };
    // The input's length is printed on failure to help tell which case it was.
    for (const Case& c : cases) EXPECT_EQ(RoundTrip(c.in), c.out) << testing::PrintToString(std::wstring(c.in).size());
}

// The three arguments are the program, /prompt:delay and the carried word. Had the quotes been
// lost in the round trip, the blank would split the path and give four.
TEST(ShortcutOptions, CarriedWordWithBlankStaysOneArgument) {
    const std::wstring line = L"Corvex.exe" + RoundTrip(L" \"/dest:C:\\My Files\"");
    const auto args = rtl::SplitCommandLine(line);
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[2], L"/dest:C:\\My Files");
}

// One state is changed step by step, so every expectation also depends on the fields set earlier.
TEST(ShortcutOptions, ChoicesAreWrittenInTheirOrder) {
    TShortcutOptionState st;
    ParseShortcutOptions(L"", st);
    st.ActionChangeable = false;
    EXPECT_EQ(BuildShortcutOptions(st), L" /prompt:delay /hide /noaction");
    st.Parallel = true;
    // ActionChangeable is still false here, yet /noaction is gone: parallel processing suppresses
    // it.
    EXPECT_EQ(BuildShortcutOptions(st), L" /prompt:delay /parallel /hide");
    st.Parallel = false;
    st.ActionChangeable = true;
    st.EndAction = seShutdown;
    st.ActErr = 5;
    EXPECT_EQ(BuildShortcutOptions(st), L" /prompt:delay /hide /end:shutdown /erractions:5");
    // A mask of 0 writes no /erractions, and standby is written under /suspend instead of /end.
    st.ActErr = 0;
    st.EndAction = seStandby;
    EXPECT_EQ(BuildShortcutOptions(st), L" /prompt:delay /hide /suspend:standby");
}

}  // namespace
