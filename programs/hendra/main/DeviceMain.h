#pragma once
// Hendra's main window: the connected devices, the data of the device shown, its storages and
// folders as a tree with several selected folders, the files of the folder in focus, the backup
// settings, the task commands and the progress memo. While a backup or synchronise run works,
// every command that could free the device or the window is disabled, "Start backup" stops the
// run, and closing waits until the run has ended.
#include <windows.h>

#include "platform/ui/controls/CommonControls.h"
#include "platform/ui/controls/Containers.h"
#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/PopupMenu.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "platform/ui/windows/Timer.h"
#include "programs/hendra/main/ComboCaret.h"
#include "programs/hendra/main/FileListView.h"
#include "programs/hendra/main/MultiSelectTree.h"
#include "programs/hendra/settings/HnUnattended.h"
#include "suite/controls/buttons/NxButton.h"
#include "suite/scheduling/wizard/DateTimePicker.h"

enum TEditStatus { esNew, esChanged, esSaved };

// The picture of a file's content type in the file list: 0 ("unknown") outside the content types
// of files, else the type's own.
int ContentTypeImageIndex(TContentType type);
// The battery picture for a charge level in percent: 0 below 26 ... 3 from 76.
int BatteryImageIndex(int level);

class TMainForm : public ui::Form {
public:
    static constexpr const wchar_t* kClassName = L"THendraMainForm";

    explicit TMainForm(THendra& hendra);

    int ReloadDeviceList(const std::wstring& header);
    void SelectDevice(int index, bool all);
    void ShowDeviceData();
    void ReadDeviceContent(bool read);
    void ListFolderFiles(int index);

    bool LoadDeviceTask(const std::wstring& fileName);
    void SaveDeviceTask(const std::wstring& fileName);
    bool SaveDeviceTaskAs();
    // 0: go on, 1: go on without a task name, 2: cancelled.
    int AskToSaveTask();
    void SetEditStatus(TEditStatus status);
    bool Busy() const { return running_; }

    // Before the controls that draw from them.
    ui::ImageList imlGlyphs{24}, imlIcons{24}, imlHeader{16}, imlTypes{16}, imlBattery{24};
    ui::Label laDevices, laTree, laFiles, laDest, lbComp, lbFrom, lbTo, lbDays, laStatus;
    ui::Image imgWarning, imgBattery;
    ui::ListBox lbDevices, NoCompList;
    TNxButton bbRefresh, bbPhDir, bbDestDir, bbNoComp, FilterBtn, bbCopy;
    TNxButton bbReset, bbOpen, bbSave, bbSaveAs, bbShortcut, bbStart, bbCleanup, bbMenu, bbQuit;
    ui::GroupBox gbDevice, paFileProc, gbTimeSlot, gbFilter;
    ui::Label laManu, laDesc, laType, laPower, laFirmware, lbRegular;
    TMultiSelectTree tvObjects;
    TFileListView lvFiles;
    ui::ComboBox edDestDir, cbTimeSlot;
    ui::CheckBox cbComp, cbZipComp, cbArchive;
    TDateTimePicker FromDate, ToDate;
    ui::Edit reDays, edFilterMask, edLastDir, edFileCount;
    ui::RadioGroup rgOverwrite;
    ui::Memo meProgress;
    ui::Timer tmStart{1000, false};
    ui::PopupMenu pmSettings;

private:
    void LoadImages();
    void ScaleImageLists(int oldDpi, int newDpi);
    void CreateControls();
    void GlyphButton(ui::Window& parent, TNxButton& b, ui::Bounds bounds, const wchar_t* hint, const wchar_t* glyph);
    // Sizes the command row's buttons to their captions and keeps Quit at the right edge.
    void LayoutCommandRow();
    void CreateSettingControls();
    void CreateStatusControls();
    void ConnectEvents();
    void FormShow();
    void FormResize();
    void RestorePosition();
    void FormClose();
    void StartTimer();
    void AddMemoLine(const std::wstring& line, bool replaceLast);
    void BuildFolderTree(HTREEITEM node, int index);
    void SelectNodesOf(const std::vector<int>& indexes);
    std::vector<int> SelectedIndexes() const;
    void ShowOptions();
    void ReadOptions();
    void ShowFilterText();
    void ShowTimeSlot();
    void ReadTimeSlot();
    void ShowTimeSlotControls();
    void ShowCompressionControls();
    void ShowNoCompList();
    void FitNoCompColumns();
    bool ExecuteFilterDialogFor(TTextFilter& filter);
    void SelectNoCompTypes();
    void InsertPlaceholder();
    void ChooseDestination();
    void ShowVersionInfo();
    void UpdateCaption(const std::wstring& taskName);
    void SetRunning(bool running);
    POINT NearButton(const ui::Window& button) const;

    void StartClick();
    void CleanupClick();
    void OpenClick();
    void ShortcutClick();
    void ResetClick();
    void CopyClick();

    THendra& hendra_;
    TEditStatus editStatus_ = esNew;
    bool running_ = false;
    bool cancelRequested_ = false;
    bool closeWhenDone_ = false;
    int pHeight_ = 0;
    TComboCaret destCaret_;
};
