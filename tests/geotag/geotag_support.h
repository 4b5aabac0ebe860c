#pragma once
// Small builders shared by the geotagging tests: GPX texts, photos with a
// capture time, and a plain Exiv2 view of a photo's EXIF for checking what
// the program wrote.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace geotag_testing {

struct Pt {
    QString lat;
    QString lon;
    QString ele;
    QString time; // as in the file; empty: no <time>
};

// A GPX 1.1 document with one track per list, each list one segment.
QByteArray gpx11(const QList<QList<Pt>>& tracks);
// The same points as a GPX 1.0 document.
QByteArray gpx10(const QList<QList<Pt>>& tracks);

[[nodiscard]] bool writeFile(const QString& path, const QByteArray& bytes);

// A small JPEG with capture data; `dateTimeOriginal` "YYYY:MM:DD HH:MM:SS", empty for none.
[[nodiscard]] bool makeShot(const QString& path, const QString& dateTimeOriginal);
// A small JPEG without any EXIF.
[[nodiscard]] bool makePlainJpeg(const QString& path);

// Every EXIF tag outside the GPS group, as "key=value" (Exiv2's text form).
QStringList nonGpsExifOf(const QString& path);

} // namespace geotag_testing
