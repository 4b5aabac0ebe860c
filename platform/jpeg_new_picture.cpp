#include "platform/jpeg_new_picture.h"

#include "platform/jpeg_codec.h"
#include "platform/jpeg_mpf.h"
#include "platform/jpeg_quality.h"
#include "platform/jpeg_segments.h"
#include "platform/thumbgrid/jpeg_thumbnail.h"
#include "platform/turbojpeg_support.h"

#include <QSize>

#include <turbojpeg.h>

#include <algorithm>

namespace plat {
namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

const uchar* bytesOf(const QByteArray& d)
{
    return reinterpret_cast<const uchar*>(d.constData());
}

using Segment = JpegHeadSegment;

// The whole segment: its marker, its length and its data.
QByteArray segmentBytes(const QByteArray& d, const Segment& s)
{
    return d.mid(s.payload - 4, s.length + 4);
}

constexpr quint16 kTagImageWidth = 0x0100;
constexpr quint16 kTagImageLength = 0x0101;
constexpr quint16 kTagStripOffsets = 0x0111;
constexpr quint16 kTagOrientation = 0x0112;
constexpr quint16 kTagThumbOffset = 0x0201;
constexpr quint16 kTagThumbLength = 0x0202;
constexpr quint16 kTagPixelXDimension = 0xA002;
constexpr quint16 kTagPixelYDimension = 0xA003;
constexpr quint16 kTypeShort = 3;
constexpr quint16 kTypeLong = 4;
constexpr quint16 kTypeSlong = 9;

// The longest side of a new EXIF thumbnail when the old one gives none (the
// size EXIF asks for).
constexpr int kThumbnailSide = 160;

using Entry = TiffBlock::Entry;

// A size as EXIF stores it: one SHORT, LONG or SLONG (cameras write all three).
std::optional<Entry> sizeEntry(const std::optional<Entry>& e)
{
    if (e && e->count == 1 && (e->type == kTypeShort || e->type == kTypeLong || e->type == kTypeSlong))
        return e;
    return std::nullopt;
}

std::optional<Entry> orientationEntry(const std::optional<Entry>& e)
{
    if (e && e->type == kTypeShort && e->count >= 1)
        return e;
    return std::nullopt;
}

// The thumbnail in the room it has, padded with zeros; false when it is larger.
bool placeInRoom(QByteArray& d, TiffBlock& tiff, const ExifSpots& spots, const QByteArray& thumb)
{
    if (thumb.size() > spots.thumbLength)
        return false;
    d.replace(tiff.absolute(spots.thumbStart), thumb.size(), thumb);
    d.replace(tiff.absolute(spots.thumbStart) + thumb.size(), spots.thumbLength - thumb.size(),
              QByteArray(spots.thumbLength - thumb.size(), '\0'));
    tiff.putNumber(*spots.thumbLengthEntry, quint32(thumb.size()));
    return true;
}

// A thumbnail that ends the EXIF block (cameras put it last) may grow: the
// APP1 segment grows with it and nothing inside the block moves. Zeros after
// it are room only when no IFD or value lies there (an all-zero value would
// be overwritten).
bool placeAtTheEnd(QByteArray& d, const SegmentSpan& app1, TiffBlock& tiff, const ExifSpots& spots,
                   const QByteArray& thumb)
{
    if (spots.usedEnd > spots.thumbStart)
        return false;
    const qsizetype start = tiff.absolute(spots.thumbStart);
    const qsizetype blockEnd = app1.payload + app1.length;
    for (qsizetype i = start + spots.thumbLength; i < blockEnd; ++i)
        if (d[i] != '\0')
            return false;
    const qsizetype newLength = start + thumb.size() - app1.payload + 2;
    if (newLength > 0xFFFF)
        return false;
    tiff.putNumber(*spots.thumbLengthEntry, quint32(thumb.size()));
    d.replace(start, blockEnd - start, thumb);
    d[app1.payload - 2] = char(newLength >> 8);
    d[app1.payload - 1] = char(newLength & 0xFF);
    return true;
}

// A JFIF header's own thumbnail, and a JFXX extension (which holds nothing
// but a thumbnail), show the old picture: they go. The JFIF header itself
// (its version and density) stays.
void takeJfifThumbnailsAway(QByteArray& d)
{
    const std::vector<Segment> segments = jpegHeaderSegments(d);
    for (auto s = segments.rbegin(); s != segments.rend(); ++s) {
        if (s->marker != 0xE0)
            continue;
        if (segmentStartsWith(d, *s, "JFXX\0", 5)) {
            d.remove(s->payload - 4, s->length + 4);
        } else if (segmentStartsWith(d, *s, "JFIF\0", 5) && s->length > 14 && (d[s->payload + 12] || d[s->payload + 13])) {
            d.remove(s->payload + 14, s->length - 14);
            d[s->payload + 12] = '\0';
            d[s->payload + 13] = '\0';
            d[s->payload - 2] = '\0';
            d[s->payload - 1] = char(14 + 2);
        }
    }
}

// An ICC profile describes the colours of pixels of its own colour space: a
// CMYK photo's (or a grey one's) says nothing true of the RGB pixels it is
// now encoded as, and a colour-managed viewer would refuse it or misread it.
void leaveOutUnfitProfile(QByteArray& d, const QByteArray& encoded)
{
    static const char iccId[] = "ICC_PROFILE"; // with its closing zero
    const std::vector<Segment> segments = jpegHeaderSegments(d);
    std::vector<Segment> icc;
    QByteArray space;
    for (const Segment& s : segments)
        if (s.marker == 0xE2 && segmentStartsWith(d, s, iccId, sizeof iccId)) {
            icc.push_back(s);
            // The profile's header lies in its first chunk; its colour space at byte 16.
            if (s.length >= 14 + 20 && d[s.payload + 12] == 1)
                space = d.mid(s.payload + 14 + 16, 4);
        }
    const std::optional<JpegHeader> header = readJpegHeader(bytesOf(encoded), std::size_t(encoded.size()));
    if (icc.empty() || space.isEmpty() || !header)
        return;
    const bool grey = header->subsampling == TJSAMP_GRAY || header->colourSpace == TJCS_GRAY;
    if (space == (grey ? QByteArrayLiteral("GRAY") : QByteArrayLiteral("RGB ")))
        return;
    for (auto s = icc.rbegin(); s != icc.rend(); ++s)
        d.remove(s->payload - 4, s->length + 4);
}

// A thumbnail of the new picture in place of the old one: as large as the
// old one was (the largest side), at its quality.
void replaceThumbnail(QByteArray& d, const SegmentSpan& app1, TiffBlock& tiff, const ExifSpots& spots,
                      const QByteArray& picture, const PictureInBox& smallPicture)
{
    if (!spots.hasIfd1)
        return;
    if (spots.thumbStart < 0 || !spots.thumbLengthEntry) {
        // Strips of pixels, or a thumbnail that cannot be found whole: nothing to put a new one in.
        removeExifThumbnail(tiff, spots);
        return;
    }
    const QByteArray old = d.mid(tiff.absolute(spots.thumbStart), spots.thumbLength);
    const QSize oldSize = jpegPictureSize(old);
    const int side = oldSize.isValid() ? std::max(oldSize.width(), oldSize.height()) : kThumbnailSide;
    const QSize box(side, side);
    const QImage pixels = smallPicture ? smallPicture(box)
                                       : thumbs::decodeJpegThumbnail(bytesOf(picture), std::size_t(picture.size()),
                                                                     box, 1);
    if (pixels.isNull()) {
        removeExifThumbnail(tiff, spots);
        return;
    }
    const QByteArray first =
        withoutAddedJfif(old, encodeJpeg(pixels, estimateJpegQuality(old).value_or(85), false, JpegChroma::Quarter));
    putExifThumbnail(d, app1, tiff, spots, first, pixels, old);
}

} // namespace

QByteArray withSourceSegments(const QByteArray& source, const QByteArray& encoded)
{
    QByteArray out = encoded.left(2); // SOI
    const QByteArray& d = source;
    // An Adobe marker stays only where it tells the truth of the new coding:
    // YCbCr colour (transform 1), or grey (0).
    const std::optional<JpegHeader> header = readJpegHeader(bytesOf(encoded), std::size_t(encoded.size()));
    const bool grey = header && (header->subsampling == TJSAMP_GRAY || header->colourSpace == TJCS_GRAY);
    const bool ycc = header && !grey && header->colourSpace == TJCS_YCbCr;
    for (const JpegSegment& js : jpegPictureSegments(bytesOf(d), std::size_t(d.size()))) {
        const Segment s{js.marker, qsizetype(js.payload), qsizetype(js.length)};
        const bool app = s.marker >= 0xE0 && s.marker <= 0xEF;
        if (!app && s.marker != 0xFE)
            continue;
        if (s.marker == 0xEE && segmentStartsWith(d, s, "Adobe", 5)) {
            const int transform = s.length >= 12 ? uchar(d[s.payload + 11]) : -1;
            if (!((transform == 1 && ycc) || (transform == 0 && grey)))
                continue;
        }
        out += segmentBytes(d, s);
    }
    // The encoder's own: its JFIF header (a source without one stays without), then everything from its tables on.
    const std::vector<Segment> own = jpegHeaderSegments(encoded);
    qsizetype from = 2;
    if (!own.empty() && own.front().marker == 0xE0)
        from = own.front().payload + own.front().length;
    return out + encoded.mid(from);
}

QByteArray withoutAddedJfif(const QByteArray& original, QByteArray transformed)
{
    const auto isJfif = [](const QByteArray& d, const Segment& s) {
        return s.marker == 0xE0 && segmentStartsWith(d, s, "JFIF\0", 5);
    };
    const std::vector<Segment> source = jpegHeaderSegments(original);
    const auto jfif = std::find_if(source.begin(), source.end(), [&](const Segment& s) { return isJfif(original, s); });
    if (jfif != source.end() && jfif == source.begin() && jfif->payload == 6)
        return transformed; // first: the encoder's stands in its place
    const std::vector<Segment> own = jpegHeaderSegments(transformed);
    if (!own.empty() && own.front().payload == 6 && isJfif(transformed, own.front()))
        transformed.remove(2, own.front().length + 4);
    const std::vector<Segment> now = jpegHeaderSegments(transformed);
    if (jfif == source.end()
        || std::any_of(now.begin(), now.end(), [&](const Segment& s) { return isJfif(transformed, s); }))
        return transformed;
    qsizetype at = 2;
    if (jfif != source.begin()) {
        const QByteArray before = segmentBytes(original, *(jfif - 1));
        for (const Segment& s : now)
            if (segmentBytes(transformed, s) == before) {
                at = s.payload + s.length;
                break;
            }
    }
    transformed.insert(at, segmentBytes(original, *jfif));
    return transformed;
}

std::optional<SegmentSpan> exifSegment(const QByteArray& d)
{
    for (const Segment& s : jpegHeaderSegments(d))
        if (s.marker == 0xE1 && segmentStartsWith(d, s, "Exif\0\0", 6))
            return SegmentSpan{s.payload, s.length};
    return std::nullopt;
}

ExifSpots findExifSpots(const TiffBlock& tiff)
{
    ExifSpots spots;
    const TiffBlock::ExifLayout layout = tiff.walkExif();
    if (!layout.ifd0.found())
        return spots;
    spots.ifd0NextLink = layout.ifd0.nextLink();
    spots.usedEnd = layout.usedEnd();
    spots.orientation = orientationEntry(layout.ifd0.find(kTagOrientation));
    spots.imageWidth = sizeEntry(layout.ifd0.find(kTagImageWidth));
    spots.imageLength = sizeEntry(layout.ifd0.find(kTagImageLength));
    spots.pixelX = sizeEntry(layout.exif.find(kTagPixelXDimension));
    spots.pixelY = sizeEntry(layout.exif.find(kTagPixelYDimension));
    for (const TiffBlock::Use& use : layout.uses) {
        const bool thumbnail = use.directory == TiffBlock::Directory::Ifd1
                               && (use.tag == kTagThumbOffset || use.tag == kTagStripOffsets);
        (thumbnail ? spots.thumbnailBytes : spots.otherBytes).push_back(use.span);
    }
    if (!layout.ifd1.found())
        return spots;
    spots.hasIfd1 = true;
    spots.thumbOrientation = orientationEntry(layout.ifd1.find(kTagOrientation));
    spots.thumbWidth = sizeEntry(layout.ifd1.find(kTagImageWidth));
    spots.thumbHeight = sizeEntry(layout.ifd1.find(kTagImageLength));
    spots.thumbLengthEntry = sizeEntry(layout.ifd1.find(kTagThumbLength));
    if (spots.thumbLengthEntry && layout.thumbnailStart >= 0) {
        spots.thumbStart = layout.thumbnailStart;
        spots.thumbLength = layout.thumbnailLength;
    }
    return spots;
}

void resetXmpOrientation(QByteArray& d)
{
    static const char xmpId[] = "http://ns.adobe.com/xap/1.0/";
    static const QByteArray key("tiff:Orientation");
    for (const Segment& s : jpegHeaderSegments(d)) {
        if (s.marker != 0xE1 || !segmentStartsWith(d, s, xmpId, sizeof xmpId))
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

void putExifThumbnail(QByteArray& d, const SegmentSpan& app1, TiffBlock& tiff, const ExifSpots& spots,
                      const QByteArray& first, QImage pixels, const QByteArray& model)
{
    if (spots.thumbStart < 0 || !spots.thumbLengthEntry)
        return;
    if (spots.thumbOrientation)
        tiff.put16(spots.thumbOrientation->value, 1);
    auto placed = [&](const QByteArray& picture) {
        if (picture.isEmpty()
            || !(placeInRoom(d, tiff, spots, picture) || placeAtTheEnd(d, app1, tiff, spots, picture)))
            return false;
        const QSize size = jpegPictureSize(picture);
        if (spots.thumbWidth && size.isValid())
            tiff.putNumber(*spots.thumbWidth, quint32(size.width()));
        if (spots.thumbHeight && size.isValid())
            tiff.putNumber(*spots.thumbHeight, quint32(size.height()));
        return true;
    };
    if (placed(first))
        return;
    if (pixels.isNull())
        pixels = QImage::fromData(first, "JPG");
    for (int quality = 85; quality >= 15 && !pixels.isNull(); quality -= 10)
        if (placed(withoutAddedJfif(model, encodeJpeg(pixels, quality, false, JpegChroma::Quarter))))
            return;
    removeExifThumbnail(tiff, spots);
}

void removeExifThumbnail(TiffBlock& tiff, const ExifSpots& spots)
{
    if (spots.ifd0NextLink < 0)
        return;
    tiff.put32(spots.ifd0NextLink, 0);
    tiff.zeroOutside(spots.thumbnailBytes, spots.otherBytes);
}

std::optional<QByteArray> jpegWithSourceHead(const QByteArray& source, const QByteArray& encoded,
                                             int appliedOrientation, QString* why, const PictureInBox& smallPicture)
{
    bool reachedScan = false;
    jpegPictureSegments(bytesOf(source), std::size_t(source.size()), &reachedScan);
    if (!reachedScan) {
        setError(why, QStringLiteral("its marker segments cannot be walked to its picture"));
        return std::nullopt;
    }
    const QSize size = jpegPictureSize(encoded);
    if (!size.isValid() || jpegHeaderSegments(encoded).empty()) {
        setError(why, QStringLiteral("the new picture is no JPEG"));
        return std::nullopt;
    }
    const bool turned = appliedOrientation != 1;
    QByteArray out = withSourceSegments(source, encoded);
    takeJfifThumbnailsAway(out);
    leaveOutUnfitProfile(out, encoded);

    if (const std::optional<SegmentSpan> app1 = exifSegment(out)) {
        TiffBlock tiff(out, app1->payload + 6, app1->length - 6);
        // Only a block read through whole is written into: anything else
        // could overwrite what a reader still finds there, or leave the old
        // thumbnail where a reader finds it.
        if (!tiff.valid() || !tiff.walkExif().whole) {
            setError(why, QStringLiteral("its EXIF block cannot be read through whole (a directory or value lies "
                                         "outside it, or its directories loop)"));
            return std::nullopt;
        }
        const ExifSpots spots = findExifSpots(tiff);
        if (turned) {
            if (!spots.orientation) {
                setError(why, QStringLiteral("its EXIF orientation cannot be set to upright"));
                return std::nullopt;
            }
            tiff.put16(spots.orientation->value, 1);
        }
        for (const auto& [entry, value] : {std::pair{spots.pixelX, size.width()}, std::pair{spots.pixelY, size.height()},
                                           std::pair{spots.imageWidth, size.width()},
                                           std::pair{spots.imageLength, size.height()}})
            if (entry)
                tiff.putNumber(*entry, quint32(value));
        replaceThumbnail(out, *app1, tiff, spots, encoded, smallPicture);
    } else if (turned) {
        setError(why, QStringLiteral("the orientation its pixels were turned by is in no EXIF block that can be set"));
        return std::nullopt;
    }
    if (turned)
        resetXmpOrientation(out);
    // The new file holds one picture: an index gives its size, or goes.
    if (mpfFollowingPictures(source).hasIndex) {
        const QByteArray single = withMpfPictures(out, {});
        out = single.isEmpty() ? withoutMpfIndex(out) : single;
    }
    return out;
}

} // namespace plat
