#pragma once
// The options dialog: the general, notes and download pages over one working copy of the
// options. OK and Apply check every value, then put them in force at once through the
// application's settings (every window, import queue and timer that listens follows) and write
// the options file; Cancel leaves everything as it was.

#include <QDialog>
#include <memory>

#include "model/OptionsPageLogic.h"

class QDialogButtonBox;
class QTabWidget;

namespace tessely {

class AppSettings;
class CPgeOptGenral;
class COptEditPage;
class CPgeOptDwn;
class MessageSink;

class COptionsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kSlideAwayKey = "Docking/SlideAway";

    // messages: where refusals go (null: message boxes over the dialog).
    COptionsDialog(AppSettings& settings, MessageSink* messages = nullptr,
                   QWidget* parent = nullptr);
    ~COptionsDialog() override;

    // Why docking cannot be offered on this desktop; empty when it can.
    static QString DockingUnavailableNote();

    // Takes the pages' values; false (and the page shown, the user told) when one cannot be
    // applied. Otherwise the settings change and the file is written.
    bool Apply();

    CPgeOptGenral* GeneralPage() const { return m_general; }
    COptEditPage* EditPage() const { return m_edit; }
    CPgeOptDwn* DownloadPage() const { return m_download; }
    QTabWidget* Pages() const { return m_pages; }
    QDialogButtonBox* Buttons() const { return m_buttons; }

public slots:
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    MessageSink& Messages();

    AppSettings& m_settings;
    MessageSink* m_messages;
    std::unique_ptr<MessageSink> m_ownMessages;
    OptionsPageLogic m_logic;
    QTabWidget* m_pages;
    CPgeOptGenral* m_general;
    COptEditPage* m_edit;
    CPgeOptDwn* m_download;
    QDialogButtonBox* m_buttons;
};

}  // namespace tessely
