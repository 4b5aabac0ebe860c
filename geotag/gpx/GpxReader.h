#pragma once
// Reads a GPX file (GPS Exchange Format 1.0 or 1.1) into its tracks and
// their points, every track and every segment in file order. A point keeps
// its texts as the file has them (latitude, longitude, elevation, time) and
// its time as seconds of the clock it is written in (GpxTime.h). Only a
// point's own <time> counts, never one inside an extension. A point whose
// latitude or longitude is not a plain decimal number on Earth ("NaN",
// "inf", "40,5", "0x28", 91) is left out and counted: no photo may get a
// position that cannot be written. A file that declares a document type
// (the door to entity expansion) is refused at once, as is anything that
// is not XML. A file may be in any encoding that Qt decodes.
#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace gpx {

struct TrackPoint {
    QString lat;  // "40.4168", as in the file
    QString lon;
    QString ele;  // metres; empty when the point has none
    QString time; // "2018-03-14T10:22:33Z"; empty when the point has none
    std::optional<qint64> seconds; // the time as written (GpxTime.h); nothing when unreadable
};

} // namespace gpx
// Moved as bytes when a list of a million points grows.
Q_DECLARE_TYPEINFO(gpx::TrackPoint, Q_RELOCATABLE_TYPE);
namespace gpx {

struct Track {
    QString name;
    QString desc;
    int firstPoint = 0; // index into GpxData::points
    int pointCount = 0;
};

// The five attributes of the root element that the GPX window shows;
// nothing where the element does not carry one.
struct RootAttributes {
    std::optional<QString> version;
    std::optional<QString> creator;
    std::optional<QString> xmlnsXsi;
    std::optional<QString> xmlns;
    std::optional<QString> schemaLocation;
};

// Why a track could not be read, for the user's own language.
enum class GpxProblem { None, Missing, NotPlainFile, TooLarge, Unreadable, DocumentType, NotGpxXml };

struct GpxData {
    bool ok = false;
    QString error;          // why the file could not be read (English, for the log)
    GpxProblem problem = GpxProblem::None;
    qint64 errorLine = 0;   // where the XML went wrong (NotGpxXml)
    bool hasGpxRoot = false; // the document element is <gpx>
    RootAttributes root;
    QList<Track> tracks;
    QList<TrackPoint> points; // all tracks' points, track after track, in file order
    int refusedPoints = 0;    // points left out for their coordinates
    QString firstRefused;     // "lat lon" of the first of them, as the file has it
};

GpxData readGpxFile(const QString& path);
GpxData readGpxBytes(const QByteArray& bytes);

// A latitude (limit 90) or longitude (limit 180) text as GPX writes it: an
// optional sign, digits and "." as the decimal point, within the limit.
// Nothing for anything else: no exponent, comma, hexadecimal, NaN or infinity.
std::optional<double> coordinateOf(QStringView text, double limit);

// The whole metres of an elevation text (cut at its last ".", as the profile
// shows it: "652.42" gives 652, "-3.5" gives -3); nothing when it reads as no number.
std::optional<int> wholeMetres(const QString& elevation);

} // namespace gpx
