#include "tools/review/ReviewPreloader.h"

#include "platform/thread_pools.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdlib>

namespace review {

ReviewPreloader::ReviewPreloader(QObject* parent)
    : QObject(parent)
    , loader_(&loadReviewFrame)
{
}

// Running work keeps its own copy of the loader and path; its watcher dies
// with this object, so a late result goes nowhere.
ReviewPreloader::~ReviewPreloader() = default;

void ReviewPreloader::setCapacity(int frames) { capacity_ = std::max(1, frames); }

bool ReviewPreloader::serves(QSize made, QSize wanted)
{
    const auto near = [](int a, int b) { return std::abs(a - b) * 100 <= b * 15; };
    return made.isValid() && near(made.width(), wanted.width()) && near(made.height(), wanted.height());
}

const ReviewFrame* ReviewPreloader::frame(const QString& path, QSize box)
{
    recent_.removeAll(path);
    recent_.append(path);
    const auto it = frames_.constFind(path);
    if (it != frames_.constEnd() && serves(it->box, box))
        return &*it;
    if (!pending_.contains(path) || !serves(pending_.value(path), box))
        start(path, box);
    return nullptr;
}

void ReviewPreloader::readAhead(const QStringList& paths, QSize box)
{
    protected_ = paths;
    for (const QString& path : paths) {
        const auto it = frames_.constFind(path);
        if ((it != frames_.constEnd() && serves(it->box, box))
            || (pending_.contains(path) && serves(pending_.value(path), box)))
            continue;
        start(path, box);
    }
}

bool ReviewPreloader::isPending(const QString& path) const { return pending_.contains(path); }

void ReviewPreloader::clear()
{
    ++generation_;
    frames_.clear();
    recent_.clear();
    pending_.clear();
    protected_.clear();
}

void ReviewPreloader::start(const QString& path, QSize box)
{
    pending_.insert(path, box);
    auto* watcher = new QFutureWatcher<ReviewFrame>(this);
    const quint64 generation = generation_;
    connect(watcher, &QFutureWatcher<ReviewFrame>::finished, this, [this, watcher, generation] {
        const ReviewFrame frame = watcher->result();
        watcher->deleteLater();
        finished(generation, frame);
    });
    watcher->setFuture(QtConcurrent::run(&plat::decodePool(), [loader = loader_, path, box] {
        // Whatever the reading throws stays on this thread: the photo is one that cannot be shown.
        try {
            return loader(path, box);
        } catch (...) {
            ReviewFrame unreadable;
            unreadable.path = path;
            unreadable.box = box;
            return unreadable;
        }
    }));
}

void ReviewPreloader::finished(quint64 generation, const ReviewFrame& frame)
{
    if (generation != generation_)
        return;
    // A newer request for another box replaces this one.
    if (pending_.value(frame.path) != frame.box)
        return;
    pending_.remove(frame.path);
    frames_.insert(frame.path, frame);
    if (!recent_.contains(frame.path))
        recent_.prepend(frame.path); // read ahead: the first to go when room is needed
    trim();
    emit frameReady(frame.path);
}

void ReviewPreloader::trim()
{
    // Oldest first, but never the photo shown or its neighbours read ahead for it.
    for (int i = 0; frames_.size() > capacity_ && i < recent_.size();) {
        const QString& path = recent_.at(i);
        if (protected_.contains(path) || i == recent_.size() - 1) {
            ++i;
            continue;
        }
        frames_.remove(path);
        recent_.removeAt(i);
    }
}

} // namespace review
