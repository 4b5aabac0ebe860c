#pragma once
// Watches one folder through inotify and reports what happened to its files,
// one event per file, filtered by a file-type mask. Everything runs on the
// thread the watcher lives in, driven by its event loop.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>
#include <optional>

class QSocketNotifier;

namespace plat {

class FolderWatcher : public QObject {
    Q_OBJECT
public:
    // How a waitForWriterClose ended.
    enum class WriterWait {
        Closed,   // the writer closed the file (or it was not known to be open)
        TimedOut, // still open when the time ran out
        Removed,  // the file was deleted or renamed meanwhile
        Stopped,  // watching stopped or moved to another folder
    };
    // What the program waits at most for a writer to close a new file.
    static constexpr int kDefaultWriterWaitMs = 10000;
    // A name moved out of the folder is reported removed when no matching
    // move into the folder follows within this time.
    static constexpr int kRenamePairingMs = 200;

    explicit FolderWatcher(QObject* parent = nullptr);
    ~FolderWatcher() override;

    // Starts watching folder (files directly in it, not in subfolders), ending
    // any earlier watch. False, with a reason, when the folder cannot be watched.
    bool setFolder(const QString& folder, QString* error = nullptr);
    void stop();
    QString folder() const { return folder_; }
    bool isWatching() const { return fd_ >= 0; }

    // Which file names are reported. Entries are extensions ("jpg", ".jpg")
    // or wildcard patterns ("*.jpg", "IMG_*.CR2"), matched without regard to
    // letter case. An empty mask reports every file.
    void setFileTypeMask(const QStringList& mask);
    QStringList fileTypeMask() const { return mask_; }
    bool matchesMask(const QString& fileName) const;
    // Splits "*.jpg;*.png" or "jpg,png" into mask entries.
    static QStringList splitMask(const QString& text);

    // The program's own rewrites: while a path is ignored, no signal is sent
    // about it, nor about the temporary "<name>.<suffix>" files a safe save
    // creates beside it. stopIgnoring first takes in every event already
    // queued, so the whole save is swallowed. Calls nest.
    void ignoreChangesTo(const QString& path);
    void stopIgnoring(const QString& path);

    // Ignores a path for the lifetime of the guard.
    class ScopedIgnore {
    public:
        ScopedIgnore(FolderWatcher& watcher, const QString& path);
        ~ScopedIgnore();
        ScopedIgnore(const ScopedIgnore&) = delete;
        ScopedIgnore& operator=(const ScopedIgnore&) = delete;

    private:
        QPointer<FolderWatcher> watcher_;
        QString path_;
    };

    // Calls done once, from the event loop, when the program that created
    // path has closed it after writing, or when timeoutMs run out first.
    // A file that was not created while watched, or whose creator has already
    // closed it, counts as closed at once. done is not called when context
    // (if given) is destroyed first, nor when the watcher itself is.
    void waitForWriterClose(const QString& path, int timeoutMs, QObject* context,
                            std::function<void(WriterWait)> done);
    // Whether path was created while watched and its creator has not closed
    // it yet (events already queued by the kernel taken into account).
    bool isBeingWritten(const QString& path);
    // Files in the folder that match the mask, as far as the events read so far tell.
    int knownCount() const { return int(known_.size()); }

signals:
    // Full paths. A file created in the folder is reported added at once; its
    // writer's close then brings fileClosedAfterWrite and fileModified.
    // A file moved in, or renamed from a name outside the mask, is added
    // (modified when it replaced a file of the same name); moved out or
    // renamed to a name outside the mask, it is removed. A rename over an
    // existing file reports that file removed before the rename.
    void fileAdded(const QString& path);
    void fileRemoved(const QString& path);
    void fileModified(const QString& path);
    void fileRenamed(const QString& oldPath, const QString& newPath);
    void fileClosedAfterWrite(const QString& path);
    // The folder itself was deleted, moved or unmounted; watching has stopped.
    void folderLost(const QString& folder);
    // The kernel's event queue overflowed. The files added and removed
    // meanwhile have been reported from a fresh listing; changes may be missed.
    void eventsLost();
    // A file of the mask arrived whose name is not valid UTF-8 (the bytes of
    // the name): it cannot be opened through Qt and is not reported as added.
    // Told once per name while the folder is watched.
    void unreadableName(const QByteArray& name);

private:
    struct PendingMove {
        quint32 cookie;
        QString name;
        bool ignored;
    };
    struct Wait {
        QString name;
        bool hasContext;
        QPointer<QObject> context;
        std::function<void(WriterWait)> done;
        QTimer* timer; // child of the watcher
    };

    void readEvents();
    void handleEvent(int wd, quint32 mask, quint32 cookie, const QString& name);
    void handleUnreadableName(int wd, quint32 mask, const QByteArray& name);
    void handleFolderGone();
    void handleOverflow();
    void flushPendingMove();
    QString writtenNameOfInode(quint64 inode) const;
    void finishWaits(const QString& name, WriterWait result);
    void finishWait(quint64 id, WriterWait result);
    void deliver();
    void deliverLater();
    void rescanKnown();
    void post(std::function<void()> notice);
    bool isIgnored(const QString& path) const;
    QString pathOf(const QString& name) const;
    QString nameInFolder(const QString& path) const;
    void closeWatch();
    void discardQueued();

    int fd_ = -1;
    int wd_ = -1;
    QString folder_;
    QSocketNotifier* notifier_ = nullptr;
    QStringList mask_;
    QStringList maskSuffixes_;
    QList<QRegularExpression> maskPatterns_;
    QSet<QString> known_;   // names in the folder that match the mask
    QSet<QString> writing_; // names created and not yet closed after writing
    QHash<QString, int> ignored_;
    QSet<QByteArray> toldUnreadable_;
    std::optional<PendingMove> pendingMove_;
    QTimer pairTimer_;
    std::map<quint64, Wait> waits_;
    quint64 nextWaitId_ = 1;
    std::deque<std::function<void()>> outbox_;
    bool delivering_ = false;
    bool deliveryQueued_ = false;
};

} // namespace plat
