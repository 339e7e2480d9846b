#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/runtime/text/CommandLine.h"
#include "platform/win32/Handles.h"
#include "tests/support/TestSupport.h"

namespace {

using Args = std::vector<std::wstring>;

TEST(CommandLine, SplitTable) {
    struct Case {
        const wchar_t* line;
        Args expected;
    };
    const Case cases[] = {
        {L"", {}},
        {L" \t ", {}},
        {L"a b\tc", {L"a", L"b", L"c"}},
        {L"  a   b  ", {L"a", L"b"}},
        {L"\"/dest:C:\\My Files\" /lang:de", {L"/dest:C:\\My Files", L"/lang:de"}},
        // A quote toggles anywhere in a word.
        {L"/dest:\"C:\\My Files\"\\sub x", {L"/dest:C:\\My Files\\sub", L"x"}},
        // Two quotes inside quotes are one quote.
        {L"\"/n:say \"\"hi\"\"\" /x", {L"/n:say \"hi\"", L"/x"}},
        {L"\"\"\"\"", {L"\""}},
        // A quoted empty argument stays, as an empty one.
        {L"a \"\" b", {L"a", L"", L"b"}},
        // A backslash is an ordinary character, also before a quote.
        {L"\"/ini:D:\\My Data\\\" /lang:de", {L"/ini:D:\\My Data\\", L"/lang:de"}},
        {L"a\\\\\"b c\"", {L"a\\\\b c"}},
        // An unclosed quote runs to the end.
        {L"a \"b c", {L"a", L"b c"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::SplitCommandLine(c.line), c.expected) << test::Narrow(c.line);
    }
}

// The child half of ProgramArgumentsOfARealProcess: writes its arguments, one a line.
TEST(CommandLine, ChildWritesItsArguments) {
    wchar_t out[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"SUITE_CMDLINE_TEST_OUT", out, MAX_PATH) == 0) GTEST_SKIP() << "child half only";
    std::wstring text;
    for (const auto& arg : rtl::ProgramArguments()) text += arg + L"\n";
    test::WriteFileBytes(out, test::Narrow(text));
}

TEST(CommandLine, ProgramArgumentsOfARealProcess) {
    test::TempDir dir;
    const std::wstring outFile = dir.File(L"args.txt");
    wchar_t self[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);

    std::wstring line = L"\"" + std::wstring(self) +
                        L"\" --gtest_filter=CommandLine.ChildWritesItsArguments \"/ini:D:\\My Data\\\" /lang:de "
                        L"\"/n:a \"\"b\"\"\"";
    ASSERT_TRUE(SetEnvironmentVariableW(L"SUITE_CMDLINE_TEST_OUT", outFile.c_str()));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    BOOL started = CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableW(L"SUITE_CMDLINE_TEST_OUT", nullptr);
    ASSERT_TRUE(started);
    w32::Handle process(pi.hProcess);
    w32::Handle thread(pi.hThread);
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);

    EXPECT_EQ(test::ReadFileBytes(outFile),
              "--gtest_filter=CommandLine.ChildWritesItsArguments\n/ini:D:\\My Data\\\n/lang:de\n/n:a \"b\"\n");
}

}  // namespace
