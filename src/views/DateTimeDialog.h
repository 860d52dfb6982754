#pragma once
// The insert-date dialog: now, written with each of the date patterns; the stored default
// pattern is preselected and a button makes the selected one the default.

#include <QDialog>
#include <ctime>
#include <string>

class QListWidget;

namespace tessely {

class AppSettings;

class DateTimeDialog : public QDialog {
    Q_OBJECT
public:
    DateTimeDialog(AppSettings& settings, const std::tm& now, QWidget* parent = nullptr);

    int SelectedIndex() const;
    std::string SelectedPattern() const;
    QListWidget* List() const { return m_list; }
    // The default button's work: the selected pattern becomes the stored default.
    void MakeDefault();

private:
    AppSettings& m_settings;
    QListWidget* m_list = nullptr;
};

}  // namespace tessely
