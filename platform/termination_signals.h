#pragma once
// The requests to end that the system sends a program (SIGTERM at logout or
// from a kill, SIGINT from Ctrl+C in a terminal, SIGHUP when the terminal
// goes) turned into a Qt signal on the thread that made this object, so that
// the program can end as it does when its window is closed. The signal
// handler only writes one byte into a pipe (all it may safely do); a socket
// notifier on the other end reads it in the event loop. One instance at a
// time; its destruction puts the previous handlers back.
#include <QObject>

class QSocketNotifier;

namespace plat {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Whether the handlers are in place (false when the pipe could not be made).
    bool isListening() const { return notifier_ != nullptr; }

signals:
    // SIGTERM, SIGINT or SIGHUP arrived.
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* notifier_ = nullptr;
};

// Ends the process at once with `code`: standard streams flushed, nothing
// else run (no destructors, no handlers). For a program that has done all a
// close does while a nested event loop (a modal dialog) is running: leaving
// that loop would hand control back to the code that opened the dialog,
// which would go on working on a program that has closed.
[[noreturn]] void endProcessNow(int code);

} // namespace plat
