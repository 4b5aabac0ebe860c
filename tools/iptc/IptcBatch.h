#pragma once
// The nine fields written into a list of photos, off the interface thread and
// several photos at a time (each write waits on the disk for its flush; side
// by side they overlap). Every photo's outcome arrives in the event loop as
// it is known; a failure never stops the others. Used for one photo
// ("Aplicar") and for the strip ("Aplicar a todas las imagenes").
#include "tools/iptc/IptcFields.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace iptc_editor {

class IptcBatch : public QObject {
    Q_OBJECT
public:
    // How many photos are written at once (on the program's write threads);
    // more gains nothing once the disk's flushes are the limit.
    static constexpr int kAtOnce = 4;

    IptcBatch(QStringList photos, FieldEdit edit, QObject* parent = nullptr);
    // Waits for the writes under way (their files are complete either way).
    ~IptcBatch() override;

    void start();
    // No further photo is started; those under way finish and report, then finished().
    void stop();

    bool isRunning() const { return started_ && !ended_; }
    int count() const { return int(photos_.size()); }
    int reported() const { return reported_; }

signals:
    // Photo `index` of the list was written (or refused: `result`).
    void photoWritten(int index, const QString& path, const meta::WriteResult& result);
    // Every started photo has reported.
    void finished();

private:
    struct Shared;
    void dispatch();
    void arrived(int index, const meta::WriteResult& result);

    QStringList photos_;
    FieldEdit edit_;
    std::shared_ptr<Shared> shared_;
    int next_ = 0;     // the next photo to start
    int running_ = 0;  // started and not reported
    int reported_ = 0;
    bool started_ = false;
    bool stopping_ = false;
    bool ended_ = false;
};

} // namespace iptc_editor
