#pragma once
// The import's copy: the photos of a plan copied one after the other on a
// worker thread, each verified before the next (and, in a move, before its
// source is deleted). A copy never replaces a file of the destination: a
// name taken by a different file gives the photo a free numbered name, and a
// file with the photo's very bytes means the photo is imported already. The window only shows what the worker reports, so a
// large file never freezes it; cancel stops within one chunk. Results arrive
// on the thread that owns the copier.
#include "platform/verified_copy.h"
#include "tools/import/ImportPlan.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>

namespace import {

enum class ImportEnd {
    Completed,
    CopyFailed,   // a photo could not be copied (or its copy did not check out); earlier ones are done
    DeleteFailed, // a moved photo was copied but its source could not be deleted: it is in both places
    Cancelled,
};

// What stopped an import, in terms the photographer can act on.
enum class Trouble {
    None,
    DestinationFull,     // the destination's disk has no room left
    DestinationDenied,   // no permission to write into the destination folder
    DestinationReadOnly, // the destination's disk is read-only
    DestinationFault,    // any other failure to write the copy there
    CopyDiffers,         // the copy read back differs from the photo
    SourceMissing,       // the photo is gone from its folder (a card taken out)
    SourceUnreadable,    // the photo cannot be read (a damaged card, no permission)
    SourceChanged,       // the photo changed while it was copied
    SourceReadOnly,      // a move: the photo is read-only, so it stays
    SourceDiskReadOnly,  // a move: the source's disk is write-protected (a locked card)
    SourceDenied,        // a move: no permission to delete in the source folder
    SourceNotDeleted,    // a move: the delete failed otherwise (the photo changed after its copy)
};

// The trouble behind a failed copy, from its stage and the system's error number.
Trouble troubleOf(const plat::VerifiedCopy& failed);
// The trouble behind a source that was not deleted; `error` is the errno of a Failed delete.
Trouble troubleOf(plat::RemoveStatus status, int error);

struct ImportResult {
    ImportEnd end = ImportEnd::Completed;
    int done = 0;        // photos imported (and, in a move, deleted from the source)
    int failedIndex = -1;
    QString reason;      // for the log
    Trouble trouble = Trouble::None; // why it stopped at failedIndex
    int error = 0;       // the system's error number behind it, 0 when none
    QStringList written; // the names the copies went to, in order
    qint64 bytes = 0;
    // Photos whose name a different file had in the destination: kept under a free numbered name.
    int renamed = 0;
    // Photos whose very bytes were in the destination already: not copied again, counted as imported.
    int alreadyThere = 0;
};

class Copier : public QObject {
    Q_OBJECT
public:
    explicit Copier(QObject* parent = nullptr);
    // Cancels a running copy and waits for the worker.
    ~Copier() override;

    // False while a copy runs (an import cannot start twice).
    bool start(const ImportPlan& plan);
    void cancel();
    bool isRunning() const { return running_; }
    // Runs this thread's event loop until the copy has finished (programs
    // without a window); false after timeoutMs.
    bool waitForFinished(int timeoutMs = -1);
    const ImportResult& result() const { return result_; }

signals:
    void fileStarted(int index, const QString& source);
    // The photo is imported under `target` (a free numbered name, or the
    // name of the same photo already there).
    void fileFinished(int index, const QString& target);
    // Bytes of the file being copied, at most a few times a second.
    void fileProgress(int index, qint64 bytes, qint64 size);
    void finished(const import::ImportResult& result);

private:
    void run(ImportPlan plan);
    void joinWorker();

    std::thread worker_;
    std::atomic<bool> cancel_{false};
    bool running_ = false;
    ImportResult result_;
};

} // namespace import

Q_DECLARE_METATYPE(import::ImportResult)
