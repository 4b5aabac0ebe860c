// Quarter turns of JPEG photos as cameras write them: the preview pictures an
// MPF index lists turn with the photo and the index points at them, the EXIF
// thumbnail and the EXIF picture size turn too (a damaged thumbnail is
// encoded again or taken away, and a larger one never overwrites a value),
// maker notes stay readable, and progressive coding stays progressive. A
// photo carrying data a turn would lose (a motion photo's video) is left as
// it was.
#include "platform/jpeg_lossless.h"
#include "platform/jpeg_segments.h"
#include "tests/platform/camera_files.h"
#include "tests/platform/metadata_support.h"
#include "tests/support/photo_factory.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTransform>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

// Exiv2 0.27 hands out std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace {

using testing_support::MpfIndex;
using testing_support::PhotoRecipe;
using testing_support::readBytes;

QSize turnedBy(QSize size, int quarterTurns)
{
    return quarterTurns % 2 ? size.transposed() : size;
}

int markerOfFrame(const QByteArray& jpeg)
{
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.constData());
    for (const plat::JpegSegment& s : plat::jpegHeaderSegments(data, std::size_t(jpeg.size())))
        if (s.marker >= 0xC0 && s.marker <= 0xC3)
            return s.marker;
    return 0;
}

// ---- MPF previews ----

const QSize kPhoto(1920, 1280);
const QList<QSize> kPreviews{{640, 424}, {1620, 1080}}; // what a D5300 stores

class MpfTurns : public ::testing::TestWithParam<int> {};

// Each turn leaves a whole file: the index lists the photo and both
// previews, every entry points exactly at its picture, the pictures follow
// one another to the end of the file and each decodes at its turned size.
TEST_P(MpfTurns, PreviewsTurnWithThePhotoAndTheIndexPointsAtThem)
{
    const int step = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DSC_0001.JPG"));
    PhotoRecipe recipe;
    recipe.size = kPhoto;
    recipe.capture.emplace();
    recipe.mpfPreviews = kPreviews;
    ASSERT_TRUE(testing_support::makePhoto(path, recipe));

    for (int turn = 1; turn <= 4; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        QString error;
        ASSERT_TRUE(plat::rotateJpegLossless(path, step, &error)) << error.toStdString();
        const QByteArray file = readBytes(path);
        const std::optional<MpfIndex> index = testing_support::readMpfIndex(file);
        ASSERT_TRUE(index.has_value());
        ASSERT_EQ(index->entries.size(), 3);
        EXPECT_EQ(index->entries[0].offset, 0u);
        qsizetype at = 0;
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE("picture " + std::to_string(i));
            if (i > 0) {
                EXPECT_EQ(index->headerStart + qsizetype(index->entries[i].offset), at);
            }
            const QByteArray picture = index->picture(file, i);
            ASSERT_EQ(picture.size(), qsizetype(index->entries[i].size));
            EXPECT_TRUE(picture.startsWith("\xFF\xD8") && picture.endsWith("\xFF\xD9"));
            const QSize stored = i == 0 ? kPhoto : kPreviews[i - 1];
            EXPECT_EQ(QImage::fromData(picture, "JPG").size(), turnedBy(stored, turn));
            at += picture.size();
        }
        EXPECT_EQ(at, file.size()) << "nothing after the last preview, nothing lost";
    }
}

INSTANTIATE_TEST_SUITE_P(BothWays, MpfTurns, ::testing::Values(1, -1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param > 0 ? "Right" : "Left");
                         });

// Previews the index points at but the file no longer holds cannot be
// turned: the index goes with them, and the photo is whole on its own.
TEST(MpfTurn, AnIndexWhosePicturesAreGoneIsTakenAway)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.jpg"));
    PhotoRecipe recipe;
    recipe.size = QSize(320, 240);
    recipe.capture.emplace();
    recipe.mpfPreviews = {QSize(160, 120)};
    ASSERT_TRUE(testing_support::makePhoto(path, recipe));
    const QByteArray whole = readBytes(path);
    ASSERT_TRUE(testing_support::writeBytes(path, whole.left(whole.size() - 100)));

    QString error;
    ASSERT_TRUE(plat::rotateJpegLossless(path, 1, &error)) << error.toStdString();
    const QByteArray file = readBytes(path);
    EXPECT_FALSE(testing_support::readMpfIndex(file).has_value());
    EXPECT_TRUE(file.endsWith("\xFF\xD9"));
    EXPECT_EQ(file.indexOf("\xFF\xD8", 2), -1) << "no preview left behind the photo";
    EXPECT_EQ(QImage::fromData(file, "JPG").size(), QSize(240, 320));
}

// An index listing one preview many times (or pictures overlapping the
// photo) is no true index: the photo turns alone, and the preview is not
// copied once for every entry.
TEST(MpfTurn, AnIndexListingOnePreviewManyTimesIsTakenAway)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hostile.jpg"));
    PhotoRecipe recipe;
    recipe.size = QSize(320, 240);
    recipe.capture.emplace();
    recipe.mpfPreviews = {QSize(160, 120)};
    recipe.mpfTimesListed = 50;
    ASSERT_TRUE(testing_support::makePhoto(path, recipe));
    const QByteArray before = readBytes(path);
    ASSERT_EQ(testing_support::readMpfIndex(before)->entries.size(), 51);

    QString error;
    ASSERT_TRUE(plat::rotateJpegLossless(path, 1, &error)) << error.toStdString();
    const QByteArray file = readBytes(path);
    EXPECT_FALSE(testing_support::readMpfIndex(file).has_value());
    EXPECT_EQ(file.indexOf("\xFF\xD8", 2), -1) << "no preview left behind the photo";
    EXPECT_LE(file.size(), before.size() + 1024);
    EXPECT_EQ(QImage::fromData(file, "JPG").size(), QSize(240, 320));
}

// ---- data a turn could not keep ----

// The JPEG with an XMP packet (APP1) right after its start.
QByteArray withXmp(const QByteArray& jpeg, const QByteArray& packet)
{
    const QByteArray payload = QByteArray("http://ns.adobe.com/xap/1.0/", 29) + packet;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xFF));
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

const QByteArray kMotionPhotoXmp(
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
    "<rdf:Description xmlns:Container=\"http://ns.google.com/photos/1.0/container/\" "
    "xmlns:Item=\"http://ns.google.com/photos/1.0/container/item/\"><Container:Directory><rdf:Seq>"
    "<rdf:li rdf:parseType=\"Resource\"><Container:Item Item:Mime=\"image/jpeg\" Item:Semantic=\"Primary\"/></rdf:li>"
    "<rdf:li rdf:parseType=\"Resource\"><Container:Item Item:Mime=\"video/mp4\" Item:Semantic=\"MotionPhoto\" "
    "Item:Length=\"0\"/></rdf:li></rdf:Seq></Container:Directory></rdf:Description></rdf:RDF></x:xmpmeta>");

struct UnkeptCase {
    const char* name;
    bool previews;                // the photo lists MPF previews
    QByteArray appended;          // bytes after the last picture
    bool directoryXmp;            // an XMP Container:Directory
    QByteArray beforePreviews;    // unlisted bytes between the photo and its previews
    QByteArray insideListedSize;  // bytes after the preview that its listed size counts in
    plat::JpegTurnFailure failure; // None: the photo turns
};

void PrintTo(const UnkeptCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnkeptData : public ::testing::TestWithParam<UnkeptCase> {};

// Data a turn would lose or make wrong, wherever it lies in the file, leaves
// the photo as it was, with the reason; padding is no data and the photo
// turns with its previews.
TEST_P(UnkeptData, ThePhotoIsLeftAsItWasUnlessOnlyPaddingIsOutsideItsPictures)
{
    const UnkeptCase c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PXL_0001.jpg"));
    PhotoRecipe recipe;
    recipe.size = QSize(320, 240);
    recipe.capture.emplace();
    if (c.previews)
        recipe.mpfPreviews = {QSize(160, 120)};
    recipe.mpfUnlistedBeforePreviews = c.beforePreviews;
    recipe.mpfListedAfterEachPreview = c.insideListedSize;
    ASSERT_TRUE(testing_support::makePhoto(path, recipe));
    QByteArray before = readBytes(path) + c.appended;
    if (c.directoryXmp)
        before = withXmp(before, kMotionPhotoXmp);
    ASSERT_TRUE(testing_support::writeBytes(path, before));
    ASSERT_FALSE(QImage::fromData(before, "JPG").isNull());

    QString error;
    plat::JpegTurnFailure failure = plat::JpegTurnFailure::NotSaved;
    const bool turned = plat::rotateJpegLossless(path, 1, &error, &failure);
    EXPECT_EQ(failure, c.failure);
    const QByteArray after = readBytes(path);
    if (c.failure != plat::JpegTurnFailure::None) {
        EXPECT_FALSE(turned);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(after, before) << "byte-identical";
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"PXL_0001.jpg"});
        return;
    }
    ASSERT_TRUE(turned) << error.toStdString();
    EXPECT_EQ(QImage::fromData(after, "JPG").size(), QSize(240, 320));
    if (c.previews) {
        // The preview came along, turned, and the index points at it.
        const std::optional<MpfIndex> index = testing_support::readMpfIndex(after);
        ASSERT_TRUE(index.has_value());
        ASSERT_EQ(index->entries.size(), 2);
        EXPECT_EQ(QImage::fromData(index->picture(after, 1), "JPG").size(), QSize(120, 160));
    }
}

const QByteArray kVideo = QByteArray("\0\0\0\x18" "ftypmp42", 12) + QByteArray(3000, '\x42');

using plat::JpegTurnFailure;

INSTANTIATE_TEST_SUITE_P(
    Cases, UnkeptData,
    ::testing::Values(
        UnkeptCase{"VideoAfterPlainPhoto", false, kVideo, false, {}, {}, JpegTurnFailure::OutsidePictures},
        UnkeptCase{"TrailerAfterPreviews", true, QByteArray("SEFH\x01\x02\x03\x04SEFT", 12), false, {}, {},
                   JpegTurnFailure::OutsidePictures},
        // [photo][video no entry lists][the preview the index lists]
        UnkeptCase{"VideoBetweenPhotoAndPreview", true, {}, false, kVideo, {}, JpegTurnFailure::OutsidePictures},
        // The preview's listed size runs on over a video after its end.
        UnkeptCase{"VideoInsideAPreviewsListedSize", true, {}, false, {}, kVideo, JpegTurnFailure::OutsidePictures},
        UnkeptCase{"XmpDirectory", false, {}, true, {}, {}, JpegTurnFailure::PartsListedBySize},
        UnkeptCase{"ZeroPadding", false, QByteArray(4096, '\0'), false, {}, {}, JpegTurnFailure::None},
        UnkeptCase{"FfPaddingAfterPreviews", true, QByteArray(512, '\xFF'), false, {}, {}, JpegTurnFailure::None},
        UnkeptCase{"ZeroPaddingBeforePreviews", true, {}, false, QByteArray(700, '\0'), {}, JpegTurnFailure::None},
        UnkeptCase{"FfPaddingInsideAListedSize", true, {}, false, {}, QByteArray(300, '\xFF'), JpegTurnFailure::None}),
    [](const ::testing::TestParamInfo<UnkeptCase>& info) { return std::string(info.param.name); });

// ---- EXIF thumbnail, EXIF size and maker note ----

struct ExifCase {
    const char* name;
    int orientation; // 0: no tag
    int turns;
    bool bigEndian;
    int shownTurns; // how far the stored pixels turn: orientation and turn together
    bool dataAfterThumbnail = false; // the thumbnail does not end the EXIF block
};

void PrintTo(const ExifCase& c, std::ostream* os)
{
    *os << c.name;
}

struct ExifRead {
    QImage thumbnail;
    bool thumbnailListed = false; // IFD1 points at a thumbnail
    long pixelX = 0, pixelY = 0, imageWidth = 0, imageLength = 0, orientation = 0;
    long thumbnailWidth = 0, thumbnailLength = 0; // IFD1's ImageWidth and ImageLength
    std::string quality, make;
};

ExifRead readExif(const QString& path)
{
    ExifRead r;
    auto image = Exiv2::ImageFactory::open(path.toStdString());
    image->readMetadata();
    const Exiv2::ExifData& exif = image->exifData();
    auto number = [&](const char* key) {
        const auto it = exif.findKey(Exiv2::ExifKey(key));
        return it == exif.end() ? 0L : it->toLong();
    };
    auto text = [&](const char* key) {
        const auto it = exif.findKey(Exiv2::ExifKey(key));
        return it == exif.end() ? std::string() : it->toString();
    };
    r.pixelX = number("Exif.Photo.PixelXDimension");
    r.pixelY = number("Exif.Photo.PixelYDimension");
    r.imageWidth = number("Exif.Image.ImageWidth");
    r.imageLength = number("Exif.Image.ImageLength");
    r.orientation = number("Exif.Image.Orientation");
    r.quality = text("Exif.Nikon3.Quality");
    r.make = text("Exif.Image.Make");
    r.thumbnailWidth = number("Exif.Thumbnail.ImageWidth");
    r.thumbnailLength = number("Exif.Thumbnail.ImageLength");
    r.thumbnailListed = exif.findKey(Exiv2::ExifKey("Exif.Thumbnail.JPEGInterchangeFormat")) != exif.end();
    const Exiv2::DataBuf thumb = Exiv2::ExifThumbC(exif).copy();
    if (thumb.size_ > 0)
        r.thumbnail = QImage::fromData(thumb.pData_, int(thumb.size_), "JPG").convertToFormat(QImage::Format_RGB32);
    return r;
}

// Which corner of the picture is red (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left); -1 none.
int redCorner(const QImage& image)
{
    const int w = image.width(), h = image.height();
    const QPoint corners[] = {{w / 10, h / 10}, {w - 1 - w / 10, h / 10}, {w - 1 - w / 10, h - 1 - h / 10},
                              {w / 10, h - 1 - h / 10}};
    for (int i = 0; i < 4; ++i) {
        const QRgb p = image.pixel(corners[i]);
        if (qRed(p) > 180 && qGreen(p) < 80 && qBlue(p) < 80)
            return i;
    }
    return -1;
}

class ExifTurns : public ::testing::TestWithParam<ExifCase> {};

// A 160x120 thumbnail (4:2:0: a right turn of it is no whole-block turn)
// turns with the photo, the EXIF size follows the stored picture, and the
// maker note is still read where it was.
TEST_P(ExifTurns, ThumbnailAndSizeTurnAndTheMakerNoteStays)
{
    const ExifCase c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DSC_0002.JPG"));
    const QSize stored(96, 64);
    PhotoRecipe recipe;
    recipe.size = stored;
    recipe.orientation = c.orientation;
    recipe.capture.emplace();
    recipe.capture->make = QStringLiteral("NIKON CORPORATION");
    recipe.capture->model = QStringLiteral("NIKON D5300");
    recipe.exif = {{QStringLiteral("Exif.Nikon3.Quality"), QStringLiteral("FINE")},
                   {QStringLiteral("Exif.Image.ImageWidth"), QString::number(stored.width())},
                   {QStringLiteral("Exif.Image.ImageLength"), QString::number(stored.height())},
                   {QStringLiteral("Exif.Thumbnail.ImageWidth"), QStringLiteral("160")},
                   {QStringLiteral("Exif.Thumbnail.ImageLength"), QStringLiteral("120")}};
    recipe.exifThumbnail = true;
    recipe.exifThumbnailSize = QSize(160, 120);
    recipe.bigEndianExif = c.bigEndian;
    ASSERT_TRUE(testing_support::makePhoto(path, recipe));
    if (c.dataAfterThumbnail) {
        // Unreferenced bytes at the end of the EXIF block, after the thumbnail
        // (Exiv2 puts it last): a turned thumbnail larger than the old one cannot grow there.
        const QByteArray withBytes = metadata_test::withBytesEndingTheExifBlock(readBytes(path), QByteArray(64, '\xAB'));
        ASSERT_FALSE(withBytes.isEmpty());
        ASSERT_TRUE(testing_support::writeBytes(path, withBytes));
    }
    const ExifRead before = readExif(path);
    ASSERT_EQ(before.quality, "FINE");
    ASSERT_EQ(before.thumbnail.size(), QSize(160, 120));
    ASSERT_EQ(before.imageWidth, stored.width());
    ASSERT_EQ(before.thumbnailWidth, 160);

    QString error;
    ASSERT_TRUE(plat::rotateJpegLossless(path, c.turns, &error)) << error.toStdString();

    const QSize now = turnedBy(stored, c.shownTurns);
    const ExifRead after = readExif(path);
    EXPECT_EQ(QImage(path).size(), now);
    EXPECT_EQ(after.pixelX, now.width());
    EXPECT_EQ(after.pixelY, now.height());
    EXPECT_EQ(after.imageWidth, now.width());
    EXPECT_EQ(after.imageLength, now.height());
    if (c.orientation != 0) {
        EXPECT_EQ(after.orientation, 1);
    }
    EXPECT_EQ(after.make, "NIKON CORPORATION");
    EXPECT_EQ(after.quality, "FINE");
    ASSERT_EQ(after.thumbnail.size(), turnedBy(QSize(160, 120), c.shownTurns));
    EXPECT_EQ(QSize(int(after.thumbnailWidth), int(after.thumbnailLength)), after.thumbnail.size());
    EXPECT_EQ(redCorner(after.thumbnail), redCorner(before.thumbnail.transformed(QTransform().rotate(90 * c.shownTurns))));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExifTurns,
    ::testing::Values(ExifCase{"RightIntel", 0, 1, false, 1}, ExifCase{"LeftIntel", 0, -1, false, 3},
                      ExifCase{"RightMotorola", 0, 1, true, 1}, ExifCase{"LeftMotorola", 0, -1, true, 3},
                      // Stored turned (orientation 6): a right turn turns the pixels half round.
                      ExifCase{"RightOfOrientation6", 6, 1, true, 2},
                      // A left turn of this thumbnail is lossless and comes out a little larger than it was.
                      ExifCase{"LeftWithNoRoomToGrow", 0, -1, false, 3, true}),
    [](const ::testing::TestParamInfo<ExifCase>& info) { return std::string(info.param.name); });

// A camera's photo with a 160x120 thumbnail (Exiv2 writes it last in the
// EXIF block) and values in every IFD a thumbnail could run into.
PhotoRecipe photoWithThumbnailAndValues()
{
    PhotoRecipe recipe;
    recipe.size = QSize(96, 64);
    recipe.exif = {{QStringLiteral("Exif.Image.Make"), QStringLiteral("Orvinta")},
                   {QStringLiteral("Exif.Image.Artist"), QStringLiteral("Ana Lucía Ferrer")},
                   {QStringLiteral("Exif.GPSInfo.GPSLatitude"), QStringLiteral("40/1 25/1 1234/100")},
                   {QStringLiteral("Exif.Iop.RelatedImageFileFormat"), QStringLiteral("Exif JPEG Ver. 2.3")},
                   {QStringLiteral("Exif.Thumbnail.XResolution"), QStringLiteral("72/1")},
                   {QStringLiteral("Exif.Thumbnail.ImageWidth"), QStringLiteral("160")},
                   {QStringLiteral("Exif.Thumbnail.ImageLength"), QStringLiteral("120")}};
    recipe.exifBytes = {{QStringLiteral("Exif.Photo.UserComment"), QByteArray("ASCII\0\0\0Boda en la sierra", 25)},
                        {QStringLiteral("Exif.Photo.MakerNote"), QByteArray("OVMN\x01\x02\x03\x04\x05\x06\x07\x08", 12)}};
    recipe.exifThumbnail = true;
    recipe.exifThumbnailSize = QSize(160, 120);
    return recipe;
}

// Its values held outside their entries, one in each IFD.
const char* const kValuesInEveryIfd[] = {"Exif.Image.Artist",        "Exif.Photo.UserComment",
                                         "Exif.Photo.MakerNote",     "Exif.GPSInfo.GPSLatitude",
                                         "Exif.Iop.RelatedImageFileFormat", "Exif.Thumbnail.XResolution"};

class ValueAfterThumbnail : public ::testing::TestWithParam<const char*> {};

// A value lying after the thumbnail, all zeros, is no room for a thumbnail
// that grows (a left turn of this one is lossless and a little larger): the
// thumbnail is encoded again into its own room and the value keeps its bytes.
TEST_P(ValueAfterThumbnail, ALargerThumbnailDoesNotOverwriteIt)
{
    const QString key = QString::fromLatin1(GetParam());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("IMG_0003.JPG"));
    const QByteArray made = testing_support::photoBytes(photoWithThumbnailAndValues());
    const QByteArray value = testing_support::exifValueBytes(made, key);
    ASSERT_GT(value.size(), 4);
    ASSERT_TRUE(testing_support::writeBytes(path, testing_support::withZeroExifValueAfterThumbnail(made, key)));
    const ExifRead before = readExif(path);
    ASSERT_EQ(before.thumbnail.size(), QSize(160, 120));

    QString error;
    ASSERT_TRUE(plat::rotateJpegLossless(path, -1, &error)) << error.toStdString();

    const QByteArray file = readBytes(path);
    EXPECT_EQ(testing_support::exifValueBytes(file, key), QByteArray(value.size(), '\0'));
    const ExifRead after = readExif(path);
    EXPECT_EQ(after.make, "Orvinta");
    ASSERT_EQ(after.thumbnail.size(), QSize(120, 160));
    EXPECT_EQ(redCorner(after.thumbnail), 3) << "top-left turned left goes bottom-left";
    EXPECT_EQ(QImage::fromData(file, "JPG").size(), QSize(64, 96));
}

INSTANTIATE_TEST_SUITE_P(EveryIfd, ValueAfterThumbnail,
                         ::testing::ValuesIn(kValuesInEveryIfd),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             name = name.substr(name.find('.') + 1);
                             name.erase(name.find('.'), 1);
                             return name;
                         });

// With nothing after it, the larger thumbnail grows the EXIF block (kept as
// the lossless turn made it) and every value stays as it was.
TEST(ValueAfterThumbnail, WithNothingAfterItTheThumbnailGrowsThere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("IMG_0005.JPG"));
    ASSERT_TRUE(testing_support::makePhoto(path, photoWithThumbnailAndValues()));
    const QByteArray before = readBytes(path);
    auto thumbnailSize = [](const QString& file) {
        auto image = Exiv2::ImageFactory::open(file.toStdString());
        image->readMetadata();
        return Exiv2::ExifThumbC(image->exifData()).copy().size_;
    };
    const long oldSize = thumbnailSize(path);

    QString error;
    ASSERT_TRUE(plat::rotateJpegLossless(path, -1, &error)) << error.toStdString();

    EXPECT_GT(thumbnailSize(path), oldSize);
    const QByteArray after = readBytes(path);
    for (const char* key : kValuesInEveryIfd)
        EXPECT_EQ(testing_support::exifValueBytes(after, QLatin1String(key)),
                  testing_support::exifValueBytes(before, QLatin1String(key)))
            << key;
    EXPECT_EQ(redCorner(readExif(path).thumbnail), 3);
}

struct DamagedThumbnailCase {
    const char* name;
    testing_support::ThumbnailDamage damage;
    int turns;
    bool kept; // false: the thumbnail is taken away
};

void PrintTo(const DamagedThumbnailCase& c, std::ostream* os)
{
    *os << c.name;
}

class DamagedThumbnail : public ::testing::TestWithParam<DamagedThumbnailCase> {};

// A thumbnail the lossless way refuses does not keep showing the photo the
// old way round: it is decoded, turned and encoded again, or, when it cannot
// be decoded at all, readers find no thumbnail any more.
TEST_P(DamagedThumbnail, IsTurnedAsFarAsItDecodesOrTakenAway)
{
    const DamagedThumbnailCase c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("IMG_0004.JPG"));
    PhotoRecipe recipe = photoWithThumbnailAndValues();
    recipe.orientation = 1;
    ASSERT_TRUE(testing_support::writeBytes(
        path, testing_support::withDamagedExifThumbnail(testing_support::photoBytes(recipe), c.damage)));
    ASSERT_TRUE(readExif(path).thumbnailListed);

    QString error;
    ASSERT_TRUE(plat::rotateJpegLossless(path, c.turns, &error)) << error.toStdString();

    const ExifRead after = readExif(path);
    EXPECT_EQ(QImage(path).size(), QSize(64, 96));
    EXPECT_EQ(after.orientation, 1);
    EXPECT_EQ(after.make, "Orvinta");
    if (!c.kept) {
        EXPECT_FALSE(after.thumbnailListed);
        EXPECT_TRUE(after.thumbnail.isNull());
        return;
    }
    ASSERT_EQ(after.thumbnail.size(), QSize(120, 160));
    EXPECT_EQ(QSize(int(after.thumbnailWidth), int(after.thumbnailLength)), QSize(120, 160));
    EXPECT_EQ(redCorner(after.thumbnail), c.turns > 0 ? 1 : 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedThumbnail,
    ::testing::Values(
        // A left turn of it is lossless, a right one is encoded again: both ways refuse a cut thumbnail.
        DamagedThumbnailCase{"CutShortLeft", testing_support::ThumbnailDamage::CutShort, -1, true},
        DamagedThumbnailCase{"CutShortRight", testing_support::ThumbnailDamage::CutShort, 1, true},
        DamagedThumbnailCase{"NotJpeg", testing_support::ThumbnailDamage::NotJpeg, 1, false}),
    [](const ::testing::TestParamInfo<DamagedThumbnailCase>& info) { return std::string(info.param.name); });

#pragma GCC diagnostic pop

// ---- progressive coding ----

struct ProgressiveCase {
    QSize size;
    const char* way; // the size decides: whole blocks or not
};

void PrintTo(const ProgressiveCase& c, std::ostream* os)
{
    *os << c.size.width() << "x" << c.size.height() << " " << c.way;
}

class ProgressiveTurns : public ::testing::TestWithParam<ProgressiveCase> {};

TEST_P(ProgressiveTurns, AProgressivePhotoStaysProgressive)
{
    const ProgressiveCase c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("progressive.jpg"));
    PhotoRecipe recipe;
    recipe.size = c.size;
    recipe.progressive = true;
    recipe.capture.emplace();
    ASSERT_TRUE(testing_support::makePhoto(path, recipe));
    ASSERT_EQ(markerOfFrame(readBytes(path)), 0xC2);

    QString error;
    ASSERT_TRUE(plat::rotateJpegLossless(path, 1, &error)) << error.toStdString();

    const QByteArray turned = readBytes(path);
    EXPECT_EQ(markerOfFrame(turned), 0xC2) << "SOF2";
    EXPECT_EQ(QImage::fromData(turned, "JPG").size(), c.size.transposed());
}

INSTANTIATE_TEST_SUITE_P(BothWays, ProgressiveTurns,
                         ::testing::Values(ProgressiveCase{{401, 301}, "EncodedAgain"},
                                           ProgressiveCase{{400, 304}, "Lossless"}),
                         [](const ::testing::TestParamInfo<ProgressiveCase>& info) {
                             return std::string(info.param.way);
                         });

// ---- The stored size's type, a JFIF header after the EXIF block, real cameras ----

struct SizeType {
    const char* name;
    Exiv2::TypeId type;
    const char* typeName; // as Exiv2 names it
};

// The photo's EXIF and IFD0 sizes stored with this type, as some cameras and
// programs write them.
bool storeSizes(const QString& path, Exiv2::TypeId type, QSize size)
{
    try {
        auto image = Exiv2::ImageFactory::open(path.toStdString());
        image->readMetadata();
        const std::pair<const char*, int> sizes[] = {{"Exif.Photo.PixelXDimension", size.width()},
                                                     {"Exif.Photo.PixelYDimension", size.height()},
                                                     {"Exif.Image.ImageWidth", size.width()},
                                                     {"Exif.Image.ImageLength", size.height()}};
        for (const auto& [key, value] : sizes) {
            Exiv2::Value::AutoPtr v = Exiv2::Value::create(type);
            v->read(std::to_string(value));
            image->exifData()[key].setValue(v.get());
        }
        image->writeMetadata();
        return true;
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
        return false;
    }
}

// Where the EXIF block lies: behind a JFIF header, as most programs save a
// photo, or first with no JFIF header at all, as cameras write it (where
// libjpeg-turbo's own transform rewrites the Exif IFD's size as it copies the
// block).
enum class ExifPlace { BehindJfif, First };

struct StoredSize {
    SizeType type;
    ExifPlace place;
};

void PrintTo(const StoredSize& s, std::ostream* os)
{
    *os << s.type.name << (s.place == ExifPlace::First ? " first" : " behind JFIF");
}

class StoredSizeTypes : public ::testing::TestWithParam<StoredSize> {};

TEST_P(StoredSizeTypes, AQuarterTurnSwapsTheStoredSizeKeepingItsType)
{
    const SizeType t = GetParam().type;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("IMG_0001.JPG"));
    PhotoRecipe recipe;
    recipe.size = {64, 32};
    recipe.capture.emplace();
    ASSERT_TRUE(testing_support::makePhoto(path, recipe));
    ASSERT_TRUE(storeSizes(path, t.type, {64, 32}));
    if (GetParam().place == ExifPlace::First) {
        metadata_test::JpegParts parts = metadata_test::jpegParts(readBytes(path));
        parts.segments.removeIf([](const QByteArray& s) { return uchar(s[1]) == 0xE0; });
        ASSERT_EQ(parts.find(0xE1, QByteArray("Exif\0\0", 6)), 0);
        ASSERT_TRUE(testing_support::writeBytes(path, parts.joined()));
    }

    QString error;
    ASSERT_TRUE(plat::rotateJpegLossless(path, 1, &error)) << error.toStdString();

    EXPECT_EQ(QImage(path).size(), QSize(32, 64));
    for (const auto& [key, value] : {std::pair{"Exif.Photo.PixelXDimension", "32"}, std::pair{"Exif.Photo.PixelYDimension", "64"},
                                     std::pair{"Exif.Image.ImageWidth", "32"}, std::pair{"Exif.Image.ImageLength", "64"}}) {
        const auto stored = metadata_test::exifStorage(path, QLatin1String(key));
        ASSERT_TRUE(stored) << key;
        EXPECT_EQ(stored->type, QLatin1String(t.typeName)) << key;
        EXPECT_EQ(metadata_test::exifValue(path, QLatin1String(key)), QLatin1String(value)) << key;
    }
}

const SizeType kSizeTypes[] = {{"Short", Exiv2::unsignedShort, "Short"},
                               {"Long", Exiv2::unsignedLong, "Long"},
                               {"SignedLong", Exiv2::signedLong, "SLong"}};

INSTANTIATE_TEST_SUITE_P(Types, StoredSizeTypes,
                         ::testing::Values(StoredSize{kSizeTypes[0], ExifPlace::BehindJfif},
                                           StoredSize{kSizeTypes[1], ExifPlace::BehindJfif},
                                           StoredSize{kSizeTypes[2], ExifPlace::BehindJfif},
                                           StoredSize{kSizeTypes[0], ExifPlace::First},
                                           StoredSize{kSizeTypes[1], ExifPlace::First},
                                           StoredSize{kSizeTypes[2], ExifPlace::First}),
                         [](const ::testing::TestParamInfo<StoredSize>& info) {
                             return std::string(info.param.type.name)
                                    + (info.param.place == ExifPlace::First ? "ExifFirst" : "BehindJfif");
                         });

class JfifAfterExif : public ::testing::TestWithParam<QSize> {};

// A JFIF header that another program put after the EXIF block stays there,
// byte for byte, and no second one comes in front: through a lossless turn
// and through one that encodes the picture again.
TEST_P(JfifAfterExif, StaysWhereItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("IMG_0002.JPG"));
    PhotoRecipe recipe;
    recipe.size = GetParam();
    recipe.capture.emplace();
    metadata_test::JpegParts made = metadata_test::jpegParts(testing_support::photoBytes(recipe));
    const int exifAt = made.find(0xE1);
    ASSERT_GE(exifAt, 0);
    const QByteArray exif = made.segments.takeAt(exifAt);
    made.segments.removeIf([](const QByteArray& s) { return uchar(s[1]) == 0xE0; });
    // Version 1.02, 300 dpi and a 1x1 thumbnail: no encoder writes this one.
    const QByteArray jfif("\xFF\xE0\x00\x13JFIF\x00\x01\x02\x01\x01\x2C\x01\x2C\x01\x01\x10\x20\x30", 21);
    made.segments = QList<QByteArray>{exif, jfif} + made.segments;
    ASSERT_TRUE(testing_support::writeBytes(path, made.joined()));

    QString error;
    ASSERT_TRUE(plat::rotateJpegLossless(path, 1, &error)) << error.toStdString();

    const QByteArray turned = readBytes(path);
    const QList<QByteArray> after = metadata_test::jpegParts(turned).segments;
    ASSERT_GE(after.size(), 2);
    EXPECT_EQ(uchar(after[0][1]), 0xE1);
    EXPECT_EQ(after[1], jfif);
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const QByteArray& s) { return uchar(s[1]) == 0xE0; }), 1);
    EXPECT_EQ(QImage::fromData(turned, "JPG").size(), GetParam().transposed());
}

INSTANTIATE_TEST_SUITE_P(BothWays, JfifAfterExif, ::testing::Values(QSize(64, 32), QSize(60, 30)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             return info.param.width() % 16 == 0 ? std::string("Lossless") : std::string("EncodedAgain");
                         });

class CameraFileTurns : public ::testing::TestWithParam<const char*> {};

// The EXIF tags a turn changes: the orientation, the stored sizes and the thumbnail.
bool changedByATurn(const QString& key)
{
    return key.startsWith(QLatin1String("Exif.Thumbnail."))
           || QStringList{"Exif.Image.Orientation", "Exif.Photo.PixelXDimension", "Exif.Photo.PixelYDimension",
                          "Exif.Image.ImageWidth", "Exif.Image.ImageLength"}
                  .contains(key);
}

// A turn of a real camera's photo changes its orientation, its stored size
// (swapped where the stored pixels turn) and its thumbnail; every other tag,
// maker notes included, keeps its type, count and value.
TEST_P(CameraFileTurns, EveryTagButOrientationSizeAndThumbnailStays)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(metadata_test::copyCameraFile(QLatin1String(GetParam()), path));
    const auto tags = metadata_test::exifTagsBut(path, changedByATurn);
    const auto width = metadata_test::exifValue(path, QStringLiteral("Exif.Photo.PixelXDimension"));
    const auto height = metadata_test::exifValue(path, QStringLiteral("Exif.Photo.PixelYDimension"));
    ASSERT_TRUE(width && height);
    const int orientation = metadata_test::exifValue(path, QStringLiteral("Exif.Image.Orientation")).value_or(QStringLiteral("1")).toInt();
    ASSERT_GT(tags.size(), 30);

    QString error;
    ASSERT_TRUE(plat::rotateJpegLossless(path, 1, &error)) << error.toStdString();

    EXPECT_EQ(metadata_test::exifTagsBut(path, changedByATurn), tags);
    // A photo stored a quarter turn round (orientation 5 to 8, the Pentax's 8)
    // is stored upright after a turn the other way: its size stays.
    const bool transposed = orientation < 5;
    EXPECT_EQ(metadata_test::exifValue(path, QStringLiteral("Exif.Photo.PixelXDimension")), transposed ? height : width);
    EXPECT_EQ(metadata_test::exifValue(path, QStringLiteral("Exif.Photo.PixelYDimension")), transposed ? width : height);
}

// The camera's own head (EXIF block first, maker notes, its other segments)
// on a picture whose turn changes its size, as a real photo's does: the
// stored size is swapped once, and every other tag keeps its value. (The
// camera files' own pictures are 8x8 stand-ins, which a turn leaves 8x8.)
TEST_P(CameraFileTurns, ACameraHeadOnAWidePictureGetsItsStoredSizeSwappedOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    PhotoRecipe recipe;
    recipe.size = {64, 32};
    const metadata_test::JpegParts picture = metadata_test::jpegParts(testing_support::photoBytes(recipe));
    metadata_test::JpegParts made = metadata_test::jpegParts(readBytes(metadata_test::cameraFile(QLatin1String(GetParam()))));
    const auto isMetadata = [](const QByteArray& s) { return (uchar(s[1]) >= 0xE0 && uchar(s[1]) <= 0xEF) || uchar(s[1]) == 0xFE; };
    made.segments.removeIf([&](const QByteArray& s) { return !isMetadata(s); });
    for (const QByteArray& s : picture.segments)
        if (!isMetadata(s))
            made.segments.append(s);
    made.rest = picture.rest;
    ASSERT_GE(made.find(0xE1, QByteArray("Exif\0\0", 6)), 0);
    ASSERT_TRUE(testing_support::writeBytes(path, made.joined()));
    const auto tags = metadata_test::exifTagsBut(path, changedByATurn);
    const auto width = metadata_test::exifValue(path, QStringLiteral("Exif.Photo.PixelXDimension"));
    const auto height = metadata_test::exifValue(path, QStringLiteral("Exif.Photo.PixelYDimension"));
    const auto type = metadata_test::exifStorage(path, QStringLiteral("Exif.Photo.PixelXDimension"));
    ASSERT_TRUE(width && height && type);
    const int orientation = metadata_test::exifValue(path, QStringLiteral("Exif.Image.Orientation")).value_or(QStringLiteral("1")).toInt();

    QString error;
    ASSERT_TRUE(plat::rotateJpegLossless(path, 1, &error)) << error.toStdString();

    EXPECT_EQ(QImage(path).size().width(), orientation < 5 ? 32 : 64);
    EXPECT_EQ(metadata_test::exifTagsBut(path, changedByATurn), tags);
    const bool transposed = orientation < 5;
    EXPECT_EQ(metadata_test::exifValue(path, QStringLiteral("Exif.Photo.PixelXDimension")), transposed ? height : width);
    EXPECT_EQ(metadata_test::exifValue(path, QStringLiteral("Exif.Photo.PixelYDimension")), transposed ? width : height);
    EXPECT_EQ(metadata_test::exifStorage(path, QStringLiteral("Exif.Photo.PixelXDimension"))->type, type->type);
}

INSTANTIATE_TEST_SUITE_P(Makers, CameraFileTurns,
                         ::testing::Values("Nikon.jpg", "Canon.jpg", "OlympusE1.jpg", "Pentax.jpg", "NikonD2Hs.jpg"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
