#include "geotag/gpx/GpxReader.h"

#include "geotag/gpx/GpxTime.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>

namespace gpx {
namespace {

// Namespaces of GPX 1.0 and 1.1; files without a namespace are read the same way.
bool isGpxNamespace(QStringView uri)
{
    return uri.isEmpty() || uri == QLatin1String("http://www.topografix.com/GPX/1/1")
        || uri == QLatin1String("http://www.topografix.com/GPX/1/0");
}

bool isGpx(const QXmlStreamReader& xml, const char* name)
{
    return xml.name() == QLatin1String(name) && isGpxNamespace(xml.namespaceUri());
}

class Reader {
public:
    explicit Reader(QXmlStreamReader& xml)
        : xml_(xml)
    {
    }

    GpxData read()
    {
        while (!xml_.atEnd()) {
            const auto token = xml_.readNext();
            if (token == QXmlStreamReader::DTD) {
                // GPX has no document type; a declaration is where entity
                // bombs and outside entities live, so none is read.
                return failure(QStringLiteral("the file declares a document type, which GPX files never do"));
            }
            if (token == QXmlStreamReader::StartElement) {
                if (isGpx(xml_, "gpx")) {
                    data_.hasGpxRoot = true;
                    readRootAttributes();
                    readGpx();
                } else {
                    xml_.skipCurrentElement();
                }
            }
        }
        if (xml_.hasError())
            return failure(QStringLiteral("%1 (line %2, column %3)")
                               .arg(xml_.errorString())
                               .arg(xml_.lineNumber())
                               .arg(xml_.columnNumber()));
        data_.ok = true;
        return std::move(data_);
    }

private:
    GpxData failure(const QString& why)
    {
        GpxData failed;
        failed.error = why;
        return failed;
    }

    void readRootAttributes()
    {
        const QXmlStreamAttributes attributes = xml_.attributes();
        if (attributes.hasAttribute(QStringLiteral("version")))
            data_.root.version = attributes.value(QStringLiteral("version")).toString();
        if (attributes.hasAttribute(QStringLiteral("creator")))
            data_.root.creator = attributes.value(QStringLiteral("creator")).toString();
        for (const QXmlStreamNamespaceDeclaration& ns : xml_.namespaceDeclarations()) {
            if (ns.prefix().isEmpty())
                data_.root.xmlns = ns.namespaceUri().toString();
            else if (ns.prefix() == QLatin1String("xsi"))
                data_.root.xmlnsXsi = ns.namespaceUri().toString();
        }
        for (const QXmlStreamAttribute& a : attributes)
            if (a.qualifiedName() == QLatin1String("xsi:schemaLocation"))
                data_.root.schemaLocation = a.value().toString();
    }

    // Inside <gpx>: tracks; waypoints, routes and metadata are passed over.
    void readGpx()
    {
        while (xml_.readNextStartElement()) {
            if (isGpx(xml_, "trk"))
                readTrack();
            else
                xml_.skipCurrentElement();
        }
    }

    void readTrack()
    {
        Track track;
        track.firstPoint = int(data_.points.size());
        while (xml_.readNextStartElement()) {
            if (isGpx(xml_, "name"))
                track.name = xml_.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            else if (isGpx(xml_, "desc"))
                track.desc = xml_.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            else if (isGpx(xml_, "trkseg"))
                readSegment();
            else
                xml_.skipCurrentElement();
        }
        track.pointCount = int(data_.points.size()) - track.firstPoint;
        data_.tracks.append(track);
    }

    void readSegment()
    {
        while (xml_.readNextStartElement()) {
            if (isGpx(xml_, "trkpt"))
                readPoint();
            else
                xml_.skipCurrentElement();
        }
    }

    void readPoint()
    {
        TrackPoint point;
        const QXmlStreamAttributes attributes = xml_.attributes();
        point.lat = attributes.value(QStringLiteral("lat")).trimmed().toString();
        point.lon = attributes.value(QStringLiteral("lon")).trimmed().toString();
        // Only the point's own children: an extension's <time> or <ele> is
        // inside an element of another name and is skipped with it.
        while (xml_.readNextStartElement()) {
            if (isGpx(xml_, "ele"))
                point.ele = xml_.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            else if (isGpx(xml_, "time"))
                point.time = xml_.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            else
                xml_.skipCurrentElement();
        }
        if (!coordinateOf(point.lat, 90) || !coordinateOf(point.lon, 180)) {
            if (data_.refusedPoints++ == 0)
                data_.firstRefused = point.lat + QLatin1Char(' ') + point.lon;
            return;
        }
        point.seconds = parseGpxTime(point.time);
        data_.points.append(std::move(point));
    }

    QXmlStreamReader& xml_;
    GpxData data_;
};

} // namespace

GpxData readGpxBytes(const QByteArray& bytes)
{
    QXmlStreamReader xml(bytes);
    // Internal entities are never declared by GPX; the limit is a second
    // guard should a declaration slip through.
    xml.setEntityExpansionLimit(64);
    return Reader(xml).read();
}

GpxData readGpxFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        GpxData failed;
        failed.error = file.errorString();
        return failed;
    }
    return readGpxBytes(file.readAll());
}

std::optional<double> coordinateOf(QStringView text, double limit)
{
    // xsd:decimal, the type of GPX coordinates.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::abs(value) > limit)
        return std::nullopt;
    return value;
}

std::optional<int> wholeMetres(const QString& elevation)
{
    QString whole = elevation.trimmed();
    const qsizetype dot = whole.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        whole.truncate(dot);
    // ".5" and "-.5" are whole metres 0.
    if (dot >= 0 && (whole.isEmpty() || whole == QLatin1String("-") || whole == QLatin1String("+")))
        return 0;
    bool ok = false;
    const int metres = whole.toInt(&ok);
    return ok ? std::optional<int>(metres) : std::nullopt;
}

} // namespace gpx
