#pragma once
// Photos of the review window read ahead on the program's decode pool: the
// photo asked for first, then its neighbours, so that a step onto a
// neighbour finds its picture ready. Keeps a handful of frames; results
// arrive on the interface thread through frameReady.
#include "tools/review/ReviewFrame.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

namespace review {

class ReviewPreloader : public QObject {
    Q_OBJECT
public:
    using Loader = std::function<ReviewFrame(const QString& path, QSize box)>;

    explicit ReviewPreloader(QObject* parent = nullptr);
    ~ReviewPreloader() override;

    // Replaces how a frame is read (tests); the default is loadReviewFrame.
    void setLoader(Loader loader) { loader_ = std::move(loader); }
    // How many frames stay in memory (at least 1).
    void setCapacity(int frames);

    // The frame of `path` for `box` (or a box within a few per cent of it) when
    // it is ready; nullptr otherwise. A photo not ready yet is started now.
    const ReviewFrame* frame(const QString& path, QSize box);
    // Starts reading these photos (nearest first) unless they are ready or on the way.
    void readAhead(const QStringList& paths, QSize box);
    bool isPending(const QString& path) const;
    // Whether any photo is still being read.
    bool isBusy() const { return !pending_.isEmpty(); }
    // Forgets every frame; work still running is ignored when it ends.
    void clear();

signals:
    // The frame of `path` is ready (or known unreadable).
    void frameReady(const QString& path);

private:
    void start(const QString& path, QSize box);
    void finished(quint64 generation, const ReviewFrame& frame);
    void trim();
    // Whether a frame read for `made` serves a view of `wanted`.
    static bool serves(QSize made, QSize wanted);

    Loader loader_;
    int capacity_ = 6;
    quint64 generation_ = 0;     // bumped by clear(): results of older work are dropped
    QHash<QString, ReviewFrame> frames_;
    QStringList recent_;         // most recently asked for last
    QHash<QString, QSize> pending_;
    QStringList protected_;      // the photo shown and the ones read ahead for it
};

} // namespace review
