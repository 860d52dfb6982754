#pragma once
// The import dialog: the pages, files and addresses waiting to be imported, each with a
// tick box and an editable title, and the notebook and category they go into. In its
// import-again mode it lists notes of one notebook that are to be downloaded again.

#include <QDialog>
#include <QPointer>
#include <functional>
#include <vector>

#include "content/ImportQueue.h"
#include "views/CChildFrame.h"

class QCheckBox;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tessely {

class AppSettings;
class CChildFrame;
class CNote;
class CNoteCata;
class CTesselyDoc;

// A notebook's title without the mark of unsaved changes.
QString NotebookTitle(const CTesselyDoc& doc);

class ImportDialog : public QDialog {
    Q_OBJECT
public:
    // The dialog's result after "import later"; QDialog::Accepted is "import now".
    static constexpr int kImportLater = 2;

    // Normal mode: the requests go into a category of one of windows; active's current
    // category is chosen first. quickImport is the switch as it is now.
    ImportDialog(const std::vector<CChildFrame*>& windows, CChildFrame* active, bool quickImport,
                 AppSettings& settings, QWidget* parent = nullptr);
    // Import-again mode: notes of window's notebook.
    ImportDialog(CChildFrame& window, const std::vector<CNote*>& notes, bool quickImport,
                 AppSettings& settings, QWidget* parent = nullptr);

    bool ImportAgainMode() const { return m_againWindow != nullptr; }
    // Appends requests to the list, ticked, titled after their location when they have no title.
    void AddRequests(const std::vector<CImportRequest>& requests);
    // What the user chose for next time: true to import directly.
    bool QuickImportChoice() const;

    // The widgets, for tests and for the help request.
    QTreeWidget* Targets() const { return m_targets; }
    QTreeWidget* Requests() const { return m_requests; }
    QCheckBox* LinkOnly() const { return m_linkOnly; }
    QRadioButton* DirectChoice() const { return m_direct; }
    // Chooses the notebook of window, and category in it (its root when null).
    bool SelectTarget(CChildFrame* window, CNoteCata* category);
    // Runs "import now" or "import later" as the buttons do.
    void ImportNow() { Finish(true); }
    void ImportLater() { Finish(false); }

    // Asked when the user picks "import directly": true keeps that choice (the quick-import
    // settings dialog by default; tests replace it).
    std::function<bool()> confirmQuickImport;

private:
    void Build(bool againMode, bool quickImport);
    void FillTargets(const std::vector<CChildFrame*>& windows, CChildFrame* active);
    QTreeWidgetItem* AddCategory(QTreeWidgetItem* parent, CNoteCata* category, int window);
    void AddRow(const QString& title, const QString& location, int index);
    void FitColumns();
    void SetAllChecked(bool checked);
    void AddFiles();
    void AddAddress();
    void RemoveSelected();
    void SelectBySite();
    void Finish(bool now);
    bool FinishImportAgain();
    void ShowMessage(int id);

    AppSettings& m_settings;
    std::vector<QPointer<CChildFrame>> m_windows;
    std::vector<CImportRequest> m_list;
    std::vector<CNote*> m_notes;
    QPointer<CChildFrame> m_againWindow;
    QTreeWidget* m_targets = nullptr;
    QTreeWidget* m_requests = nullptr;
    QCheckBox* m_linkOnly = nullptr;
    QRadioButton* m_showDialog = nullptr;
    QRadioButton* m_direct = nullptr;
    std::vector<QPushButton*> m_addButtons;
    QPushButton* m_later = nullptr;
    bool m_settingUp = false;
};

}  // namespace tessely
