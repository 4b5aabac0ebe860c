/*
 * Copies one file's EXIF, IPTC, XMP and ICC profile into a picture that is still held in memory as
 * encoded bytes. The options are checked first, then the source is read and the encoded bytes are
 * opened as the target. The source's EXIF loses its pixel-layout tags and its thumbnail before the
 * option edits are applied to it. Exiv2 writes everything into the target, the JFIF density is
 * patched for a JPEG resolution request, and the result is read back once more. Only then does it
 * replace `encoded`, so the caller's bytes change only when every step has succeeded.
 */
#include "platform/metadata/copy.h"

#include "platform/metadata/internal/exif_edits.h"
#include "platform/metadata/internal/exif_values.h"
#include "platform/metadata/internal/image_access.h"

namespace meta {
namespace {

using namespace internal;

// IFD0 tags that describe how the source's pixels are stored: meaningless
// (or harmful) beside other pixels. The XMP, IPTC and Photoshop blocks TIFF
// keeps in tags travel as XMP and IPTC data instead.
constexpr const char* kLayoutTags[] = {
    "Exif.Image.NewSubfileType",   "Exif.Image.SubfileType",     "Exif.Image.ImageWidth",
    "Exif.Image.ImageLength",      "Exif.Image.BitsPerSample",   "Exif.Image.Compression",
    "Exif.Image.PhotometricInterpretation", "Exif.Image.FillOrder", "Exif.Image.StripOffsets",
    "Exif.Image.SamplesPerPixel",  "Exif.Image.RowsPerStrip",    "Exif.Image.StripByteCounts",
    "Exif.Image.PlanarConfiguration", "Exif.Image.Predictor",    "Exif.Image.ColorMap",
    "Exif.Image.TileWidth",        "Exif.Image.TileLength",      "Exif.Image.TileOffsets",
    "Exif.Image.TileByteCounts",   "Exif.Image.SubIFDs",         "Exif.Image.ExtraSamples",
    "Exif.Image.SampleFormat",     "Exif.Image.JPEGTables",      "Exif.Image.YCbCrCoefficients",
    "Exif.Image.YCbCrSubSampling", "Exif.Image.YCbCrPositioning", "Exif.Image.InterColorProfile",
    "Exif.Image.XMLPacket",        "Exif.Image.IPTCNAA",         "Exif.Image.ImageResources",
};

void dropLayoutTags(Exiv2::ExifData& exif)
{
    // Keys the EXIF block does not contain are skipped.
    for (const char* key : kLayoutTags) {
        const auto it = exif.findKey(Exiv2::ExifKey(key));
        if (it != exif.end())
            exif.erase(it);
    }
}

bool hasMetadata(Exiv2::Image& image)
{
    // An ICC profile alone counts as metadata worth carrying.
    return !image.exifData().empty() || !image.iptcData().empty() || !image.xmpData().empty()
           || image.iccProfileDefined();
}

} // namespace

WriteResult copyMetadata(const QString& sourcePath, QByteArray& encoded, const CopyOptions& options)
{
    // Bad options are rejected before any file is touched.
    if (options.resolution && !validResolution(*options.resolution))
        return failure(WriteStatus::BadValue, QStringLiteral("the print resolution to set is not valid"));
    if (options.pixelSize && options.pixelSize->isEmpty())
        return failure(WriteStatus::BadValue, QStringLiteral("the pixel size to set is empty"));
    if (!fileExists(sourcePath))
        return failure(WriteStatus::Missing, QStringLiteral("%1 does not exist").arg(sourcePath));

    QString why;
    const std::optional<PictureSource> sourceFile = PictureSource::open(sourcePath, &why);
    if (!sourceFile)
        return failure(WriteStatus::Damaged, QStringLiteral("cannot read the metadata of %1: %2").arg(sourcePath, why));

    // The new bytes are built apart from `encoded`, so any failure or thrown error leaves the
    // caller's data as it was.
    QByteArray result;
    try {
        const Session session;
        ImagePtr source;
        try {
            source = sourceFile->image();
        } catch (const std::exception& error) {
            return failure(readFailureStatus(error),
                           QStringLiteral("cannot read the metadata of %1: %2").arg(sourcePath, errorText(error)));
        }
        // Returns success before the encoded bytes are even opened. A resolution request still
        // goes on, because it may have to create an EXIF block.
        if (!hasMetadata(*source) && !options.resolution)
            return {}; // nothing to carry
        ImagePtr target;
        try {
            target = openBytes(encoded);
        } catch (const std::exception& error) {
            return failure(WriteStatus::UnsupportedFormat, QStringLiteral("the new picture cannot take metadata: %1").arg(errorText(error)));
        }
        const WritableKind kind = writableKind(*target, QString());
        if (kind == WritableKind::None)
            return failure(WriteStatus::UnsupportedFormat, QStringLiteral("metadata is not written into %1 pictures")
                                                               .arg(QString::fromStdString(target->mimeType())));
        // This check waits until the target's kind is known. A TIFF or PNG takes its resolution
        // from the encoder.
        if (options.resolution && kind != WritableKind::Jpeg)
            return failure(WriteStatus::UnsupportedFormat, kResolutionKeptByEncoder.arg(QStringLiteral("the new picture")));

        // Works on copies, so the source image's own data stays unchanged.
        Exiv2::ExifData exif = source->exifData();
        dropLayoutTags(exif);
        Exiv2::ExifThumb(exif).erase();
        Exiv2::XmpData xmp = source->xmpData();
        bool xmpChanged = false;
        if (options.resetOrientation) {
            // Orientation is rewritten only where it exists; it is never added to a source that
            // had none.
            if (findExif(exif, "Exif.Image.Orientation"))
                exif["Exif.Image.Orientation"] = uint16_t(1);
            if (xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation")) != xmp.end()) {
                xmp["Xmp.tiff.Orientation"] = "1";
                xmpChanged = true;
            }
        }
        // Applied before the pixel-size step, so a resolution request makes the EXIF block
        // non-empty, and the pixel size then lands in it as well.
        if (options.resolution)
            applyResolution(exif, *options.resolution);
        // An empty EXIF block does not get PixelXDimension and PixelYDimension on their own.
        if (options.pixelSize && !exif.empty())
            applyPixelSize(exif, *options.pixelSize);

        target->setExifData(exif);
        target->setIptcData(source->iptcData());
        // Edited XMP, or a source with no raw packet, is serialised from the parsed data.
        // Otherwise the source's packet is written as it stands, which keeps its exact text.
        if (xmpChanged || source->xmpPacket().empty()) {
            target->setXmpData(xmp);
            target->writeXmpFromPacket(false);
        } else {
            target->setXmpPacket(source->xmpPacket());
            target->writeXmpFromPacket(true);
        }
        // Exiv2 0.27 writes a PNG colour profile without its required name; the encoder's stays.
        if (source->iccProfileDefined() && kind != WritableKind::Png) {
            const Exiv2::DataBuf* icc = source->iccProfile();
            Exiv2::DataBuf profile(icc->pData_, icc->size_); // setIccProfile takes the buffer over
            try {
                // A profile Exiv2 refuses is only logged; the rest of the metadata is still
                // written.
                target->setIccProfile(profile, true);
            } catch (const Exiv2::AnyError& error) {
                debugLine(QStringLiteral("metadata: the colour profile of %1 is not carried: %2").arg(sourcePath, errorText(error)));
            }
        }
        target->writeMetadata();
        result = imageBytes(*target);
        // This runs after writeMetadata because it edits the bytes Exiv2 produced.
        if (options.resolution && kind == WritableKind::Jpeg)
            patchJfifDensity(result, *options.resolution);
        openBytes(result); // never hand back data Exiv2 itself cannot read
    } catch (const std::exception& error) {
        return failure(WriteStatus::WriteFailed,
                       QStringLiteral("cannot carry the metadata of %1: %2").arg(sourcePath, errorText(error)));
    } catch (...) {
        return failure(WriteStatus::WriteFailed, QStringLiteral("cannot carry the metadata of %1").arg(sourcePath));
    }
    encoded = result;
    return {};
}

} // namespace meta
