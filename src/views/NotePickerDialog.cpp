/*
 * Shows a notebook's categories and notes in a QTreeWidget that is filled lazily. Each item keeps
 * a raw pointer to its object under kObjectRole, and note items are marked with kIsNoteRole. A
 * category is created unfilled and gets its children from Fill the first time it is expanded.
 * Selecting an item sets m_chosen and the OK button, and a double-click accepts only when a note
 * is chosen.
 */
#include "views/NotePickerDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "model/CNote.h"
#include "model/CNoteCata.h"
#include "model/CTesselyDoc.h"
#include "views/TreeImages.h"
#include "views/UiText.h"

namespace tessely {

namespace {

constexpr int kTextTitle = 185;
constexpr int kTextRoot = 33052;
constexpr int kImageRoot = 0;
constexpr int kImageCategory = 1;
constexpr int kImageOpenCategory = 2;
constexpr int kImageLinkNote = 3;
constexpr int kImageStoredNote = 4;

// What an item stands for; categories also remember whether they have been filled.
constexpr int kObjectRole = Qt::UserRole;
// This flag is false when a category item is created and true after its first Fill, so expanding
// the item again does not add its children twice.
constexpr int kFilledRole = Qt::UserRole + 1;
constexpr int kIsNoteRole = Qt::UserRole + 2;

CNoteItem* ObjectOf(const QTreeWidgetItem* item) {
    // The pointer is stored as void*; callers must use kIsNoteRole to tell whether it is a CNote
    // or a CNoteCata.
    return item ? static_cast<CNoteItem*>(item->data(0, kObjectRole).value<void*>()) : nullptr;
}

}  // namespace

NotePickerDialog::NotePickerDialog(CTesselyDoc& doc, QWidget* parent)
    : QDialog(parent), m_doc(doc) {
    setWindowTitle(UiText(kTextTitle));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("noteTree"));
    m_tree->setHeaderHidden(true);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree);
    layout->addWidget(m_buttons);
    resize(360, 420);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        // The root has no parent item, so it keeps its root icon when expanded or collapsed.
        Fill(item);
        if (item->parent()) item->setIcon(0, TreeImage(kImageOpenCategory));
    });
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) {
        if (item->parent()) item->setIcon(0, TreeImage(kImageCategory));
    });
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &NotePickerDialog::OnSelection);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_chosen) accept();
    });

    QTreeWidgetItem* root = AddCategoryItem(nullptr, m_doc.Root(), UiText(kTextRoot));
    root->setIcon(0, TreeImage(kImageRoot));
    // The root is expanded from the start; its contents come from Fill through the itemExpanded
    // connection made above.
    root->setExpanded(true);
    // OK stays disabled until OnSelection finds a note selected.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
}

bool NotePickerDialog::OkEnabled() const {
    return m_buttons->button(QDialogButtonBox::Ok)->isEnabled();
}

QTreeWidgetItem* NotePickerDialog::AddCategoryItem(QTreeWidgetItem* parent, CNoteCata* category,
                                                   const QString& label) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    item->setText(0, label);
    item->setIcon(0, TreeImage(kImageCategory));
    item->setData(0, kObjectRole, QVariant::fromValue(static_cast<void*>(category)));
    item->setData(0, kFilledRole, false);
    // An expand button only where there is something to show.
    const bool hasChildren =
        category && (!category->Notes().empty() || !category->Children().empty());
    // With lazy filling the item has no children yet, so the indicator policy decides whether an
    // expand arrow is shown; a null category gets none.
    item->setChildIndicatorPolicy(hasChildren ? QTreeWidgetItem::ShowIndicator
                                              : QTreeWidgetItem::DontShowIndicator);
    return item;
}

void NotePickerDialog::Fill(QTreeWidgetItem* item) {
    // Note items are never filled, and a category is filled only once.
    if (item->data(0, kFilledRole).toBool() || item->data(0, kIsNoteRole).toBool()) return;
    auto* category = static_cast<CNoteCata*>(ObjectOf(item));
    // The item is marked filled even without a category, so Fill does not try it again.
    item->setData(0, kFilledRole, true);
    if (!category) return;
    // Every path past this point reaches restoreOverrideCursor below; the early returns above come
    // before the cursor is set.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Notes and categories in their stored order, as the category tree shows them.
    std::vector<std::pair<std::int32_t, QTreeWidgetItem*>> children;
    for (const auto& [title, note] : category->Notes()) {
        auto* child = new QTreeWidgetItem();
        child->setText(0, QString::fromStdString(note->Title()));
        child->setIcon(
            0, TreeImage(note->m_storage == CNote::kStored ? kImageStoredNote : kImageLinkNote));
        child->setData(0, kObjectRole, QVariant::fromValue(static_cast<void*>(note.get())));
        child->setData(0, kIsNoteRole, true);
        children.emplace_back(note->m_position, child);
    }
    for (const auto& [name, sub] : category->Children()) {
        QTreeWidgetItem* child = AddCategoryItem(nullptr, sub.get(), QString::fromStdString(name));
        // AddCategoryItem with no parent item puts the new item at the top level, so it is taken
        // back out to be added under item after sorting.
        m_tree->takeTopLevelItem(m_tree->indexOfTopLevelItem(child));
        children.emplace_back(sub->m_position, child);
    }
    std::stable_sort(children.begin(), children.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [position, child] : children) item->addChild(child);
    QApplication::restoreOverrideCursor();
}

void NotePickerDialog::OnSelection() {
    // The choice is reset on every change, and only the first selected item counts.
    m_chosen = nullptr;
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    if (!selected.isEmpty() && selected.front()->data(0, kIsNoteRole).toBool())
        m_chosen = static_cast<CNote*>(ObjectOf(selected.front()));
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(m_chosen != nullptr);
}

}  // namespace tessely
