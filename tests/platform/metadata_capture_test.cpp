// Capture data, EXIF placeholders and the whole EXIF list through the
// metadata engine: values as fields, dates kept to the second, texts decoded
// the way cameras and other programs really store them.
#include "platform/metadata/capture.h"
#include "platform/metadata/exif_list.h"
#include "platform/metadata/placeholders.h"
#include "tests/platform/metadata_support.h"
#include "tests/support/photo_factory.h"

#include <QFile>
#include <QImageWriter>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>

using testing_support::CaptureRecipe;
using testing_support::PhotoRecipe;

namespace {

class Capture : public ::testing::Test {
protected:
    QString make(const PhotoRecipe& recipe, const char* name = "photo.jpg")
    {
        const QString path = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(testing_support::makePhoto(path, recipe));
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(Capture, EveryFieldComesBackAsAValue)
{
    PhotoRecipe recipe;
    recipe.size = {80, 60};
    recipe.capture = CaptureRecipe{};
    const QString path = make(recipe);

    const std::optional<meta::CaptureData> data = meta::readCapture(path);

    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->make, QStringLiteral("Orvinta"));
    EXPECT_EQ(data->model, QStringLiteral("OV-1 Mark II"));
    EXPECT_EQ(data->lens, QStringLiteral("OV 24-70mm F2.8"));
    EXPECT_EQ(data->fNumber, 2.8);
    EXPECT_EQ(data->exposureTime, (meta::Rational{1, 250}));
    EXPECT_EQ(data->iso, 400);
    EXPECT_EQ(data->focalLength, 50.0);
    EXPECT_EQ(data->originalDateTimeText, QStringLiteral("2024:05:17 14:03:22"));
    EXPECT_EQ(data->originalDateTime, QDateTime(QDate(2024, 5, 17), QTime(14, 3, 22), Qt::UTC));
    EXPECT_EQ(data->exifPixelSize, QSize(80, 60));
    EXPECT_EQ(data->imageSize, QSize(80, 60));
    EXPECT_EQ(data->bitsPerSample, 8);
}

// The depth comes from the frame header, whatever its value: a 12-bit
// JPEG's (its precision byte set here; no pixel is decoded) reads 12.
TEST_F(Capture, AJpegsDepthIsItsFramesPrecision)
{
    PhotoRecipe recipe;
    recipe.size = {80, 60};
    recipe.capture = CaptureRecipe{};
    const QString path = make(recipe);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    metadata_test::JpegParts parts = metadata_test::jpegParts(file.readAll());
    const int frame = parts.find(0xC0);
    ASSERT_GE(frame, 0);
    ASSERT_EQ(parts.segments[frame][4], char(8));
    parts.segments[frame][4] = char(12);
    const QByteArray bytes = parts.joined();
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();

    const std::optional<meta::CaptureData> data = meta::readCapture(path);

    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->bitsPerSample, 12);
}

TEST_F(Capture, MidnightAndSecondsAreKept)
{
    struct Case {
        const char* stored;
        std::optional<QDateTime> expected;
    };
    const Case cases[] = {
        {"2024:01:01 00:00:00", QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0), Qt::UTC)},
        {"2023:12:31 23:59:59", QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59), Qt::UTC)},
        // The hour a daylight-saving change skips in Madrid still reads as stored.
        {"2024:03:31 02:30:15", QDateTime(QDate(2024, 3, 31), QTime(2, 30, 15), Qt::UTC)},
        {"2024-05-17 14:03:22", QDateTime(QDate(2024, 5, 17), QTime(14, 3, 22), Qt::UTC)},
        {"0000:00:00 00:00:00", std::nullopt},
        {"    :  :     :  :  ", std::nullopt},
        {"2024:02:30 10:00:00", std::nullopt},
    };
    const bool zoneWasSet = qEnvironmentVariableIsSet("TZ");
    const QByteArray zone = qgetenv("TZ");
    const auto zoneBack = qScopeGuard([&] {
        if (zoneWasSet)
            qputenv("TZ", zone);
        else
            qunsetenv("TZ");
        ::tzset();
    });
    qputenv("TZ", "Europe/Madrid");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        PhotoRecipe recipe;
        recipe.capture = CaptureRecipe{};
        recipe.capture->dateTimeOriginal = QLatin1String(c.stored);
        const QString path = make(recipe);
        const auto data = meta::readCapture(path);
        ASSERT_TRUE(data.has_value());
        EXPECT_EQ(data->originalDateTimeText, QLatin1String(c.stored).trimmed());
        EXPECT_EQ(data->originalDateTime, c.expected);
        if (c.expected) {
            EXPECT_EQ(meta::dateTimeText(*data->originalDateTime),
                      c.expected->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        }
    }
}

TEST_F(Capture, APhotoWithoutExifHasNoCaptureData)
{
    const QString path = make({});
    EXPECT_EQ(meta::readCapture(path), std::nullopt);
    EXPECT_EQ(meta::readExifPlaceholders(path), std::nullopt);
    EXPECT_EQ(meta::readExifList(path), QList<meta::ExifEntry>());
    EXPECT_EQ(meta::readCapture(dir.filePath("gone.jpg")), std::nullopt);
}

TEST_F(Capture, DeepTiffReportsSixteenBitsPerSample)
{
    QImage deep(40, 20, QImage::Format_RGBX64);
    deep.fill(QColor::fromRgba64(1000, 30000, 65000));
    PhotoRecipe recipe;
    recipe.format = PhotoRecipe::Format::Tiff;
    recipe.pixels = deep;
    recipe.capture = CaptureRecipe{};
    const QString path = make(recipe, "deep.tif");
    const auto data = meta::readCapture(path);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->bitsPerSample, 16);
    EXPECT_EQ(data->imageSize, QSize(40, 20));
}

TEST(CaptureTexts, NumbersAreWrittenThePhotographersWay)
{
    const metadata_test::CommaLocale comma; // never a decimal comma in these
    EXPECT_EQ(meta::fNumberText(2.8), QStringLiteral("f/2.8"));
    EXPECT_EQ(meta::fNumberText(8), QStringLiteral("f/8"));
    EXPECT_EQ(meta::exposureText({1, 250}), QStringLiteral("1/250 s"));
    EXPECT_EQ(meta::exposureText({10, 2500}), QStringLiteral("1/250 s"));
    EXPECT_EQ(meta::exposureText({3, 1000}), QStringLiteral("1/333 s"));
    EXPECT_EQ(meta::exposureText({1, 2}), QStringLiteral("0.5 s"));
    EXPECT_EQ(meta::exposureText({13, 10}), QStringLiteral("1.3 s"));
    EXPECT_EQ(meta::exposureText({30, 1}), QStringLiteral("30 s"));
    EXPECT_EQ(meta::exposureText({0, 1}), QString());
    EXPECT_EQ(meta::focalLengthText(50), QStringLiteral("50 mm"));
    EXPECT_EQ(meta::focalLengthText(5.8), QStringLiteral("5.8 mm"));
}

TEST_F(Capture, PlaceholdersExpandToTheValues)
{
    PhotoRecipe recipe;
    recipe.size = {60, 40};
    recipe.capture = CaptureRecipe{};
    recipe.gps = meta::GpsPosition{40.4168, -3.7038};
    const QString path = make(recipe);

    const std::optional<meta::ExifPlaceholders> values = meta::readExifPlaceholders(path);

    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(values->value(QStringLiteral("%EXIF-F-Stop%")), QStringLiteral("f/2.8"));
    EXPECT_EQ(values->value(QStringLiteral("%EXIF-Exposure-Time%")), QStringLiteral("1/250 s"));
    EXPECT_EQ(values->value(QStringLiteral("%EXIF-ISO-Speed-Rating%")), QStringLiteral("400"));
    EXPECT_EQ(values->value(QStringLiteral("%EXIF-Focal-Length%")), QStringLiteral("50 mm"));
    EXPECT_EQ(values->value(QStringLiteral("%EXIF-Camera-Make%")), QStringLiteral("Orvinta"));
    EXPECT_EQ(values->value(QStringLiteral("%EXIF-Original-Date-and-Time%")), QStringLiteral("2024-05-17 14:03:22"));
    EXPECT_EQ(values->value(QStringLiteral("%EXIF-GPS-Latitude%")), QStringLiteral("40° 25' 0.48\" N"));
    EXPECT_EQ(values->value(QStringLiteral("%EXIF-GPS-Longitude%")), QStringLiteral("3° 42' 13.68\" W"));
    EXPECT_EQ(values->expand(QStringLiteral("%EXIF-Image-Width% x %EXIF-Image-Height% 8 bpp")), QStringLiteral("60 x 40 8 bpp"));
    EXPECT_EQ(values->expand(QStringLiteral("%EXIF-Camera-Model%")), QStringLiteral("OV-1 Mark II"));
    // Absent tags expand to nothing; unknown names and plain text stay.
    EXPECT_EQ(values->expand(QStringLiteral("[%EXIF-Artist%] %EXIF-No-Such% 100%")), QStringLiteral("[] %EXIF-No-Such% 100%"));
    EXPECT_TRUE(meta::ExifPlaceholders::contains(QStringLiteral("f %EXIF-F-Stop%")));
    EXPECT_FALSE(meta::ExifPlaceholders::contains(QStringLiteral("%EXIF-No-Such%")));
    // A photo without EXIF: every placeholder is there, empty.
    const meta::ExifPlaceholders none;
    for (const QString& name : meta::ExifPlaceholders::names())
        EXPECT_TRUE(none.value(name).isEmpty());
    EXPECT_GE(meta::ExifPlaceholders::names().size(), 30);
}

QString valueOf(const QList<meta::ExifEntry>& list, const char* key)
{
    for (const meta::ExifEntry& e : list)
        if (e.key == QLatin1String(key))
            return e.value;
    return QStringLiteral("<missing>");
}

TEST_F(Capture, TheExifListDecodesTextsWhereverTheyComeFrom)
{
    QByteArray xpTitle;
    for (const QChar c : QStringLiteral("Catedral de León"))
        xpTitle += char(c.unicode() & 0xFF), xpTitle += char(c.unicode() >> 8);
    xpTitle += QByteArray(2, '\0');
    QByteArray unicodeComment("UNICODE\0", 8);
    for (const QChar c : QStringLiteral("Niño"))
        unicodeComment += char(c.unicode() & 0xFF), unicodeComment += char(c.unicode() >> 8); // the file is little-endian
    PhotoRecipe recipe;
    recipe.capture = CaptureRecipe{};
    recipe.exifBytes = {
        {QStringLiteral("Exif.Photo.UserComment"), QByteArray("ASCII\0\0\0Buen tiempo", 19)},
        {QStringLiteral("Exif.Image.XPTitle"), xpTitle},
        {QStringLiteral("Exif.Image.Artist"), QByteArray("Jos\xE9 Mu\xF1oz")},          // Latin-1
        {QStringLiteral("Exif.Image.Copyright"), QByteArray("\xC2\xA9 Ana Pe\xC3\xB1" "a")}, // UTF-8
        {QStringLiteral("Exif.GPSInfo.GPSProcessingMethod"), unicodeComment},
    };
    const QString path = make(recipe);

    const auto list = meta::readExifList(path);

    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(valueOf(*list, "Exif.Photo.UserComment"), QStringLiteral("Buen tiempo"));
    EXPECT_EQ(valueOf(*list, "Exif.Image.XPTitle"), QStringLiteral("Catedral de León"));
    EXPECT_EQ(valueOf(*list, "Exif.Image.Artist"), QStringLiteral("José Muñoz"));
    EXPECT_EQ(valueOf(*list, "Exif.Image.Copyright"), QStringLiteral("© Ana Peña"));
    EXPECT_EQ(valueOf(*list, "Exif.GPSInfo.GPSProcessingMethod"), QStringLiteral("Niño"));
    EXPECT_EQ(valueOf(*list, "Exif.Photo.FNumber"), QStringLiteral("F2.8"));
    EXPECT_EQ(valueOf(*list, "Exif.Photo.ExposureTime"), QStringLiteral("1/250 s"));

    const auto fNumber = std::find_if(list->begin(), list->end(), [](const meta::ExifEntry& e) { return e.tagName == QLatin1String("FNumber"); });
    ASSERT_NE(fNumber, list->end());
    EXPECT_EQ(fNumber->key, QStringLiteral("Exif.Photo.FNumber"));
    EXPECT_EQ(fNumber->group, QStringLiteral("Photo"));
    EXPECT_EQ(fNumber->tagId, 0x829D);
    EXPECT_EQ(fNumber->typeName, QStringLiteral("Rational"));
    EXPECT_EQ(fNumber->count, 1);
    EXPECT_FALSE(fNumber->label.isEmpty());

    const auto placeholders = meta::readExifPlaceholders(path);
    ASSERT_TRUE(placeholders.has_value());
    EXPECT_EQ(placeholders->value(QStringLiteral("%EXIF-Artist%")), QStringLiteral("José Muñoz"));
    EXPECT_EQ(placeholders->value(QStringLiteral("%EXIF-User-Comment%")), QStringLiteral("Buen tiempo"));
}

} // namespace
