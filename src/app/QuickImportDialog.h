#pragma once
// The settings of quick import: keep only a link, or import later instead of now. They are
// the options record's two quick-import flags, stored on OK.

#include <QDialog>

class QCheckBox;

namespace tessely {

class AppSettings;

class QuickImportDialog : public QDialog {
    Q_OBJECT
public:
    explicit QuickImportDialog(AppSettings& settings, QWidget* parent = nullptr);

    QCheckBox* LinkOnly() const { return m_linkOnly; }
    QCheckBox* Later() const { return m_later; }
    void accept() override;

private:
    AppSettings& m_settings;
    QCheckBox* m_linkOnly = nullptr;
    QCheckBox* m_later = nullptr;
};

}  // namespace tessely
