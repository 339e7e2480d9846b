// Result texts: every error number, severity and operation, with and without file name and
// extra information.
#include <gtest/gtest.h>

#include "platform/runtime/SysError.h"
#include "suite/fileengine/ExtFileTools.h"
#include "suite/fileengine/readside/FileErrors.h"

namespace {

// Pins the texts that GetCopyErrorText builds from a packed code and an optional file name and
// extra text. The low byte of the code is the error number, the next hex digit the severity and
// the top digit the operation named in the "(-> ...)" suffix. Chosen combinations come first, then
// the numbers of the text table one by one, then number 0, whose text comes from the system. Whole
// strings are compared, so spacing and punctuation count too.
TEST(GetCopyErrorText, Examples) {
    const struct {
        // 0x1206 splits into operation 1 (Copy), severity 2 (Warning) and number 0x06. In these
        // rows severities 0 and 4 add no prefix, and operations 0 and 8 add no suffix.
        std::uint32_t code;
        const wchar_t* file;
        // Goes in brackets after the file name and is dropped when the file name is empty. Neither
        // string may be treated as a format: %s and %d have to come out unchanged.
        const wchar_t* info;
        const wchar_t* expected;
    } cases[] = {
        {0x2107, L"", L"", L"Error - Low disk space (-> gzip)"},
        {0x1206, L"C:\\a.txt", L"", L"Warning - Attributes could not be set: \"C:\\a.txt\" (-> Copy)"},
        {0x1206, L"C:\\a.txt", L"abc", L"Warning - Attributes could not be set: \"C:\\a.txt\" (abc) (-> Copy)"},
        {0x0080, L"", L"", L"Terminated by user"},
        {0x4080, L"", L"", L"Terminated by user (-> Zip)"},
        {0x010C, L"", L"", L"Error - Verification failed"},
        {0x010C, L"C:\\a.txt", L"", L"Error - Verification failed: \"C:\\a.txt\""},
        {0x010C, L"C:\\a.txt", L"x", L"Error - Verification failed: \"C:\\a.txt\" (x)"},
        {0x010C, L"", L"ignored", L"Error - Verification failed"},
        {0x12A7, L"", L"", L"Warning - Unknown error code ($000012A7) (-> Copy)"},
        {0x1127, L"", L"", L"Error - Unknown error code ($00001127) (-> Copy)"},
        {0x1181, L"", L"", L"Error - Unknown error code ($00001181) (-> Copy)"},
        {0x0304, L"", L"", L"Error(2) - Could not read from file"},
        {0x0408, L"", L"", L"Illegal file header"},
        {0x7120, L"", L"", L"Error - Illegal zip signature (-> Unzip)"},
        {0x3109, L"", L"", L"Error - Corrupt file (-> gunzip)"},
        {0x510A, L"", L"", L"Error - Encryption failed (-> Encrypt)"},
        {0x610B, L"", L"", L"Error - Decryption failed (-> Decrypt)"},
        {0x8105, L"", L"", L"Error - Could not write to file"},
        {0x1105, L"C:\\100%s.txt", L"%d", L"Error - Could not write to file: \"C:\\100%s.txt\" (%d) (-> Copy)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetCopyErrorText(c.code, c.file, c.info), c.expected) << std::hex << c.code;
}

TEST(GetCopyErrorText, EveryNumber) {
    // The index is the error number. The null slots are 0, the success case tested separately, and
    // 39, which is 0x27 and gives the unknown-code text, as 0x1127 does above.
    const wchar_t* const texts[] = {
        nullptr, L"Could not create file", L"Could not open file", L"Could not close file",
        L"Could not read from file", L"Could not write to file", L"Attributes could not be set", L"Low disk space",
        L"Illegal file header", L"Corrupt file", L"Encryption failed", L"Decryption failed", L"Verification failed",
        L"Path too long", L"File not found", L"Timestamp could not be set", L"Error copying document summary",
        L"Timeout error on copying file", L"Undefined stream", L"Permissions could not be copied",
        L"File already exists", L"Size mismatch", L"Could not open destination file for verification",
        L"Could not create directory", L"Could not read from FTP", L"Could not write to FTP",
        L"Could not connect to FTP server", L"FTP connection was closed by server",
        L"Could not open FTP data connection", L"Timeout error on copying file via FTP", L"Different content",
        L"Error creating new zip segment", L"Illegal zip signature", L"Could not extract file",
        L"Unsupported file format", L"Could not rename temporary file", L"Error reading next zip segment",
        L"Error copying alternate data streams", L"Error deleting file", nullptr, L"Invalid zip format",
    };
    for (std::uint32_t n = 1; n < std::size(texts); ++n) {
        if (!texts[n]) continue;
        // The index stays below 0x100, so the OR leaves severity 1 and operation 0 intact: 12
        // becomes 0x010C, "Error - Verification failed".
        EXPECT_EQ(GetCopyErrorText(0x100 | n), std::wstring(L"Error - ") + texts[n]) << n;
    }
}

TEST(GetCopyErrorText, SuccessIsTheSystemText) {
    EXPECT_EQ(GetCopyErrorText(0), rtl::SysErrorMessage(0));
    // With number 0 the warning severity adds no prefix, yet the operation suffix is still
    // appended.
    EXPECT_EQ(GetCopyErrorText(0x1200), rtl::SysErrorMessage(0) + L" (-> Copy)");
}

}  // namespace
