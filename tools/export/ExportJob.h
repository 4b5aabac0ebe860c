#pragma once
// A whole export: every entry made ready on the decode threads, several at
// once, and put in place strictly in list order from the event loop, so the
// outputs appear in the order of the list and, for entries sharing a name,
// the last one remains. The entries, the paths and the settings are fixed
// when the job is made: nothing the window or the main window does later
// changes a running export.
#include "tools/export/ExportStep.h"

#include <QList>
#include <QObject>

#include <memory>
#include <optional>
#include <vector>

namespace export_images {

class ExportJob : public QObject {
    Q_OBJECT
public:
    ExportJob(QList<ExportItem> items, ExportSettings settings, QObject* parent = nullptr);
    // Cancels and waits for the entries being made (their files are discarded).
    ~ExportJob() override;

    void start();
    // No further entry is put in place; what is ready is discarded. Entries
    // already in place stay. No finished() follows.
    void cancel();

    bool isRunning() const { return state_ == State::Running; }
    int count() const { return int(items_.size()); }
    // Entries put in place so far.
    int done() const { return next_; }
    const QList<ExportItem>& items() const { return items_; }
    // Entries still being made on the threads (also after the job ended:
    // what they make then is discarded).
    int threadsWorking() const;

signals:
    // Entry `index` is in place.
    void itemDone(int index, export_images::Route route, const QString& source);
    // Entry `index` is in place without the source's metadata.
    void metadataNotCarried(int index);
    // Entry `index` is in place without the print resolution; the export ends after it.
    void dpiFailed(int index, bool notRead);
    // Entry `index` is in place, resized from a damaged source (grey or
    // smeared where the source is damaged); the export goes on.
    void damagedSource(int index);
    // Entry `index` could not be made (EncodeFailed, CopyFailed); the export
    // ends. `trouble` tells why when its source could not be read.
    void failed(int index, export_images::Outcome outcome, export_images::SourceTrouble trouble);
    // The export ended: after its last entry or a failure.
    void finished();
    // Why an entry failed or lost something, for the debug log.
    void logLine(const QString& line);

private:
    enum class State { Idle, Running, Ended, Cancelled };
    struct Shared;

    void dispatch();
    void arrived(int index, StepResult result);
    void process();
    void end(State state);

    QList<ExportItem> items_;
    ExportSettings settings_;
    std::shared_ptr<Shared> shared_;
    std::vector<std::optional<StepResult>> ready_;
    State state_ = State::Idle;
    int next_ = 0;       // the next entry to put in place
    int dispatched_ = 0; // entries handed to the threads
    int ahead_ = 1;      // how far the threads may run ahead of the list
    bool processing_ = false;
    bool again_ = false;
    bool anyInPlace_ = false;
    bool finishedSent_ = false;
};

} // namespace export_images
