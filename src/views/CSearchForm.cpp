/*
 * Searches a notebook document's notes for typed words and lists the matches in a one-column tree,
 * one row per note, each row holding the note's raw pointer. Search builds a match list either
 * from the whole category tree or from the rows already listed, and Fill replaces the rows while
 * m_rows maps each note to its row. Because rows point straight at notes, the form registers as a
 * deletion listener and drops rows as the document reports deletions. Commands, keys and the
 * context menu all go through Execute, which works on the selected notes in row order, while
 * m_updating silences the selection and edit handlers during changes the program makes itself.
 */
#include "views/CSearchForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <memory>

#include "model/CNote.h"
#include "model/CNoteCata.h"
#include "model/CTesselyDoc.h"
#include "model/KeywordMatch.h"
#include "views/CategoryTreeOps.h"
#include "views/CommandIds.h"
#include "views/CommandMenu.h"
#include "views/NoteClipboard.h"
#include "views/NotebookWindowOps.h"
#include "views/UiText.h"
#include "views/ViewContext.h"

namespace tessely {

namespace {
// Text ids passed to UiText, UiFormat and ShowMessage.
constexpr int kSearchLabel = 901;
constexpr int kOpenLabel = 902;
constexpr int kWithinResultsLabel = 903;
constexpr int kRemarksLabel = 904;
constexpr int kTitlesLabel = 905;
constexpr int kEmptySearchText = 33026;
constexpr int kCountFormat = 33057;
constexpr int kTitleHeader = 33058;
constexpr int kAskDeleteSelected = 33259;

// Notes in categories before those of their sub-categories, each category's notes in
// title order: the order the results are listed in.
void CollectMatches(const CNoteCata& category, const std::function<bool(const CNote&)>& matches,
                    std::vector<CNote*>& found) {
    for (const auto& [title, note] : category.Notes()) {
        if (matches(*note)) found.push_back(note.get());
    }
    // Depth first: a child's whole subtree is listed before the next child is visited, so a note's
    // place in the list follows its place in the tree.
    for (const auto& [name, child] : category.Children()) CollectMatches(*child, matches, found);
}
}  // namespace

CSearchForm::CSearchForm(CTesselyDoc& doc, NotebookWindowOps& window, CategoryTreeOps& tree,
                         QWidget* parent)
    : QWidget(parent),
      m_doc(doc),
      m_window(window),
      m_tree(tree),
      m_text(new QComboBox(this)),
      m_searchButton(new QPushButton(UiText(kSearchLabel), this)),
      m_openButton(new QPushButton(UiText(kOpenLabel), this)),
      m_results(new QTreeWidget(this)),
      m_withinResults(new QCheckBox(UiText(kWithinResultsLabel), this)),
      m_inRemarks(new QCheckBox(UiText(kRemarksLabel), this)),
      m_inTitles(new QCheckBox(UiText(kTitlesLabel), this)),
      m_count(new QLabel(this)) {
    m_text->setEditable(true);
    m_text->setInsertPolicy(QComboBox::NoInsert);  // searched texts are added by Search()
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_results->setColumnCount(1);
    m_results->setHeaderLabels({UiText(kTitleHeader)});
    m_results->setRootIsDecorated(false);
    m_results->setUniformRowHeights(true);
    // Several rows can be selected for delete, cut, copy, re-import and export; commands that need
    // one note do nothing when more are selected.
    m_results->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Renaming starts only through the rename command, which checks write protection.
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The tree's own sorting stays off: a header click calls SortByTitle instead, which reorders
    // the rows once and leaves them as they are until the next click or search.
    m_results->setSortingEnabled(false);
    m_results->header()->setSectionsClickable(true);
    m_results->header()->setStretchLastSection(true);
    // Both the list and its viewport are watched, since mouse context-menu events reach the
    // viewport; key presses are acted on only for the list itself.
    m_results->installEventFilter(this);
    m_results->viewport()->installEventFilter(this);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(m_text);
    searchRow->addWidget(m_searchButton);
    auto* openRow = new QHBoxLayout;
    openRow->addWidget(m_count, 1);
    openRow->addWidget(m_openButton);
    // The choices go with the text they qualify, and the results take all the height
    // left, so that a small window still shows them.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(m_withinResults);
    layout->addWidget(m_inRemarks);
    layout->addWidget(m_inTitles);
    layout->addWidget(m_results, 1);
    layout->addLayout(openRow);

    connect(m_searchButton, &QPushButton::clicked, this, [this] { Search(); });
    connect(m_text->lineEdit(), &QLineEdit::returnPressed, this, [this] { Search(); });
    connect(m_openButton, &QPushButton::clicked, this, &CSearchForm::OpenSelected);
    // Opens the note only if the double-click leaves exactly one row selected, as OpenSelected
    // ignores any other selection.
    connect(m_results, &QTreeWidget::itemDoubleClicked, this, [this] { OpenSelected(); });
    connect(m_results, &QTreeWidget::itemSelectionChanged, this, &CSearchForm::OnSelectionChanged);
    // itemChanged also fires when the program sets a row's text, which OnLabelEdited skips while
    // m_updating is set.
    connect(m_results, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int) { OnLabelEdited(item); });
    connect(m_results->header(), &QHeaderView::sectionClicked, this, [this] { SortByTitle(); });

    // Paired with the removal in the destructor, so the document never reports a deletion to a
    // destroyed form.
    m_doc.AddDeletionListener(this);
}

CSearchForm::~CSearchForm() { m_doc.RemoveDeletionListener(this); }

// Returns false only for empty text; a failed search still returns true after the generic failure
// message, with the old rows left in place and the count refreshed.
bool CSearchForm::Search() {
    const QString text = m_text->currentText();
    if (text.isEmpty()) {
        m_doc.Messages().ShowMessage(kEmptySearchText);
        return false;
    }
    WaitCursor wait;
    // The history gains the text only when no entry matches it exactly and case-sensitively, so
    // "Tile" and "tile" are both kept but a repeated text is not added twice.
    if (m_text->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        m_text->addItem(text);
        m_text->setEditText(text);
    }
    try {
        // Kept after the search so ShowWithWords can pass the same words on for highlighting.
        m_words = SplitKeywords(text.toStdString());
        // One matcher for the whole search; notes are scanned where they lie, never copied.
        const KeywordMatcher matcher(m_words);
        const bool inTitle = m_inTitles->isChecked();
        const bool inRemark = m_inRemarks->isChecked();
        auto matches = [&](const CNote& note) {
            // A download thread may be writing the content of a note being imported:
            // only its title and remark are read.
            CNote::ImportState state = note.GetImportState();
            bool contentBusy = state == CNote::kQueued || state == CNote::kImporting ||
                               state == CNote::kCancelRequested;
            // With neither box ticked the plain call would search the content, so a busy note is
            // matched on its title and remark instead.
            if (contentBusy && !inTitle && !inRemark) return matcher.MatchNote(note, true, true);
            return matcher.MatchNote(note, inTitle, inRemark);
        };
        std::vector<CNote*> found;
        // Within results, the rows already listed are filtered in their shown order, which may be
        // a sorted one; otherwise the whole tree is scanned, and a document without a root gives
        // an empty list.
        if (m_withinResults->isChecked()) {
            for (CNote* note : Results()) {
                if (matches(*note)) found.push_back(note);
            }
        } else if (m_doc.Root()) {
            CollectMatches(*m_doc.Root(), matches, found);
        }
        // Replaces every row, so a search with no match empties the list.
        Fill(found);
    } catch (const std::exception&) {
        m_doc.Messages().ShowMessage(msg::kGenericFailure);
    }
    ShowCount();
    return true;
}

// The row holds the note pointer itself in UserRole and NoteOf casts it back; the deletion
// handlers remove the row before the note goes. Editable is set here, yet with no edit triggers
// the editor opens only through editItem in Execute.
QTreeWidgetItem* CSearchForm::MakeRow(CNote* note) const {
    auto* item = new QTreeWidgetItem;
    item->setText(0, QString::fromStdString(note->Title()));
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(note)));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
    return item;
}

CNote* CSearchForm::NoteOf(const QTreeWidgetItem* item) {
    return static_cast<CNote*>(item->data(0, Qt::UserRole).value<void*>());
}

void CSearchForm::Fill(const std::vector<CNote*>& notes) {
    // m_updating keeps clear() and the new rows from triggering selection mirroring or rename
    // handling, and updates are held off so the list repaints once.
    m_updating = true;
    m_results->setUpdatesEnabled(false);
    m_results->clear();
    m_rows.clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(notes.size()));
    for (CNote* note : notes) {
        rows.append(MakeRow(note));
        // Rebuilt alongside the rows, so every listed note can be found by pointer when a deletion
        // is reported.
        m_rows[note] = rows.back();
    }
    m_results->addTopLevelItems(rows);
    m_results->setUpdatesEnabled(true);
    m_updating = false;
}

void CSearchForm::ShowCount() {
    // Counts the rows shown, so rows dropped after a deletion lower it.
    m_count->setText(UiFormat(kCountFormat, m_results->topLevelItemCount()));
}

std::vector<CNote*> CSearchForm::Results() const {
    std::vector<CNote*> notes;
    notes.reserve(static_cast<std::size_t>(m_results->topLevelItemCount()));
    // Notes in row order, which after a header click is the sorted order.
    for (int row = 0; row < m_results->topLevelItemCount(); ++row) {
        notes.push_back(NoteOf(m_results->topLevelItem(row)));
    }
    return notes;
}

std::vector<CNote*> CSearchForm::SelectedNotes() const {
    std::vector<CNote*> notes;
    // Row order, not the order in which the rows were selected.
    for (int row = 0; row < m_results->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = m_results->topLevelItem(row);
        if (item->isSelected()) notes.push_back(NoteOf(item));
    }
    return notes;
}

// Appends to objects without clearing it; the return value reports only this form's selection.
bool CSearchForm::CollectSelection(std::vector<CNoteItem*>& objects) const {
    std::vector<CNote*> notes = SelectedNotes();
    objects.insert(objects.end(), notes.begin(), notes.end());
    return !notes.empty();
}

void CSearchForm::ForgetNote(CNote* note) {
    auto it = m_rows.find(note);
    // Notes that are not listed are ignored, so any deletion in the notebook may be passed here.
    if (it == m_rows.end()) return;
    DropRow(it->second);
    ShowCount();
}

void CSearchForm::DropRow(QTreeWidgetItem* item) {
    m_updating = true;
    // The map entry goes first because NoteOf reads the item, which delete destroys; deleting the
    // item also takes it out of the tree.
    m_rows.erase(NoteOf(item));
    delete item;
    m_updating = false;
}

void CSearchForm::DropRowsWhere(const std::function<bool(const CNote*)>& drop) {
    // Rows are gathered first and dropped afterwards, since DropRow erases from m_rows and would
    // invalidate the loop's iterators. The count is refreshed once, and only if a row went.
    std::vector<QTreeWidgetItem*> doomed;
    for (const auto& [note, item] : m_rows) {
        if (drop(note)) doomed.push_back(item);
    }
    for (QTreeWidgetItem* item : doomed) DropRow(item);
    if (!doomed.empty()) ShowCount();
}

void CSearchForm::BeforeDelete(const CNoteItem* item) {
    // Other kinds of items are ignored; deleting or emptying a category drops every listed note
    // that counts as its descendant.
    if (item->GetKind() == CNoteItem::kNote) {
        ForgetNote(const_cast<CNote*>(static_cast<const CNote*>(item)));
    } else if (item->GetKind() == CNoteItem::kCategory) {
        auto* category = static_cast<const CNoteCata*>(item);
        DropRowsWhere([category](const CNote* note) { return note->IsDescendantOf(category); });
    }
}

void CSearchForm::BeforeEmpty(const CNoteCata* category) {
    DropRowsWhere([category](const CNote* note) { return note->IsDescendantOf(category); });
}

// Closing the document empties the list and zeroes the count; the search words and text history
// stay.
void CSearchForm::BeforeClose(const CTesselyDoc*) {
    Fill({});
    ShowCount();
}

void CSearchForm::OnSelectionChanged() {
    // Only a lone selected row is mirrored into the tree; with several selected the tree keeps its
    // own selection.
    if (m_updating) return;
    QList<QTreeWidgetItem*> selected = m_results->selectedItems();
    if (selected.size() == 1) m_tree.SelectObject(NoteOf(selected.front()), true);
}

void CSearchForm::OpenSelected() {
    std::vector<CNote*> notes = SelectedNotes();
    // Needs exactly one selected row; with none or several nothing happens.
    if (notes.size() != 1) return;
    m_tree.SelectObject(notes.front(), false);
    ShowWithWords(notes.front(), NotebookWindowOps::kModeConfigured);
}

void CSearchForm::ShowWithWords(CNote* note, int mode) {
    // The hook receives the last search's words; the window fallback shows the note without them.
    if (m_showNote) {
        m_showNote(note, mode, m_words);
    } else {
        m_window.ShowNote(note, false, mode, false);
    }
}

void CSearchForm::SelectIfInTreeSelection(CNote* note) {
    // Selects the note in the tree only when the tree's selected item is the note's own parent;
    // without the hook nothing is selected.
    if (m_treeSelection && m_treeSelection() == note->Parent()) m_tree.SelectObject(note, false);
}

bool CSearchForm::IsWriteProtected() const { return m_doc.Protection().IsWriteProtected(); }

bool CSearchForm::WriteProtectedRefusal() const {
    if (!IsWriteProtected()) return false;
    m_doc.Messages().ShowMessage(msg::kWriteProtected);
    return true;
}

bool CSearchForm::IsCommandEnabled(int commandId) const {
    // Unknown ids are disabled. Deleting, cutting, re-importing, renaming and editing also need
    // the document to be writable.
    const int selected = static_cast<int>(m_results->selectedItems().size());
    const bool one = selected == 1;
    const bool writable = !IsWriteProtected();
    switch (commandId) {
        case cmd::kItemDelete:
        case cmd::kItemCut:
        case cmd::kNoteReimport: return selected > 0 && writable;
        case cmd::kItemRename:
        case cmd::kNoteEdit: return one && writable;
        case cmd::kItemCopy:
        case cmd::kExportToFolder: return selected > 0;
        case cmd::kNoteProperties:
        case cmd::kNoteBrowse:
        case cmd::kNoteShowSource:
        case cmd::kNoteLocate:
        case cmd::kNoteOpenExternal: return one;
        default: return false;
    }
}

// Each command returns true once it is the form's, whether carried out, refused with a message or
// skipped for lack of a single selection; only unknown ids return false.
bool CSearchForm::Execute(int commandId) {
    try {
        std::vector<CNote*> notes;
        // Fills notes as a side effect and yields the note only when exactly one row is selected.
        auto single = [&]() -> CNote* {
            notes = SelectedNotes();
            return notes.size() == 1 ? notes.front() : nullptr;
        };
        switch (commandId) {
            case cmd::kCataNew:
            case cmd::kNoteNew:
            case cmd::kNoteImport:
            case cmd::kItemClipboardSpare:
            // Claimed with no action, so these creation and paste commands do nothing while the
            // form is the active view.
            case cmd::kItemPaste: return true;
            case cmd::kItemDelete:
                if (!WriteProtectedRefusal()) DeleteSelected();
                return true;
            case cmd::kItemRename:
                if (!WriteProtectedRefusal()) {
                    // The row must exist since the note came from the selection; editItem opens
                    // the editor even though the list has no edit triggers.
                    if (CNote* note = single()) m_results->editItem(m_rows.at(note), 0);
                }
                return true;
            case cmd::kItemCopy: CopySelected(false); return true;
            case cmd::kItemCut: CopySelected(true); return true;
            case cmd::kNoteProperties:
                if (CNote* note = single()) m_window.ShowNoteProperties(note);
                return true;
            case cmd::kNoteBrowse:
            case cmd::kNoteEdit:
                // Browsing stays allowed under write protection; only editing is refused.
                if (commandId == cmd::kNoteEdit && WriteProtectedRefusal()) return true;
                if (CNote* note = single()) {
                    m_tree.SelectObject(note, false);
                    ShowWithWords(note, commandId == cmd::kNoteEdit
                                            ? NotebookWindowOps::kModeEdit
                                            : NotebookWindowOps::kModeBrowse);
                }
                return true;
            case cmd::kNoteReimport:
                if (WriteProtectedRefusal()) return true;
                notes = SelectedNotes();
                // Every selected note is sent at once, not just a single one.
                if (!notes.empty()) m_window.RequestReimport(notes);
                return true;
            case cmd::kNoteShowSource:
                if (CNote* note = single()) {
                    SelectIfInTreeSelection(note);
                    m_window.ShowNote(note, false, NotebookWindowOps::kModeConfigured, true);
                }
                return true;
            case cmd::kExportToFolder: {
                std::vector<CNoteItem*> objects;
                if (CollectSelection(objects)) m_window.ExportSelectionToFolder(objects);
                return true;
            }
            case cmd::kNoteLocate:
                if (CNote* note = single()) {
                    // Unlike the show commands, this selects the note in the tree wherever it
                    // lies, then switches to the tree page if a hook is set.
                    m_tree.SelectObject(note, true);
                    if (m_showTreePage) m_showTreePage();
                }
                return true;
            case cmd::kNoteOpenExternal:
                if (CNote* note = single()) {
                    SelectIfInTreeSelection(note);
                    m_window.OpenExternal(note);
                }
                return true;
            default: return false;
        }
    } catch (const std::exception&) {
        // Any standard exception from a command ends in the generic failure message and still
        // counts as handled.
        m_doc.Messages().ShowMessage(msg::kGenericFailure);
        return true;
    }
}

void CSearchForm::DeleteSelected() {
    std::vector<CNote*> notes = SelectedNotes();
    if (notes.empty()) return;
    // One confirmation covers all selected notes; any answer but Yes leaves them all.
    if (m_doc.Messages().ShowMessage(kAskDeleteSelected, MessageButtons::YesNo) !=
        MessageAnswer::Yes) {
        return;
    }
    // Each deletion destroys only its own note, so the other pointers stay good; the
    // rows go as the document reports the deletions.
    m_results->setUpdatesEnabled(false);
    for (CNote* note : notes) {
        if (m_tree.DeleteNote(note, false)) ForgetNote(note);  // only compares the pointer
    }
    m_results->setUpdatesEnabled(true);
}

void CSearchForm::CopySelected(bool cut) {
    std::vector<CNote*> notes = SelectedNotes();
    if (notes.empty()) return;
    NoteClipboard& clipboard = m_window.Context().Clipboard();
    // The clipboard is cleared before the write-protection check, so a refused cut leaves it
    // empty, with no message.
    clipboard.Clear();
    if (cut && IsWriteProtected()) return;
    // A lone note goes in as a single note, several as a list passed with the first list empty.
    if (notes.size() == 1) {
        clipboard.SetNote(notes.front(), cut);
    } else {
        clipboard.SetLists({}, std::move(notes), cut);
    }
}

void CSearchForm::OnLabelEdited(QTreeWidgetItem* item) {
    // Skips changes the program makes itself, such as those in Fill, SortByTitle and restore
    // below.
    if (m_updating) return;
    CNote* note = NoteOf(item);
    const QString shown = QString::fromStdString(note->Title());
    const QString edited = item->text(0);
    // An unchanged label, including one just restored, needs no work.
    if (edited == shown) return;
    auto restore = [&] {
        m_updating = true;
        item->setText(0, shown);
        m_updating = false;
    };
    // Write protection or a blank or all-space title puts the old title back; the protection
    // refusal comes with a message, the blank title silently.
    if (WriteProtectedRefusal() || edited.trimmed().isEmpty()) {
        restore();
        return;
    }
    try {
        // A rename the note rejects is undone with no message from here; a successful one is
        // relabelled in the tree and marks the document modified.
        if (!note->Rename(edited.toStdString())) {
            restore();
            return;
        }
        m_tree.RelabelItems(note);
        m_doc.SetModifiedFlag(true);
    } catch (const std::exception&) {
        restore();
        m_doc.Messages().ShowMessage(msg::kGenericFailure);
    }
}

void CSearchForm::SortByTitle() {
    // All rows are taken out and put back in order; the items are the same objects, so m_rows
    // stays right, and m_updating hides the changes from the handlers.
    m_updating = true;
    QList<QTreeWidgetItem*> rows = m_results->invisibleRootItem()->takeChildren();
    // Descending byte order of the titles: the greater title comes first.
    std::stable_sort(rows.begin(), rows.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        // std::string compares bytes, so "apple" ('a' is 97) comes before "Zebra" ('Z' is 90).
        // Equal titles keep their earlier order, and every click sorts descending again rather
        // than toggling.
        return NoteOf(a)->Title() > NoteOf(b)->Title();
    });
    m_results->addTopLevelItems(rows);
    m_updating = false;
}

void CSearchForm::ShowContextMenu(const QPoint& at) {
    // No menu without a selection, so every command shown has at least one note to act on.
    if (m_results->selectedItems().isEmpty()) return;
    static constexpr int kEntries[] = {cmd::kNoteBrowse,
                                       cmd::kNoteEdit,
                                       cmd::kNoteShowSource,
                                       cmd::kNoteOpenExternal,
                                       cmd::kNoteLocate,
                                       0,
                                       cmd::kItemCopy,
                                       cmd::kItemCut,
                                       cmd::kItemDelete,
                                       cmd::kItemRename,
                                       0,
                                       cmd::kNoteReimport,
                                       cmd::kExportToFolder,
                                       0,
                                       cmd::kNoteProperties};
    std::unique_ptr<QMenu> menu(
        MakeCommandMenu(this, kEntries, [this](int id) { return IsCommandEnabled(id); }));
    // Each command entry is wired to Execute through the id kept in its data; separators are
    // skipped.
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        const int id = action->data().toInt();
        connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    }
    // exec blocks until the menu closes, so a triggered command runs before the unique_ptr deletes
    // the menu.
    menu->exec(at);
}

void CSearchForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // After the click on the tab has given the tab bar the focus.
    QTimer::singleShot(0, m_text, [this] { m_text->setFocus(); });
}

bool CSearchForm::eventFilter(QObject* watched, QEvent* event) {
    // Objects other than the list and its viewport pass straight to the base filter.
    if (watched != m_results && watched != m_results->viewport()) {
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::ContextMenu) {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        QPoint at = menuEvent->globalPos();
        // A mouse-opened menu appears at the pointer; with nothing selected the position goes
        // unused, as ShowContextMenu then shows no menu.
        if (menuEvent->reason() == QContextMenuEvent::Keyboard) {
            // From the keyboard the menu opens below the first selected row.
            for (int row = 0; row < m_results->topLevelItemCount(); ++row) {
                QTreeWidgetItem* item = m_results->topLevelItem(row);
                if (item->isSelected()) {
                    at = m_results->viewport()->mapToGlobal(
                        m_results->visualItemRect(item).bottomLeft());
                    break;
                }
            }
        }
        ShowContextMenu(at);
        // The event is consumed so no other context menu appears.
        return true;
    }
    // Keys act only on the list itself and only with a selection; everything else falls through to
    // the base filter.
    if (event->type() == QEvent::KeyPress && watched == m_results &&
        !m_results->selectedItems().isEmpty()) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Delete: Execute(cmd::kItemDelete); return true;
            case Qt::Key_F2: Execute(cmd::kItemRename); return true;
            // Opens like a double-click and likewise needs exactly one selected row.
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Enter inside the label editor ends the edit; it never reaches here.
                OpenSelected();
                return true;
            default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tessely
