#pragma once
// Small real photos made on the spot for tests: JPEG, TIFF or PNG pixels of
// a chosen size and colour, with the metadata a test needs. What the metadata
// engine writes (orientation, GPS, IPTC texts, resolution) is written through
// it; the rest (capture data, XMP, legacy IPTC bytes, extra EXIF tags, an EXIF
// thumbnail) through Exiv2 directly, as a camera or another program would.
#include "platform/metadata/capture.h"
#include "platform/metadata/gps.h"
#include "platform/metadata/iptc.h"
#include "platform/metadata/resolution.h"
#include "tests/support/file_checks.h" // readBytes, writeBytes

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace testing_support {

// What a camera writes about a shot.
struct CaptureRecipe {
    QString make = QStringLiteral("Orvinta");
    QString model = QStringLiteral("OV-1 Mark II");
    QString lens = QStringLiteral("OV 24-70mm F2.8");
    std::optional<meta::Rational> fNumber = meta::Rational{28, 10};
    std::optional<meta::Rational> exposureTime = meta::Rational{1, 250};
    std::optional<int> iso = 400;
    std::optional<meta::Rational> focalLength = meta::Rational{50, 1};
    QString dateTimeOriginal = QStringLiteral("2024:05:17 14:03:22"); // empty: no tag
    bool pixelDimensions = true; // PixelXDimension/PixelYDimension of the picture
};

struct PhotoRecipe {
    enum class Format { Jpeg, Tiff, Png };
    Format format = Format::Jpeg;
    QSize size{64, 48};
    QColor colour{40, 90, 160};
    QImage pixels;       // when not null, these pixels instead of size and colour
    bool iccProfile = false; // an Adobe RGB colour profile, embedded by the encoder

    int orientation = 0; // 1..8 through the engine; 0: no tag
    std::optional<CaptureRecipe> capture;
    std::optional<meta::GpsPosition> gps; // through the engine
    meta::IptcValues iptc;                // through the engine (UTF-8, marked)
    // Record 2 datasets stored as these very bytes, without the UTF-8 mark
    // (as older programs wrote Latin-1); written after `iptc`.
    QList<std::pair<int, QByteArray>> legacyIptc;
    QList<std::pair<QString, QString>> xmp;  // "Xmp.dc.title" -> "lang=x-default Boda", "Xmp.tiff.Orientation" -> "6"
    QList<std::pair<QString, QString>> exif; // extra tags: "Exif.Image.Artist" -> "Ana", values in Exiv2's text form
    QList<std::pair<QString, QByteArray>> exifBytes; // tags holding exactly these bytes (UserComment, XP tags, Latin-1 texts)
    std::optional<meta::Resolution> resolution; // through the engine
    bool exifThumbnail = false;                 // an EXIF thumbnail of exifThumbnailSize
    // Red in its top-left corner, so that a turn shows; JPEG, 4:2:0.
    QSize exifThumbnailSize{16, 12};
    bool bigEndianExif = false; // the EXIF block in Motorola order, as Nikon writes it
    bool progressive = false;   // JPEG: progressive coding (SOF2)
    // Preview JPEGs of these sizes appended after the photo, listed with it
    // in an MPF index (APP2 "MPF", Motorola order) as Nikon and Sony write it.
    QList<QSize> mpfPreviews;
    // How many entries of that index point at each preview (a hostile index
    // lists one many times).
    int mpfTimesListed = 1;
    // Bytes between the photo and its first preview that no entry lists (a
    // video a camera put there).
    QByteArray mpfUnlistedBeforePreviews;
    // Bytes after each preview that its entry's size counts in (a listed size
    // running past the preview's end).
    QByteArray mpfListedAfterEachPreview;
};

// One entry of a photo's MPF index: its picture's size and where it starts
// (counted from the index's TIFF header; 0 for the first picture).
struct MpfEntry {
    quint32 size = 0;
    quint32 offset = 0;
};

struct MpfIndex {
    qsizetype headerStart = 0; // in the file: the TIFF header after "MPF\0"
    QList<MpfEntry> entries;
    // The bytes entry i points at (empty when it points outside the file).
    QByteArray picture(const QByteArray& file, int i) const;
};

// The MPF index of a JPEG's first APP2 "MPF" segment; nothing without one.
std::optional<MpfIndex> readMpfIndex(const QByteArray& jpeg);

// The pixels a recipe asks for (pixels, or size filled with colour).
QImage pixelsOf(const PhotoRecipe& recipe);

// Writes the photo at path. Fails the running test (and returns false) when
// any step fails.
[[nodiscard]] bool makePhoto(const QString& path, const PhotoRecipe& recipe = {});

// The photo's bytes (made in a scratch file and read back).
QByteArray photoBytes(const PhotoRecipe& recipe = {});

// A JPEG photo of `recipe` whose EXIF block (filled with a long
// UserComment) leaves `roomLeft` bytes (or one fewer: Exiv2 pads values to
// even lengths) before it fills its APP1 segment (64 KB). Fails the running
// test (and returns false) when it cannot be made.
[[nodiscard]] bool makePhotoWithFullExif(const QString& path, qsizetype roomLeft, PhotoRecipe recipe = {});

// Ways to damage the EXIF block of a JPEG made by makePhoto.
enum class ExifDamage {
    TruncatedApp1,     // the APP1 segment ends inside the first IFD (the JPEG stays well-formed)
    App1BeyondFile,    // the APP1 length claims more bytes than the file has
    BadIfd0Offset,     // the TIFF header points IFD0 far outside the block
    BadSubIfdOffsets,  // the EXIF and GPS sub-IFD pointers point outside the block
    BadValueOffsets,   // every out-of-line value (texts, rationals) points outside the block
    LoopingIfds,       // IFD0's next-IFD link points back at IFD0
};

// The JPEG bytes of `recipe` (which should carry EXIF: capture data, GPS...)
// with its EXIF block damaged that way. Empty (and the test failed) when the
// photo has no EXIF block to damage.
QByteArray damagedExifJpeg(ExifDamage damage, const PhotoRecipe& recipe);

// Ways the EXIF thumbnail (IFD1's JPEG) of a JPEG made by makePhoto can be found.
enum class ThumbnailDamage {
    CutShort, // its stated length ends before its end marker
    NotJpeg,  // its bytes are no JPEG at all
};

// The JPEG bytes with its EXIF thumbnail damaged that way. Empty (and the
// test failed) when the photo has no EXIF thumbnail.
QByteArray withDamagedExifThumbnail(const QByteArray& jpeg, ThumbnailDamage damage);

// The JPEG bytes with the value of the EXIF tag `key` (Exiv2's name; IFD0,
// the Exif, GPS or Interop IFD, or the thumbnail's IFD1) moved to the end of
// the EXIF block, after the thumbnail Exiv2 writes last, and made all zeros.
// Empty (and the test failed) when the tag's value is held in its entry.
QByteArray withZeroExifValueAfterThumbnail(const QByteArray& jpeg, const QString& key);

// The stored bytes of that tag's value; empty when it has none outside its entry.
QByteArray exifValueBytes(const QByteArray& jpeg, const QString& key);

// The stored pixels (no orientation applied, no colour space attached), as
// RGB32: for comparing the picture before and after a metadata write.
QImage storedPixels(const QString& path);

} // namespace testing_support
