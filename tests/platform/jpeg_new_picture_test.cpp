// A new picture given a photo's own metadata: every segment of the photo
// keeps its bytes (whatever program wrote it, between progressive scans
// too), only the EXIF orientation, pixel size and thumbnail change where they
// lie, and what would show or describe the old picture wrongly (a JFIF
// thumbnail, a CMYK profile, an Adobe marker of another coding, an MPF index
// of previews left behind) goes. A photo whose head cannot be carried so is
// refused.
#include "platform/exif_orientation.h"
#include "platform/jpeg_codec.h"
#include "platform/jpeg_head_edit.h"
#include "platform/jpeg_new_picture.h"
#include "platform/jpeg_segments.h"
#include "tests/support/jpeg_head_checks.h"
#include "tests/support/odd_files.h"
#include "tests/support/photo_factory.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace {

using testing_support::PhotoRecipe;

const unsigned char* bytesOf(const QByteArray& d)
{
    return reinterpret_cast<const unsigned char*>(d.constData());
}

// The new picture: blue, so that it is told from the photo (grey, and its
// EXIF thumbnail red in a corner).
QByteArray bluePicture(QSize size = QSize(160, 120))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(20, 40, 220));
    return plat::encodeJpeg(image, 90, true, plat::JpegChroma::Quarter);
}

PhotoRecipe cameraRecipe()
{
    PhotoRecipe recipe;
    recipe.size = QSize(160, 120);
    recipe.colour = QColor(128, 128, 128);
    recipe.capture.emplace();
    recipe.iptc = {{meta::iptc::Caption, {QStringLiteral("Boda en Málaga")}}};
    recipe.xmp = {{QStringLiteral("Xmp.xmp.Rating"), QStringLiteral("4")}};
    recipe.iccProfile = true;
    recipe.exifThumbnail = true;
    return recipe;
}

// `jpeg` with `segments` (whole: marker, length, data) put in front of its
// first segment after SOI (or where `at` says).
QByteArray withSegments(const QByteArray& jpeg, const QList<QByteArray>& segments, qsizetype at = 2)
{
    QByteArray out = jpeg;
    for (auto s = segments.rbegin(); s != segments.rend(); ++s)
        out.insert(at, *s);
    return out;
}

QByteArray segment(unsigned char marker, const QByteArray& payload)
{
    return plat::jpegSegmentBytes(marker, payload);
}

bool isBlueish(QRgb c)
{
    return qBlue(c) > 150 && qRed(c) < 90;
}

// What lies behind the head: the new picture's own tables and scans.
QByteArray pictureOf(const QByteArray& jpeg)
{
    const std::vector<plat::JpegSegment> head = plat::jpegHeaderSegments(bytesOf(jpeg), std::size_t(jpeg.size()));
    for (const plat::JpegSegment& s : head)
        if (s.marker == 0xDB) // the first quantisation table: the picture starts there
            return jpeg.mid(qsizetype(s.payload) - 4);
    return {};
}

TEST(JpegNewPicture, EverySegmentKeepsItsBytesAndTheExifOnlyDescribesTheNewPicture)
{
    // A camera's photo with what other programs and makers put in the head:
    // a thermal picture (FLIR's APP1), a maker's APP6, a comment and APP15.
    const QByteArray flir = segment(0xE1, QByteArray("FLIR\0\1\2", 7) + QByteArray(300, '\x5A'));
    const QByteArray gopro = segment(0xE6, QByteArray("GoPro\0", 6) + QByteArray(120, '\x21'));
    const QByteArray comment = segment(0xFE, QByteArray("shot for the bride's album"));
    const QByteArray app15 = segment(0xEF, QByteArray(40, '\x0F'));
    const QByteArray photo = testing_support::photoBytes(cameraRecipe());
    const std::vector<plat::JpegSegment> head = plat::jpegHeaderSegments(bytesOf(photo), std::size_t(photo.size()));
    ASSERT_FALSE(head.empty());
    const qsizetype afterLast = qsizetype(head.back().payload + head.back().length); // after the frame's tables
    QByteArray source = withSegments(photo, {flir, gopro});
    source = withSegments(source, {comment, app15}, afterLast + flir.size() + gopro.size());
    const QByteArray encoded = bluePicture();

    QString why;
    const std::optional<QByteArray> result = plat::jpegWithSourceHead(source, encoded, 1, &why);
    ASSERT_TRUE(result.has_value()) << why.toStdString();

    // Every segment, in order, byte for byte; the EXIF block only where it describes the picture.
    auto before = testing_support::metadataSegments(source);
    auto after = testing_support::metadataSegments(*result);
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].first, before[i].first) << i;
        if (before[i].second.startsWith(QByteArray("Exif\0\0", 6)))
            continue;
        EXPECT_EQ(after[i].second, before[i].second) << "segment " << i;
    }
    EXPECT_EQ(testing_support::exifChangesBeyondPicture(source, *result), QString());
    // The picture is the new one, as encoded.
    EXPECT_EQ(pictureOf(*result), pictureOf(encoded));
    EXPECT_TRUE(isBlueish(QImage::fromData(*result, "JPG").pixel(80, 60)));

    // The thumbnail shows the new picture, not the old one.
    const QByteArray oldThumbnail = testing_support::exifThumbnail(source);
    const QByteArray thumbnail = testing_support::exifThumbnail(*result);
    ASSERT_FALSE(oldThumbnail.isEmpty());
    ASSERT_FALSE(thumbnail.isEmpty());
    const QImage shown = QImage::fromData(thumbnail, "JPG");
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(isBlueish(shown.pixel(1, 1)));
    EXPECT_TRUE(isBlueish(shown.pixel(shown.width() / 2, shown.height() / 2)));
    EXPECT_FALSE(result->contains(oldThumbnail));
}

// The photo's orientation turned into the pixels: EXIF and XMP say upright.
// A photo shown as stored keeps its tags as they were.
TEST(JpegNewPicture, OrientationIsSetUprightOnlyWhereThePixelsWereTurned)
{
    PhotoRecipe recipe = cameraRecipe();
    recipe.orientation = 6;
    recipe.xmp = {{QStringLiteral("Xmp.tiff.Orientation"), QStringLiteral("6")}};
    const QByteArray source = testing_support::photoBytes(recipe);
    const QByteArray encoded = bluePicture(QSize(120, 160));
    ASSERT_TRUE(source.contains("tiff:Orientation=\"6\"") || source.contains("<tiff:Orientation>6<"));

    const std::optional<QByteArray> upright = plat::jpegWithSourceHead(source, encoded, 6);
    ASSERT_TRUE(upright.has_value());
    EXPECT_EQ(plat::exifOrientationFromBytes(bytesOf(*upright), std::size_t(upright->size())), 1);
    EXPECT_FALSE(upright->contains("tiff:Orientation=\"6\"") || upright->contains("<tiff:Orientation>6<"));
    EXPECT_EQ(testing_support::exifChangesBeyondPicture(source, *upright), QString());

    // Not turned: the tags stay (the pixels are as they were stored).
    const std::optional<QByteArray> stored = plat::jpegWithSourceHead(source, bluePicture(), 1);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(plat::exifOrientationFromBytes(bytesOf(*stored), std::size_t(stored->size())), 6);
}

// The EXIF size follows the new picture, whatever it said.
TEST(JpegNewPicture, ExifPixelSizeIsTheNewPictures)
{
    const QByteArray source = testing_support::photoBytes(cameraRecipe());
    const std::optional<QByteArray> result = plat::jpegWithSourceHead(source, bluePicture(QSize(96, 64)), 1);
    ASSERT_TRUE(result.has_value());
    QByteArray block = *result;
    const std::optional<plat::SegmentSpan> app1 = plat::exifSegment(block);
    ASSERT_TRUE(app1.has_value());
    plat::TiffBlock tiff(block, app1->payload + 6, app1->length - 6);
    const plat::TiffBlock::ExifLayout layout = tiff.walkExif();
    const auto x = layout.exif.find(0xA002), y = layout.exif.find(0xA003);
    ASSERT_TRUE(x && y);
    EXPECT_EQ(tiff.number(*x).value_or(0), 96u);
    EXPECT_EQ(tiff.number(*y).value_or(0), 64u);
}

// A thumbnail with no room to grow into (a value lies after it) that the new
// picture's cannot fit at any quality is taken away, its old bytes zeroed.
TEST(JpegNewPicture, AThumbnailThatFitsNowhereIsTakenAwayAndItsBytesZeroed)
{
    const QByteArray photo = testing_support::withZeroExifValueAfterThumbnail(
        testing_support::photoBytes(cameraRecipe()), QStringLiteral("Exif.Photo.ExposureTime"));
    ASSERT_FALSE(photo.isEmpty());
    const QByteArray source = testing_support::withDamagedExifThumbnail(photo, testing_support::ThumbnailDamage::NotJpeg);
    ASSERT_FALSE(source.isEmpty());
    const QByteArray oldThumbnail = testing_support::exifThumbnail(source);
    ASSERT_GT(oldThumbnail.size(), 16);
    // A picture of noise: its thumbnail is far larger than the old one's room.
    const QByteArray encoded = testing_support::detailedJpeg(QSize(320, 240));

    const std::optional<QByteArray> result = plat::jpegWithSourceHead(source, encoded, 1);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(testing_support::exifThumbnail(*result).isEmpty());
    EXPECT_FALSE(result->contains(oldThumbnail));
    EXPECT_EQ(testing_support::exifChangesBeyondPicture(source, *result), QString());
}

// What the head holds that shows or describes the old picture wrongly goes;
// the rest stays byte for byte.
struct HeadCase {
    const char* name;
    QList<QByteArray> added;      // segments put after SOI
    QList<QByteArray> expected;   // the same segments in the result
};

QByteArray iccHeaderOf(const char space[4])
{
    QByteArray profile(128, '\0');
    profile.replace(16, 4, QByteArray(space, 4));
    return QByteArray("ICC_PROFILE\0", 12) + char(1) + char(1) + profile;
}

QByteArray adobe(int transform)
{
    return QByteArray("Adobe", 5) + QByteArray("\x00\x64\x00\x00\x00\x00", 6) + char(transform);
}

QByteArray jfif(int thumbWidth, int thumbHeight)
{
    QByteArray payload = QByteArray("JFIF\0\x01\x02\x01\x00\x48\x00\x48", 12) + char(thumbWidth) + char(thumbHeight);
    return payload + QByteArray(3 * thumbWidth * thumbHeight, '\x7F');
}

void PrintTo(const HeadCase& c, std::ostream* os)
{
    *os << c.name;
}

class JpegNewPictureHead : public ::testing::TestWithParam<HeadCase> {};

TEST_P(JpegNewPictureHead, KeepsWhatFitsTheNewPictureAndDropsWhatShowsTheOld)
{
    const HeadCase& c = GetParam();
    const QByteArray source = withSegments(testing_support::photoBytes({}), c.added);
    const std::optional<QByteArray> result = plat::jpegWithSourceHead(source, bluePicture(), 1);
    ASSERT_TRUE(result.has_value());
    QList<QByteArray> kept;
    for (const auto& [marker, payload] : testing_support::metadataSegments(*result))
        kept << segment(uchar(marker), payload);
    // What the photo factory wrote itself (a JFIF header of the encoder's) stays after them.
    QList<QByteArray> factory;
    for (const auto& [marker, payload] : testing_support::metadataSegments(testing_support::photoBytes({})))
        factory << segment(uchar(marker), payload);
    EXPECT_EQ(kept, c.expected + factory);
    EXPECT_TRUE(isBlueish(QImage::fromData(*result, "JPG").pixel(20, 20)));
}

INSTANTIATE_TEST_SUITE_P(
    Segments, JpegNewPictureHead,
    ::testing::Values(
        HeadCase{"JfifThumbnailGoesItsHeaderStays", {segment(0xE0, jfif(2, 2))}, {segment(0xE0, jfif(0, 0))}},
        HeadCase{"JfxxThumbnailGoes",
                 {segment(0xE0, QByteArray("JFXX\0\x10", 6) + testing_support::photoBytes({}))},
                 {}},
        HeadCase{"RgbProfileStays", {segment(0xE2, iccHeaderOf("RGB "))}, {segment(0xE2, iccHeaderOf("RGB "))}},
        HeadCase{"CmykProfileGoes", {segment(0xE2, iccHeaderOf("CMYK"))}, {}},
        HeadCase{"AdobeMarkerOfYCbCrStays", {segment(0xEE, adobe(1))}, {segment(0xEE, adobe(1))}},
        HeadCase{"AdobeMarkerOfYcckGoes", {segment(0xEE, adobe(2))}, {}}),
    [](const ::testing::TestParamInfo<HeadCase>& info) { return std::string(info.param.name); });

// A comment a writer put between two scans of a progressive photo is found
// there and kept too.
TEST(JpegNewPicture, ASegmentBetweenProgressiveScansIsKept)
{
    PhotoRecipe recipe;
    recipe.progressive = true;
    const QByteArray photo = testing_support::photoBytes(recipe);
    bool reached = false;
    const std::vector<plat::JpegSegment> all = plat::jpegPictureSegments(bytesOf(photo), std::size_t(photo.size()), &reached);
    ASSERT_TRUE(reached);
    std::vector<plat::JpegSegment> scans;
    for (const plat::JpegSegment& s : all)
        if (s.marker == 0xDA)
            scans.push_back(s);
    ASSERT_GE(scans.size(), 2u);
    const QByteArray comment = segment(0xFE, QByteArray("between the scans"));
    const QByteArray source = withSegments(photo, {comment}, qsizetype(scans[1].payload) - 4);

    bool sourceReached = false;
    const std::vector<plat::JpegSegment> found =
        plat::jpegPictureSegments(bytesOf(source), std::size_t(source.size()), &sourceReached);
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const plat::JpegSegment& s) { return s.marker == 0xFE; }));

    const std::optional<QByteArray> result = plat::jpegWithSourceHead(source, bluePicture(), 1);
    ASSERT_TRUE(result.has_value());
    bool inHead = false;
    for (const auto& [marker, payload] : testing_support::metadataSegments(*result))
        inHead = inHead || (marker == 0xFE && payload == QByteArray("between the scans"));
    EXPECT_TRUE(inHead);
}

// An MPF index whose previews the new file does not carry goes with them.
TEST(JpegNewPicture, AnMpfIndexOfPreviewsLeftBehindGoes)
{
    PhotoRecipe recipe;
    recipe.mpfPreviews = {QSize(32, 24)};
    const QByteArray source = testing_support::photoBytes(recipe);
    ASSERT_TRUE(testing_support::readMpfIndex(source).has_value());
    const std::optional<QByteArray> result = plat::jpegWithSourceHead(source, bluePicture(), 1);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(testing_support::readMpfIndex(*result).has_value());
}

// A head that cannot be carried whole is refused, with why.
struct RefusedCase {
    const char* name;
    std::function<QByteArray()> make;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class JpegNewPictureRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(JpegNewPictureRefused, NothingIsMadeAndWhyIsSaid)
{
    const QByteArray source = GetParam().make();
    ASSERT_FALSE(source.isEmpty());
    QString why;
    EXPECT_FALSE(plat::jpegWithSourceHead(source, bluePicture(), 1, &why).has_value());
    EXPECT_FALSE(why.isEmpty());
}

QByteArray damagedExif(testing_support::ExifDamage damage)
{
    return testing_support::damagedExifJpeg(damage, cameraRecipe());
}

INSTANTIATE_TEST_SUITE_P(
    Heads, JpegNewPictureRefused,
    ::testing::Values(
        RefusedCase{"Ifd0OutsideTheBlock", [] { return damagedExif(testing_support::ExifDamage::BadIfd0Offset); }},
        RefusedCase{"SubIfdsOutsideTheBlock", [] { return damagedExif(testing_support::ExifDamage::BadSubIfdOffsets); }},
        RefusedCase{"ValuesOutsideTheBlock", [] { return damagedExif(testing_support::ExifDamage::BadValueOffsets); }},
        RefusedCase{"LoopingIfds", [] { return damagedExif(testing_support::ExifDamage::LoopingIfds); }},
        RefusedCase{"Exif cut inside its first IFD", [] { return damagedExif(testing_support::ExifDamage::TruncatedApp1); }},
        RefusedCase{"ASegmentRunsPastTheFile", [] { return damagedExif(testing_support::ExifDamage::App1BeyondFile); }},
        RefusedCase{"NoJpegAtAll", [] { return QByteArray(500, 'x'); }}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) {
        std::string name = info.param.name;
        std::erase(name, ' ');
        return name;
    });

} // namespace
