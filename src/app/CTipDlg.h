#pragma once
// The tip of the day: one tip at a time from the tips file, going on where it stopped last
// time, with a box to switch it off at start-up.

#include <QDialog>

#include "model/TipReader.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSettings;

namespace tessely {

class CTipDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kStartUpKey = "TesselyTip/StartUp";
    static constexpr const char* kFilePosKey = "TesselyTip/FilePos";
    static constexpr const char* kTimeStampKey = "TesselyTip/TimeStamp";
    static constexpr const char* kHelpPage = "tip-of-the-day.html";

    // store: the settings store, which must outlive the dialog. tipsPath: the tips file.
    CTipDlg(QSettings& store, const QString& tipsPath, QWidget* parent = nullptr);
    // Keeps the position of the next tip for the next time.
    ~CTipDlg() override;

    // The tips file for the language in use: Tips/tipsRes.txt in the resource folder when
    // there is one, else Tips/tipsEng.txt.
    static QString TipsFilePath();
    // Whether the tips are to be shown at start-up.
    static bool ShowAtStartup(QSettings& store);

    QString TipText() const;
    QPushButton* NextButton() const { return m_next; }
    QCheckBox* StartupBox() const { return m_startup; }
    void ShowNextTip();

public slots:
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QSettings& m_store;
    TipReader m_reader;
    QLabel* m_tip;
    QCheckBox* m_startup;
    QPushButton* m_next;
};

}  // namespace tessely
