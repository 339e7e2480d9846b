#pragma once
// The file list of the main window: name, date and size of the files of the folder in focus,
// sorted by a click on a column header: the name A to Z first, date and size newest and largest
// first; a second click on the same column turns the order round. The header shows the
// direction with an arrow picture.
#include "platform/ui/controls/CommonControls.h"

class TFileListView : public ui::ListView {
public:
    ~TFileListView() override { DestroyHandle(); }

    // The pictures of the rows (the list does not free them) and the header's two sort arrows
    // (0 ascending, 1 descending); set again after the lists were drawn anew.
    void SetImages(HIMAGELIST rows);
    void SetHeaderImages(HIMAGELIST arrows);
    // A row with the picture `image` of the row pictures.
    int AddRow(const std::vector<std::wstring>& cells, LPARAM data, int image);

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

    bool headerImages_ = false;
    int column_ = 0;
    bool descending_ = false;
};
