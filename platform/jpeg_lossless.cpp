#include "platform/jpeg_lossless.h"

#include "platform/atomic_file.h"
#include "platform/exif_orientation.h"
#include "platform/jpeg_codec.h"
#include "platform/jpeg_compress.h"
#include "platform/jpeg_quality.h"
#include "platform/jpeg_segments.h"
#include "platform/turbojpeg_support.h"

#include <QFile>
#include <QImage>
#include <QSysInfo>
#include <QTransform>

#include <turbojpeg.h>

#include <optional>
#include <vector>

namespace plat {
namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

uchar byteAt(const QByteArray& d, qsizetype i)
{
    return static_cast<uchar>(d[i]);
}

// --- JPEG header segments -------------------------------------------------

struct Segment {
    uchar marker;
    qsizetype payload; // offset of the data after the two length bytes
    qsizetype length;  // bytes of data
};

// The marker segments before the first scan; empty when the data is no JPEG.
std::vector<Segment> headerSegments(const QByteArray& d)
{
    std::vector<Segment> segments;
    for (const JpegSegment& s : jpegHeaderSegments(reinterpret_cast<const uchar*>(d.constData()), std::size_t(d.size())))
        segments.push_back({s.marker, qsizetype(s.payload), qsizetype(s.length)});
    return segments;
}

bool payloadStartsWith(const QByteArray& d, const Segment& s, const char* prefix, qsizetype prefixLength)
{
    return s.length >= prefixLength && d.mid(s.payload, prefixLength) == QByteArray(prefix, prefixLength);
}

// --- EXIF (TIFF structure inside APP1) ------------------------------------

constexpr quint16 kTagOrientation = 0x0112;
constexpr quint16 kTagThumbOffset = 0x0201;
constexpr quint16 kTagThumbLength = 0x0202;
constexpr quint16 kTagExifIfd = 0x8769;
constexpr quint16 kTagPixelXDimension = 0xA002;
constexpr quint16 kTagPixelYDimension = 0xA003;
constexpr quint16 kTypeShort = 3;
constexpr quint16 kTypeLong = 4;

// Bounds-checked reads and writes of a TIFF block that lives inside the JPEG data.
class TiffBlock {
public:
    TiffBlock(QByteArray& data, qsizetype start, qsizetype length)
        : data_(data), start_(start), length_(length)
    {
        if (length_ >= 8) {
            const char a = char(byteAt(data_, start_)), b = char(byteAt(data_, start_ + 1));
            bigEndian_ = (a == 'M' && b == 'M');
            valid_ = (a == b && (a == 'M' || a == 'I')) && u16(2).value_or(0) == 42;
        }
    }
    bool valid() const { return valid_; }
    qsizetype absolute(qsizetype offset) const { return start_ + offset; }

    std::optional<quint32> u16(qsizetype offset) const
    {
        if (offset < 0 || offset + 2 > length_)
            return std::nullopt;
        const uchar b0 = byteAt(data_, start_ + offset), b1 = byteAt(data_, start_ + offset + 1);
        return bigEndian_ ? (b0 << 8 | b1) : (b1 << 8 | b0);
    }
    std::optional<quint32> u32(qsizetype offset) const
    {
        const auto hi = u16(bigEndian_ ? offset : offset + 2);
        const auto lo = u16(bigEndian_ ? offset + 2 : offset);
        if (!hi || !lo)
            return std::nullopt;
        return (*hi << 16) | *lo;
    }
    void put16(qsizetype offset, quint16 v)
    {
        data_[start_ + offset + (bigEndian_ ? 0 : 1)] = char(v >> 8);
        data_[start_ + offset + (bigEndian_ ? 1 : 0)] = char(v & 0xFF);
    }
    void put32(qsizetype offset, quint32 v)
    {
        put16(offset + (bigEndian_ ? 0 : 2), quint16(v >> 16));
        put16(offset + (bigEndian_ ? 2 : 0), quint16(v & 0xFFFF));
    }

    struct Entry {
        quint16 type;
        quint32 count;
        qsizetype value; // offset of the 4-byte value field
    };
    // The entries of the IFD at offset, and the offset of the next IFD (0 = none).
    bool readIfd(qsizetype offset, std::vector<std::pair<quint16, Entry>>* entries, quint32* next) const
    {
        const auto count = u16(offset);
        if (!count || offset + 2 + qsizetype(*count) * 12 + 4 > length_)
            return false;
        for (quint32 i = 0; i < *count; ++i) {
            const qsizetype e = offset + 2 + qsizetype(i) * 12;
            entries->push_back({quint16(*u16(e)), {quint16(*u16(e + 2)), *u32(e + 4), e + 8}});
        }
        *next = *u32(offset + 2 + qsizetype(*count) * 12);
        return true;
    }

private:
    QByteArray& data_;
    qsizetype start_;
    qsizetype length_;
    bool bigEndian_ = false;
    bool valid_ = false;
};

// Where the orientation and the embedded thumbnail sit in the EXIF block.
struct ExifSpots {
    qsizetype orientationField = -1;      // TIFF offset of IFD0's SHORT value
    qsizetype thumbOrientationField = -1; // the same in IFD1
    qsizetype thumbStart = -1;            // TIFF offsets
    qsizetype thumbLength = 0;
    qsizetype thumbLengthField = -1;
    quint16 thumbLengthType = 0;
    qsizetype pixelXField = -1; // the photo's size as the EXIF sub-IFD states it
    quint16 pixelXType = 0;
    qsizetype pixelYField = -1;
    quint16 pixelYType = 0;
};

std::optional<Segment> exifSegment(const QByteArray& d)
{
    for (const Segment& s : headerSegments(d))
        if (s.marker == 0xE1 && payloadStartsWith(d, s, "Exif\0\0", 6))
            return s;
    return std::nullopt;
}

ExifSpots findExifSpots(const TiffBlock& tiff)
{
    ExifSpots spots;
    std::vector<std::pair<quint16, TiffBlock::Entry>> ifd0, ifd1;
    quint32 next = 0;
    const auto ifd0Offset = tiff.u32(4);
    if (!ifd0Offset || !tiff.readIfd(*ifd0Offset, &ifd0, &next))
        return spots;
    std::optional<quint32> exifIfd;
    for (const auto& [tag, e] : ifd0) {
        if (tag == kTagOrientation && e.type == kTypeShort && e.count >= 1)
            spots.orientationField = e.value;
        if (tag == kTagExifIfd && e.type == kTypeLong && e.count == 1)
            exifIfd = tiff.u32(e.value);
    }
    std::vector<std::pair<quint16, TiffBlock::Entry>> sub;
    quint32 ignoredNext = 0;
    if (exifIfd && tiff.readIfd(*exifIfd, &sub, &ignoredNext)) {
        for (const auto& [tag, e] : sub) {
            if (e.count != 1 || (e.type != kTypeShort && e.type != kTypeLong))
                continue;
            if (tag == kTagPixelXDimension) {
                spots.pixelXField = e.value;
                spots.pixelXType = e.type;
            } else if (tag == kTagPixelYDimension) {
                spots.pixelYField = e.value;
                spots.pixelYType = e.type;
            }
        }
    }
    if (next == 0 || !tiff.readIfd(next, &ifd1, &next))
        return spots;
    std::optional<quint32> start, length;
    for (const auto& [tag, e] : ifd1) {
        const auto value = [&]() -> std::optional<quint32> {
            if (e.count != 1)
                return std::nullopt;
            if (e.type == kTypeLong)
                return tiff.u32(e.value);
            if (e.type == kTypeShort)
                return tiff.u16(e.value);
            return std::nullopt;
        };
        if (tag == kTagOrientation && e.type == kTypeShort && e.count >= 1)
            spots.thumbOrientationField = e.value;
        if (tag == kTagThumbOffset)
            start = value();
        if (tag == kTagThumbLength) {
            length = value();
            spots.thumbLengthField = e.value;
            spots.thumbLengthType = e.type;
        }
    }
    if (start && length && *length > 0 && tiff.u16(qsizetype(*start) + qsizetype(*length) - 2)) {
        spots.thumbStart = *start;
        spots.thumbLength = *length;
    }
    return spots;
}

// --- XMP ------------------------------------------------------------------

// Sets every single-digit tiff:Orientation of the XMP packet to 1, in place.
void resetXmpOrientation(QByteArray& d)
{
    static const char xmpId[] = "http://ns.adobe.com/xap/1.0/";
    static const QByteArray key("tiff:Orientation");
    for (const Segment& s : headerSegments(d)) {
        if (s.marker != 0xE1 || !payloadStartsWith(d, s, xmpId, sizeof xmpId))
            continue;
        const qsizetype end = s.payload + s.length;
        for (qsizetype at = d.indexOf(key, s.payload); at >= 0 && at < end; at = d.indexOf(key, at + 1)) {
            qsizetype p = at + key.size();
            auto skipBlanks = [&] {
                while (p < end && (d[p] == ' ' || d[p] == '\t' || d[p] == '\r' || d[p] == '\n'))
                    ++p;
            };
            skipBlanks();
            if (p < end && d[p] == '=') { // attribute form
                ++p;
                skipBlanks();
                if (p < end && (d[p] == '"' || d[p] == '\''))
                    ++p;
                else
                    continue;
            } else if (p < end && d[p] == '>') { // element form
                ++p;
            } else {
                continue;
            }
            if (p + 1 < end && d[p] >= '1' && d[p] <= '8' && !(d[p + 1] >= '0' && d[p + 1] <= '9'))
                d[p] = '1';
        }
    }
}

// --- Lossless transform ---------------------------------------------------

// How the stored pixels are turned to be shown: `turns` clockwise quarter
// turns applied after an optional left-right mirror.
struct Placement {
    int turns;
    bool mirrored;
};

Placement placementOfOrientation(int orientation)
{
    switch (orientation) {
    case 2: return {0, true};
    case 3: return {2, false};
    case 4: return {2, true};
    case 5: return {3, true}; // transpose
    case 6: return {1, false};
    case 7: return {1, true}; // transverse
    case 8: return {3, false};
    default: return {0, false};
    }
}

int transformOp(const Placement& p)
{
    static const int plain[4] = {TJXOP_NONE, TJXOP_ROT90, TJXOP_ROT180, TJXOP_ROT270};
    static const int mirrored[4] = {TJXOP_HFLIP, TJXOP_TRANSVERSE, TJXOP_VFLIP, TJXOP_TRANSPOSE};
    return p.mirrored ? mirrored[p.turns] : plain[p.turns];
}

// `options` TJXOPT_PERFECT (fail rather than lose an edge) or TJXOPT_TRIM;
// markers are copied either way (no COPYNONE).
bool losslessTransform(const QByteArray& in, int op, int options, QByteArray* out, QString* error)
{
    tjhandle handle = tjInitTransform();
    if (!handle) {
        setError(error, QStringLiteral("cannot start the JPEG transformer"));
        return false;
    }
    tjtransform xform{};
    xform.op = op;
    xform.options = options;
    unsigned char* dst = nullptr;
    unsigned long dstSize = 0;
    const int rc = tjTransform(handle, reinterpret_cast<const unsigned char*>(in.constData()),
                               static_cast<unsigned long>(in.size()), 1, &dst, &dstSize, &xform, 0);
    // Warnings count as failure too: a damaged photo is not rewritten.
    const bool ok = rc == 0 && dst && dstSize > 0;
    if (ok)
        *out = QByteArray(reinterpret_cast<const char*>(dst), qsizetype(dstSize));
    else
        setError(error, QStringLiteral("lossless JPEG transform failed: %1")
                            .arg(QString::fromLocal8Bit(tjGetErrorStr2(handle))));
    tjFree(dst);
    tjDestroy(handle);
    return ok;
}

void putNumber(TiffBlock& tiff, qsizetype field, quint16 type, quint32 value)
{
    if (field < 0)
        return;
    if (type == kTypeLong)
        tiff.put32(field, value);
    else if (value <= 0xFFFF)
        tiff.put16(field, quint16(value));
}

// tjTransform writes a JFIF header into every output; an EXIF thumbnail has
// no room for one it did not have.
QByteArray withoutAddedJfif(const QByteArray& original, QByteArray transformed)
{
    auto jfifSegment = [](const QByteArray& d) -> std::optional<Segment> {
        const auto segs = headerSegments(d);
        if (!segs.empty() && segs.front().marker == 0xE0 && segs.front().payload == 6)
            return segs.front();
        return std::nullopt;
    };
    if (jfifSegment(original))
        return transformed;
    if (const auto s = jfifSegment(transformed))
        transformed.remove(2, s->length + 4);
    return transformed;
}

// Turns the EXIF thumbnail the same way, in place; left as it is when the
// turned one would not fit in the room the old one had.
void turnThumbnail(QByteArray& d, TiffBlock& tiff, const ExifSpots& spots, int op)
{
    if (spots.thumbStart < 0 || spots.thumbLengthField < 0)
        return;
    const qsizetype start = tiff.absolute(spots.thumbStart);
    const QByteArray thumb = d.mid(start, spots.thumbLength);
    QByteArray turned;
    // A preview: a few edge pixels trimmed off it show nowhere.
    if (headerSegments(thumb).empty() || !losslessTransform(thumb, op, TJXOPT_TRIM, &turned, nullptr))
        return;
    turned = withoutAddedJfif(thumb, turned);
    const qsizetype turnedSize = turned.size();
    if (turnedSize > thumb.size() || (spots.thumbLengthType == kTypeShort && turnedSize > 0xFFFF))
        return;
    turned.append(QByteArray(thumb.size() - turnedSize, '\0'));
    d.replace(start, turned.size(), turned);
    if (spots.thumbLengthType == kTypeLong)
        tiff.put32(spots.thumbLengthField, quint32(turnedSize));
    else
        tiff.put16(spots.thumbLengthField, quint16(turnedSize));
    if (spots.thumbOrientationField >= 0)
        tiff.put16(spots.thumbOrientationField, 1);
}

// --- Turning by encoding again -------------------------------------------

struct Header {
    QSize size;
    int subsamp = -1;
    int colorspace = -1;
};

// Through the thread's decompressor and readJpegHeader, which gives the thread
// a new decompressor when libjpeg-turbo stops inside a header: a damaged photo
// refused here must not spoil the next photo read on this thread.
std::optional<Header> readHeader(const QByteArray& jpeg)
{
    const std::optional<JpegHeader> header =
        readJpegHeader(reinterpret_cast<const unsigned char*>(jpeg.constData()), std::size_t(jpeg.size()));
    if (!header)
        return std::nullopt;
    return Header{QSize(header->width, header->height), header->subsampling, header->colourSpace};
}

// Whether the transform keeps every pixel: blocks move whole, and the edges a
// transform carries to the top or the left must be made of whole MCUs (the
// same rule as libjpeg's perfect transform).
bool isPerfect(const Header& h, int op)
{
    if (h.subsamp < 0 || h.subsamp >= TJ_NUMSAMP)
        return false;
    const bool wholeAcross = h.size.width() % tjMCUWidth[h.subsamp] == 0;
    const bool wholeDown = h.size.height() % tjMCUHeight[h.subsamp] == 0;
    switch (op) {
    case TJXOP_NONE:
    case TJXOP_TRANSPOSE: return true;
    case TJXOP_HFLIP:
    case TJXOP_ROT270: return wholeAcross;
    case TJXOP_VFLIP:
    case TJXOP_ROT90: return wholeDown;
    default: return wholeAcross && wholeDown; // ROT180, TRANSVERSE
    }
}

// Luma samples per chroma sample, across and down, of a sampling.
QSize samplingFactors(int subsamp)
{
    switch (subsamp) {
    case TJSAMP_444: return {1, 1};
    case TJSAMP_422: return {2, 1};
    case TJSAMP_440: return {1, 2};
    case TJSAMP_411: return {2, 1}; // the encoder goes to 2; the closest it offers
    default: return {2, 2};
    }
}

bool isProgressive(const QByteArray& jpeg)
{
    for (const Segment& s : headerSegments(jpeg))
        if (s.marker == 0xC2)
            return true;
    return false;
}

// The source's metadata segments (APPn and comments) in front of the freshly
// encoded picture, in place of what the encoder wrote there. Left out: the
// Adobe marker (it tells how the old data was coded) and the MPF index (the
// pictures it points to are not carried).
QByteArray withSourceSegments(const QByteArray& source, const QByteArray& encoded)
{
    QByteArray out = encoded.left(2); // SOI
    for (const Segment& s : headerSegments(source)) {
        const bool app = s.marker >= 0xE0 && s.marker <= 0xEF;
        if (!app && s.marker != 0xFE)
            continue;
        if ((s.marker == 0xEE && payloadStartsWith(source, s, "Adobe", 5))
            || (s.marker == 0xE2 && payloadStartsWith(source, s, "MPF\0", 4)))
            continue;
        out += source.mid(s.payload - 4, s.length + 4);
    }
    // The encoder's own: its JFIF header (a source without one stays without), then everything from its tables on.
    const std::vector<Segment> own = headerSegments(encoded);
    qsizetype from = 2;
    if (!own.empty() && own.front().marker == 0xE0)
        from = own.front().payload + own.front().length;
    return out + encoded.mid(from);
}

// For a picture whose size no lossless transform keeps whole: decoded, turned
// and encoded again at its own quality, colour sampling (turned with it) and
// coding; its metadata segments carried over. Damaged data is refused, as the
// lossless way refuses it.
bool turnByEncodingAgain(const QByteArray& jpeg, const Header& h, const Placement& placement, QByteArray* out,
                         QString* error)
{
    if (h.colorspace == TJCS_CMYK || h.colorspace == TJCS_YCCK) {
        setError(error, QStringLiteral("a CMYK photo of this size cannot be turned without losing an edge"));
        return false;
    }
    if (qint64(h.size.width()) * h.size.height() > kMaxJpegPixels) {
        setError(error, QStringLiteral("the photo is too large to be turned"));
        return false;
    }
    QImage image(h.size, QImage::Format_RGB32);
    if (image.isNull()) {
        setError(error, QStringLiteral("not enough memory to turn the photo"));
        return false;
    }
    tjhandle tj = threadDecompressor();
    // Chroma repeated, not interpolated: where blocks stay aligned, encoding
    // again at the same sampling averages back exactly the stored chroma.
    if (tjDecompress2(tj, reinterpret_cast<unsigned char*>(const_cast<char*>(jpeg.constData())),
                      static_cast<unsigned long>(jpeg.size()), image.bits(), h.size.width(), int(image.bytesPerLine()),
                      h.size.height(), rgb32PixelFormat(), TJFLAG_FASTUPSAMPLE)
        != 0) {
        setError(error, QStringLiteral("the photo cannot be decoded: %1").arg(QString::fromLocal8Bit(tjGetErrorStr2(tj))));
        return false;
    }
    if (placement.mirrored)
        image = image.mirrored(true, false);
    if (placement.turns != 0)
        image = image.transformed(QTransform().rotate(90.0 * placement.turns));

    const bool grey = h.subsamp == TJSAMP_GRAY || h.colorspace == TJCS_GRAY;
    if (grey)
        image.convertTo(QImage::Format_Grayscale8);
    QSize factors = samplingFactors(h.subsamp);
    if (placement.turns % 2 != 0)
        factors.transpose();
    jpeg_compress::Input input;
    input.width = image.width();
    input.height = image.height();
    input.kind = grey ? jpeg_compress::Input::Kind::Grey
                      : (QSysInfo::ByteOrder == QSysInfo::LittleEndian ? jpeg_compress::Input::Kind::Bgrx
                                                                        : jpeg_compress::Input::Kind::Xrgb);
    input.hSub = factors.width();
    input.vSub = factors.height();
    input.base[0] = image.constBits();
    input.stride[0] = int(image.bytesPerLine());
    const QByteArray encoded =
        jpeg_compress::compress(input, estimateJpegQuality(jpeg).value_or(95), isProgressive(jpeg), error);
    if (encoded.isEmpty())
        return false;
    *out = withSourceSegments(jpeg, encoded);
    return true;
}

} // namespace

bool rotateJpegDataLossless(const QByteArray& jpeg, int quarterTurnsClockwise, QByteArray* out, QString* error)
{
    if (jpeg.size() < 4 || byteAt(jpeg, 0) != 0xFF || byteAt(jpeg, 1) != 0xD8) {
        setError(error, QStringLiteral("not a JPEG image"));
        return false;
    }
    const int turns = ((quarterTurnsClockwise % 4) + 4) % 4;
    if (turns == 0) {
        *out = jpeg;
        return true;
    }
    Placement placement = placementOfOrientation(
        exifOrientationFromBytes(reinterpret_cast<const uchar*>(jpeg.constData()), std::size_t(jpeg.size())));
    placement.turns = (placement.turns + turns) % 4;
    const int op = transformOp(placement);

    QByteArray result;
    const std::optional<Header> header = readHeader(jpeg);
    if (!header || isPerfect(*header, op)) {
        if (!losslessTransform(jpeg, op, TJXOPT_PERFECT, &result, error))
            return false;
    } else if (!turnByEncodingAgain(jpeg, *header, placement, &result, error)) {
        return false;
    }

    if (const auto seg = exifSegment(result)) {
        TiffBlock tiff(result, seg->payload + 6, seg->length - 6);
        if (tiff.valid()) {
            const ExifSpots spots = findExifSpots(tiff);
            if (spots.orientationField >= 0)
                tiff.put16(spots.orientationField, 1);
            if (const QSize size = jpegPictureSize(result); size.isValid()) {
                putNumber(tiff, spots.pixelXField, spots.pixelXType, quint32(size.width()));
                putNumber(tiff, spots.pixelYField, spots.pixelYType, quint32(size.height()));
            }
            turnThumbnail(result, tiff, spots, op);
        }
    }
    resetXmpOrientation(result);
    *out = result;
    return true;
}

bool rotateJpegLossless(const QString& path, int quarterTurnsClockwise, QString* error)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot read %1: %2").arg(path, in.errorString()));
        return false;
    }
    const QByteArray original = in.readAll();
    in.close();
    if (original.size() < 3 || byteAt(original, 0) != 0xFF || byteAt(original, 1) != 0xD8) {
        setError(error, QStringLiteral("%1 is not a JPEG file").arg(path));
        return false;
    }
    if (((quarterTurnsClockwise % 4) + 4) % 4 == 0)
        return true;
    QByteArray turned;
    if (!rotateJpegDataLossless(original, quarterTurnsClockwise, &turned, error))
        return false;
    return replaceFileAtomically(path, turned, error);
}

} // namespace plat
