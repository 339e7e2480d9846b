#pragma once
// Deleting a folder tree for good, as the directory chooser's "Definitely" does: sub-folders
// first, then the plain entries (read-only, hidden and system ones included), then the folder
// itself once it is empty. Junctions and symbolic links are removed as links and never entered,
// so nothing outside the chosen folder is touched.
#include <string>

// Deletes `Base` + "\" + `Sub` (or `Base` when `Sub` is empty); the base folder itself only
// with `DeleteBase`. Counts removed folders (links to folders among them), removed files and
// entries that could not be removed. A folder that still holds an entry is left in place and
// not counted; a missing folder does nothing. A base that is itself a link is removed as a link.
void DeleteTree(const std::wstring& Base, const std::wstring& Sub, bool DeleteBase, int& Dirs, int& Files,
                int& Errors);
