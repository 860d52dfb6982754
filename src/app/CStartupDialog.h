#pragma once
// Asked at start when no notebook is named and none is opened by itself: a new notebook,
// a recent one, a sample, or another file.

#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QListWidget;
class QPushButton;

namespace tessely {

class CStartupDialog : public QDialog {
    Q_OBJECT
public:
    enum Choice { kNew = 0, kRecent = 1, kSample = 2, kOther = 3 };

    CStartupDialog(const QStringList& recent, const QStringList& samples, bool firstRun,
                   bool openLast, QWidget* parent = nullptr);

    Choice SelectedChoice() const;
    // The notebook chosen from a list (recent or sample); empty otherwise.
    QString SelectedPath() const;
    bool OpenLastNotebook() const;
    void SetChoice(Choice choice);
    QListWidget* List() const { return m_list; }

private:
    void Refill();
    void UpdateEnabling();

    QStringList m_recent;
    QStringList m_samples;
    QButtonGroup* m_choices = nullptr;
    QListWidget* m_list = nullptr;
    QCheckBox* m_openLast = nullptr;
    QPushButton* m_ok = nullptr;
};

}  // namespace tessely
