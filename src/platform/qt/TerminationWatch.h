#pragma once
// Turns the signals that end a desktop session (SIGTERM at logout or shutdown, SIGHUP when
// the terminal goes, SIGINT) into a Qt signal delivered from the event loop, so that the
// application can keep its user's work before it ends instead of dying mid-way.

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace tessely {

class TerminationWatch : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; only one watch may exist at a time. When the pipe cannot be
    // made the process keeps the default handling.
    explicit TerminationWatch(QObject* parent = nullptr);
    // Puts the default handling back.
    ~TerminationWatch() override;

    bool IsWatching() const { return m_notifier != nullptr; }

signals:
    // A signal asked the process to end; later ones are folded into this one.
    void terminationRequested(int signalNumber);

private:
    void OnReadable();

    QSocketNotifier* m_notifier = nullptr;
    bool m_told = false;
};

}  // namespace tessely
