#pragma once
// A JPEG photo whose picture was encoded anew (turned, watermarked) keeps the
// metadata of the file it replaces: the old file's segments go byte for byte
// in front of the new picture, and only what describes the picture is edited
// where it lies, through the TIFF block editor (platform/tiff_block.h): the
// EXIF orientation, the EXIF pixel size and the EXIF thumbnail. Maker notes,
// IPTC, XMP, colour profiles and every segment another program wrote keep
// their bytes. Shared by the turn and the watermark.
#include "platform/tiff_block.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace plat {

// Where a segment's data lies in a JPEG held in memory (after the marker and
// the two length bytes).
struct SegmentSpan {
    qsizetype payload;
    qsizetype length;
};

// The source's metadata segments (every APPn and comment of its picture, in
// file order, those a writer put between progressive scans too) in front of
// the freshly encoded picture, in place of what the encoder wrote there. Left
// out: an Adobe marker that would misstate how the new data is coded (it
// tells how the old data was: RGB, CMYK or YCCK where the new is YCbCr). An
// MPF index stays; the caller points it at the new pictures or takes it away.
QByteArray withSourceSegments(const QByteArray& source, const QByteArray& encoded);

// `encoded` (a new picture of `original`) without the JFIF header its
// encoder put first when `original` had none there: a camera's photo (its
// EXIF block first, as EXIF asks), its previews and its EXIF thumbnail have
// none and get none. A JFIF header that came after other segments of
// `original` stays there, or goes back there when the encoder dropped it.
QByteArray withoutAddedJfif(const QByteArray& original, QByteArray encoded);

// ---- The EXIF block's description of the picture --------------------------

// The first APP1 "Exif" segment.
std::optional<SegmentSpan> exifSegment(const QByteArray& jpeg);

// Where the orientation, the picture's size and the embedded thumbnail sit
// in the EXIF block.
struct ExifSpots {
    std::optional<TiffBlock::Entry> orientation;      // IFD0
    std::optional<TiffBlock::Entry> thumbOrientation; // IFD1
    std::optional<TiffBlock::Entry> imageWidth;       // IFD0's ImageWidth and ImageLength, where a camera wrote them
    std::optional<TiffBlock::Entry> imageLength;
    std::optional<TiffBlock::Entry> pixelX; // the Exif IFD's PixelXDimension and PixelYDimension
    std::optional<TiffBlock::Entry> pixelY;
    qsizetype thumbStart = -1; // TIFF offsets
    qsizetype thumbLength = 0;
    std::optional<TiffBlock::Entry> thumbLengthEntry;
    std::optional<TiffBlock::Entry> thumbWidth; // IFD1's ImageWidth and ImageLength, where a writer put them
    std::optional<TiffBlock::Entry> thumbHeight;
    qsizetype ifd0NextLink = -1; // the field linking IFD0 to IFD1
    bool hasIfd1 = false;
    // Where the last IFD or value the IFDs point at ends (a maker note
    // counted whole, the thumbnail not at all): the block is free after it.
    qint64 usedEnd = 0;
    // The thumbnail's picture (a JPEG, or strips of pixels), and every other
    // span the block uses: what taking the thumbnail away may zero, and what not.
    std::vector<TiffBlock::Span> thumbnailBytes;
    std::vector<TiffBlock::Span> otherBytes;
};
ExifSpots findExifSpots(const TiffBlock& tiff);

// Sets every single-digit tiff:Orientation of the XMP packet to 1, in place.
void resetXmpOrientation(QByteArray& jpeg);

// Puts `first` in as the EXIF thumbnail (upright: IFD1's orientation becomes
// 1, its size follows): in the room the old one had, padded with zeros, or
// growing the EXIF block when the old one ends it. Failing both, `pixels`
// (or `first` decoded) is encoded again, smaller, until it fits; a thumbnail
// that fits nowhere is taken away. `model` is the old thumbnail (whether the
// new one carries a JFIF header follows it). The block must have a thumbnail
// (spots.thumbStart >= 0 and its length entry).
void putExifThumbnail(QByteArray& jpeg, const SegmentSpan& app1, TiffBlock& tiff, const ExifSpots& spots,
                      const QByteArray& first, QImage pixels, const QByteArray& model);

// Takes the thumbnail away: IFD0 no longer links to IFD1, and the
// thumbnail's own bytes (where nothing else of the block uses them) become
// zeros, so that no reader finds the old picture there.
void removeExifThumbnail(TiffBlock& tiff, const ExifSpots& spots);

// ---- A new picture with the photo's metadata --------------------------------

// `encoded` (a new upright picture of the JPEG photo `source`, stored as the
// photo is shown: its pixels were turned by `appliedOrientation`, 1 for none)
// with the photo's metadata: the segments of `source` byte for byte
// (withSourceSegments), the EXIF orientation set to 1 where the pixels were
// turned (the XMP's too), the EXIF pixel size made the new picture's, the
// EXIF thumbnail replaced by one of the new picture (or taken away when none
// fits), JFIF thumbnails taken away, a colour profile the new picture cannot
// use (CMYK or grey, beside RGB pixels) left out, and an MPF index pointing
// only at the new picture (or left out: the new file holds no previews).
// Nothing when the photo's head cannot be carried so (it cannot be walked to
// its picture; an EXIF block that cannot be read through whole, whose
// orientation cannot be set): `why` tells, for the log. `smallPicture`, when
// given, is the new picture fitted into a box (the thumbnail's), made from
// pixels the caller has at hand; without it the encoded picture is decoded
// at a small scale.
using PictureInBox = std::function<QImage(QSize box)>;
std::optional<QByteArray> jpegWithSourceHead(const QByteArray& source, const QByteArray& encoded,
                                             int appliedOrientation, QString* why = nullptr,
                                             const PictureInBox& smallPicture = {});

} // namespace plat
