#pragma once
// What a notebook window does with the files of notes: export objects to a folder, save a
// note as a file, hand a note to the mail program, open a note with the desktop's program.
// Each asks the user what it needs (a folder, a file name, a confirmation) and reports a
// failure itself.

#include <vector>

class QWidget;

namespace tessely {

class CNote;
class CNoteItem;
class CTesselyDoc;
class WorkingArea;

namespace NoteFileActions {

void ExportToFolder(QWidget* parent, const std::vector<CNoteItem*>& objects);
void SaveAs(QWidget* parent, CNote& note, WorkingArea& area);
void Mail(QWidget* parent, CNote& note, WorkingArea& area);
// Opens note with the desktop's program for its file after the user said yes. False when
// it was not opened: refused in a write-protected notebook, declined, or failed (said so).
bool OpenExternally(CTesselyDoc& doc, CNote& note, WorkingArea& area);

}  // namespace NoteFileActions
}  // namespace tessely
