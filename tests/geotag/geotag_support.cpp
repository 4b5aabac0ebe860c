#include "tests/geotag/geotag_support.h"

#include "tests/platform/metadata_support.h"
#include "tests/support/photo_factory.h"

#include <QFile>


namespace geotag_testing {
namespace {

QByteArray gpxDocument(const QList<QList<Pt>>& tracks, const char* version, const char* ns)
{
    QByteArray out = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"") + version
        + "\" creator=\"Test\" xmlns=\"" + ns + "\">\n";
    int n = 0;
    for (const QList<Pt>& track : tracks) {
        out += "<trk><name>Track " + QByteArray::number(++n) + "</name><trkseg>\n";
        for (const Pt& p : track) {
            out += "<trkpt lat=\"" + p.lat.toUtf8() + "\" lon=\"" + p.lon.toUtf8() + "\">";
            if (!p.ele.isEmpty())
                out += "<ele>" + p.ele.toUtf8() + "</ele>";
            if (!p.time.isEmpty())
                out += "<time>" + p.time.toUtf8() + "</time>";
            out += "</trkpt>\n";
        }
        out += "</trkseg></trk>\n";
    }
    return out + "</gpx>\n";
}

} // namespace

QByteArray gpx11(const QList<QList<Pt>>& tracks)
{
    return gpxDocument(tracks, "1.1", "http://www.topografix.com/GPX/1/1");
}

QByteArray gpx10(const QList<QList<Pt>>& tracks)
{
    return gpxDocument(tracks, "1.0", "http://www.topografix.com/GPX/1/0");
}

bool writeFile(const QString& path, const QByteArray& bytes) { return testing_support::writeBytes(path, bytes); }

bool makeShot(const QString& path, const QString& dateTimeOriginal)
{
    testing_support::PhotoRecipe recipe;
    testing_support::CaptureRecipe capture;
    capture.dateTimeOriginal = dateTimeOriginal;
    recipe.capture = capture;
    return testing_support::makePhoto(path, recipe);
}

bool makePlainJpeg(const QString& path) { return testing_support::makePhoto(path, {}); }

QStringList nonGpsExifOf(const QString& path)
{
    QStringList tags;
    for (const QString& key : metadata_test::exifKeys(path))
        // The GPS tags and the offsets of the sub-directories, which move when GPS data comes or goes.
        if (!key.startsWith(QLatin1String("Exif.GPSInfo.")) && key != QLatin1String("Exif.Image.GPSTag")
            && key != QLatin1String("Exif.Image.ExifTag"))
            tags << key + QLatin1Char('=') + metadata_test::exifValue(path, key).value_or(QString());
    return tags;
}

} // namespace geotag_testing
