// Showing and comparing entries of the confirmation list: backup copies made by our own copy
// engine (gzip, zip, encrypted, a zip archive's entry) are unpacked into a private folder under
// the user's temporary folder and handed to the launcher quoted; a damaged or wrongly unlocked
// copy leaves nothing behind; the end of the run deletes the folder with all it holds.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/runtime/files/FileNameParts.h"
#include "platform/runtime/text/SystemString.h"
#include "platform/runtime/threads/Thread.h"
#include "programs/hendra/dialogs/ConfirmFilesPreview.h"
#include "suite/fileengine/crypto/AesLib.h"
#include "suite/fileengine/readside/copy/WinCopyThread.h"
#include "tests/support/TestSupport.h"

namespace {

// Longer than the 8192 handed to the copy thread, and with an ending unlike the rest, so a copy
// that loses its tail cannot compare equal.
const std::string kContent = std::string(70000, 'x') + "the end";
const char kPassword[] = "a long secret password";

// A backup copy of `source` made by the copy engine.
void MakeCopy(const std::wstring& source, const std::wstring& copy, TCopyOptions options, bool encrypted) {
    // The thread is given a pointer to the cipher. Declared first, the cipher is destroyed last
    // and outlives the thread.
    TEncryption cipher(kPassword, 3, 0);
    TWinCopyThread thread(source, copy, encrypted ? &cipher : nullptr, options, true, 8192);
    thread.Start();
    // The error code is read only once the thread has finished. A failed ASSERT leaves just this
    // helper, not the test that called it.
    ASSERT_TRUE(rtl::PollUntilDone(thread, 10));
    ASSERT_EQ(thread.ErrorCode(), 0) << test::Narrow(thread.SysErrorMsg());
}

// Takes the place of the launcher, the error box and the password prompt, and notes each call. The
// callbacks capture this, so a recorder must stay where it is, and alive, for as long as the
// preview may call them.
struct Recorder {
    std::vector<TShellOpen> opened;
    std::vector<std::wstring> errors;
    int asked = 0;
    std::string answer = kPassword;
    void Attach(TFilePreview& preview) {
        preview.Launch = [this](const TShellOpen& r) { opened.push_back(r); };
        preview.ShowError = [this](const std::wstring& m) { errors.push_back(m); };
        preview.AskPassword = [this](const std::wstring&, std::string& pwd) {
            ++asked;
            pwd = answer;
            // An empty answer plays a user who cancels the prompt.
            return !answer.empty();
        };
    }
};

// GetTempPathW returns the path with a closing backslash, so it can be compared directly with the
// start of the private folder's path.
std::wstring TempFolder() {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    return temp;
}

TEST(FilePreview, BackupCopiesAreUnpackedIntoAPrivateFolderAndShownQuoted) {
    test::TempDir dir;
    test::WriteFileBytes(dir.File(L"my doc.txt"), kContent);
    struct Case {
        const char* name;
        const wchar_t* copy;
        TCopyOptions options;
        bool encrypted, compressed, zip;
    };
    // The last two cases have the same file name. Only the flags in the list entry tell the
    // preview whether to decompress after decrypting, so they must agree with the options the copy
    // was made with.
    const Case cases[] = {
        {"gzip", L"my doc.txt.gz", CopyOptions({coCompress}), false, true, false},
        {"zip", L"my doc.txt.zip", CopyOptions({coCompress, coZipCompress}), false, true, true},
        {"encrypted", L"my doc.txt.gze", 0, true, false, false},
        {"encrypted gzip", L"my doc.txt.gze", CopyOptions({coCompress}), true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir backup;
        const std::wstring copy = backup.File(c.copy);
        MakeCopy(dir.File(L"my doc.txt"), copy, c.options, c.encrypted);
        TFileTransferList list;
        list.AddItem(L"my doc.txt", ftFile, copy, dir.File(L"my doc.txt"), 0, 0, 0, 0, 0, c.compressed, c.zip,
                     c.encrypted, true);
        // Declared outside the block so that the path is still known after the preview is
        // destroyed.
        std::wstring unpacked;
        {
            TFilePreview preview;
            Recorder recorder;
            recorder.Attach(preview);
            preview.ViewProg = L"C:\\Tools\\view.exe";
            preview.ShowFile(list, 0);
            // The message is built only when the check fails, so front() is never called on an
            // empty list.
            ASSERT_TRUE(recorder.errors.empty()) << test::Narrow(recorder.errors.front());
            ASSERT_EQ(recorder.opened.size(), 1u);
            unpacked = preview.UnpackFolder() + L"my doc.txt";
            EXPECT_EQ(preview.UnpackFolder().rfind(TempFolder(), 0), 0u) << test::Narrow(preview.UnpackFolder());
            EXPECT_EQ(recorder.opened[0].File, L"C:\\Tools\\view.exe");
            // The name contains a space; without quotes the viewer would receive two arguments.
            EXPECT_EQ(recorder.opened[0].Parameters, L"\"" + unpacked + L"\"");
            EXPECT_EQ(recorder.opened[0].Directory, preview.UnpackFolder());
            EXPECT_EQ(test::ReadFileBytes(unpacked), kContent);
            EXPECT_EQ(recorder.asked, c.encrypted ? 1 : 0);

            // Comparing: the destination first, both quoted, then the options.
            preview.CompProg = L"C:\\Tools\\cmp.exe";
            preview.CompOpt = L"/x";
            preview.CompareFile(list, 0);
            ASSERT_EQ(recorder.opened.size(), 2u);
            EXPECT_EQ(recorder.opened[1].Parameters,
                      L"\"" + dir.File(L"my doc.txt") + L"\" \"" + unpacked + L"\" /x");
            EXPECT_EQ(recorder.asked, c.encrypted ? 1 : 0);  // the password is kept
        }
        // Cleanup was not called: leaving the block destroyed the preview, and its destructor has
        // to remove both the file and the folder.
        EXPECT_FALSE(test::FileExists(unpacked));
        EXPECT_EQ(GetFileAttributesW(rtl::ExtractFilePath(unpacked).c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

// With a temporary folder longer than MAX_PATH the private folder is made there, not in the
// current folder.
TEST(FilePreview, ThePrivateFolderIsMadeInALongTemporaryFolder) {
    test::TempDir dir;
    const std::wstring temp = test::MakeDeepFolder(dir.Path(), MAX_PATH + 1);
    ASSERT_FALSE(temp.empty());
    // Windows looks at TMP before TEMP, so both are changed. They belong to the whole process and
    // are put back for the tests that follow; the ASSERT above can return early because nothing
    // has been changed by then.
    const std::wstring savedTmp = rtl::EnvironmentVariable(L"TMP"), savedTemp = rtl::EnvironmentVariable(L"TEMP");
    SetEnvironmentVariableW(L"TMP", temp.c_str());
    SetEnvironmentVariableW(L"TEMP", temp.c_str());
    std::wstring folder;
    {
        TFilePreview preview;
        folder = preview.UnpackFolder();
        // A path of this length is beyond MAX_PATH, and the "\\?\" prefix lets the file functions
        // accept it.
        EXPECT_TRUE(test::FileExists(L"\\\\?\\" + folder));
    }
    SetEnvironmentVariableW(L"TMP", savedTmp.c_str());
    SetEnvironmentVariableW(L"TEMP", savedTemp.c_str());
    EXPECT_EQ(folder.rfind(temp + L"\\hn-view-", 0), 0u) << test::Narrow(folder);
    EXPECT_FALSE(test::FileExists(L"\\\\?\\" + folder));
}

TEST(FilePreview, DamagedOrWronglyUnlockedCopiesLeaveNothingBehind) {
    test::TempDir dir, backup;
    test::WriteFileBytes(dir.File(L"photo.jpg"), kContent);
    const std::wstring copy = backup.File(L"photo.jpg.gze");
    MakeCopy(dir.File(L"photo.jpg"), copy, 0, true);
    std::string damaged = test::ReadFileBytes(copy);
    // Flipping one bit keeps the length, so the damage cannot be noticed from the file's size.
    damaged[damaged.size() / 2] ^= 0x01;  // one ciphertext byte
    test::WriteFileBytes(backup.File(L"damaged.jpg.gze"), damaged);
    struct Case {
        const char* name;
        const wchar_t* copy;
        std::string password;
        const wchar_t* error;  // part of the message shown
        bool passwordKept;
    };
    const Case cases[] = {
        // A changed byte fails the same authentication as a wrong password.
        {"one flipped byte", L"damaged.jpg.gze", kPassword, L"The password entered for file:", false},
        {"wrong password", L"photo.jpg.gze", "not the password", L"The password entered for file:", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFileTransferList list;
        list.AddItem(L"x", ftFile, backup.File(c.copy), dir.File(L"photo.jpg"), 0, 0, 0, 0, 0, false, false, true,
                     true);
        TFilePreview preview;
        Recorder recorder;
        recorder.answer = c.password;
        recorder.Attach(preview);
        std::wstring file, dest;
        EXPECT_FALSE(preview.PrepareViewFile(list, 0, file, dest));
        ASSERT_EQ(recorder.errors.size(), 1u);
        EXPECT_NE(recorder.errors[0].find(c.error), std::wstring::npos) << test::Narrow(recorder.errors[0]);
        // A password that failed is dropped; a kept one would be used again without asking, as the
        // comparison in the first test shows for a good one.
        EXPECT_EQ(preview.CryptPwd.empty(), !c.passwordKept);
        // The target was known before the thread ran: the run's end removes whatever it left.
        const std::wstring folder = preview.UnpackFolder();
        ASSERT_EQ(preview.TempFiles().size(), 1u);
        // The expected name is the copy's name without ".gze". With a std::wstring on one side,
        // the comparison is of the text and not of two pointers.
        EXPECT_EQ(preview.TempFiles()[0], folder + (c.copy == std::wstring(L"photo.jpg.gze") ? L"photo.jpg" : L"damaged.jpg"));
        EXPECT_FALSE(test::FileExists(preview.TempFiles()[0]));
        // The folder's path was fetched beforehand, because after this call only its absence is
        // left to check.
        preview.Cleanup();
        EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

TEST(FilePreview, PlainFilesZipEntriesAndMissingOriginals) {
    test::TempDir dir, backup;
    test::WriteFileBytes(dir.File(L"a b.txt"), kContent);
    MakeCopy(dir.File(L"a b.txt"), backup.File(L"archive.zip"), CopyOptions({coCompress, coZipCompress}), false);
    TFileTransferList list;
    // The original gone.txt is never created; the comparison further down relies on that.
    const int plain = list.AddItem(L"a b.txt", ftFile, dir.File(L"a b.txt"), dir.File(L"gone.txt"), 0, 0);
    list.AddItem(L"archive.zip", ftZipName, backup.File(L"archive.zip"), L"", 0, 0);
    // The entry holds only its name inside the archive. The archive's own path stands in the
    // ftZipName entry before it, so the order of these two matters.
    const int entry = list.AddItem(L"a b.txt", ftZipFile, L"a b.txt", dir.File(L"a b.txt"), 0, 0, 0, 0, 0, false,
                                   false, false, true);
    TFilePreview preview, other;
    Recorder recorder;
    recorder.Attach(preview);

    // Without a viewer the shell opens the file itself, quoted.
    preview.ShowFile(list, plain);
    ASSERT_EQ(recorder.opened.size(), 1u);
    EXPECT_EQ(recorder.opened[0].File, L"\"" + dir.File(L"a b.txt") + L"\"");
    // A plain file is opened where it lies, so nothing is unpacked and there is nothing to delete
    // later.
    EXPECT_TRUE(preview.TempFiles().empty());

    preview.CompProg = L"cmp.exe";
    preview.CompareFile(list, plain);
    ASSERT_EQ(recorder.errors.size(), 1u);
    EXPECT_EQ(recorder.errors[0], L"Original file not found: \"" + dir.File(L"gone.txt") + L"\"");
    // Still the one call from ShowFile: with the original missing, the compare program is not
    // started.
    EXPECT_EQ(recorder.opened.size(), 1u);

    std::wstring file, dest;
    ASSERT_TRUE(preview.PrepareViewFile(list, entry, file, dest));
    EXPECT_EQ(file, preview.UnpackFolder() + L"a b.txt");
    EXPECT_EQ(test::ReadFileBytes(file), kContent);
    // For a zip entry too, the second path is the original on disk, which is handed out as it is
    // and not copied.
    EXPECT_EQ(dest, dir.File(L"a b.txt"));
    // Each run has a folder of its own.
    EXPECT_NE(other.UnpackFolder(), preview.UnpackFolder());
    preview.Cleanup();
    EXPECT_FALSE(test::FileExists(file));
    // Cleanup may delete only what was unpacked; the original has the same file name but lies in
    // another folder and must survive.
    EXPECT_TRUE(test::FileExists(dir.File(L"a b.txt")));
}

}  // namespace
