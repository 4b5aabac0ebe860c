#include "geotag/gpx/GpxReader.h"

#include "geotag/gpx/GpxTime.h"
#include "platform/regular_file.h"

#include <QVarLengthArray>
#include <QXmlStreamReader>

#include <charconv>
#include <cmath>
#include <cstring>

namespace gpx {
namespace {

// Element names are compared as UTF-16 views: Qt's own comparison with a
// Latin-1 text is a call per name, and a track has millions of them.
template <size_t N>
bool is(QStringView name, const char16_t (&wanted)[N])
{
    return size_t(name.size()) == N - 1 && std::memcmp(name.utf16(), wanted, (N - 1) * sizeof(char16_t)) == 0;
}

// Namespaces of GPX 1.0 and 1.1; files without a namespace are read the same way.
bool isGpxNamespace(QStringView uri)
{
    return uri.isEmpty() || is(uri, u"http://www.topografix.com/GPX/1/1") || is(uri, u"http://www.topografix.com/GPX/1/0");
}

template <size_t N>
bool isGpx(const QXmlStreamReader& xml, const char16_t (&name)[N])
{
    return is(xml.name(), name) && isGpxNamespace(xml.namespaceUri());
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
                return failure(GpxProblem::DocumentType,
                               QStringLiteral("the file declares a document type, which GPX files never do"));
            }
            if (token == QXmlStreamReader::StartElement) {
                if (isGpx(xml_, u"gpx")) {
                    data_.hasGpxRoot = true;
                    readRootAttributes();
                    readGpx();
                } else {
                    xml_.skipCurrentElement();
                }
            }
        }
        if (xml_.hasError())
            return failure(GpxProblem::NotGpxXml, QStringLiteral("%1 (line %2, column %3)")
                               .arg(xml_.errorString())
                               .arg(xml_.lineNumber())
                               .arg(xml_.columnNumber()));
        data_.ok = true;
        return std::move(data_);
    }

private:
    GpxData failure(GpxProblem problem, const QString& why)
    {
        GpxData failed;
        failed.error = why;
        failed.problem = problem;
        if (problem == GpxProblem::NotGpxXml)
            failed.errorLine = xml_.lineNumber();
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
            if (isGpx(xml_, u"trk"))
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
            if (isGpx(xml_, u"name"))
                track.name = xml_.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            else if (isGpx(xml_, u"desc"))
                track.desc = xml_.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            else if (isGpx(xml_, u"trkseg"))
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
            if (isGpx(xml_, u"trkpt"))
                readPoint();
            else
                xml_.skipCurrentElement();
        }
    }

    // The text of a leaf element such as <ele> or <time>, read from the
    // reader's own views: elements inside it are skipped with their text.
    QString readLeafText()
    {
        QString text;
        while (!xml_.atEnd()) {
            switch (xml_.readNext()) {
            case QXmlStreamReader::Characters:
            case QXmlStreamReader::EntityReference:
                if (text.isEmpty())
                    text = xml_.text().toString();
                else
                    text += xml_.text();
                break;
            case QXmlStreamReader::StartElement:
                xml_.skipCurrentElement();
                break;
            case QXmlStreamReader::EndElement:
                return std::move(text).trimmed();
            default:
                break;
            }
        }
        return text;
    }

    void readPoint()
    {
        TrackPoint point;
        {
            // Let go of the attributes before reading on: a copy still held
            // makes the reader copy its own list at the next element.
            const QXmlStreamAttributes attributes = xml_.attributes();
            for (const QXmlStreamAttribute& attribute : attributes) {
                if (!attribute.namespaceUri().isEmpty())
                    continue;
                if (is(attribute.name(), u"lat"))
                    point.lat = attribute.value().trimmed().toString();
                else if (is(attribute.name(), u"lon"))
                    point.lon = attribute.value().trimmed().toString();
            }
        }
        // Only the point's own children: an extension's <time> or <ele> is
        // inside an element of another name and is skipped with it.
        while (xml_.readNextStartElement()) {
            if (isGpx(xml_, u"ele"))
                point.ele = readLeafText();
            else if (isGpx(xml_, u"time"))
                point.time = readLeafText();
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
    // A track is read whole: a link to a pipe must not hold the reading
    // thread for ever, nor a sparse file of many gigabytes exhaust memory.
    const plat::FileBytes file = plat::readRegularFile(path);
    if (!file.ok()) {
        GpxData failed;
        switch (file.failure) {
        case plat::FileReadFailure::Missing:
            failed.problem = GpxProblem::Missing;
            failed.error = QStringLiteral("no such file");
            break;
        case plat::FileReadFailure::NotRegular:
            failed.problem = GpxProblem::NotPlainFile;
            failed.error = QStringLiteral("not a plain file");
            break;
        case plat::FileReadFailure::TooLarge:
            failed.problem = GpxProblem::TooLarge;
            failed.error = QStringLiteral("larger than 1 GB, far more than any track");
            break;
        case plat::FileReadFailure::Unreadable:
        case plat::FileReadFailure::None:
            failed.problem = GpxProblem::Unreadable;
            failed.error = QStringLiteral("the file cannot be read");
            break;
        }
        return failed;
    }
    return readGpxBytes(file.bytes);
}

std::optional<double> coordinateOf(QStringView text, double limit)
{
    // xsd:decimal, the type of GPX coordinates: an optional sign, then digits
    // with at most one "." and at least one digit. Checked by hand: this runs
    // twice for every point of a track that may hold a million.
    qsizetype at = 0;
    const bool plus = !text.isEmpty() && text[0] == QLatin1Char('+');
    if (plus || (!text.isEmpty() && text[0] == QLatin1Char('-')))
        ++at;
    QVarLengthArray<char, 32> ascii;
    ascii.reserve(text.size() + 1);
    bool digit = false;
    bool point = false;
    for (qsizetype i = at; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c == u'.' && !point)
            point = true;
        else
            return std::nullopt;
        ascii.append(char(c));
    }
    if (!digit)
        return std::nullopt;
    double value = 0;
    const char* end = ascii.data() + ascii.size();
    const std::from_chars_result read = std::from_chars(ascii.data(), end, value, std::chars_format::fixed);
    // Out of range (hundreds of digits) leaves the value unset: refused too.
    if (read.ec != std::errc() || read.ptr != end || !std::isfinite(value) || std::abs(value) > limit)
        return std::nullopt;
    return at && !plus ? -value : value;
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
