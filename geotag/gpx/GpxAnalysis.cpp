#include "geotag/gpx/GpxAnalysis.h"

namespace gpx {

GpxAnalysis::GpxAnalysis(QString indexPath, QList<TrackPoint> points, QList<PhotoToMatch> photos, Options options,
                         LogLine log)
    : index_(std::move(indexPath))
    , points_(std::move(points))
    , photos_(std::move(photos))
    , options_(options)
    , log_(std::move(log))
{
}

void GpxAnalysis::log(const QString& line) const
{
    if (log_)
        log_(line);
}

void GpxAnalysis::fail(Failure failure)
{
    failure_ = failure;
    error_ = index_.error();
    phase_ = Phase::Failed;
    index_.close();
}

bool GpxAnalysis::start()
{
    nextPoint_ = 0;
    nextPhoto_ = 0;
    rowsInBlock_ = 0;
    failure_ = Failure::None;
    error_.clear();
    if (!index_.recreate() || !index_.begin()) {
        fail(Failure::IndexNotCreated);
        return false;
    }
    phase_ = Phase::Indexing;
    return true;
}

void GpxAnalysis::indexSome(const QDeadlineTimer& deadline)
{
    const int count = int(points_.size());
    do {
        if (nextPoint_ >= count) {
            finishIndexing();
            return;
        }
        if (!index_.insert(points_[nextPoint_], options_.hourCorrection)) {
            fail(Failure::RowsNotWritten);
            return;
        }
        ++nextPoint_;
        // A full block is written unless it is the last one, which the end writes.
        if (++rowsInBlock_ == kBlockRows && nextPoint_ < count) {
            log(QStringLiteral("GPX - Escribiendo Bloque de Datos SqLite3 500..."));
            if (!index_.commit() || !index_.begin()) {
                fail(Failure::RowsNotWritten);
                return;
            }
            rowsInBlock_ = 0;
        }
    } while (!deadline.hasExpired());
}

void GpxAnalysis::finishIndexing()
{
    log(QStringLiteral("INSERT INTO GPX_Indexado (lat, lon, ele, anio, mes, dia, hora, minuto, segundo): %1 filas")
            .arg(rowsInBlock_));
    log(QStringLiteral("GPX - Escribiendo Bloque de Datos SqLite3 Final..."));
    if (!index_.commit()) {
        fail(Failure::RowsNotWritten);
        return;
    }
    phase_ = Phase::Matching;
}

void GpxAnalysis::matchSome(const QDeadlineTimer& deadline, QList<MatchResult>* found)
{
    const int count = int(photos_.size());
    do {
        if (nextPhoto_ >= count) {
            index_.close();
            phase_ = Phase::Done;
            return;
        }
        const PhotoToMatch& photo = photos_[nextPhoto_];
        if (photo.capture) {
            const std::optional<PointMatch> match = matchCapture(index_, *photo.capture, options_.tolerance);
            if (index_.failed()) {
                fail(Failure::LookupFailed);
                return;
            }
            if (match) {
                log(QStringLiteral("LATLON: ") + match->lat + QLatin1Char(' ') + match->lon);
                if (found)
                    found->append({photo.path, *match});
            }
        }
        ++nextPhoto_;
    } while (!deadline.hasExpired());
}

GpxAnalysis::Phase GpxAnalysis::step(const QDeadlineTimer& deadline, QList<MatchResult>* found)
{
    if (phase_ == Phase::Indexing)
        indexSome(deadline);
    else if (phase_ == Phase::Matching)
        matchSome(deadline, found);
    return phase_;
}

QList<MatchResult> GpxAnalysis::runToEnd()
{
    QList<MatchResult> found;
    if (phase_ == Phase::Idle && !start())
        return found;
    while (phase_ == Phase::Indexing || phase_ == Phase::Matching)
        step(QDeadlineTimer(QDeadlineTimer::Forever), &found);
    return found;
}

void GpxAnalysis::cancel()
{
    if (phase_ == Phase::Indexing)
        index_.commit(); // rows already written stay
    index_.close();
    if (phase_ == Phase::Indexing || phase_ == Phase::Matching)
        phase_ = Phase::Done;
}

} // namespace gpx
