/*
 * Builds the tray icon and its menu once: a bold show item, the frame's two import actions when
 * they exist, and exit, all routed to the frame.
 */
#include "app/TrayIcon.h"

#include <QMenu>

#include "app/CMainFrame.h"
#include "views/CommandIds.h"
#include "views/TreeImages.h"
#include "views/UiText.h"

namespace tessely {

namespace {
constexpr int kTextTip = 233;
// The tool tip text is cut to this many characters.
constexpr int kMaxTipLength = 63;
}  // namespace

TrayIcon::TrayIcon(CMainFrame& frame) : QObject(&frame), m_frame(frame), m_icon(AppIcon()) {
    m_icon.setToolTip(UiText(kTextTip).left(kMaxTipLength));
    // The menu has no parent, so the destructor deletes it.
    m_menu = new QMenu;
    QAction* show = m_menu->addAction(UiText(cmd::kShowMainWindow));
    QFont bold = show->font();
    bold.setBold(true);
    show->setFont(bold);
    connect(show, &QAction::triggered, &m_frame, &CMainFrame::ShowMainWindow);
    for (int id : {cmd::kNoteImport, cmd::kQuickImport}) {
        // Actions shared with the frame; an id for which ActionFor finds none is skipped.
        if (QAction* action = m_frame.ActionFor(id)) m_menu->addAction(action);
    }
    m_menu->addSeparator();
    QAction* exit = m_menu->addAction(UiText(cmd::kExit));
    connect(exit, &QAction::triggered, &m_frame, [this] { m_frame.RunCommand(cmd::kExit); });
    // Command states are refreshed each time the menu is about to open.
    connect(m_menu, &QMenu::aboutToShow, &m_frame, &CMainFrame::UpdateCommandStates);
    m_icon.setContextMenu(m_menu);
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](auto reason) {
        // A single click and a double click both show the window; other activations are left to
        // the menu.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            m_frame.ShowMainWindow();
    });
    m_icon.show();
}

TrayIcon::~TrayIcon() {
    m_icon.hide();
    delete m_menu;
}

bool TrayIcon::Available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

}  // namespace tessely
