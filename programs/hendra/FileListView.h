#pragma once
// The file list of the main window: name, date and size of the files of the folder in focus,
// sorted by a click on a column header: the name A to Z first, date and size newest and largest
// first; a second click on the same column turns the order round. The header shows the
// direction with an arrow.
#include "platform/ui/CommonControls.h"

class TFileListView : public ui::ListView {
public:
    ~TFileListView() override { DestroyHandle(); }

    int SortColumn() const { return column_; }
    bool Descending() const { return descending_; }
    // Sorts by `column`; the direction as a click on it would choose.
    void ColumnClick(int column);
    // Sorts again by the current column and direction (after the list was filled).
    void Sort();

protected:
    bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    void ShowSortArrow();

    int column_ = 0;
    bool descending_ = false;
};
