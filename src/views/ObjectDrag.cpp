/*
 * Starts and recognises drags of notes and categories inside the application. Run records the
 * dragged objects in the shared DragSet, runs a blocking Qt move drag whose data only carries a
 * marker format, and then clears the set and the status line. Carries lets drop targets accept
 * only drags that have that marker while a drag is in progress.
 */
#include "views/ObjectDrag.h"

#include <QDrag>
#include <QIcon>
#include <QMimeData>
#include <QWidget>

#include "views/DragSet.h"
#include "views/NotebookWindowOps.h"
#include "views/UiText.h"

namespace tessely {

namespace {
constexpr int kStatusDragging = 33251;
}  // namespace

bool ObjectDrag::Carries(const QMimeData* mime, const DragSet& drag) {
    // Both conditions are needed: the format alone doesn't show that this application's drag set
    // is filled.
    return mime && mime->hasFormat(QString::fromLatin1(DragSet::kMimeType)) && drag.dragging;
}

void ObjectDrag::Run(QWidget* source, DragSet& drag, NotebookWindowOps& window,
                     CNoteCata* sourceParent, std::vector<CNoteItem*> objects, bool fromList,
                     const QIcon& icon) {
    // Resetting first means nothing from an earlier drag remains in the set.
    drag.Reset();
    drag.dragging = true;
    drag.sourceParent = sourceParent;
    drag.objects = std::move(objects);
    drag.startedInList = fromList;
    window.SetStatusText(UiText(kStatusDragging));

    auto* mime = new QMimeData;
    // The one-byte payload only marks the format; drop targets take the objects from the drag set.
    mime->setData(QString::fromLatin1(DragSet::kMimeType), QByteArray("1"));
    auto* qdrag = new QDrag(source);
    qdrag->setMimeData(mime);
    qdrag->setPixmap(icon.pixmap(16, 16));
    // exec blocks until the drop or the cancel, and drop handlers read the drag set meanwhile.
    qdrag->exec(Qt::MoveAction);

    drag.Reset();
    window.SetStatusText(QString());
}

}  // namespace tessely
