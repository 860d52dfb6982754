// Docking the main window at a screen edge, with the screens and the cursor given by the test.

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/ScreenEdgeDock.h"
#include "model/CAppOption.h"
#include "views/AppSettings.h"

using namespace tessely;

class ScreenEdgeDockTest : public QObject {
    Q_OBJECT

    // Two monitors side by side; the window starts on the right one.
    void SetUpDock() {
        m_window = std::make_unique<QWidget>();
        m_window->setGeometry(1500, 300, 400, 300);
        m_window->show();
        m_dock = new ScreenEdgeDock(*m_window, *m_settings);
        m_dock->screens = [] {
            return std::vector<DockScreen>{{{0, 0, 1280, 800}, {}}, {{1280, 0, 3200, 1080}, {}}};
        };
        m_dock->cursor = [this] { return m_cursor; };
    }

private slots:
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<AppSettings>(m_home->path().toStdString());
        m_cursor = QPoint(1700, 400);
    }
    void cleanup() {
        m_window.reset();
        m_settings.reset();
        m_home.reset();
    }

    void switchedOnGoesToTheStoredEdgeAndSlidesAwayWhenTheMouseLeaves() {
        m_settings->Change([](CAppOption& o) { o.m_dockingEdge = DockGeometry::kRight; });
        SetUpDock();
        m_settings->Change([](CAppOption& o) { o.m_dockAtScreenEdge = true; });
        QVERIFY(m_dock->Active());
        QVERIFY(m_dock->Pending());
        QCOMPARE(m_dock->Edge(), int(DockGeometry::kFloating));
        // While the window is the active one it stays where it is.
        QApplication::setActiveWindow(m_window.get());
        QTest::qWait(2 * ScreenEdgeDock::kCheckMs);
        QCOMPARE(m_dock->Edge(), int(DockGeometry::kFloating));
        m_cursor = QPoint(3000, 400);  // where the window will be
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        // The first check places it at the stored edge, on the desktop's outer right edge.
        QTRY_COMPARE(m_dock->Edge(), int(DockGeometry::kRight));
        QTRY_COMPARE(m_window->geometry().x(), 3200 - 400);
        QVERIFY(m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(m_window->windowFlags().testFlag(Qt::FramelessWindowHint));
        // The mouse is on the window: it stays.
        QTest::qWait(2 * ScreenEdgeDock::kCheckMs);
        QCOMPARE(m_window->geometry().x(), 3200 - 400);
        // A modal dialog of ours keeps it in view.
        m_cursor = QPoint(100, 100);
        {
            QDialog modal;
            QTimer::singleShot(3 * ScreenEdgeDock::kCheckMs, &modal, &QDialog::reject);
            modal.exec();
        }
        QCOMPARE(m_window->geometry().x(), 3200 - 400);
        // Without it, the window slides out of view, leaving a strip on its own monitor.
        QTRY_COMPARE(m_window->geometry().x(), 3200 - 2 * ScreenEdgeDock::kBorder);
        QVERIFY(!m_dock->Shown());
        m_cursor = QPoint(3199, 400);
        m_dock->SlideIn();
        QTRY_COMPARE(m_window->geometry().x(), 3200 - 400);
        // Switched off, it comes back to where it floated, with its frame.
        m_settings->Change([](CAppOption& o) { o.m_dockAtScreenEdge = false; });
        QVERIFY(!m_dock->Active());
        // (Give or take the frame the window system adds back.)
        QTRY_VERIFY((m_window->geometry().topLeft() - QPoint(1500, 300)).manhattanLength() <= 10);
        QVERIFY(!m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    void dragToAnEdgeDocksThereAndStoresTheEdge() {
        SetUpDock();
        m_settings->Change([](CAppOption& o) { o.m_dockAtScreenEdge = true; });
        QCOMPARE(m_settings->Options().m_dockingEdge, int(DockGeometry::kTop));
        // Dropped with the cursor at the desktop's outer left edge.
        m_cursor = QPoint(3, 500);
        m_window->move(10, 400);
        QTRY_COMPARE(m_dock->Edge(), int(DockGeometry::kLeft));
        QCOMPARE(m_settings->Options().m_dockingEdge, int(DockGeometry::kLeft));
        QTRY_COMPARE(m_window->geometry().x(), 0);
    }

private:
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<QWidget> m_window;
    ScreenEdgeDock* m_dock = nullptr;
    QPoint m_cursor;
};

QTEST_MAIN(ScreenEdgeDockTest)
#include "ScreenEdgeDockTest.moc"
