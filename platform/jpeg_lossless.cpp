#include "platform/jpeg_lossless.h"

#include "platform/atomic_file.h"
#include "platform/disk_space.h"
#include "platform/exif_orientation.h"
#include "platform/file_write_lock.h"
#include "platform/jpeg_codec.h"
#include "platform/jpeg_compress.h"
#include "platform/jpeg_mpf.h"
#include "platform/jpeg_new_picture.h"
#include "platform/jpeg_quality.h"
#include "platform/jpeg_segments.h"
#include "platform/regular_file.h"
#include "platform/thumbgrid/decode_budget.h"
#include "platform/tiff_block.h"
#include "platform/turbojpeg_support.h"

#include <QFileInfo>
#include <QImage>
#include <QSysInfo>
#include <QTransform>

#include <turbojpeg.h>

#include <algorithm>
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

using Segment = JpegHeadSegment;

constexpr quint16 kTypeShort = 3;

using Entry = TiffBlock::Entry;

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

bool withinPixelLimit(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width * height <= kMaxJpegPixels;
}

QString tooLargeText(qint64 width, qint64 height)
{
    return QStringLiteral("its frame declares %1 x %2 pixels, more than the %3 a turn may hold")
        .arg(width)
        .arg(height)
        .arg(kMaxJpegPixels);
}

// The memory libjpeg-turbo takes to transform a picture: the DCT
// coefficients of every component (two bytes a sample) of the source, and as
// many again for the turned copy.
qint64 transformBytes(const JpegHeader& h)
{
    int quarterSamples = 16; // samples per pixel over all components, in quarters
    if (h.colourSpace != TJCS_CMYK && h.colourSpace != TJCS_YCCK) {
        switch (h.subsampling) {
        case TJSAMP_GRAY: quarterSamples = 4; break;
        case TJSAMP_444: quarterSamples = 12; break;
        case TJSAMP_422:
        case TJSAMP_440: quarterSamples = 8; break;
        case TJSAMP_420:
        case TJSAMP_411: quarterSamples = 6; break;
        default: break;
        }
    }
    return thumbs::bufferBytes(h.width, h.height, quarterSamples); // 2 bytes x 2 copies x samples
}

// Fails rather than lose an edge (TJXOPT_PERFECT); every marker is copied.
// A progressive photo is written progressive again: libjpeg-turbo would write
// it baseline otherwise. A picture whose header cannot be read, or declares
// more than kMaxJpegPixels, is refused before libjpeg-turbo takes memory for
// its coefficients; the memory it takes is held in the decode budget.
bool losslessTransform(const QByteArray& in, int op, bool progressive, QByteArray* out, QString* error)
{
    const std::optional<JpegHeader> header =
        readJpegHeader(reinterpret_cast<const unsigned char*>(in.constData()), std::size_t(in.size()));
    if (!header) {
        setError(error, QStringLiteral("the JPEG header cannot be read"));
        return false;
    }
    if (!withinPixelLimit(header->width, header->height)) {
        setError(error, tooLargeText(header->width, header->height));
        return false;
    }
    const thumbs::DecodeHold hold(transformBytes(*header) + 2 * qint64(in.size()));
    tjhandle handle = tjInitTransform();
    if (!handle) {
        setError(error, QStringLiteral("cannot start the JPEG transformer"));
        return false;
    }
    tjtransform xform{};
    xform.op = op;
    xform.options = TJXOPT_PERFECT | (progressive ? TJXOPT_PROGRESSIVE : 0);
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
    for (const Segment& s : jpegHeaderSegments(jpeg))
        if (s.marker == 0xC2)
            return true;
    return false;
}

QImage turnedImage(const QImage& image, const Placement& placement)
{
    QImage turned = placement.mirrored ? image.mirrored(true, false) : image;
    if (placement.turns != 0)
        turned = turned.transformed(QTransform().rotate(90.0 * placement.turns));
    return turned;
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
    if (!withinPixelLimit(h.size.width(), h.size.height())) {
        setError(error, tooLargeText(h.size.width(), h.size.height()));
        return false;
    }
    // The decoded picture, its turned copy and the encoder's coefficients
    // (a progressive photo is encoded from all of them at once).
    const thumbs::DecodeHold hold(thumbs::bufferBytes(h.size.width(), h.size.height(), 16) + 2 * qint64(jpeg.size()));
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
    image = turnedImage(image, placement);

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

// --- Turning one picture and its metadata --------------------------------

bool turnPicture(const QByteArray& jpeg, const Placement& placement, QByteArray* out, QString* error);

// Turns the EXIF thumbnail with the photo (the same way: its pixels are
// stored as the photo's are). One the lossless way refuses (damaged, cut
// short) is decoded as far as it goes, turned and encoded again. It goes
// back in its room, or grows the EXIF block when it ends it; failing both it
// is encoded again, smaller, until it fits. A thumbnail that cannot be
// decoded, or made to fit, is taken away rather than left showing the photo
// the old way round.
void turnThumbnail(QByteArray& d, const SegmentSpan& app1, TiffBlock& tiff, const ExifSpots& spots,
                   const Placement& placement)
{
    if (spots.thumbStart < 0 || !spots.thumbLengthEntry)
        return;
    const QByteArray thumb = d.mid(tiff.absolute(spots.thumbStart), spots.thumbLength);
    QByteArray turned;
    QImage pixels; // the turned pixels, once decoded
    if (jpegHeaderSegments(thumb).empty() || !turnPicture(thumb, placement, &turned, nullptr)) {
        const QImage decoded = QImage::fromData(thumb, "JPG");
        if (decoded.isNull()) {
            removeExifThumbnail(tiff, spots);
            return;
        }
        pixels = turnedImage(decoded, placement);
        turned = withoutAddedJfif(
            thumb, encodeJpeg(pixels, estimateJpegQuality(thumb).value_or(85), false, JpegChroma::Quarter));
    }
    putExifThumbnail(d, app1, tiff, spots, turned, pixels, thumb);
}

// The EXIF block says what the turned picture is: upright, of its new size,
// with a thumbnail turned the same way.
void updateExif(QByteArray& d, const Placement& placement)
{
    const std::optional<SegmentSpan> app1 = exifSegment(d);
    if (!app1)
        return;
    TiffBlock tiff(d, app1->payload + 6, app1->length - 6);
    if (!tiff.valid())
        return;
    const ExifSpots spots = findExifSpots(tiff);
    if (spots.orientation)
        tiff.put16(spots.orientation->value, 1);
    // Each stored size (the Exif IFD's, IFD0's) turns with the picture: its
    // two values change places, whatever type each has. One whose values
    // cannot change places (half of it missing, a value its other half's
    // type cannot hold) takes the turned picture's size.
    const QSize size = jpegPictureSize(d);
    for (const auto& [across, down] : {std::pair{spots.pixelX, spots.pixelY}, std::pair{spots.imageWidth, spots.imageLength}}) {
        const auto value = [&](const std::optional<Entry>& e) -> qint64 {
            const std::optional<quint32> n = e ? tiff.number(*e) : std::nullopt;
            return n ? qint64(*n) : -1;
        };
        const qint64 width = value(across), height = value(down);
        const auto holds = [](const Entry& e, qint64 v) { return e.type != kTypeShort || v <= 0xFFFF; };
        if (width >= 0 && height >= 0 && holds(*across, height) && holds(*down, width)) {
            if (placement.turns % 2 != 0) {
                tiff.putNumber(*across, quint32(height));
                tiff.putNumber(*down, quint32(width));
            }
        } else if (size.isValid()) {
            if (across)
                tiff.putNumber(*across, quint32(size.width()));
            if (down)
                tiff.putNumber(*down, quint32(size.height()));
        }
    }
    turnThumbnail(d, *app1, tiff, spots, placement);
}

// libjpeg-turbo's transform edits the EXIF block it copies when that block
// comes first in the file (as a camera writes it): it sets the Exif IFD's
// PixelXDimension and PixelYDimension to the turned size, retyped as LONG.
// The block goes back as it was, so that updateExif turns the stored size
// once and keeps its type. The transform copies the segment whole: the same
// length, at its own place.
void restoreExifBlock(const QByteArray& source, QByteArray& turned)
{
    const std::optional<SegmentSpan> from = exifSegment(source);
    const std::optional<SegmentSpan> to = exifSegment(turned);
    if (from && to && from->length == to->length)
        turned.replace(to->payload, to->length, source.mid(from->payload, from->length));
}

// Turns one JPEG (the photo, a preview, a thumbnail) by `placement`:
// losslessly where its size allows, else encoded again; its metadata follows.
bool turnPicture(const QByteArray& jpeg, const Placement& placement, QByteArray* out, QString* error)
{
    const int op = transformOp(placement);
    QByteArray result;
    const std::optional<Header> header = readHeader(jpeg);
    if (!header || isPerfect(*header, op)) {
        if (!losslessTransform(jpeg, op, isProgressive(jpeg), &result, error))
            return false;
        restoreExifBlock(jpeg, result);
        result = withoutAddedJfif(jpeg, result);
    } else if (!turnByEncodingAgain(jpeg, *header, placement, &result, error)) {
        return false;
    }
    updateExif(result, placement);
    resetXmpOrientation(result);
    *out = result;
    return true;
}

// The pictures an MPF index lists after the photo, turned with it; the index
// points at them. When they cannot all be turned, they and the index go.
QByteArray withFollowingPictures(const QByteArray& source, const QByteArray& turned, const Placement& placement)
{
    const MpfPictures mpf = mpfFollowingPictures(source);
    if (!mpf.hasIndex)
        return turned;
    std::vector<QByteArray> following;
    bool all = mpf.whole;
    for (std::size_t i = 0; all && i < mpf.following.size(); ++i) {
        QByteArray picture;
        all = turnPicture(mpf.following[i], placement, &picture, nullptr);
        following.push_back(picture);
    }
    if (all)
        if (QByteArray whole = withMpfPictures(turned, following); !whole.isEmpty())
            return whole;
    return withoutMpfIndex(turned);
}

// Whether d[from, to) is padding: all 0x00 or all 0xFF (nothing: none at all).
bool isPadding(const QByteArray& d, qsizetype from, qsizetype to)
{
    for (const char fill : {'\0', '\xFF'}) {
        qsizetype i = from;
        while (i < to && d.constData()[i] == fill)
            ++i;
        if (i == to)
            return true;
    }
    return false;
}

struct Span {
    qsizetype from;
    qsizetype to;
};

// The bytes the pictures a turn carries cover, in file order and apart from
// one another: the photo up to its end marker, then each picture the MPF
// index lists after it that is itself a JPEG, up to its own end marker (a
// listed size running past that covers nothing more). A picture starting
// inside one already covered covers nothing: the index overlaps and goes, so
// that picture goes too. One the file was cut inside (its listed size runs
// past the file's end, and no end marker follows) covers what is left of it:
// the remains of a preview, not data of the photographer's. Nothing when the
// end markers cannot be found within twice the file's length of searching
// (an index may list thousands of places).
std::optional<std::vector<Span>> pictureSpans(const QByteArray& d, qsizetype photoEnd)
{
    std::vector<Span> spans{{0, photoEnd}};
    std::vector<MpfPlace> listed = mpfFollowingPictures(d).listed;
    std::sort(listed.begin(), listed.end(), [](const MpfPlace& a, const MpfPlace& b) { return a.start < b.start; });
    const auto* data = reinterpret_cast<const uchar*>(d.constData());
    qint64 searchLeft = 2 * qint64(d.size());
    for (const MpfPlace& place : listed) {
        if (place.start < spans.back().to || place.start + 2 > d.size() || byteAt(d, place.start) != 0xFF
            || byteAt(d, place.start + 1) != 0xD8)
            continue;
        const qsizetype rest = d.size() - place.start;
        const qsizetype end = qsizetype(jpegPictureEnd(data + place.start, std::size_t(rest)));
        searchLeft -= end > 0 ? end : rest;
        if (searchLeft < 0)
            return std::nullopt;
        if (end > 0)
            spans.push_back({place.start, place.start + end});
        else if (place.size > rest)
            spans.push_back({place.start, d.size()});
    }
    return spans;
}

bool xmpListsPartsBySize(const QByteArray& d)
{
    static const char xmpId[] = "http://ns.adobe.com/xap/1.0/";
    static const QByteArray directory("Container:Directory");
    for (const Segment& s : jpegHeaderSegments(d))
        if (s.marker == 0xE1 && segmentStartsWith(d, s, xmpId, sizeof xmpId)) {
            const qsizetype at = d.indexOf(directory, s.payload);
            if (at >= 0 && at + directory.size() <= s.payload + s.length)
                return true;
        }
    return false;
}

} // namespace

JpegUnkeptData jpegDataATurnCannotKeep(const QByteArray& jpeg)
{
    if (xmpListsPartsBySize(jpeg))
        return JpegUnkeptData::PartsListedBySize;
    const qsizetype photoEnd =
        qsizetype(jpegPictureEnd(reinterpret_cast<const uchar*>(jpeg.constData()), std::size_t(jpeg.size())));
    if (photoEnd == 0)
        return JpegUnkeptData::None; // a photo cut short: the turn refuses it
    const std::optional<std::vector<Span>> spans = pictureSpans(jpeg, photoEnd);
    if (!spans)
        return JpegUnkeptData::OutsidePictures;
    qsizetype covered = 0;
    for (const Span& span : *spans) {
        if (!isPadding(jpeg, covered, span.from))
            return JpegUnkeptData::OutsidePictures;
        covered = span.to;
    }
    return isPadding(jpeg, covered, jpeg.size()) ? JpegUnkeptData::None : JpegUnkeptData::OutsidePictures;
}

namespace {

QString readFailureText(FileReadFailure failure)
{
    switch (failure) {
    case FileReadFailure::None: break;
    case FileReadFailure::Missing: return QStringLiteral("missing");
    case FileReadFailure::NotRegular: return QStringLiteral("not a regular file");
    case FileReadFailure::TooLarge: return QStringLiteral("larger than any photo");
    case FileReadFailure::Unreadable: return QStringLiteral("unreadable");
    }
    return {};
}

bool failWith(JpegTurnFailure* failure, JpegTurnFailure kind, QString* error, const QString& text)
{
    if (failure)
        *failure = kind;
    setError(error, text);
    return false;
}

} // namespace

bool rotateJpegDataLossless(const QByteArray& jpeg, int quarterTurnsClockwise, QByteArray* out, QString* error,
                            JpegTurnFailure* failure)
{
    if (failure)
        *failure = JpegTurnFailure::None;
    if (jpeg.size() < 4 || byteAt(jpeg, 0) != 0xFF || byteAt(jpeg, 1) != 0xD8)
        return failWith(failure, JpegTurnFailure::NotJpeg, error, QStringLiteral("not a JPEG image"));
    const int turns = ((quarterTurnsClockwise % 4) + 4) % 4;
    if (turns == 0) {
        *out = jpeg;
        return true;
    }
    // A frame claiming more than any decode may hold is refused here, from
    // its header, before anything is taken for its pixels or coefficients.
    const std::optional<Header> header = readHeader(jpeg);
    if (header && !withinPixelLimit(header->size.width(), header->size.height()))
        return failWith(failure, JpegTurnFailure::TooLarge, error,
                        tooLargeText(header->size.width(), header->size.height()));
    // Refused rather than turned without it: that data is the photographer's.
    switch (jpegDataATurnCannotKeep(jpeg)) {
    case JpegUnkeptData::None: break;
    case JpegUnkeptData::OutsidePictures:
        return failWith(failure, JpegTurnFailure::OutsidePictures, error,
                        QStringLiteral("it carries data besides its pictures (such as a motion photo's video) "
                                       "that a turn would lose"));
    case JpegUnkeptData::PartsListedBySize:
        return failWith(failure, JpegTurnFailure::PartsListedBySize, error,
                        QStringLiteral("its XMP lists the file's parts by size, which a turn would make wrong"));
    }
    Placement placement = placementOfOrientation(
        exifOrientationFromBytes(reinterpret_cast<const uchar*>(jpeg.constData()), std::size_t(jpeg.size())));
    placement.turns = (placement.turns + turns) % 4;
    if (header && (header->colorspace == TJCS_CMYK || header->colorspace == TJCS_YCCK)
        && !isPerfect(*header, transformOp(placement)))
        return failWith(failure, JpegTurnFailure::CmykOddSize, error,
                        QStringLiteral("a CMYK photo of this size cannot be turned without losing an edge"));
    QByteArray turned;
    if (!turnPicture(jpeg, placement, &turned, error)) {
        if (failure)
            *failure = JpegTurnFailure::Damaged;
        return false;
    }
    *out = withFollowingPictures(jpeg, turned, placement);
    return true;
}

bool rotateJpegLossless(const QString& path, int quarterTurnsClockwise, QString* error, JpegTurnFailure* failure)
{
    if (failure)
        *failure = JpegTurnFailure::None;
    // Every other writer of this photo in the program waits from the read
    // until the turned photo is in place, and then starts from it.
    const FileWriteLock writing(path);
    // Never blocking on a pipe or a device under a photo's name, never
    // reading more than any photo holds.
    const FileBytes read = readRegularFile(path);
    if (!read.ok())
        return failWith(failure, JpegTurnFailure::Unreadable, error,
                        QStringLiteral("cannot read %1 (%2)").arg(path, readFailureText(read.failure)));
    const QByteArray& original = read.bytes;
    if (original.size() < 3 || byteAt(original, 0) != 0xFF || byteAt(original, 1) != 0xD8)
        return failWith(failure, JpegTurnFailure::NotJpeg, error, QStringLiteral("%1 is not a JPEG file").arg(path));
    if (((quarterTurnsClockwise % 4) + 4) % 4 == 0)
        return true;
    QByteArray turned;
    if (!rotateJpegDataLossless(original, quarterTurnsClockwise, &turned, error, failure))
        return false;
    bool changedMeanwhile = false;
    if (!replaceFileAtomically(path, turned, error, {.unchangedSince = read.identity}, &changedMeanwhile)) {
        // Another program's save stays; a disk without room for the turned
        // photo is told as such.
        const std::optional<qint64> room = availableBytes(QFileInfo(path).absolutePath());
        if (failure)
            *failure = changedMeanwhile                             ? JpegTurnFailure::ChangedMeanwhile
                       : room && *room < turned.size() + 64 * 1024 ? JpegTurnFailure::DiskFull
                                                                    : JpegTurnFailure::NotSaved;
        return false;
    }
    return true;
}

} // namespace plat
