// The main frame's options dialog, tip of the day and screen-edge docking commands.

#include <QMenu>

#include "app/CMainFrame.h"
#include "app/COptionsDialog.h"
#include "app/CTipDlg.h"
#include "app/ScreenEdgeDock.h"
#include "model/CAppOption.h"
#include "views/AppSettings.h"
#include "views/CChildFrame.h"
#include "views/CommandIds.h"

namespace tessely {

// Toggling goes through the settings rather than the dock, and the check mark then follows from
// the saved option.
void CMainFrame::AddOptionsCommands(QMenu* edit, QMenu* help) {
    using namespace cmd;
    auto* dock = new ScreenEdgeDock(*this, m_settings);
    edit->addSeparator();
    QAction* docking = AddCommand(edit, kDockAtScreenEdge);
    docking->setCheckable(true);
    // Where docking is unsupported, the menu item's status tip explains why; the note is empty
    // except on Wayland.
    if (!ScreenEdgeDock::Supported())
        docking->setStatusTip(COptionsDialog::DockingUnavailableNote());
    AddCommand(edit, kOptions);
    AddCommand(help, kTipOfTheDay);
    help->addSeparator();

    // CommandState is {enabled, checked}: always enabled, never checked.
    auto always = [] { return CommandState{true, false}; };
    m_scope.Add(
        kOptions, [this] { ShowOptions(); }, always);
    m_scope.Add(
        kTipOfTheDay, [this] { ShowTipOfTheDay(); }, always);
    m_scope.Add(
        kDockAtScreenEdge,
        [this] {
            m_settings.Change([](CAppOption& o) { o.m_dockAtScreenEdge = !o.m_dockAtScreenEdge; });
        },
        [this, dock] {
            (void)dock;
            // Enabled only where docking is supported; checked mirrors the saved option even when
            // it is unsupported.
            return CommandState{ScreenEdgeDock::Supported(),
                                m_settings.Options().m_dockAtScreenEdge};
        });
}

void CMainFrame::ShowOptions() {
    // No message sink is passed, so the dialog makes its own on first use.
    COptionsDialog dialog(m_settings, nullptr, this);
    dialog.exec();
    // After the modal dialog closes, command states are refreshed at once so the docking check
    // mark shows the new options.
    UpdateCommandStates();
}

void CMainFrame::ShowTipOfTheDay() {
    // Only one tip window at a time: a second request raises the open one.
    if (auto* open = findChild<CTipDlg*>()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* tips = new CTipDlg(m_settings.Store(), CTipDlg::TipsFilePath(), this);
    // Deleted on close, so findChild stops finding it and the next request builds a new one.
    tips->setAttribute(Qt::WA_DeleteOnClose);
    tips->show();
}

}  // namespace tessely
