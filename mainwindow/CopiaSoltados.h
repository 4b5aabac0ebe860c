#pragma once
// Files dropped on the main window, copied one after another into the folder
// on screen. Each copy runs off the interface thread, is written under a
// temporary name, checked and then named, and never replaces a file: a name
// already in the folder (also one that appears while the copy is written) is
// skipped with a message; the first copy that fails ends the rest. The folder
// watching then adds each copy to the catalogue as a new photo.
#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QStringList>

#include "platform/verified_copy.h"

#include <deque>
#include <functional>

class CopiaSoltados : public QObject {
    Q_OBJECT
public:
    explicit CopiaSoltados(QObject* parent = nullptr);
    ~CopiaSoltados() override;

    // A file of the target's name is in the folder: the item was skipped.
    std::function<void(const QString& target)> existe;
    // A copy failed: the items after it were dropped.
    std::function<void(const QString& source)> falla;
    // One line in the debug log.
    std::function<void(const QString& line)> log;

    // Copies these files into `folder`, after those still waiting. With
    // `multiples` each target goes to the debug log.
    void anade(const QStringList& sources, const QString& folder, bool multiples);
    // Copies waiting or running.
    bool ocupada() const { return enCurso_ || !pendientes_.empty(); }

private:
    struct Pendiente {
        QString source;
        QString target;
        bool multiples;
    };
    void siguiente();
    void terminada();

    std::deque<Pendiente> pendientes_;
    QFutureWatcher<plat::VerifiedCopy> copia_;
    bool enCurso_ = false;
    bool enMensaje_ = false;
};
