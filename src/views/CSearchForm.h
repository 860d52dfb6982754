#pragma once
#include <QWidget>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/DocumentViews.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tessely {

class CNote;
class CNoteItem;
class CTesselyDoc;
class CategoryTreeOps;
class NotebookWindowOps;

// The search page of a notebook window's left pane: words typed in a combo box are
// looked up in the notes' titles, remarks or content, and the matching notes are listed.
// From the list notes are shown, located in the tree, renamed, deleted, copied, cut,
// exported or imported again. The document must outlive the form; the form hears of
// every deletion in the notebook and drops the rows of notes that go.
class CSearchForm : public QWidget, public DeletionListener {
    Q_OBJECT
public:
    CSearchForm(CTesselyDoc& doc, NotebookWindowOps& window, CategoryTreeOps& tree,
                QWidget* parent = nullptr);
    ~CSearchForm() override;

    // Runs the search as the Search button does; false when the text was empty.
    bool Search();
    // Drops the note's row from the results (the last row of it, as only one exists).
    void ForgetNote(CNote* note);
    // Commands routed here while the form is the active view. True when the command
    // belongs to the form (it was carried out, refused or ignored here).
    bool Execute(int commandId);
    bool IsCommandEnabled(int commandId) const;
    // Appends the selected notes in row order; false when none is selected.
    bool CollectSelection(std::vector<CNoteItem*>& objects) const;
    // Opens the one selected result with the search words highlighted.
    void OpenSelected();

    // The words of the last search, for highlighting.
    const std::vector<std::string>& SearchWords() const { return m_words; }
    std::vector<CNote*> Results() const;
    std::vector<CNote*> SelectedNotes() const;

    QComboBox* SearchTextBox() const { return m_text; }
    QCheckBox* WithinResultsBox() const { return m_withinResults; }
    QCheckBox* RemarksBox() const { return m_inRemarks; }
    QCheckBox* TitlesBox() const { return m_inTitles; }
    QTreeWidget* ResultList() const { return m_results; }
    QLabel* CountLabel() const { return m_count; }

    // What the window lacks an operation for. Without a show hook notes are shown with
    // NotebookWindowOps::ShowNote (no highlighting); without a tree-page hook locating
    // only selects; without a tree-selection hook the tree is left as it is where the
    // form would select a note only inside the tree's selected category.
    using ShowNoteHook =
        std::function<void(CNote* note, int mode, const std::vector<std::string>& words)>;
    void SetShowNoteHook(ShowNoteHook hook) { m_showNote = std::move(hook); }
    void SetShowTreePageHook(std::function<void()> hook) { m_showTreePage = std::move(hook); }
    void SetTreeSelectionHook(std::function<CNoteItem*()> hook) {
        m_treeSelection = std::move(hook);
    }

    void BeforeDelete(const CNoteItem* item) override;
    void BeforeEmpty(const CNoteCata* category) override;
    void BeforeClose(const CTesselyDoc* doc) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The form comes up ready for typing the text to look for.
    void showEvent(QShowEvent* event) override;

private:
    void Fill(const std::vector<CNote*>& notes);
    QTreeWidgetItem* MakeRow(CNote* note) const;
    static CNote* NoteOf(const QTreeWidgetItem* item);
    void ShowCount();
    void DropRow(QTreeWidgetItem* item);
    void DropRowsWhere(const std::function<bool(const CNote*)>& drop);
    void OnSelectionChanged();
    void OnLabelEdited(QTreeWidgetItem* item);
    void SortByTitle();
    void ShowContextMenu(const QPoint& at);
    bool IsWriteProtected() const;
    bool WriteProtectedRefusal() const;
    void ShowWithWords(CNote* note, int mode);
    void SelectIfInTreeSelection(CNote* note);
    void DeleteSelected();
    void CopySelected(bool cut);

    CTesselyDoc& m_doc;
    NotebookWindowOps& m_window;
    CategoryTreeOps& m_tree;
    QComboBox* m_text;
    QPushButton* m_searchButton;
    QPushButton* m_openButton;
    QTreeWidget* m_results;
    QCheckBox* m_withinResults;
    QCheckBox* m_inRemarks;
    QCheckBox* m_inTitles;
    QLabel* m_count;
    std::vector<std::string> m_words;
    // The row of each listed note: every deletion in the notebook asks for one.
    std::unordered_map<const CNote*, QTreeWidgetItem*> m_rows;
    bool m_updating = false;  // rows change under program control: no selection or edit handling
    ShowNoteHook m_showNote;
    std::function<void()> m_showTreePage;
    std::function<CNoteItem*()> m_treeSelection;
};

}  // namespace tessely
