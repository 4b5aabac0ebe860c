// Carrying a photo's metadata onto freshly encoded pixels (export, watermark,
// turned TIFFs): EXIF, IPTC, XMP and the colour profile travel, the old
// thumbnail, layout tags, MPF pictures and trailing data do not, and the
// options set orientation, pixel size and resolution.
#include "platform/metadata/capture.h"
#include "platform/metadata/copy.h"
#include "platform/metadata/gps.h"
#include "platform/metadata/iptc.h"
#include "platform/metadata/orientation.h"
#include "platform/metadata/resolution.h"
#include "tests/platform/metadata_support.h"
#include "tests/support/photo_factory.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::PhotoRecipe;

namespace {

QByteArray encode(const QImage& image, const char* format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image));
    return buffer.data();
}

PhotoRecipe sourceRecipe(PhotoRecipe::Format format)
{
    PhotoRecipe recipe;
    recipe.format = format;
    recipe.size = {64, 48};
    recipe.iccProfile = true;
    recipe.orientation = 6;
    recipe.capture = testing_support::CaptureRecipe{};
    recipe.gps = meta::GpsPosition{-33.8688, 151.2093};
    recipe.iptc = {{meta::iptc::Caption, {QStringLiteral("Ópera al atardecer")}},
                 {meta::iptc::Keywords, {QStringLiteral("puerto"), QStringLiteral("ópera")}}};
    recipe.xmp = {{QStringLiteral("Xmp.tiff.Orientation"), QStringLiteral("6")},
                {QStringLiteral("Xmp.xmp.Rating"), QStringLiteral("5")}};
    recipe.exifThumbnail = true;
    return recipe;
}

class CopyMetadata : public ::testing::Test {
protected:
    QString source(PhotoRecipe::Format format = PhotoRecipe::Format::Jpeg)
    {
        const QString path = dir.filePath(format == PhotoRecipe::Format::Jpeg ? "source.jpg" : "source.tif");
        EXPECT_TRUE(testing_support::makePhoto(path, sourceRecipe(format)));
        return path;
    }
    QString save(const QByteArray& bytes, const char* name)
    {
        const QString path = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(testing_support::writeBytes(path, bytes));
        return path;
    }
    QTemporaryDir dir;
    // The new pixels: a resized (and turned) picture without any colour space.
    QImage fresh = [] {
        QImage image(30, 40, QImage::Format_RGB32);
        image.fill(QColor(200, 120, 40));
        return image;
    }();
};

TEST_F(CopyMetadata, AResizedExportCarriesEverythingUprightWithItsNewSizeAndResolution)
{
    const QString src = source();
    QByteArray encoded = encode(fresh, "jpeg");
    meta::CopyOptions options;
    options.resetOrientation = true;
    options.pixelSize = fresh.size();
    options.resolution = meta::Resolution{300, 300, meta::ResolutionUnit::Inch};

    const meta::WriteResult result = meta::copyMetadata(src, encoded, options);

    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    const QString out = save(encoded, "export.jpg");
    const auto capture = meta::readCapture(out);
    ASSERT_TRUE(capture.has_value());
    EXPECT_EQ(capture->make, QStringLiteral("Orvinta"));
    EXPECT_EQ(capture->originalDateTime, meta::readCapture(src)->originalDateTime);
    EXPECT_EQ(capture->exifPixelSize, QSize(30, 40));
    EXPECT_EQ(capture->imageSize, QSize(30, 40));
    EXPECT_EQ(meta::readOrientation(out), 1);
    EXPECT_EQ(metadata_test::xmpValue(out, "Xmp.tiff.Orientation"), QStringLiteral("1"));
    EXPECT_EQ(metadata_test::xmpValue(out, "Xmp.xmp.Rating"), QStringLiteral("5"));
    EXPECT_EQ(meta::readIptc(out), meta::readIptc(src));
    EXPECT_EQ(meta::readGps(out), meta::readGps(src));
    EXPECT_EQ(meta::readResolution(out), options.resolution);
    EXPECT_EQ(QImage(out).dotsPerMeterX(), 11811); // the JFIF density agrees
    EXPECT_EQ(metadata_test::iccProfile(out), metadata_test::iccProfile(src));
    EXPECT_TRUE(QImage(out).colorSpace().isValid());
    EXPECT_FALSE(metadata_test::hasExifThumbnail(out)); // it showed the old pixels
    // The pixels are the new ones, untouched.
    EXPECT_EQ(testing_support::storedPixels(out), QImage::fromData(encode(fresh, "jpeg")).convertToFormat(QImage::Format_RGB32));
}

TEST_F(CopyMetadata, WithoutOptionsTheOrientationStaysAsTheSourceHadIt)
{
    const QString src = source();
    QByteArray encoded = encode(fresh, "jpeg");
    ASSERT_TRUE(meta::copyMetadata(src, encoded).ok());
    const QString out = save(encoded, "copy.jpg");
    EXPECT_EQ(meta::readOrientation(out), 6);
    EXPECT_EQ(meta::readExifPixelSize(out), QSize(64, 48));
}

TEST_F(CopyMetadata, MpfPicturesAndTrailingDataAreNotCarried)
{
    const QString src = source();
    // A camera's MPF segment (APP2 "MPF\0") after the EXIF block, and data after the picture's end.
    QByteArray withExtras = testing_support::readBytes(src);
    const QByteArray mpf = QByteArray("\xFF\xE2\x00\x0C" "MPF\0" "MM\0*", 12);
    withExtras.insert(2, mpf);
    withExtras.append(QByteArray("TRAILER-DATA-OF-ANOTHER-PICTURE"));
    ASSERT_TRUE(testing_support::writeBytes(src, withExtras));
    QByteArray encoded = encode(fresh, "jpeg");

    ASSERT_TRUE(meta::copyMetadata(src, encoded, {}).ok());

    EXPECT_FALSE(encoded.contains(QByteArray("MPF\0", 4)));
    EXPECT_FALSE(encoded.contains("TRAILER-DATA"));
    EXPECT_TRUE(encoded.endsWith("\xFF\xD9"));
}

TEST_F(CopyMetadata, ATiffSourceGivesItsTagsButNotItsLayout)
{
    const QString src = source(PhotoRecipe::Format::Tiff);
    QByteArray encoded = encode(fresh, "jpeg");
    ASSERT_TRUE(meta::copyMetadata(src, encoded, {}).ok());
    const QString out = save(encoded, "fromtiff.jpg");
    const QStringList keys = metadata_test::exifKeys(out);
    EXPECT_TRUE(keys.contains(QStringLiteral("Exif.Image.Make")));
    for (const char* layout : {"Exif.Image.StripOffsets", "Exif.Image.StripByteCounts", "Exif.Image.BitsPerSample",
                               "Exif.Image.ImageWidth", "Exif.Image.PhotometricInterpretation", "Exif.Image.XMLPacket",
                               "Exif.Image.IPTCNAA", "Exif.Image.InterColorProfile"})
        EXPECT_FALSE(keys.contains(QLatin1String(layout))) << layout;
    EXPECT_EQ(meta::readIptc(out), meta::readIptc(src));
    EXPECT_EQ(metadata_test::iccProfile(out), metadata_test::iccProfile(src));
    EXPECT_FALSE(QImage::fromData(encoded).isNull());
}

TEST_F(CopyMetadata, ATurnedTiffKeepsItsOwnLayoutAndDecodes)
{
    const QString src = source(PhotoRecipe::Format::Tiff);
    QByteArray encoded = encode(fresh, "tiff");
    meta::CopyOptions options;
    options.resetOrientation = true;
    options.pixelSize = fresh.size();
    ASSERT_TRUE(meta::copyMetadata(src, encoded, options).ok());
    const QString out = save(encoded, "turned.tif");
    EXPECT_EQ(testing_support::storedPixels(out), fresh);
    EXPECT_EQ(meta::readOrientation(out), 1);
    EXPECT_EQ(meta::readCapture(out)->imageSize, QSize(30, 40));
    EXPECT_EQ(meta::readIptc(out), meta::readIptc(src));

    // A TIFF takes its resolution from its encoder.
    QByteArray again = encode(fresh, "tiff");
    const QByteArray before = again;
    meta::CopyOptions dpi;
    dpi.resolution = meta::Resolution{300, 300, meta::ResolutionUnit::Inch};
    EXPECT_EQ(meta::copyMetadata(src, again, dpi).status, meta::WriteStatus::UnsupportedFormat);
    EXPECT_EQ(again, before);
}

TEST_F(CopyMetadata, ASourceWithoutMetadataLeavesTheBytesAlone)
{
    const QString plain = dir.filePath("plain.jpg");
    ASSERT_TRUE(testing_support::makePhoto(plain, {}));
    QByteArray encoded = encode(fresh, "jpeg");
    const QByteArray before = encoded;
    ASSERT_TRUE(meta::copyMetadata(plain, encoded, {}).ok());
    EXPECT_EQ(encoded, before);

    // ...unless a resolution is asked for: then it gets an EXIF block for it.
    meta::CopyOptions dpi;
    dpi.resolution = meta::Resolution{72, 72, meta::ResolutionUnit::Inch};
    ASSERT_TRUE(meta::copyMetadata(plain, encoded, dpi).ok());
    EXPECT_EQ(meta::readResolution(save(encoded, "dpi.jpg")), dpi.resolution);
}

TEST_F(CopyMetadata, FailuresLeaveTheNewBytesAsTheyWere)
{
    const QString src = source();
    QByteArray encoded = encode(fresh, "jpeg");
    const QByteArray before = encoded;
    EXPECT_EQ(meta::copyMetadata(dir.filePath("gone.jpg"), encoded, {}).status, meta::WriteStatus::Missing);
    EXPECT_EQ(encoded, before);

    QByteArray garbage("these bytes are not a picture");
    EXPECT_EQ(meta::copyMetadata(src, garbage, {}).status, meta::WriteStatus::UnsupportedFormat);
    EXPECT_EQ(garbage, QByteArray("these bytes are not a picture"));

    QByteArray bmp = encode(fresh, "bmp");
    const QByteArray bmpBefore = bmp;
    EXPECT_EQ(meta::copyMetadata(src, bmp, {}).status, meta::WriteStatus::UnsupportedFormat);
    EXPECT_EQ(bmp, bmpBefore);

    meta::CopyOptions bad;
    bad.pixelSize = QSize(0, 10);
    EXPECT_EQ(meta::copyMetadata(src, encoded, bad).status, meta::WriteStatus::BadValue);
    EXPECT_EQ(encoded, before);
}

} // namespace
