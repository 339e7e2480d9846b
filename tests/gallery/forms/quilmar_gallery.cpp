// The gallery of Quilmar's profile chooser with the profiles of a Thunderbird folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "programs/quilmar/profiles/ProfileList.h"
#include "programs/quilmar/profiles/SelectProfileDlg.h"
#include "suite/core/ui/WinUtils.h"
#include "tests/gallery/forms/Gallery.h"
#include "tests/support/TestSupport.h"

namespace {

// Builds a three-profile folder in a temporary directory, reads it into a TProfileList and opens
// the chooser on that list inside the callback given to CaptureModal. The ini file and the folders
// it names are in place before the list is read.
class QuilmarForms : public testing::Test {
protected:
    void SetUp() override { gallery::PrepareVariant(); }
    test::TempDir dir;
};

TEST_F(QuilmarForms, ProfileChooser) {
    test::WriteFileBytes(dir.File(L"profiles.ini"),
                         "[General]\r\nStartWithLastProfile=1\r\n\r\n"
                         "[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=Profiles/a.default\r\n\r\n"
                         "[Profile1]\r\nName=Work mail\r\nIsRelative=1\r\nPath=Profiles/b.work\r\nDefault=1\r\n\r\n"
                         "[Profile2]\r\nName=Club newsletters\r\nIsRelative=1\r\nPath=Profiles/c.club\r\n");
    // CreateDirectoryW makes one level at a time, so Profiles has to exist before the three
    // folders below it.
    CreateDirectoryW(dir.File(L"Profiles").c_str(), nullptr);
    for (const wchar_t* folder : {L"Profiles\\a.default", L"Profiles\\b.work", L"Profiles\\c.club"})
        CreateDirectoryW(dir.File(folder).c_str(), nullptr);
    TProfileList profiles;
    // A failed read ends the test here, so the chooser is not captured with an unread list.
    ASSERT_TRUE(profiles.ReadUserProfiles(dir.Path() + L"\\"));
    gallery::CaptureModal(L"quilmar.profiles", [&] {
        TSelectProfileDialog dialog;
        // The name passed in is Profile0's, while the ini marks Profile1 with Default=1, so the
        // two differ.
        std::wstring profile = L"default";
        dialog.Execute(CenterOnMainFormPos, profiles, profile);
    });
}

}  // namespace
