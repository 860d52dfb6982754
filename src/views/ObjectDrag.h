#pragma once
// A drag of notes and categories, started in the category tree or the note list and
// dropped on either: the objects travel in the context's DragSet, the drag's data only says
// that it carries them.

#include <vector>

class QIcon;
class QMimeData;
class QWidget;

namespace tessely {

class CNoteCata;
class CNoteItem;
class NotebookWindowOps;
struct DragSet;

class ObjectDrag {
public:
    // Whether a drag's data carries the objects of the drag running in this application.
    static bool Carries(const QMimeData* mime, const DragSet& drag);

    // Runs a move drag of objects from source until it ends, with the status line saying so.
    // The drag set is empty again afterwards. source may be gone by then (a drop may
    // replace the pane it was in); the window and the drag set are not.
    static void Run(QWidget* source, DragSet& drag, NotebookWindowOps& window,
                    CNoteCata* sourceParent, std::vector<CNoteItem*> objects, bool fromList,
                    const QIcon& icon);
};

}  // namespace tessely
