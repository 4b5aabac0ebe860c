#include "geotag/gpx/GpxReader.h"

#include "geotag/gpx/GpxTime.h"

#include <QFile>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace gpx {
namespace {

// Expat reports a name in a namespace as "URI|local" (local names never hold "|").
constexpr char kNamespaceSeparator = '|';
constexpr std::string_view kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";

struct XmlName {
    std::string_view uri; // empty outside any namespace
    std::string_view local;
};

XmlName splitName(const char* name)
{
    const std::string_view whole(name);
    const size_t bar = whole.rfind(kNamespaceSeparator);
    if (bar == std::string_view::npos)
        return {{}, whole};
    return {whole.substr(0, bar), whole.substr(bar + 1)};
}

// Namespaces of GPX 1.0 and 1.1; files without a namespace are read the same way.
bool isGpxNamespace(std::string_view uri)
{
    return uri.empty() || uri == "http://www.topografix.com/GPX/1/1" || uri == "http://www.topografix.com/GPX/1/0";
}

bool isGpx(const XmlName& name, std::string_view local) { return name.local == local && isGpxNamespace(name.uri); }

QString textOf(const char* utf8) { return QString::fromUtf8(utf8); }

// Reads a whole document with expat, a streaming parser several times faster
// than Qt's on large tracks: every element and text comes to the handlers
// below as UTF-8 in expat's own buffers, and only the texts kept become QStrings.
class Reader {
public:
    // `encoding` overrides the document's declaration (nullptr: follow it).
    explicit Reader(const char* encoding)
        : parser_(XML_ParserCreateNS(encoding, kNamespaceSeparator))
    {
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &Reader::onStart, &Reader::onEnd);
        XML_SetCharacterDataHandler(parser_, &Reader::onText);
        XML_SetStartNamespaceDeclHandler(parser_, &Reader::onNamespace);
        XML_SetStartDoctypeDeclHandler(parser_, &Reader::onDoctype);
        XML_SetUnknownEncodingHandler(parser_, &Reader::onUnknownEncoding, this);
        // No external entity is ever loaded: expat reads none without a handler.
        XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
    }
    ~Reader() { XML_ParserFree(parser_); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    GpxData read(const QByteArray& bytes)
    {
        const char* at = bytes.constData();
        qsizetype left = bytes.size();
        do {
            const int chunk = int(std::min<qsizetype>(left, INT_MAX / 2));
            left -= chunk;
            if (XML_Parse(parser_, at, chunk, left == 0) != XML_STATUS_OK) {
                if (!refusal_.isEmpty())
                    return failure(refusal_);
                return failure(QStringLiteral("%1 (line %2, column %3)")
                                   .arg(textOf(XML_ErrorString(XML_GetErrorCode(parser_))))
                                   .arg(XML_GetCurrentLineNumber(parser_))
                                   .arg(XML_GetCurrentColumnNumber(parser_) + 1));
            }
            at += chunk;
        } while (left > 0);
        data_.ok = true;
        return std::move(data_);
    }

    // The encoding the document declared when expat does not know it ("windows-1252", "Shift_JIS").
    const QByteArray& unknownEncoding() const { return unknownEncoding_; }

private:
    // What an open element is to the reader; Skipped covers everything not read.
    enum class Kind { Skipped, Gpx, Track, Segment, Point, TrackText, TrackTextChild, Elevation, Time };

    static GpxData failure(const QString& why)
    {
        GpxData failed;
        failed.error = why;
        return failed;
    }

    Kind kindOf(const XmlName& name) const
    {
        if (open_.empty())
            return isGpx(name, "gpx") ? Kind::Gpx : Kind::Skipped;
        switch (open_.back()) {
        case Kind::Gpx: // tracks; waypoints, routes and metadata are passed over
            return isGpx(name, "trk") ? Kind::Track : Kind::Skipped;
        case Kind::Track:
            if (isGpx(name, "name") || isGpx(name, "desc"))
                return Kind::TrackText;
            return isGpx(name, "trkseg") ? Kind::Segment : Kind::Skipped;
        case Kind::Segment:
            return isGpx(name, "trkpt") ? Kind::Point : Kind::Skipped;
        case Kind::Point:
            // Only the point's own children: an extension's <time> or <ele>
            // is inside an element of another name and is skipped with it.
            if (isGpx(name, "ele"))
                return Kind::Elevation;
            return isGpx(name, "time") ? Kind::Time : Kind::Skipped;
        case Kind::TrackText:
        case Kind::TrackTextChild:
            return Kind::TrackTextChild; // a track's name keeps the text of its children
        default:
            return Kind::Skipped;
        }
    }

    void start(const char* elementName, const char** attributes)
    {
        const XmlName name = splitName(elementName);
        const Kind kind = kindOf(name);
        switch (kind) {
        case Kind::Gpx:
            data_.hasGpxRoot = true;
            readRootAttributes(attributes);
            break;
        case Kind::Track:
            track_ = Track();
            track_.firstPoint = int(data_.points.size());
            break;
        case Kind::Point:
            point_ = TrackPoint();
            for (const char** a = attributes; *a; a += 2) {
                if (!std::strcmp(a[0], "lat"))
                    point_.lat = textOf(a[1]).trimmed();
                else if (!std::strcmp(a[0], "lon"))
                    point_.lon = textOf(a[1]).trimmed();
            }
            break;
        case Kind::TrackText:
        case Kind::Elevation:
        case Kind::Time:
            text_.clear();
            break;
        default:
            break;
        }
        if (kind == Kind::TrackText)
            textIsName_ = name.local == "name";
        rootNamespaces_.clear();
        open_.push_back(kind);
    }

    void end()
    {
        const Kind kind = open_.back();
        open_.pop_back();
        switch (kind) {
        case Kind::TrackText:
            (textIsName_ ? track_.name : track_.desc) = keptText();
            break;
        case Kind::Elevation:
            point_.ele = keptText();
            break;
        case Kind::Time:
            point_.time = keptText();
            break;
        case Kind::Point:
            addPoint();
            break;
        case Kind::Track:
            track_.pointCount = int(data_.points.size()) - track_.firstPoint;
            data_.tracks.append(track_);
            break;
        default:
            break;
        }
    }

    QString keptText() const { return QString::fromUtf8(text_.data(), qsizetype(text_.size())).trimmed(); }

    void addPoint()
    {
        if (!coordinateOf(point_.lat, 90) || !coordinateOf(point_.lon, 180)) {
            if (data_.refusedPoints++ == 0)
                data_.firstRefused = point_.lat + QLatin1Char(' ') + point_.lon;
            return;
        }
        point_.seconds = parseGpxTime(point_.time);
        data_.points.append(std::move(point_));
    }

    void readRootAttributes(const char** attributes)
    {
        for (const auto& [prefix, uri] : rootNamespaces_) {
            if (prefix.isEmpty())
                data_.root.xmlns = uri;
            else if (prefix == QLatin1String("xsi"))
                data_.root.xmlnsXsi = uri;
        }
        for (const char** a = attributes; *a; a += 2) {
            const XmlName name = splitName(a[0]);
            if (name.uri.empty() && name.local == "version")
                data_.root.version = textOf(a[1]);
            else if (name.uri.empty() && name.local == "creator")
                data_.root.creator = textOf(a[1]);
            else if (name.uri == kXsiNamespace && name.local == "schemaLocation")
                data_.root.schemaLocation = textOf(a[1]);
        }
    }

    static void onStart(void* self, const char* name, const char** attributes)
    {
        static_cast<Reader*>(self)->start(name, attributes);
    }

    static void onEnd(void* self, const char*) { static_cast<Reader*>(self)->end(); }

    static void onText(void* self, const char* text, int length)
    {
        auto* reader = static_cast<Reader*>(self);
        switch (reader->open_.empty() ? Kind::Skipped : reader->open_.back()) {
        case Kind::TrackText:
        case Kind::TrackTextChild:
        case Kind::Elevation:
        case Kind::Time:
            reader->text_.append(text, size_t(length));
            break;
        default:
            break;
        }
    }

    // Declarations come just before the start of the element that makes them;
    // only the root's are kept (the GPX window shows "xmlns" and "xmlns:xsi").
    static void onNamespace(void* self, const char* prefix, const char* uri)
    {
        auto* reader = static_cast<Reader*>(self);
        if (reader->open_.empty())
            reader->rootNamespaces_.push_back({prefix ? textOf(prefix) : QString(), uri ? textOf(uri) : QString()});
    }

    static void onDoctype(void* self, const char*, const char*, const char*, int)
    {
        // GPX has no document type; a declaration is where entity bombs and
        // outside entities live, so the file is refused before any is read.
        auto* reader = static_cast<Reader*>(self);
        reader->refusal_ = QStringLiteral("the file declares a document type, which GPX files never do");
        XML_StopParser(reader->parser_, XML_FALSE);
    }

    static int onUnknownEncoding(void* self, const char* name, XML_Encoding*)
    {
        // Refused here; readGpxBytes() converts the document and reads it again.
        static_cast<Reader*>(self)->unknownEncoding_ = QByteArray(name);
        return XML_STATUS_ERROR;
    }

    XML_Parser parser_;
    GpxData data_;
    std::vector<Kind> open_; // the elements open at this point, outermost first
    std::string text_;       // UTF-8 text of the element being read
    bool textIsName_ = false;
    Track track_;
    TrackPoint point_;
    std::vector<std::pair<QString, QString>> rootNamespaces_; // prefix, URI
    QString refusal_;
    QByteArray unknownEncoding_;
};

} // namespace

GpxData readGpxBytes(const QByteArray& bytes)
{
    Reader reader(nullptr);
    GpxData data = reader.read(bytes);
    if (data.ok || reader.unknownEncoding().isEmpty())
        return data;
    // Expat knows UTF-8, UTF-16, ISO-8859-1 and ASCII; a document in another
    // encoding that Qt decodes ("windows-1252", "Shift_JIS") is read as UTF-8.
    // Stateless: a sequence cut off at the end is an error, not kept for more.
    QStringDecoder decoder(reader.unknownEncoding().constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return data; // refused with expat's reason
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        data.error = QStringLiteral("the file is not valid %1").arg(QString::fromLatin1(reader.unknownEncoding()));
        return data;
    }
    return Reader("UTF-8").read(text.toUtf8());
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

QString xmlParserVersion()
{
    const XML_Expat_Version v = XML_ExpatVersionInfo();
    return QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.micro);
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
