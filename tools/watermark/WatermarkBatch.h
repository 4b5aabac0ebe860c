#pragma once
// The watermark batch: every photo of a list is read, stamped, encoded and
// written on the program's decode pool, several at once, while the window
// only shows the progress. The settings and the watermark layer are fixed
// when the batch starts. Cancel stops before the next photo; photos written
// so far stay. Results arrive on the thread that owns the batch.
#include "tools/watermark/WatermarkJob.h"
#include "tools/watermark/WatermarkRenderer.h"
#include "tools/watermark/WatermarkSettings.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace watermark {

struct BatchItem {
    QString source;
    QString target;
    int row = 0; // its place in the list the batch was planned from
    // Over the originals: the later names of that list that lead to the same
    // file (a link beside the photo it leads to), done with it and not again.
    QStringList otherNames;
};

// A photo the batch left without its watermark, and why.
struct PhotoFailure {
    QString source;
    Failure failure = Failure::None;
    QString detail; // as PhotoOutcome::detail
};

struct BatchSummary {
    int total = 0;
    int written = 0;
    int failed = 0;
    bool cancelled = false;
    QStringList writtenTargets; // in the order they were finished
    // The names of the list whose file was written: the written targets, and
    // over the originals each one's other names (BatchItem::otherNames).
    QStringList changedNames;
    QStringList failures;       // "file name: reason", in English, for the log
    QList<PhotoFailure> left;   // the same photos, for the user's message; in list order
};

// The list a batch works through, in list order, for one output mode. Over
// the originals a file the list names twice (by device and inode) is
// watermarked once, under its first name.
QList<BatchItem> planBatch(const QStringList& sources, OutputMode mode, const QString& otherFolder);

// The targets, in list order, whose names are taken already (a file, a
// folder, a link, also one to nothing): a batch writing new files would fail
// on them rather than replace them. None in the mode that writes over the
// sources, which is what its question asked.
QStringList takenTargets(const QList<BatchItem>& items, OutputMode mode);

class Batch : public QObject {
    Q_OBJECT
public:
    explicit Batch(QObject* parent = nullptr);
    // Cancels a running batch and waits for the photos being written.
    ~Batch() override;

    // Starts the batch. False (with a reason) when one is running, the list
    // is empty or the watermark cannot be drawn. `parallel` 0 uses every
    // thread of the decode pool.
    bool start(const QList<BatchItem>& items, OutputMode mode, const Settings& settings, QString* error = nullptr,
               int parallel = 0);
    void cancel();
    bool isRunning() const { return running_; }
    // Runs the event loop of this thread until the batch has finished
    // (programs without a window: benches, helpers). False after `timeoutMs`.
    bool waitForFinished(int timeoutMs = -1);
    const BatchSummary& summary() const { return summary_; }

signals:
    // `row`: the photo's place in the list the batch was planned from.
    void photoFinished(int row, const QString& target, bool ok, const QString& reason);
    void finished(const watermark::BatchSummary& summary);

private:
    struct Shared;
    void onPhoto(int index, const PhotoOutcome& outcome);
    void onAllDone();

    std::shared_ptr<Shared> shared_;
    bool running_ = false;
    BatchSummary summary_;
    QList<int> leftIndices_; // the list positions of summary_.left
};

} // namespace watermark

Q_DECLARE_METATYPE(watermark::BatchSummary)
