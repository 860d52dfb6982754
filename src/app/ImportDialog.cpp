/*
 * Lets the user pick files and web addresses to import into a notebook category, or, in the
 * import-again mode, refresh chosen notes from their sources. The left tree lists each open
 * notebook window with its categories as targets. The right list holds one checkable, editable row
 * per request or note, and each row's item data indexes into m_list or m_notes, so sorting or
 * removing rows never breaks that link. Finish turns the checked rows into notes through the
 * target window's queue. It ends the dialog as Accepted for "import now" or as kImportLater for
 * later; in the again mode it refreshes the notes instead.
 */
#include "app/ImportDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/AddAddressDialog.h"
#include "app/HelpPages.h"
#include "app/QuickImportDialog.h"
#include "app/SelectBySiteDialog.h"
#include "content/ImportRequests.h"
#include "content/NoteImporter.h"
#include "model/CNote.h"
#include "model/CNoteCata.h"
#include "model/CTesselyDoc.h"
#include "model/MessageSink.h"
#include "views/CChildFrame.h"
#include "views/QtMessageSink.h"
#include "views/TreeImages.h"
#include "views/TreeItemKinds.h"
#include "views/UiText.h"

namespace tessely {

namespace {

constexpr int kTextTitle = 33024;
constexpr int kTextAgainTitle = 33130;
constexpr int kTextFileFilter = 33022;
constexpr int kTextColumnTitle = 33058;
constexpr int kTextColumnLocation = 33074;
constexpr int kMsgChooseCategory = 33025;
constexpr int kMsgPathTooLong = 33359;
constexpr int kTextLinkOnly = 33340;
constexpr int kTextShowDialog = 33341;
constexpr int kTextDirect = 33342;
constexpr int kTextCheckAll = 33343;
constexpr int kTextUncheckAll = 33344;
constexpr int kTextAddFiles = 33345;
constexpr int kTextAddAddress = 33346;
constexpr int kTextRemove = 33347;
constexpr int kTextSelectBySite = 33348;
constexpr int kTextLater = 33349;
constexpr int kTextNow = 33350;

// Item data: the request's (or note's) index in a row; the window's index and the category
// in a target.
constexpr int kIndexRole = Qt::UserRole;
constexpr int kTitleRole = Qt::UserRole + 1;
constexpr int kWindowRole = Qt::UserRole + 2;
constexpr int kCategoryRole = Qt::UserRole + 3;
// A title the dialog made up from the location: left as it is, the page's own title wins.
constexpr int kDerivedRole = Qt::UserRole + 4;

// Reads back the category pointer AddCategory stored as an untyped void*, so only target items
// built there may be passed in.
CNoteCata* CategoryOf(const QTreeWidgetItem* item) {
    return static_cast<CNoteCata*>(item->data(0, kCategoryRole).value<void*>());
}

}  // namespace

// A trailing " *" is dropped only while the document is modified, so a notebook whose own name
// ends that way keeps it.
QString NotebookTitle(const CTesselyDoc& doc) {
    QString title = QString::fromStdString(doc.Title());
    if (doc.IsModified() && title.endsWith(QStringLiteral(" *"))) title.chop(2);
    return title;
}

// New-import mode: the targets list every window passed in, and the rows stay empty until
// AddRequests.
ImportDialog::ImportDialog(const std::vector<CChildFrame*>& windows, CChildFrame* active,
                           bool quickImport, AppSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings) {
    Build(false, quickImport);
    FillTargets(windows, active);
}

// Import-again mode: one row per note, in order, with the row's index pointing into m_notes. Build
// hides the targets, the link box, Later and the add buttons.
ImportDialog::ImportDialog(CChildFrame& window, const std::vector<CNote*>& notes, bool quickImport,
                           AppSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_notes(notes), m_againWindow(&window) {
    Build(true, quickImport);
    for (std::size_t i = 0; i < m_notes.size(); ++i) {
        AddRow(QString::fromStdString(m_notes[i]->Title()),
               QString::fromStdString(m_notes[i]->m_source), static_cast<int>(i));
    }
    FitColumns();
}

void ImportDialog::Build(bool againMode, bool quickImport) {
    setWindowTitle(UiText(againMode ? kTextAgainTitle : kTextTitle));
    setWindowIcon(AppIcon());
    auto* layout = new QVBoxLayout(this);
    auto* split = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(split, 1);

    m_targets = new QTreeWidget(split);
    m_targets->setHeaderHidden(true);
    m_targets->setObjectName(QStringLiteral("targets"));
    // Category icons follow the expanded state. The root keeps its own picture until it is
    // collapsed and expanded again.
    connect(m_targets, &QTreeWidget::itemExpanded, this,
            [](QTreeWidgetItem* item) { item->setIcon(0, TreeImage(kImgCategoryOpen)); });
    connect(m_targets, &QTreeWidget::itemCollapsed, this,
            [](QTreeWidgetItem* item) { item->setIcon(0, TreeImage(kImgCategory)); });

    m_requests = new QTreeWidget(split);
    m_requests->setObjectName(QStringLiteral("requests"));
    m_requests->setColumnCount(2);
    m_requests->setHeaderLabels({UiText(kTextColumnTitle), UiText(kTextColumnLocation)});
    m_requests->setRootIsDecorated(false);
    m_requests->setAllColumnsShowFocus(true);
    m_requests->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_requests->setEditTriggers(QAbstractItemView::DoubleClicked |
                                QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::SelectedClicked);
    m_requests->header()->setSectionsClickable(true);
    m_requests->header()->setStretchLastSection(true);
    // A second click on the sorted column flips the order; a click on another column starts
    // ascending. Sorting moves rows, but their index data moves with them.
    connect(m_requests->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        const bool same = m_requests->header()->sortIndicatorSection() == column;
        const Qt::SortOrder order =
            same && m_requests->header()->sortIndicatorOrder() == Qt::AscendingOrder
                ? Qt::DescendingOrder
                : Qt::AscendingOrder;
        m_requests->header()->setSortIndicatorShown(true);
        m_requests->sortItems(column, order);
    });
    // An empty title is refused: the row keeps the one it had.
    connect(m_requests, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int col) {
        // Only title edits are checked. kTitleRole holds the last accepted title, and the blocker
        // stops the restoring setText from firing itemChanged again.
        if (col != 0) return;
        const QString title = item->text(0).trimmed();
        if (title.isEmpty()) {
            QSignalBlocker block(m_requests);
            item->setText(0, item->data(0, kTitleRole).toString());
        } else {
            item->setData(0, kTitleRole, title);
        }
    });
    auto* remove = new QShortcut(QKeySequence::Delete, m_requests);
    // WidgetShortcut fires only while the request list itself has focus, so Delete elsewhere in
    // the dialog removes nothing.
    remove->setContext(Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, &ImportDialog::RemoveSelected);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);

    auto* buttons = new QHBoxLayout;
    auto addButton = [&](int text, void (ImportDialog::*slot)()) {
        auto* button = new QPushButton(UiText(text), this);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
        return button;
    };
    auto* checkAll = new QPushButton(UiText(kTextCheckAll), this);
    auto* uncheckAll = new QPushButton(UiText(kTextUncheckAll), this);
    for (QPushButton* b : {checkAll, uncheckAll}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(checkAll, &QPushButton::clicked, this, [this] { SetAllChecked(true); });
    connect(uncheckAll, &QPushButton::clicked, this, [this] { SetAllChecked(false); });
    // Only the add buttons are kept, so that the import-again mode can hide them.
    m_addButtons.push_back(addButton(kTextAddFiles, &ImportDialog::AddFiles));
    m_addButtons.push_back(addButton(kTextAddAddress, &ImportDialog::AddAddress));
    addButton(kTextRemove, &ImportDialog::RemoveSelected);
    addButton(kTextSelectBySite, &ImportDialog::SelectBySite);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    m_linkOnly = new QCheckBox(UiText(kTextLinkOnly), this);
    layout->addWidget(m_linkOnly);
    m_showDialog = new QRadioButton(UiText(kTextShowDialog), this);
    m_direct = new QRadioButton(UiText(kTextDirect), this);
    auto* group = new QButtonGroup(this);
    group->addButton(m_showDialog);
    group->addButton(m_direct);
    // m_settingUp stops the initial check from opening the quick import settings in the handler
    // below.
    m_settingUp = true;
    (quickImport ? m_direct : m_showDialog)->setChecked(true);
    m_settingUp = false;
    layout->addWidget(m_showDialog);
    layout->addWidget(m_direct);
    // However the choice is made (a click, the keyboard), quick import needs its settings
    // confirmed first; without that the dialog stays the choice.
    connect(m_direct, &QRadioButton::toggled, this, [this](bool on) {
        if (!on || m_settingUp) return;
        // When set, confirmQuickImport replaces the settings dialog; its result decides whether
        // direct import is kept.
        const bool keep = confirmQuickImport ? confirmQuickImport() : [this] {
            QuickImportDialog settings(m_settings, this);
            return settings.exec() == QDialog::Accepted;
        }();
        // Checking m_showDialog unchecks m_direct through the exclusive group. That emits
        // toggled(false), which returns at once.
        if (!keep) m_showDialog->setChecked(true);
    });

    auto* box = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    // Now carries AcceptRole, and Later is an ActionRole button that the box does not treat as
    // closing. Both go through Finish, which chooses the result code.
    auto* now = box->addButton(UiText(kTextNow), QDialogButtonBox::AcceptRole);
    now->setDefault(true);
    m_later = box->addButton(UiText(kTextLater), QDialogButtonBox::ActionRole);
    connect(now, &QPushButton::clicked, this, [this] { Finish(true); });
    connect(m_later, &QPushButton::clicked, this, [this] { Finish(false); });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(box, &QDialogButtonBox::helpRequested, this,
            [this] { OpenHelp(help::kImportDialog, this); });
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [this] { OpenHelp(help::kImportDialog, this); });
    layout->addWidget(box);

    if (againMode) {
        // Turning a stored note into a link would import nothing and lose its content.
        m_linkOnly->hide();
        m_targets->hide();
        m_later->hide();
        for (QPushButton* b : m_addButtons) b->hide();
    }
    resize(760, 440);
}

void ImportDialog::FillTargets(const std::vector<CChildFrame*>& windows, CChildFrame* active) {
    for (CChildFrame* window : windows) {
        // The window's index in m_windows is stored on every item of its tree and links a target
        // back to its window.
        const int index = static_cast<int>(m_windows.size());
        m_windows.emplace_back(window);
        CTesselyDoc& doc = window->Document();
        QTreeWidgetItem* root = AddCategory(nullptr, doc.Root(), index);
        root->setText(0, NotebookTitle(doc));
        root->setIcon(0, TreeImage(kImgRoot));
        root->setExpanded(true);
    }
    // Preselects the active window's target category, or that window's root when the category is
    // not in the tree.
    if (active) SelectTarget(active, active->Document().TargetCategory());
}

QTreeWidgetItem* ImportDialog::AddCategory(QTreeWidgetItem* parent, CNoteCata* category,
                                           int window) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_targets);
    item->setText(0, QString::fromStdString(category->Name()));
    item->setIcon(0, TreeImage(kImgCategory));
    item->setData(0, kWindowRole, window);
    item->setData(0, kCategoryRole, QVariant::fromValue<void*>(category));
    std::vector<CNoteCata*> children;
    for (const auto& [name, child] : category->Children()) children.push_back(child.get());
    // stable_sort on m_position gives the notebook's own order and keeps the listed order among
    // equal positions.
    std::stable_sort(children.begin(), children.end(), [](const CNoteCata* a, const CNoteCata* b) {
        return a->m_position < b->m_position;
    });
    for (CNoteCata* child : children) AddCategory(item, child, window);
    return item;
}

bool ImportDialog::SelectTarget(CChildFrame* window, CNoteCata* category) {
    for (int i = 0; i < m_targets->topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = m_targets->topLevelItem(i);
        const int index = root->data(0, kWindowRole).toInt();
        if (m_windows[static_cast<std::size_t>(index)] != window) continue;
        QTreeWidgetItem* found = root;
        if (category) {
            for (QTreeWidgetItemIterator it(root); *it; ++it) {
                // The iterator does not stop at the end of this root but walks on into the later
                // windows' trees; the first item of another window ends the search, leaving found
                // at the root.
                if ((*it)->data(0, kWindowRole).toInt() != index) break;
                if (CategoryOf(*it) == category) {
                    found = *it;
                    break;
                }
            }
        }
        m_targets->setCurrentItem(found);
        m_targets->scrollToItem(found);
        return true;
    }
    return false;
}

void ImportDialog::AddRow(const QString& title, const QString& location, int index) {
    // Blocked so that setting the text and check state of a half-built row never reaches the
    // itemChanged handler.
    QSignalBlocker block(m_requests);
    auto* item = new QTreeWidgetItem(m_requests);
    item->setText(0, title);
    item->setText(1, location);
    item->setData(0, kIndexRole, index);
    item->setData(0, kTitleRole, title);
    // The index stays right after sorting and after other rows are removed, which a row number
    // would not.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
    item->setCheckState(0, Qt::Checked);
}

void ImportDialog::FitColumns() {
    // Once per batch: measuring every row again for each new one would be quadratic.
    m_requests->resizeColumnToContents(1);
    // Column 0 is made at least 220 pixels wide but keeps any greater width it already has.
    m_requests->setColumnWidth(0, std::max(m_requests->columnWidth(0), 220));
}

void ImportDialog::AddRequests(const std::vector<CImportRequest>& requests) {
    // The again mode takes no new requests, matching its hidden add buttons.
    if (ImportAgainMode()) return;
    for (const CImportRequest& request : requests) {
        const int index = static_cast<int>(m_list.size());
        m_list.push_back(request);
        // A request without a title gets one from GetPageTitle. That title is kept in kDerivedRole
        // so Finish can tell whether the user changed it.
        const bool derived = request.title.empty();
        const QString title =
            QString::fromStdString(derived ? GetPageTitle(request.location) : request.title);
        AddRow(title, QString::fromStdString(request.location), index);
        if (derived) {
            QSignalBlocker block(m_requests);
            // AddRow appends, and sortItems does not turn on automatic sorting, so the new row is
            // the last top-level item.
            m_requests->topLevelItem(m_requests->topLevelItemCount() - 1)
                ->setData(0, kDerivedRole, title);
        }
    }
    FitColumns();
}

bool ImportDialog::QuickImportChoice() const { return m_direct->isChecked(); }

void ImportDialog::SetAllChecked(bool checked) {
    for (int i = 0; i < m_requests->topLevelItemCount(); ++i) {
        m_requests->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
}

void ImportDialog::ShowMessage(int id) {
    QtMessageSink messages(this);
    messages.ShowMessage(id, MessageButtons::Ok, {});
}

void ImportDialog::AddFiles() {
    const QStringList files =
        QFileDialog::getOpenFileNames(this, QString(), QString(), UiText(kTextFileFilter));
    std::vector<std::string> paths;
    for (const QString& file : files) paths.push_back(file.toStdString());
    std::vector<std::string> refused;
    // Paths that RequestsFromFiles refuses come back in refused and get one message each; the
    // others are added as rows.
    AddRequests(RequestsFromFiles(paths, &refused));
    QtMessageSink messages(this);
    for (const std::string& path : refused) messages.ShowMessage(kMsgPathTooLong, {}, {path});
}

void ImportDialog::AddAddress() {
    AddAddressDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    std::vector<CImportRequest> requests;
    for (const std::string& address : dialog.Addresses()) {
        requests.push_back(RequestForTypedAddress(address));
    }
    AddRequests(requests);
}

void ImportDialog::RemoveSelected() {
    // Only the rows go. Their requests stay in m_list, and the remaining rows keep pointing at the
    // right entries by index.
    for (QTreeWidgetItem* item : m_requests->selectedItems()) delete item;
}

void ImportDialog::SelectBySite() {
    // Rows are passed in their current display order, and the returned ticks are applied in that
    // same order.
    std::vector<SelectBySiteDialog::Row> rows;
    for (int i = 0; i < m_requests->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_requests->topLevelItem(i);
        rows.push_back({item->text(0).toStdString(), item->text(1).toStdString()});
    }
    SelectBySiteDialog dialog(rows, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const std::vector<bool> ticks = dialog.Ticks();
    for (int i = 0; i < m_requests->topLevelItemCount(); ++i) {
        m_requests->topLevelItem(i)->setCheckState(
            0, ticks[static_cast<std::size_t>(i)] ? Qt::Checked : Qt::Unchecked);
    }
}

void ImportDialog::Finish(bool now) {
    if (ImportAgainMode()) {
        if (now && FinishImportAgain()) accept();
        return;
    }
    // Without a current target item nothing is imported and the dialog stays open.
    QTreeWidgetItem* target = m_targets->currentItem();
    if (!target) {
        ShowMessage(kMsgChooseCategory);
        return;
    }
    CChildFrame* window = m_windows[static_cast<std::size_t>(target->data(0, kWindowRole).toInt())];
    CNoteCata* category = CategoryOf(target);
    // A window entry or category that is null also counts as no target chosen.
    if (!window || !category) {
        ShowMessage(kMsgChooseCategory);
        return;
    }
    // A write-protected notebook takes nothing, and the dialog stays open so another target can be
    // picked.
    if (window->Document().Protection().IsWriteProtected()) {
        ShowMessage(msg::kWriteProtected);
        return;
    }
    // The link box applies to every checked row alike.
    const std::int32_t storage = m_linkOnly->isChecked() ? CNote::kLink : CNote::kStored;
    for (int i = 0; i < m_requests->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_requests->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked) continue;
        // A copy, so the request in m_list keeps its original title and settings.
        CImportRequest request = m_list[item->data(0, kIndexRole).toUInt()];
        // An unchanged derived title leaves request.title empty, so the page's own title wins. A
        // row with a title given by its request compares against an empty derived value, so its
        // current text is always used.
        if (item->text(0) != item->data(0, kDerivedRole).toString())
            request.title = item->text(0).toStdString();
        request.storage = storage;
        request.importNow = now;
        // A request the queue turns down gives null, and that row adds nothing.
        if (CNote* note = window->Queue()->NoteFromRequest(request, *category)) {
            window->AddImportedNote(note);
        }
    }
    // kImportLater tells the caller that the notes were queued without importing now.
    done(now ? QDialog::Accepted : kImportLater);
}

// Returns false only for a write-protected notebook, which keeps the dialog open; with no window
// there is nothing to refresh and the dialog closes.
bool ImportDialog::FinishImportAgain() {
    CChildFrame* window = m_againWindow;
    if (!window) return true;
    if (window->Document().Protection().IsWriteProtected()) {
        ShowMessage(msg::kWriteProtected);
        return false;
    }
    for (int i = 0; i < m_requests->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_requests->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked) continue;
        CNote* note = m_notes[item->data(0, kIndexRole).toUInt()];
        const std::string title = item->text(0).toStdString();
        // The edited title is passed along with the note. The window is told of a change only when
        // the refresh returns true.
        if (window->Queue()->RefreshFromSource(note, &title)) window->NoteStateChanged(note);
    }
    return true;
}

}  // namespace tessely
