#pragma once
// What a row of the note list carries: the object it shows (none for a group row or a
// new row still waiting for its name), its image and its group code, kept in the item's
// data so that the rows can be sorted and searched without a lookup table.

#include <QList>
#include <QString>

class QTreeWidgetItem;

namespace tessely {

class CNote;
class CNoteItem;

class ListRow {
public:
    static QTreeWidgetItem* Make(CNoteItem* object, int image, int groupCode, const QString& label);
    // A category's or note's row; withState fills a note's import-state column.
    static QTreeWidgetItem* ForObject(CNoteItem* object, bool withState);
    // The rows of the recent group (its date groups) or of the import group (its state
    // groups); none for other codes.
    static QList<QTreeWidgetItem*> ForGroups(int groupCode);

    static void SetObject(QTreeWidgetItem* row, CNoteItem* object);
    // Null rows give no object, image -1 and group 0.
    static CNoteItem* Object(const QTreeWidgetItem* row);
    static int Image(const QTreeWidgetItem* row);
    static int Group(const QTreeWidgetItem* row);

    // The text of the import-state column.
    static QString StateText(const CNote& note);
};

}  // namespace tessely
