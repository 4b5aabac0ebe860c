#pragma once
// The folder on screen, watched: this service owns the folder watching of the
// current folder and keeps the working catalogue in step with what happens
// to its photos on disk. Events are collected and applied in batches, a few
// milliseconds of work per turn of the event loop, so that a burst of
// thousands of changes (a card dump, a sync tool) never stops the window:
// each batch is one catalogue transaction, and the window then follows the
// batch in the grid at once (batchApplied).
//
// What a batch does to the catalogue, event by event: a new file gets a row
// without label or stars and order 0; a file gone loses its row; a changed
// file gets its size; a rename is the old name's removal and the new name's
// addition (the marks do not follow). The window writes the grid's order
// back after each batch; while no grid shows the folder (it holds too many
// photos) the batches keep the order themselves (setKeepsOrder). A photo new
// to the folder whose writer still holds it (a camera download, a copy) is
// reported again, once the writer has closed it or the wait has run out, so
// that the window selects it then.
//
// Nothing here shows a message: the window reports a failed batch. Main thread only.
#include "platform/folder_change_set.h"
#include "services/DbResult.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <memory>
#include <vector>

class CatalogueService;
namespace plat { class FolderWatcher; }

// One batch of folder watching, as applied to the catalogue.
struct FolderBatch {
    QList<plat::FolderEvent> events; // in the order they happened (files of the mask only)
    DbResult catalogue;              // the batch's write; ok when nothing had to be written
    // Photos new to the folder, in the order they came: not a new name of a
    // photo, nor a file that took the place of a photo of its name.
    QStringList newPhotos;
    // Photos of a name a photo left moments before (a program that saves a
    // photo by deleting it and then writing it again): not new to the folder.
    QStringList backAgain;
    bool removalFailed = false;      // the failed part of the write was the deletion of rows
    // Reports of files gone that had no row (this program deleted photo and row itself).
    QStringList goneWithoutRow;
    // New photos whose writer still holds them: selected when reported in writersDone.
    QStringList awaitingWriter;
    // Files of earlier batches whose writer has closed them, or the wait ran out.
    QStringList writersDone;
    QStringList writersTimedOut; // those of writersDone still held when the wait ran out
    // Photos that arrived with a name that is not valid UTF-8 (its bytes):
    // they cannot be opened, so they have no row and are not in the grid.
    QList<QByteArray> unreadableNames;

    // False only when every event was a report of a file gone without a row.
    bool changesSomething() const;
};

class FolderService : public QObject {
    Q_OBJECT
public:
    // Work per turn of the event loop. A batch has a cost of its own (the grid
    // order is written back once per batch), so the next batch grows while a
    // turn takes less than two slices and shrinks when it takes more than four.
    static constexpr int kSliceMs = 8;
    // What an added file's writer is waited for at most before it is selected anyway.
    static constexpr int kWriterWaitMs = 10000;
    // Quiet after the last batch before a burst counts as settled.
    static constexpr int kSettleMs = 250;
    // A photo written under a name a photo left at most this long before
    // takes its place: it is not new to the folder.
    static constexpr int kBackAgainMs = 3000;

    explicit FolderService(CatalogueService& catalogue, QObject* parent = nullptr);
    ~FolderService() override;

    // Which files are photos: "*.jpg;*.tif" or "jpg,tif" (letter case ignored).
    void setFileTypeMask(const QString& mask);
    // Watches this folder (nothing for an empty or missing one). Events not
    // yet applied, and waits for writers, of the previous folder are dropped.
    // Temporary files that killed writers left in it are swept meanwhile.
    bool setFolder(const QString& folder);
    void stop();
    QString folder() const;

    // While held, events are kept and nothing is applied (the catalogue is
    // being rebuilt); letting go applies what came meanwhile.
    void setHeld(bool held);
    bool isHeld() const { return held_; }

    // Events received and not applied yet, plus finished writer waits and
    // unreadable names not yet reported.
    int pendingChanges() const;
    // Added files whose writer is still being waited for.
    int pendingWriterWaits() const { return writerWaits_; }
    void setWriterWaitMs(int ms) { writerWaitMs_ = ms; }
    int writerWaitMs() const { return writerWaitMs_; }
    // Photos in the watched folder as far as the events read tell.
    int photosInFolder() const;

    // While no grid shows the folder, nothing writes the grid's order back
    // after a batch: the batches then keep the catalogue's order themselves.
    // A new row takes the place after the last one (in the order the files
    // came) and, once a burst has settled, the places removed rows left are
    // closed up, so that Orden runs from 0 without gaps. Off for a new folder.
    void setKeepsOrder(bool keeps);
    bool keepsOrder() const { return keepsOrder_; }

    // Feeds one event as if the watching had seen it (also what the watcher's signals become).
    void report(const plat::FolderEvent& event);

    // The program's own writes: while the returned guard lives, nothing about
    // these files (nor their temporary "<name>.<suffix>" siblings) is reported.
    class OwnWrites {
    public:
        OwnWrites();
        OwnWrites(FolderService* service, const QStringList& paths);
        OwnWrites(OwnWrites&&) noexcept;
        OwnWrites& operator=(OwnWrites&&) noexcept;
        ~OwnWrites();

    private:
        struct Guards;
        std::unique_ptr<Guards> guards_;
    };
    [[nodiscard]] OwnWrites ignoreOwnWrites(const QStringList& paths);

    // The watcher itself (for tests and the program's own saves).
    plat::FolderWatcher& watcher() { return *watcher_; }

signals:
    // A batch was written to the catalogue (or failed to be); the window
    // follows it in the grid. Not sent while the previous one is handled.
    void batchApplied(const FolderBatch& batch);
    // The watched folder was deleted, moved or unmounted.
    void folderLost(const QString& folder);

private:
    void schedule();
    void tick();
    void applyOneBatch();
    void closeOrderGaps();
    void waitForWriter(const QString& path);
    FolderBatch takeBatch();

    CatalogueService& catalogue_;
    plat::FolderWatcher* watcher_;
    QTimer timer_;
    QTimer gapsTimer_; // restarted by every batch while gaps are left
    std::deque<plat::FolderEvent> queue_;
    QStringList writersDone_;
    QStringList writersTimedOut_;
    QList<QByteArray> unreadable_;
    int writerWaits_ = 0;
    int writerWaitMs_ = kWriterWaitMs;
    bool held_ = false;
    bool inTick_ = false;
    bool keepsOrder_ = false;
    bool orderGaps_ = false; // rows were removed while keeping the order; closed once settled
    int batchLimit_ = 128;
    quint64 generation_ = 0; // a new folder makes waits of the old one moot
    QElapsedTimer clock_;
    QHash<QString, qint64> recentlyGone_; // names photos left, and when (clock_)
};
