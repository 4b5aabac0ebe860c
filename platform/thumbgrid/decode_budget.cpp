#include "platform/thumbgrid/decode_budget.h"

#include <QMutex>
#include <QWaitCondition>

#include <algorithm>
#include <limits>

namespace plat::thumbs {

namespace {

struct Budget {
    QMutex mutex;
    QWaitCondition freed;
    qint64 held = 0;
    qint64 peak = 0;
    qint64 largest = 0;
};

Budget& budget()
{
    static Budget b;
    return b;
}

// What this thread holds now, over all its holds.
thread_local qint64 heldByThisThread = 0;

} // namespace

qint64 maxScaledJpegPixels(QSize box)
{
    const qint64 boxPixels = qint64(std::max(0, box.width())) * std::max(0, box.height());
    return std::max(kMaxScaledJpegPixels, 4 * boxPixels);
}

qint64 bufferBytes(qint64 width, qint64 height, int bytesPerPixel)
{
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0)
        return 0;
    const qint64 limit = std::numeric_limits<qint64>::max();
    if (width > limit / height || width * height > limit / bytesPerPixel)
        return limit;
    return width * height * bytesPerPixel;
}

DecodeHold::DecodeHold(qint64 bytes)
    : bytes_(std::max<qint64>(0, bytes))
{
    if (bytes_ == 0)
        return;
    Budget& b = budget();
    QMutexLocker lock(&b.mutex);
    b.largest = std::max(b.largest, bytes_);
    // Larger than the whole budget: alone, or never.
    while (heldByThisThread == 0 && b.held > 0 && b.held + bytes_ > kBudgetBytes)
        b.freed.wait(&b.mutex);
    b.held += bytes_;
    b.peak = std::max(b.peak, b.held);
    heldByThisThread += bytes_;
}

DecodeHold::~DecodeHold() { shrinkTo(0); }

void DecodeHold::shrinkTo(qint64 bytes)
{
    bytes = std::max<qint64>(0, bytes);
    if (bytes >= bytes_)
        return;
    Budget& b = budget();
    QMutexLocker lock(&b.mutex);
    b.held -= bytes_ - bytes;
    heldByThisThread -= bytes_ - bytes;
    bytes_ = bytes;
    b.freed.wakeAll();
}

qint64 peakHeldBytes()
{
    QMutexLocker lock(&budget().mutex);
    return budget().peak;
}

qint64 largestRequestBytes()
{
    QMutexLocker lock(&budget().mutex);
    return budget().largest;
}

void resetDecodeStatistics()
{
    QMutexLocker lock(&budget().mutex);
    budget().peak = budget().held;
    budget().largest = 0;
}

} // namespace plat::thumbs
