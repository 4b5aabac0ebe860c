#include "platform/folder_watcher.h"

#include "platform/file_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace plat {

namespace {

// No IN_EXCL_UNLINK: it would also hide the close of a file made with
// O_TMPFILE and then linked in, which only ever arrives under "#inode".
constexpr quint32 kWatchMask = IN_CREATE | IN_DELETE | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO
                               | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// The kernel's name for a file opened with O_TMPFILE and not linked under its own name.
bool isUnlinkedTempName(const QString& name)
{
    if (name.size() < 2 || name[0] != QLatin1Char('#'))
        return false;
    for (qsizetype i = 1; i < name.size(); ++i)
        if (!name[i].isDigit())
            return false;
    return true;
}

QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

FolderWatcher::FolderWatcher(QObject* parent)
    : QObject(parent)
{
    pairTimer_.setSingleShot(true);
    pairTimer_.setInterval(kRenamePairingMs);
    connect(&pairTimer_, &QTimer::timeout, this, [this] {
        flushPendingMove();
        deliver();
    });
}

FolderWatcher::~FolderWatcher()
{
    closeWatch();
    waits_.clear(); // their timers are children and go with the watcher
}

bool FolderWatcher::setFolder(const QString& folder, QString* error)
{
    stop();
    const QString clean = cleanAbsolute(folder);
    if (!QFileInfo(clean).isDir()) {
        if (error)
            *error = QStringLiteral("%1 is not a folder").arg(folder);
        return false;
    }
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("cannot start folder watching: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const int wd = inotify_add_watch(fd, QFile::encodeName(clean).constData(), kWatchMask);
    if (wd < 0) {
        if (error)
            *error = QStringLiteral("cannot watch %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return false;
    }
    fd_ = fd;
    wd_ = wd;
    folder_ = clean;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        readEvents();
        deliver();
    });
    // Listed after the watch is in place, so no file slips between the two.
    rescanKnown();
    return true;
}

void FolderWatcher::stop()
{
    closeWatch();
    discardQueued();
    std::vector<quint64> ids;
    for (const auto& [id, wait] : waits_)
        ids.push_back(id);
    for (quint64 id : ids)
        finishWait(id, WriterWait::Stopped);
    deliverLater();
}

void FolderWatcher::closeWatch()
{
    if (notifier_) {
        // Possibly inside its own activated signal, hence later.
        notifier_->setEnabled(false);
        notifier_->disconnect(this);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    if (fd_ >= 0)
        ::close(fd_); // also removes the watch
    fd_ = -1;
    wd_ = -1;
    pairTimer_.stop();
    pendingMove_.reset();
    known_.clear();
    writing_.clear();
    toldUnreadable_.clear();
}

void FolderWatcher::discardQueued()
{
    outbox_.clear();
}

// --- mask -----------------------------------------------------------------

void FolderWatcher::setFileTypeMask(const QStringList& mask)
{
    mask_ = mask;
    maskSuffixes_.clear();
    maskPatterns_.clear();
    for (QString entry : mask) {
        entry = entry.trimmed();
        if (entry.isEmpty())
            continue;
        if (entry.contains(QLatin1Char('*')) || entry.contains(QLatin1Char('?')) || entry.contains(QLatin1Char('['))) {
            maskPatterns_.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(entry),
                                                    QRegularExpression::CaseInsensitiveOption));
        } else {
            while (entry.startsWith(QLatin1Char('.')))
                entry.remove(0, 1);
            if (!entry.isEmpty())
                maskSuffixes_.append(QLatin1Char('.') + entry);
        }
    }
    if (isWatching())
        rescanKnown();
}

bool FolderWatcher::matchesMask(const QString& fileName) const
{
    if (maskSuffixes_.isEmpty() && maskPatterns_.isEmpty())
        return true;
    for (const QString& suffix : maskSuffixes_)
        if (fileName.size() > suffix.size() && fileName.endsWith(suffix, Qt::CaseInsensitive))
            return true;
    for (const QRegularExpression& pattern : maskPatterns_)
        if (pattern.match(fileName).hasMatch())
            return true;
    return false;
}

QStringList FolderWatcher::splitMask(const QString& text)
{
    QStringList entries;
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts)) {
        const QString entry = part.trimmed();
        if (!entry.isEmpty())
            entries.append(entry);
    }
    return entries;
}

void FolderWatcher::rescanKnown()
{
    known_.clear();
    const QStringList names = QDir(folder_).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        if (matchesMask(name))
            known_.insert(name);
}

// --- ignoring our own writes ------------------------------------------------

void FolderWatcher::ignoreChangesTo(const QString& path)
{
    readEvents(); // what happened before belongs to others
    ++ignored_[cleanAbsolute(path)];
    deliverLater();
}

void FolderWatcher::stopIgnoring(const QString& path)
{
    readEvents(); // what the save queued is still swallowed
    const QString key = cleanAbsolute(path);
    auto it = ignored_.find(key);
    if (it != ignored_.end() && --it.value() <= 0)
        ignored_.erase(it);
    deliverLater();
}

bool FolderWatcher::isIgnored(const QString& path) const
{
    for (auto it = ignored_.cbegin(); it != ignored_.cend(); ++it)
        if (path == it.key() || path.startsWith(it.key() + QLatin1Char('.')))
            return true;
    return false;
}

FolderWatcher::ScopedIgnore::ScopedIgnore(FolderWatcher& watcher, const QString& path)
    : watcher_(&watcher), path_(path)
{
    watcher.ignoreChangesTo(path);
}

FolderWatcher::ScopedIgnore::~ScopedIgnore()
{
    if (watcher_)
        watcher_->stopIgnoring(path_);
}

// --- waiting for a writer -------------------------------------------------

void FolderWatcher::waitForWriterClose(const QString& path, int timeoutMs, QObject* context,
                                       std::function<void(WriterWait)> done)
{
    const quint64 id = nextWaitId_++;
    const QString name = nameInFolder(cleanAbsolute(path));
    QTimer* timer = new QTimer(this);
    timer->setSingleShot(true);
    waits_.emplace(id, Wait{name, context != nullptr, context, std::move(done), timer});

    readEvents(); // the close may already be queued
    if (!isWatching()) {
        finishWait(id, WriterWait::Stopped);
    } else if (!QFileInfo::exists(path)) {
        finishWait(id, WriterWait::Removed);
    } else if (name.isEmpty() || !writing_.contains(name)) {
        finishWait(id, WriterWait::Closed);
    } else {
        connect(timer, &QTimer::timeout, this, [this, id] {
            finishWait(id, WriterWait::TimedOut);
            deliver();
        });
        timer->start(qMax(0, timeoutMs));
    }
    deliverLater();
}

bool FolderWatcher::isBeingWritten(const QString& path)
{
    readEvents(); // the close may already be queued
    deliverLater();
    const QString name = nameInFolder(cleanAbsolute(path));
    return isWatching() && !name.isEmpty() && writing_.contains(name) && QFileInfo::exists(path);
}

void FolderWatcher::finishWaits(const QString& name, WriterWait result)
{
    std::vector<quint64> ids;
    for (const auto& [id, wait] : waits_)
        if (wait.name == name)
            ids.push_back(id);
    for (quint64 id : ids)
        finishWait(id, result);
}

void FolderWatcher::finishWait(quint64 id, WriterWait result)
{
    auto it = waits_.find(id);
    if (it == waits_.end())
        return;
    Wait wait = std::move(it->second);
    waits_.erase(it);
    wait.timer->stop();
    wait.timer->deleteLater(); // may be the timer whose timeout is running now
    post([wait = std::move(wait), result]() {
        if (!wait.hasContext || wait.context)
            wait.done(result);
    });
}

// --- reading and turning events into notices ------------------------------

QString FolderWatcher::pathOf(const QString& name) const
{
    return folder_.endsWith(QLatin1Char('/')) ? folder_ + name : folder_ + QLatin1Char('/') + name;
}

QString FolderWatcher::nameInFolder(const QString& path) const
{
    const QFileInfo info(path);
    return info.absolutePath() == folder_ ? info.fileName() : QString();
}

void FolderWatcher::post(std::function<void()> notice)
{
    outbox_.push_back(std::move(notice));
}

void FolderWatcher::readEvents()
{
    if (fd_ < 0)
        return;
    alignas(inotify_event) std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            const QByteArray raw = ev->len ? QByteArray(ev->name) : QByteArray();
            if (!raw.isEmpty() && !nameRoundTrips(raw))
                handleUnreadableName(ev->wd, ev->mask, raw);
            else
                handleEvent(ev->wd, ev->mask, ev->cookie, raw.isEmpty() ? QString() : QFile::decodeName(raw));
            if (fd_ < 0)
                return;
            at += ssize_t(sizeof(inotify_event)) + ev->len;
        }
    }
    if (pendingMove_ && !pairTimer_.isActive())
        pairTimer_.start();
}

void FolderWatcher::handleUnreadableName(int wd, quint32 mask, const QByteArray& name)
{
    // Such a file cannot be opened through its decoded path: it is not
    // reported as a file of the folder, only told once as unreadable.
    if (wd != wd_ || (mask & IN_ISDIR) || !(mask & (IN_CREATE | IN_MOVED_TO)))
        return;
    if (!matchesMask(QFile::decodeName(name)) || toldUnreadable_.contains(name))
        return;
    toldUnreadable_.insert(name);
    post([this, name] { emit unreadableName(name); });
}

void FolderWatcher::handleEvent(int wd, quint32 mask, quint32 cookie, const QString& name)
{
    if (mask & IN_Q_OVERFLOW) {
        handleOverflow();
        return;
    }
    if (wd != wd_)
        return;
    if (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED)) {
        handleFolderGone();
        return;
    }
    if (name.isEmpty())
        return;
    const QString path = pathOf(name);
    const bool match = matchesMask(name);

    if ((mask & IN_MOVED_TO) && pendingMove_ && pendingMove_->cookie == cookie) {
        const PendingMove from = *pendingMove_;
        pendingMove_.reset();
        pairTimer_.stop();
        const QString oldPath = pathOf(from.name);
        const bool quiet = from.ignored || isIgnored(path);
        const bool oldMatch = matchesMask(from.name);
        // Writers close before they rename (safe saves, downloads); a file
        // that arrives by rename is complete. Not all closes could be seen
        // anyway: a file made with O_TMPFILE is closed under a "#inode" name.
        writing_.remove(from.name);
        writing_.remove(name);
        known_.remove(from.name);
        finishWaits(from.name, WriterWait::Removed);
        const bool replaced = known_.contains(name);
        if (match)
            known_.insert(name);
        if (!quiet) {
            if (oldMatch && match) {
                if (replaced)
                    post([this, path] { emit fileRemoved(path); });
                post([this, oldPath, path] { emit fileRenamed(oldPath, path); });
            } else if (match) {
                if (replaced)
                    post([this, path] { emit fileModified(path); });
                else
                    post([this, path] { emit fileAdded(path); });
            } else if (oldMatch) {
                post([this, oldPath] { emit fileRemoved(oldPath); });
            }
        }
        finishWaits(name, WriterWait::Closed);
        return;
    }

    // Anything else ends the chance of pairing: the kernel queues both halves of a rename together.
    flushPendingMove();
    if (mask & IN_ISDIR)
        return;
    const bool quiet = isIgnored(path);

    if (mask & IN_MOVED_FROM) {
        pendingMove_ = PendingMove{cookie, name, quiet};
    } else if (mask & IN_MOVED_TO) { // moved in from elsewhere
        writing_.remove(name);
        const bool replaced = known_.contains(name);
        if (match)
            known_.insert(name);
        if (match && !quiet) {
            if (replaced)
                post([this, path] { emit fileModified(path); });
            else
                post([this, path] { emit fileAdded(path); });
        }
        finishWaits(name, WriterWait::Closed);
    } else if (mask & IN_CREATE) {
        writing_.insert(name);
        if (match) {
            const bool existed = known_.contains(name);
            known_.insert(name);
            if (!quiet) {
                if (existed)
                    post([this, path] { emit fileModified(path); });
                else
                    post([this, path] { emit fileAdded(path); });
            }
        }
    } else if (mask & IN_DELETE) {
        writing_.remove(name);
        known_.remove(name);
        finishWaits(name, WriterWait::Removed);
        if (match && !quiet)
            post([this, path] { emit fileRemoved(path); });
    } else if (mask & IN_CLOSE_WRITE) {
        if (isUnlinkedTempName(name) && !QFileInfo::exists(path)) {
            // A file made with O_TMPFILE and linked into the folder is closed
            // under the kernel's "#inode" name; find the name it was linked as.
            const QString linked = writtenNameOfInode(name.mid(1).toULongLong());
            if (!linked.isEmpty())
                handleEvent(wd, IN_CLOSE_WRITE, 0, linked);
            return;
        }
        writing_.remove(name);
        if (!QFileInfo::exists(path)) // deleted while still open: already reported removed
            return;
        if (match) {
            known_.insert(name);
            if (!quiet)
                post([this, path] { emit fileClosedAfterWrite(path); });
        }
        finishWaits(name, WriterWait::Closed);
        if (match && !quiet)
            post([this, path] { emit fileModified(path); });
    }
}

QString FolderWatcher::writtenNameOfInode(quint64 inode) const
{
    for (const QString& name : writing_) {
        struct stat st {};
        if (::stat(QFile::encodeName(pathOf(name)).constData(), &st) == 0 && quint64(st.st_ino) == inode)
            return name;
    }
    return QString();
}

void FolderWatcher::flushPendingMove()
{
    if (!pendingMove_)
        return;
    const PendingMove from = *pendingMove_;
    pendingMove_.reset();
    pairTimer_.stop();
    writing_.remove(from.name);
    known_.remove(from.name);
    finishWaits(from.name, WriterWait::Removed);
    if (!from.ignored && matchesMask(from.name)) {
        const QString path = pathOf(from.name);
        post([this, path] { emit fileRemoved(path); });
    }
}

void FolderWatcher::handleOverflow()
{
    flushPendingMove();
    const QSet<QString> before = known_;
    rescanKnown();
    for (const QString& name : before - known_) {
        finishWaits(name, WriterWait::Removed);
        const QString path = pathOf(name);
        if (!isIgnored(path))
            post([this, path] { emit fileRemoved(path); });
    }
    for (const QString& name : known_ - before) {
        const QString path = pathOf(name);
        if (!isIgnored(path))
            post([this, path] { emit fileAdded(path); });
    }
    post([this] { emit eventsLost(); });
}

void FolderWatcher::handleFolderGone()
{
    flushPendingMove();
    const QString lost = folder_;
    closeWatch();
    std::vector<quint64> ids;
    for (const auto& [id, wait] : waits_)
        ids.push_back(id);
    for (quint64 id : ids)
        finishWait(id, WriterWait::Stopped);
    post([this, lost] { emit folderLost(lost); });
}

// --- handing notices out ----------------------------------------------------

void FolderWatcher::deliver()
{
    if (delivering_)
        return; // the outer call carries on in order
    delivering_ = true;
    QPointer<FolderWatcher> self(this);
    while (!outbox_.empty()) {
        std::function<void()> notice = std::move(outbox_.front());
        outbox_.pop_front();
        notice();
        if (!self)
            return;
    }
    delivering_ = false;
}

void FolderWatcher::deliverLater()
{
    if (outbox_.empty() || deliveryQueued_)
        return;
    deliveryQueued_ = true;
    QMetaObject::invokeMethod(this, [this] {
        deliveryQueued_ = false;
        deliver();
    }, Qt::QueuedConnection);
}

} // namespace plat
