/*
 * Builds the note list's rows and reads back what they carry. Make stores the object pointer,
 * image and group code in three item data roles of column 0. ForObject and ForGroups label and
 * pick images for object rows and group rows, and the static readers decode the stored values.
 */
#include "views/ListRow.h"

#include <QTreeWidgetItem>

#include "model/CNote.h"
#include "model/CNoteCata.h"
#include "views/TreeImages.h"
#include "views/TreeItemKinds.h"
#include "views/UiText.h"

namespace tessely {

namespace {

// Three custom data roles on column 0, one each for the object pointer, the image and the group
// code.
constexpr int kObjectRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kGroupRole = Qt::UserRole + 2;

// Ids of the UiText strings for the group labels and the import-state column.
constexpr int kTxtToday = 33054;
constexpr int kTxtYesterday = 33055;
constexpr int kTxtThisWeek = 33056;
constexpr int kTxtQueued = 33090;
constexpr int kTxtImporting = 33091;
constexpr int kTxtFailed = 33092;
constexpr int kTxtScheduled = 33102;
constexpr int kTxtReady = 33118;

}  // namespace

QTreeWidgetItem* ListRow::Make(CNoteItem* object, int image, int groupCode, const QString& label) {
    // The item is created without a parent, so it belongs to whatever tree the caller adds it to.
    auto* row = new QTreeWidgetItem;
    row->setText(0, label);
    row->setIcon(0, TreeImage(image));
    SetObject(row, object);
    row->setData(0, kImageRole, image);
    row->setData(0, kGroupRole, groupCode);
    return row;
}

QTreeWidgetItem* ListRow::ForObject(CNoteItem* object, bool withState) {
    // Category rows get group code 0 and never a state column.
    if (object->GetKind() == CNoteItem::kCategory) {
        const auto* category = static_cast<CNoteCata*>(object);
        return Make(object, kImgCategory, 0, QString::fromStdString(category->Name()));
    }
    const auto* note = static_cast<CNote*>(object);
    // A note gets the stored-note image when its storage is kStored, and the link image otherwise.
    const int image = note->m_storage == CNote::kStored ? kImgStoredNote : kImgLinkNote;
    QTreeWidgetItem* row = Make(object, image, 0, QString::fromStdString(note->Title()));
    if (withState) row->setText(1, StateText(*note));
    return row;
}

QList<QTreeWidgetItem*> ListRow::ForGroups(int groupCode) {
    switch (groupCode) {
        case kGroupRecent:
            // Group rows carry no object and the code of their own sub-group, which Group reads
            // back, for example for the import commands.
            return {Make(nullptr, kImgDateGroup, kGroupToday, UiText(kTxtToday)),
                    Make(nullptr, kImgDateGroup, kGroupYesterday, UiText(kTxtYesterday)),
                    Make(nullptr, kImgDateGroup, kGroupThisWeek, UiText(kTxtThisWeek))};
        case kGroupImport:
            return {Make(nullptr, kImgImportingGroup, kGroupImporting, UiText(kTxtImporting)),
                    Make(nullptr, kImgQueuedGroup, kGroupQueued, UiText(kTxtQueued)),
                    Make(nullptr, kImgScheduledGroup, kGroupScheduled, UiText(kTxtScheduled)),
                    Make(nullptr, kImgFailedGroup, kGroupFailed, UiText(kTxtFailed))};
        default: return {};
    }
}

void ListRow::SetObject(QTreeWidgetItem* row, CNoteItem* object) {
    // The pointer is kept as a quintptr inside a QVariant, and the row does not own the object.
    row->setData(0, kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
}

CNoteItem* ListRow::Object(const QTreeWidgetItem* row) {
    if (!row) return nullptr;
    // A row that never had SetObject holds an invalid QVariant, which converts to 0 and so gives a
    // null pointer.
    return reinterpret_cast<CNoteItem*>(row->data(0, kObjectRole).value<quintptr>());
}

int ListRow::Image(const QTreeWidgetItem* row) {
    // A row without image data gives 0 from toInt; only a null row gives -1.
    return row ? row->data(0, kImageRole).toInt() : -1;
}

int ListRow::Group(const QTreeWidgetItem* row) {
    return row ? row->data(0, kGroupRole).toInt() : 0;
}

QString ListRow::StateText(const CNote& note) {
    switch (note.GetImportState()) {
        case CNote::kQueued: return UiText(kTxtQueued);
        case CNote::kImporting: return UiText(kTxtImporting);
        case CNote::kFailed: return UiText(kTxtFailed);
        case CNote::kScheduled: return UiText(kTxtScheduled);
        // Any state other than the four import states shows the ready text.
        default: return UiText(kTxtReady);
    }
}

}  // namespace tessely
