#pragma once
// Writing a category with everything below it out as ordinary files and folders.

#include <string>
#include <string_view>
#include <vector>

namespace tessely {

class CNoteCata;
class CNoteItem;

// A title or category name as a file name: the characters \ / : ? " < > | become
// blanks, so names read the same on every system the export may be copied to.
std::string CleanExportName(std::string_view name);

// Writes each note of category to "<folder>/<name>.<ext>" (pages with their ".files"
// resource folder) and each sub-category into "<folder>/<name>", made when missing;
// folder itself is made too. Names are cleaned and made safe, so nothing is written
// outside folder. Within one folder no two things of this run share a name (compared
// without regard to ASCII case, as on the removable disks exports often go to): a clash
// gets " (2)", " (3)", ... before the extension. Files left there by an earlier export
// are replaced, as a save would. A folder entry that is a link or not a folder is not
// followed. Goes on after a failed write; false with error naming what failed.
bool ExportToFolder(const CNoteCata& category, const std::string& folder, std::string* error);

// Writes chosen notes and categories into folder, with the names and rules above: one
// category alone fills folder itself; otherwise each note becomes a file of folder and
// each category a sub-folder of its own.
bool ExportSelection(const std::vector<CNoteItem*>& objects, const std::string& folder,
                     std::string* error);

}  // namespace tessely
