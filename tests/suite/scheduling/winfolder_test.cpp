// The scheduler, its folders and registered tasks, against the in-memory Task Scheduler.
#include "tests/suite/scheduling/SchedulerFixture.h"

#include "platform/runtime/ClassErrors.h"
#include "suite/scheduling/service/WinTaskTimes.h"

namespace {

using FolderTest = SchedulerTest;

// Breaks one precondition at a time: Windows version, service state, security setup. Each fake is
// put right before the next, so every result comes from its own step. A caller that already holds
// a scheduler keeps it when a new one cannot be made.
TEST_F(FolderTest, CreationFailuresLeaveTheVariableAsItWas) {
    auto kept = Connect();
    ASSERT_TRUE(kept);
    // Only for comparing addresses at the end; kept stays the owner.
    TWinTaskScheduler* before = kept.get();

    fake::SetWindowsMajorVersion(5);
    EXPECT_EQ(CreateWinTaskScheduler(kept), static_cast<HRESULT>(0xA0001322));
    fake::SetWindowsMajorVersion(10);

    fake::SetServiceState(SERVICE_STOPPED);
    EXPECT_EQ(CreateWinTaskScheduler(kept), static_cast<HRESULT>(0x80041315));
    fake::SetServiceState(SERVICE_RUNNING);

    fake::SetSecurityResult(E_ACCESSDENIED);
    EXPECT_EQ(CreateWinTaskScheduler(kept), E_ACCESSDENIED);
    EXPECT_EQ(kept.get(), before);
}

TEST_F(FolderTest, SecurityAlreadyInitialisedCarriesOn) {
    // COM security can be set only once per process, and this code says that it already has been.
    // Creation treats that as no failure, unlike the access error in the test above.
    fake::SetSecurityResult(RPC_E_TOO_LATE);
    std::unique_ptr<TWinTaskScheduler> scheduler;
    EXPECT_EQ(CreateWinTaskScheduler(scheduler), S_OK);
    ASSERT_TRUE(scheduler);
    EXPECT_NE(scheduler->TaskFolder(), nullptr);
}

TEST_F(FolderTest, RefusedConnectionLeavesNoHalfBuiltScheduler) {
    const HRESULT refused = HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    // The failure comes at connecting, after the checks of version, service and security, and the
    // caller's pointer must still stay empty.
    fake::FailOperation(L"Connect", refused, L"Access is denied.");
    std::unique_ptr<TWinTaskScheduler> scheduler;
    EXPECT_EQ(CreateWinTaskScheduler(scheduler), refused);
    EXPECT_FALSE(scheduler);
}

TEST_F(FolderTest, RootFolderHasNoNameButItsPath) {
    auto scheduler = Connect();
    EXPECT_EQ(scheduler->Path(), L"\\");
    // The root has no name of its own, so code that needs to identify a folder has to use its
    // path.
    EXPECT_EQ(scheduler->TaskFolder()->FolderName(), L"");
    EXPECT_EQ(scheduler->TaskFolder()->FolderPath(), L"\\");
}

TEST_F(FolderTest, RegisterListsAndUpdatesByNameWithoutCase) {
    auto scheduler = Connect();
    TWinTaskFolder& folder = *scheduler->TaskFolder();
    auto first = NewProgramTask(*scheduler, L"C:\\Suite\\Quilmar.exe", L"/a");
    auto second = NewProgramTask(*scheduler, L"C:\\Suite\\Kalvo.exe");
    // The result is the task's index in the folder's list. Here the list follows the order of
    // registration, not the alphabet: "Alternate" comes after "Backup mail".
    EXPECT_EQ(folder.RegisterTask(L"Backup mail", *first, L"", L""), 0);
    EXPECT_EQ(folder.RegisterTask(L"Alternate", *second, L"", L""), 1);
    EXPECT_EQ(folder.TaskCount(), 2);
    EXPECT_EQ(folder.IndexOfTask(L"ALTERNATE"), 1);
    EXPECT_EQ(folder.IndexOfTask(L"nothing"), -1);

    first->GetAction(0)->SetExecArguments(L"/b");
    // The same name in other case updates the existing task: the count stays 2, index 0 is
    // returned, and the first spelling of the name remains while the arguments become /b.
    EXPECT_EQ(folder.RegisterTask(L"backup MAIL", *first, L"", L""), 0);
    ASSERT_EQ(folder.TaskCount(), 2);
    for (int i = 0; i < folder.TaskCount(); ++i) EXPECT_EQ(folder.Tasks(i)->TaskIndex(), i);
    EXPECT_EQ(folder.Tasks(0)->TaskName(), L"Backup mail");
    EXPECT_EQ(folder.Tasks(0)->Definition().GetAction(0)->ExecArguments(), L"/b");
    EXPECT_EQ(folder.ErrorCode(), 0u);
}

TEST_F(FolderTest, TokenLogonSendsNeitherUserNorPassword) {
    auto scheduler = Connect();
    auto task = NewProgramTask(*scheduler, L"C:\\p.exe");
    // A new task has the token logon, which runs under the user who is logged on, so the user and
    // password given here are not used.
    ASSERT_EQ(scheduler->TaskFolder()->RegisterTask(L"t", *task, L"someone", L"secret"), 0);
    EXPECT_NE(fake::TaskUser(L"\\t"), L"someone");
    EXPECT_EQ(fake::TaskLogonType(L"\\t"), TASK_LOGON_INTERACTIVE_TOKEN);
}

TEST_F(FolderTest, PasswordLogonChecksTheAccount) {
    // The password has characters outside ASCII, so the second attempt succeeds only if they
    // arrive unchanged.
    fake::AddAccount(L"backup", L"right \u00e4\u20ac");
    auto scheduler = Connect();
    TWinTaskFolder& folder = *scheduler->TaskFolder();
    auto task = NewProgramTask(*scheduler, L"C:\\p.exe");
    task->SetLogonType(TLogonType::ltPassword);

    EXPECT_EQ(folder.RegisterTask(L"t", *task, L"backup", L"wrong"), -1);
    // The low 16 bits of such an HRESULT hold the Win32 error code; the mask takes off severity
    // and facility.
    EXPECT_EQ(folder.ErrorCode() & 0xFFFF, 1326u);
    EXPECT_FALSE(folder.ErrorMessage().empty());
    EXPECT_FALSE(fake::TaskExists(L"\\t"));

    // The refused attempt left nothing behind, so this one gets index 0, and its success clears
    // the earlier error.
    EXPECT_EQ(folder.RegisterTask(L"t", *task, L"backup", L"right \u00e4\u20ac"), 0);
    EXPECT_EQ(fake::TaskUser(L"\\t"), L"backup");
    EXPECT_EQ(fake::TaskLogonType(L"\\t"), TASK_LOGON_PASSWORD);
    EXPECT_EQ(folder.ErrorCode(), 0u);
}

TEST_F(FolderTest, ServiceLogonDropsThePassword) {
    auto scheduler = Connect();
    auto task = NewProgramTask(*scheduler, L"C:\\p.exe");
    task->SetLogonType(TLogonType::ltService);
    // This test adds no account and the password is made up, yet the registration goes through.
    // Unlike the token logon, the user name is passed on.
    EXPECT_EQ(scheduler->TaskFolder()->RegisterTask(L"t", *task, L"SYSTEM", L"ignored"), 0);
    EXPECT_EQ(fake::TaskUser(L"\\t"), L"SYSTEM");
}

TEST_F(FolderTest, NamesTheSchedulerWouldMisreadAreRefusedBeforeWriting) {
    auto scheduler = Connect();
    TWinTaskFolder& folder = *scheduler->TaskFolder();
    auto task = NewProgramTask(*scheduler, L"C:\\p.exe");
    // A backslash separates folders in a task path, so the first name would otherwise put "task"
    // into a folder "sub". An empty name is refused too, with the same code.
    for (const wchar_t* name : {L"sub\\task", L"a/b", L"a:b", L"", L"x|y", L"what?"}) {
        SCOPED_TRACE(test::Narrow(name));
        EXPECT_EQ(folder.RegisterTask(name, *task, L"", L""), -1);
        EXPECT_EQ(folder.ErrorCode(), 0x8007007Bu);
        // The message names the refused text. For the empty name this holds with any message,
        // since an empty text is found everywhere.
        EXPECT_NE(folder.ErrorMessage().find(name), std::wstring::npos);
    }
    EXPECT_FALSE(fake::TaskExists(L"\\sub\\task"));
    // Lists again from the service, so the counts below show what it holds and not what the folder
    // object remembered.
    ASSERT_EQ(folder.Refresh(), S_OK);
    EXPECT_EQ(folder.TaskCount(), 0);
    EXPECT_EQ(folder.FolderCount(), 0) << "no sub-folder may have been created";
}

TEST_F(FolderTest, HiddenTasksAreNotListed) {
    auto scheduler = Connect();
    auto task = NewProgramTask(*scheduler, L"C:\\p.exe");
    task->Settings().SetHidden(true);
    // The task is stored, but it is missing from the list where its index is looked up. So -1
    // alone does not prove that nothing was written.
    EXPECT_EQ(scheduler->TaskFolder()->RegisterTask(L"hidden", *task, L"", L""), -1);
    EXPECT_TRUE(fake::TaskExists(L"\\hidden"));
    EXPECT_EQ(scheduler->TaskFolder()->TaskCount(), 0);
}

TEST_F(FolderTest, UnreadableTaskIsSkippedAndTheRestListed) {
    auto scheduler = Connect();
    TWinTaskFolder& folder = *scheduler->TaskFolder();
    auto task = NewProgramTask(*scheduler, L"C:\\p.exe");
    for (const wchar_t* name : {L"A", L"B", L"C"}) folder.RegisterTask(name, *task, L"", L"");
    ASSERT_EQ(folder.CreateFolder(L"Sub"), 0);
    // Damages the stored task behind the folder's back; the folder object notices at the next
    // Refresh.
    fake::CorruptTask(L"\\B");

    // One unreadable task does not make the refresh fail. The result is S_OK, and only ErrorCode
    // and ErrorMessage tell that something was left out.
    EXPECT_EQ(folder.Refresh(), S_OK);
    ASSERT_EQ(folder.TaskCount(), 2);
    EXPECT_EQ(folder.Tasks(0)->TaskName(), L"A");
    EXPECT_EQ(folder.Tasks(1)->TaskName(), L"C");
    // Indices are given to the tasks that could be read, without a gap: C moves from 2 to 1.
    EXPECT_EQ(folder.Tasks(1)->TaskIndex(), 1);
    EXPECT_EQ(folder.FolderCount(), 1);
    EXPECT_EQ(folder.ErrorCode(), 0x8004131Au);
    EXPECT_FALSE(folder.ErrorMessage().empty());

    // Start-up with such a task still gives a working scheduler.
    std::unique_ptr<TWinTaskScheduler> again;
    EXPECT_EQ(CreateWinTaskScheduler(again), S_OK);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->TaskFolder()->TaskCount(), 2);
}

TEST_F(FolderTest, SubFoldersAreCreatedListedOpenedAndDeleted) {
    auto scheduler = Connect();
    // A pointer and not a reference, because the folder has to be fetched again after each
    // SetPath.
    TWinTaskFolder* folder = scheduler->TaskFolder();
    EXPECT_EQ(folder->CreateFolder(L"Suite"), 0);
    EXPECT_EQ(folder->CreateFolder(L"Other"), 1);
    EXPECT_EQ(folder->IndexOfFolder(L"suite"), 0);
    EXPECT_EQ(folder->Folders(0)->Name(), L"Suite");
    EXPECT_EQ(folder->Folders(0)->Path(), L"\\Suite");

    EXPECT_EQ(folder->CreateFolder(L"Suite"), -1);
    EXPECT_EQ(folder->ErrorCode(), static_cast<std::uint32_t>(HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS)));

    // Opens the sub-folder in place of the root; what is registered from here on lands under
    // \Suite.
    scheduler->SetPath(L"\\Suite");
    ASSERT_NE(scheduler->TaskFolder(), nullptr);
    EXPECT_EQ(scheduler->TaskFolder()->FolderName(), L"Suite");
    auto task = NewProgramTask(*scheduler, L"C:\\p.exe");
    EXPECT_EQ(scheduler->TaskFolder()->RegisterTask(L"inner", *task, L"", L""), 0);
    EXPECT_TRUE(fake::TaskExists(L"\\Suite\\inner"));
    EXPECT_EQ(scheduler->TaskFolder()->Tasks(0)->Path(), L"\\Suite\\inner");

    scheduler->SetPath(L"\\");
    // Fetched anew: the pointer from before the change of path must not be used any more.
    folder = scheduler->TaskFolder();
    // "Suite" still holds "inner", so it is refused, while the empty "Other" can go.
    EXPECT_FALSE(folder->DeleteFolder(L"Suite")) << "a folder with tasks stays";
    EXPECT_EQ(folder->ErrorCode(), static_cast<std::uint32_t>(HRESULT_FROM_WIN32(ERROR_DIR_NOT_EMPTY)));
    EXPECT_TRUE(folder->DeleteFolder(L"Other"));
    EXPECT_EQ(folder->FolderCount(), 1);
    EXPECT_FALSE(folder->DeleteFolder(L"Missing"));
    EXPECT_EQ(folder->ErrorCode(), static_cast<std::uint32_t>(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)));

    scheduler->SetPath(L"\\Missing");
    // Setting a path that does not exist leaves no folder at all, so callers have to check for
    // null after SetPath. The reason is given by Refresh.
    EXPECT_EQ(scheduler->TaskFolder(), nullptr);
    EXPECT_EQ(scheduler->Refresh(), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

TEST_F(FolderTest, DeleteTaskRemovesItOrKeepsTheError) {
    auto scheduler = Connect();
    TWinTaskFolder& folder = *scheduler->TaskFolder();
    auto task = NewProgramTask(*scheduler, L"C:\\p.exe");
    folder.RegisterTask(L"one", *task, L"", L"");
    folder.RegisterTask(L"two", *task, L"", L"");
    EXPECT_TRUE(folder.DeleteTask(L"one"));
    ASSERT_EQ(folder.TaskCount(), 1);
    EXPECT_EQ(folder.Tasks(0)->TaskName(), L"two");
    // The list is rebuilt after the deletion, and "two" moves from index 1 to 0.
    EXPECT_EQ(folder.Tasks(0)->TaskIndex(), 0);
    // Deleting the same name again fails, keeps the error for the caller and leaves the list as it
    // was.
    EXPECT_FALSE(folder.DeleteTask(L"one"));
    EXPECT_EQ(folder.ErrorCode(), static_cast<std::uint32_t>(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)));
    EXPECT_EQ(folder.TaskCount(), 1);
}

TEST_F(FolderTest, InjectedFailuresBecomeErrorCodeAndText) {
    auto scheduler = Connect();
    TWinTaskFolder& folder = *scheduler->TaskFolder();
    auto task = NewProgramTask(*scheduler, L"C:\\p.exe");
    folder.RegisterTask(L"kept", *task, L"", L"");

    // An injected failure stays until the same operation is set to S_OK, as is done below before
    // the next step.
    fake::FailOperation(L"RegisterTaskDefinition", E_INVALIDARG, L"The parameter is wrong, says the scheduler.");
    EXPECT_EQ(folder.RegisterTask(L"new", *task, L"", L""), -1);
    // E_INVALIDARG is 0x80070057, and its low 16 bits, 0x57, are 87.
    EXPECT_EQ(folder.ErrorCode() & 0xFFFF, 87u);
    EXPECT_EQ(folder.ErrorMessage(), L"The parameter is wrong, says the scheduler.");
    fake::FailOperation(L"RegisterTaskDefinition", S_OK);

    // No text is given this time, yet ErrorMessage must not be empty.
    fake::FailOperation(L"GetTasks", E_ACCESSDENIED);
    EXPECT_EQ(folder.Refresh(), E_ACCESSDENIED);
    EXPECT_EQ(folder.ErrorCode(), static_cast<std::uint32_t>(E_ACCESSDENIED));
    EXPECT_FALSE(folder.ErrorMessage().empty());
    EXPECT_EQ(folder.TaskCount(), 1) << "the list keeps what was listed before";
    // DeleteTask lists the folder again after deleting, and a failure there also gives false. So
    // false does not prove that the task still exists.
    EXPECT_FALSE(folder.DeleteTask(L"kept")) << "deleted, but the folder cannot be listed again";
    fake::FailOperation(L"GetTasks", S_OK);

    fake::FailOperation(L"CreateFolder", E_ACCESSDENIED);
    EXPECT_EQ(folder.CreateFolder(L"x"), -1);
    EXPECT_EQ(folder.ErrorCode(), static_cast<std::uint32_t>(E_ACCESSDENIED));
}

TEST_F(FolderTest, IndexOutsideTheListsRaises) {
    auto scheduler = Connect();
    // The folder is empty, so even index 0 is outside the list. A wrong index raises instead of
    // returning null.
    EXPECT_THROW(scheduler->TaskFolder()->Tasks(0), rtl::EListError);
    EXPECT_THROW(scheduler->TaskFolder()->Folders(-1), rtl::EListError);
}

TEST_F(FolderTest, RegisteredTaskRunsStopsAndReportsItsTimes) {
    auto scheduler = Connect();
    TWinTaskFolder& folder = *scheduler->TaskFolder();
    auto task = NewProgramTask(*scheduler, L"C:\\p.exe");
    ASSERT_EQ(folder.RegisterTask(L"job", *task, L"", L""), 0);
    // The item belongs to the folder's list. Nothing below refreshes the folder, so the pointer
    // stays usable to the end of the test.
    TWinRegisteredTask* job = folder.Tasks(0);

    EXPECT_EQ(job->Status(), TWinTaskStatus::tsReady);
    EXPECT_EQ(job->StatusAsString(), L"Ready");
    job->Run();
    EXPECT_EQ(fake::TaskRunCount(L"\\job"), 1);
    // The status is asked for anew on each call and changes without a refresh of the folder.
    EXPECT_EQ(job->Status(), TWinTaskStatus::tsRunning);
    job->Stop();
    EXPECT_EQ(fake::TaskStopCount(L"\\job"), 1);
    job->SetEnabled(false);
    EXPECT_FALSE(job->Enabled());
    EXPECT_EQ(job->Status(), TWinTaskStatus::tsDisabled);
    // Enabled again, so that the failure at the end comes from the injected error alone.
    job->SetEnabled(true);

    // Last run, next run, last result and missed runs. The last run lies before 2000, so its
    // display text is empty, while the next run in 2025 has one.
    fake::SetTaskRunInfo(L"\\job", rtl::EncodeDateTime(1999, 12, 31, 23, 0, 0, 0), rtl::EncodeDateTime(2025, 3, 1, 8, 30, 0, 0), 0x20000005, 2);
    EXPECT_EQ(job->LastRunTimeAsString(), L"");
    EXPECT_DOUBLE_EQ(job->NextRunTime(), rtl::EncodeDateTime(2025, 3, 1, 8, 30, 0, 0));
    EXPECT_EQ(job->NextRunTimeAsString(), DateTimeToDisplayText(rtl::EncodeDateTime(2025, 3, 1, 8, 30, 0, 0)));
    EXPECT_FALSE(job->NextRunTimeAsString().empty());
    EXPECT_EQ(job->LastResult(), 0x20000005);
    EXPECT_EQ(job->NumberOfMissedRuns(), 2);
    EXPECT_NE(job->Xml().find(L"<Task"), std::wstring::npos);

    // Run raises an exception with the code and text, where the folder's methods return a failure
    // value and keep the error in ErrorCode. Callers need a handler here.
    fake::FailOperation(L"Run", static_cast<HRESULT>(0x80041326), L"The task is disabled.");
    try {
        job->Run();
        // Reached only if Run raised nothing; without it the test would pass in that case.
        FAIL() << "no error";
    } catch (const rtl::EOleError& e) {
        EXPECT_EQ(e.ErrorCode(), static_cast<HRESULT>(0x80041326));
        EXPECT_EQ(e.Message(), L"The task is disabled.");
    }
}

TEST_F(FolderTest, NewTaskIsMadeForTheRunningWindows) {
    struct Case {
        DWORD major;
        TWinTaskCompatibility expected;
    } cases[] = {{5, TWinTaskCompatibility::tcXP}, {6, TWinTaskCompatibility::tcVista}, {10, TWinTaskCompatibility::tcWin10}};
    // The version is looked up on each call, so changing the fake is enough and no new connection
    // is needed.
    for (const auto& c : cases) {
        fake::SetWindowsMajorVersion(c.major);
        EXPECT_EQ(GetOsCompatibility(), c.expected) << c.major;
    }
    // Connecting is refused under version 5, so a supported version is set here whatever row the
    // table ends with.
    fake::SetWindowsMajorVersion(10);
    auto scheduler = Connect();
    EXPECT_EQ(scheduler->NewTask()->Settings().Compatibility(), TWinTaskCompatibility::tcWin10);
    EXPECT_EQ(scheduler->NewTask()->CompatibilityAsString(), L"Windows 10");
}

}  // namespace
