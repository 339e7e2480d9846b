/*
 * Holds the program's state and takes a backup from start-up to the written log without needing a
 * window. Start comes first, since it settles the folders, command line and options the rest
 * relies on. ReloadDeviceList then creates the device manager, a device is opened from it by index
 * or through a task file, and the run copies the folders in selected_. Those entries are object
 * indexes in the tree of device_, so the two are given up together. Progress and errors become
 * text lines, which callbacks pass on and SaveDeviceLog writes out.
 */
#include "programs/hendra/settings/HnUnattended.h"

#include <shlobj.h>

#include <cmath>

#include "platform/i18n/Translate.h"
#include "platform/runtime/datetime/DateTimeFormat.h"
#include "platform/runtime/files/FileNameParts.h"
#include "platform/runtime/files/FileReplace.h"
#include "platform/runtime/files/SystemFiles.h"
#include "programs/hendra/run/HnBackupRun.h"
#include "suite/core/settings/BuConsts.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/settings/IniCounts.h"
#include "suite/core/settings/IniFileUtils.h"
#include "suite/core/history/ListUtils.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/core/startup/InitProg.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/system/WinDevUtils.h"
#include "suite/fileengine/readside/CountText.h"

namespace {

// A plain file of that name does not count as a folder.
bool FolderExists(const std::wstring& dir) {
    DWORD attr = sysfile::Attributes(dir);
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

// The first call measures, the second converts. The length is passed explicitly, so no terminating
// null gets into the result; an empty text gives an empty string.
std::string Utf8(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

// Serves clock parts and the numbers of the Dir keys: 5 gives "05", 100 stays "100".
std::wstring Two(long long value) {
    std::wstring text = std::to_wstring(value);
    return text.size() < 2 ? L"0" + text : text;
}

}  // namespace

THendra::THendra() = default;

// The order matters: the settings folder leads to "Corvex.ini", which may name the task folder,
// and a task name on the command line is resolved against that folder.
void THendra::Start(const std::vector<std::wstring>& args) {
    std::wstring appPath, userPath, progPath;
    GetBackupProgramFolders(appPath, userPath, progPath);
    InitProgramInfo(L"Hendra", L" - Vers. 1.4", GetCopyrightText(), 0, 3, progVersName_, progVersDate_);
    // The drive part of the program path, such as "C:\".
    std::wstring root = PrgPath.size() >= 3 ? PrgPath.substr(0, 3) : PrgPath;
    // Without an application data folder, or when run from a USB drive, the settings stay beside
    // the program.
    if (!appPath.empty() && !IsUsbDrive(root)) {
        settingsDir_ = AppendPathDelimiter(GetBackupProgramIniPath(appPath));
        // The folder is looked for again after a failed creation, since it may have come into
        // being in the meantime. Only if it is still absent does appPath itself serve.
        if (!FolderExists(settingsDir_) && sysfile::CreateDirTree(settingsDir_) != ERROR_SUCCESS &&
            !FolderExists(settingsDir_))
            settingsDir_ = AppendPathDelimiter(appPath);
    } else {
        settingsDir_ = AppendPathDelimiter(PrgPath);
    }
    BackupSettingsDir = settingsDir_;
    BackupIniName = settingsDir_ + L"Corvex.ini";
    taskDir_ = AppendPathDelimiter(userPath) + L"Corvex\\";
    try {
        auto corvex = TUnicodeIniFile::CreateForRead(BackupIniName);
        std::wstring jobDir = corvex->ReadString(L"Config", L"JobDir", L"");
        // A configured folder that does not exist is passed over, and the default stays.
        if (!jobDir.empty() && FolderExists(jobDir)) taskDir_ = AppendPathDelimiter(jobDir);
    } catch (const rtl::Exception&) {
        // An unreadable "Corvex.ini" leaves the default task folder.
    }
    taskDir_ = ExpandRelativePath(taskDir_);

    cmd_ = ParseHendraCommandLine(args, taskDir_);
    taskName_ = cmd_.TaskName;
    // Set before the file is opened, so the list is filled even when "Hendra.ini" cannot be read
    // and ReadHendraOptions is not reached.
    options_.NoComp.SetText(kDefaultNoCompTypes);
    iniName_ = MakeFileName(settingsDir_, L"Hendra", L"ini");
    try {
        auto ini = TUnicodeIniFile::CreateForRead(iniName_);
        ReadHendraOptions(*ini, false, options_, filter_);
        windowTop_ = ini->ReadInteger(L"Config", L"Top", CW_USEDEFAULT);
        windowLeft_ = ini->ReadInteger(L"Config", L"Left", CW_USEDEFAULT);
    } catch (const rtl::Exception& e) {
        AddLine(e.Message(), 0);
    }
}

// The level is the number of spaces put in front. The line is stored before OnLine runs, so a
// listener already finds it in Lines().
void THendra::AddLine(const std::wstring& text, int level) {
    lines_.push_back(std::wstring(level, L' ') + text);
    if (OnLine) OnLine(lines_.back(), false);
}

// Adds no indentation, so the text must bring its own. With no lines yet, one is created.
void THendra::ReplaceLastLine(const std::wstring& text) {
    if (lines_.empty()) lines_.emplace_back();
    lines_.back() = text;
    if (OnLine) OnLine(text, true);
}

void THendra::ClearLines() {
    lines_.clear();
    if (OnClearLines) OnClearLines();
}

int THendra::ReloadDeviceList(const std::wstring& header) {
    // Nothing may go on using the device shown so far: the reload closes it.
    device_ = nullptr;
    // The entries are indexes into the closed device's tree and would mean other objects in
    // another tree.
    selected_.clear();
    ClearLines();
    // The header comes after ClearLines, or it would be wiped at once.
    if (!header.empty()) AddLine(header, 0);
    AddLine(_(L"Loading device list"), 2);
    if (!manager_) {
        manager_ = std::make_unique<TPortableDeviceManager>();
    } else {
        // An existing manager gives up its open device before it is refreshed. If the refresh
        // raises an error, the text becomes a line and the count is still read and returned.
        manager_->CloseDevice();
        try {
            manager_->Refresh();
        } catch (const EOleSysError& e) {
            AddLine(e.Message(), 0);
        }
    }
    if (!manager_->LastError().empty()) AddLine(manager_->LastError(), 0);
    int count = manager_->DeviceCount();
    AddLine(FormatCountText(_(L"No portable device found"), _(L"1 portable device found"),
                            _(L"%u portable devices found"), count, true),
            4);
    return count;
}

TPortableDevice* THendra::SelectDevice(int index) {
    // The former device and selection are dropped even if opening the new one fails, so a null
    // result leaves nothing selected.
    device_ = nullptr;
    selected_.clear();
    if (!manager_) return nullptr;
    try {
        device_ = manager_->GetDevice(index);
    } catch (const EOleSysError& e) {
        AddLine(e.Message(), 0);
    }
    if (!manager_->LastError().empty()) AddLine(manager_->LastError(), 0);
    if (device_) AddLine(_(L"Selected: ") + device_->DeviceName(), 2);
    return device_;
}

bool THendra::ReadDeviceContent() {
    if (!device_) return false;
    auto countText = [](int n) { return L"    " + SafeFormat(_(L"%u objects found"), {n}); };
    AddLine(_(L"Reading the directory structure"), 2);
    // This line is the one the callback keeps overwriting. Nothing else may add a line until the
    // final count is in, or that line would be replaced instead.
    AddLine(countText(0), 0);
    bool complete = device_->Content().Refresh([&](int index, const std::wstring&) {
        // The line changes at every tenth index and OnProgress runs at every hundredth: 250 only
        // updates the text, 300 does both.
        if (index % 10 == 0) ReplaceLastLine(countText(index));
        if (OnProgress && index % 100 == 0) OnProgress();
    });
    TPortableDeviceContent& content = device_->Content();
    // The callback shows multiples of ten only, so the exact total is set here.
    ReplaceLastLine(countText(content.ObjectCount()));
    AddLine(FormatCountText(_(L"No directories found"), _(L"1 directory found"), _(L"%u directories found"),
                            content.FolderCount(), true),
            4);
    if (!content.ErrorObjects().empty()) {
        AddLine(L"* " + _(L"Errors occurred when reading the directory structure") + L":", 0);
        for (const TErrorObject& error : content.ErrorObjects()) {
            // The failed object may be absent from the tree; its name is then left empty and the
            // ID alone identifies it.
            TPortableDeviceObject* object = content.GetObjectByID(error.ObjectID);
            AddLine(SafeFormat(_(L"Object \"%s\" (%s): %s"),
                               {error.ObjectID, object ? object->DisplayName() : std::wstring(), WpdErrorText(error.Code)}),
                    4);
        }
    }
    return complete;
}

// Works in three steps: open the file, get the device ready, then take over destination, options
// and folders. As the last step waits for the device, a failed load leaves the current destination
// and options untouched.
bool THendra::LoadDeviceTask(const std::wstring& fileName) {
    std::unique_ptr<TUnicodeIniFile> task;
    try {
        task = TUnicodeIniFile::CreateForRead(fileName);
    } catch (const rtl::Exception& e) {
        AddLine(e.Message(), 0);
        // RunTask passes taskName_ itself as fileName, so clearing it empties fileName too;
        // fileName must not be read after this.
        taskName_.clear();
        return false;
    }
    taskName_ = fileName;
    std::wstring deviceName = task->ReadString(L"Config", L"DeviceName", L"");
    // Each attempt starts without device and selection. A null manager, an unknown name and an
    // error on opening all count as not ready.
    auto openByName = [&] {
        device_ = nullptr;
        selected_.clear();
        try {
            device_ = manager_ ? manager_->GetDeviceByName(deviceName) : nullptr;
        } catch (const EOleSysError& e) {
            AddLine(e.Message(), 0);
        }
        if (!device_) return false;
        AddLine(_(L"Selected: ") + deviceName, 2);
        ReadDeviceContent();
        // The result of the read is not used: a partly read tree is accepted as long as it holds
        // more than one object.
        return device_->Content().ObjectCount() > 1;
    };
    bool ready = openByName();
    while (!ready) {
        if (!AskConnect) {
            // Unattended, nobody can connect the device: the question's "No".
            AddLine(SafeFormat(_(L"Portable device \"%s\" is not ready!"), {deviceName}), 0);
            break;
        }
        if (!AskConnect(deviceName)) break;
        // The list is read anew because a device connected since is not in the old one. This also
        // clears the progress lines.
        ReloadDeviceList();
        ready = openByName();
    }
    if (!ready) {
        // A later save must ask for a name rather than overwrite the task without its folders.
        taskName_.clear();
        device_ = nullptr;
        return false;
    }
    destination_ = task->ReadString(L"Config", L"Destination", L"");
    // Keys the task lacks, such as TimeMode or Days, keep the values in force before.
    ReadHendraOptions(*task, true, options_, filter_);
    selected_.clear();
    // Builds the same names SaveDeviceTask writes: "Dir00", "Dir01" and so on.
    const auto dirKey = [](int i) { return L"Dir" + Two(i); };
    for (int i : NumberedEntries(task->ReadInteger(L"Config", L"DirCount", 0), -1, task->ReadSection(L"Directories"),
                                 L"Dir", dirKey)) {
        std::wstring path = task->ReadString(L"Directories", L"Dir" + Two(i), L"");
        if (path.empty()) continue;
        int index = device_->Content().GetObjectIndexByPath(path);
        // A folder no longer found on the device is left out without a message; the others keep
        // their order.
        if (index >= 0) selected_.push_back(index);
    }
    return true;
}

void THendra::SaveDeviceTask(const std::wstring& fileName, const std::wstring& deviceName,
                             const std::vector<std::wstring>& folderPaths) {
    taskName_ = fileName;
    auto task = TUnicodeIniFile::CreateForWrite(fileName, true);
    task->WriteString(L"Unicode", L"Program", VersionInfo.InternalName);
    task->WriteString(L"Unicode", L"Version", VersionInfo.Version);
    task->WriteString(L"Config", L"DeviceName", deviceName);
    task->WriteString(L"Config", L"Destination", destination_);
    WriteHendraOptions(*task, options_, filter_);
    int n = 0;
    // Numbering starts at 0, and n ends as the number of folders, which is why DirCount is written
    // after the loop.
    for (const std::wstring& path : folderPaths) task->WriteString(L"Directories", L"Dir" + Two(n++), path);
    task->WriteInteger(L"Config", L"DirCount", n);
    // Errors are not caught here, so the caller has to handle them.
    task->Commit();
}

// Window place and options go back under the keys Start reads. Errors in writing are left to the
// caller.
void THendra::SaveSettings(int top, int left, const std::vector<std::wstring>& history) {
    auto ini = TUnicodeIniFile::CreateForWrite(iniName_, false);
    ini->WriteString(L"Unicode", L"Program", VersionInfo.InternalName);
    ini->WriteString(L"Unicode", L"Version", VersionInfo.Version);
    ini->WriteInteger(L"Config", L"Top", top);
    ini->WriteInteger(L"Config", L"Left", left);
    WriteHendraOptions(*ini, options_, filter_);
    SaveHistoryToIni(*ini, L"Destination", L"History", true, history, 15, false);
    ini->Commit();
}

// Without a device it adds a line and returns an empty text. The run object lives only for this
// call and reports through AddLine and the callbacks set here.
std::wstring THendra::RunSelectedBackup(const std::function<bool()>& cancel) {
    if (!device_) {
        AddLine(_(L"No directory selected"), 0);
        return L"";
    }
    TDeviceBackupRun run(*device_, options_, filter_, [this](const std::wstring& line) { AddLine(line, 0); });
    run.OnProgress = OnProgress;
    run.OnFolder = OnFolder;
    run.Cancel = cancel;
    run.RunSelectedBackup(selected_, destination_);
    return run.FileCountText();
}

std::wstring THendra::RunHeader() const {
    // Both options are needed; otherwise the empty text makes ReloadDeviceList leave the header
    // out.
    if (!cmd_.ForceTask || !cmd_.CloseProg) return L"";
    return VersionInfo.InternalName + GetBitnessSuffix() + L" (" + GetProgramVersionText(4, L"0.0.0.0") + L")";
}

// The reload must come first, because it creates the manager LoadDeviceTask opens the device from.
// Without "force" the task is still loaded but not run, and the result is false.
bool THendra::RunTask() {
    ReloadDeviceList(RunHeader());
    if (!TaskFileExists() || !LoadDeviceTask(taskName_) || !cmd_.ForceTask) return false;
    RunLoadedTask();
    return true;
}

bool THendra::TaskFileExists() const {
    return !taskName_.empty() && sysfile::Attributes(taskName_) != INVALID_FILE_ATTRIBUTES;
}

void THendra::RunLoadedTask(const std::function<bool()>& cancel) {
    AddLine(L"=========================", 0);
    rtl::TDateTime start = rtl::Now();
    AddLine(L"==> " + _(L"Start: ") + rtl::DateTimeToStr(start) + L" - " + _(L"Backup task") + L": " +
                rtl::ExtractFileName(taskName_),
            0);
    RunSelectedBackup(cancel);
    rtl::TDateTime now = rtl::Now();
    // Times are in days, so the difference times 86400 gives seconds; rounding keeps 4.9999 from
    // becoming 4. 3725 seconds appear as 01:02:05, and from 100 hours on the first part simply
    // gets wider.
    long long seconds = std::llround((now - start) * 86400.0);
    AddLine(L"==> " + _(L"Backup finished") + L": " + rtl::DateTimeToStr(now) + L" (" + Two(seconds / 3600) + L":" +
                Two(seconds / 60 % 60) + L":" + Two(seconds % 60) + L")",
            0);
}

void THendra::SaveDeviceLog() {
    // Goes by the command line's name, not taskName_, which a failed load clears; so a run whose
    // device was missing still gets its log.
    if (cmd_.TaskName.empty()) return;
    // The task "photos.hnj" is logged as "hn-photos.log" in the settings folder.
    std::wstring name = JoinPath(settingsDir_, L"hn-" + ChangeExt(rtl::ExtractFileName(cmd_.TaskName), L"log"));
    std::string bytes = "\xEF\xBB\xBF";
    for (const std::wstring& line : lines_) bytes += Utf8(line) + "\r\n";
    // CREATE_ALWAYS replaces the log of the previous run. If the file cannot be opened, the method
    // returns without a message.
    HANDLE file = sysfile::Open(name, GENERIC_WRITE, 0, CREATE_ALWAYS);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}
