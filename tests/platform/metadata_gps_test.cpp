// The EXIF GPS position through the metadata engine: written as the exact
// tag set (version 2.2.0.0, references, degrees/minutes/seconds), read back in
// every hemisphere and under a decimal-comma locale, damaged references
// refused, and deleted completely.
#include "platform/jpeg_head_edit.h"
#include "platform/metadata/gps.h"
#include "tests/platform/metadata_support.h"
#include "tests/support/photo_factory.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <ostream>

using metadata_test::exifKeys;
using metadata_test::exifValue;
using testing_support::PhotoRecipe;

namespace {

// Seconds are stored in units of 1/10000 s: about 3 mm, or 3e-8 degrees.
constexpr double kStoredPrecision = 1.0 / 3600 / 10000;

// One place to write, with the coordinates in signed decimal degrees and the reference letters its
// EXIF tags must carry afterwards.
struct Place {
    const char* name;
    double latitude;
    double longitude;
    const char* latitudeRef;
    const char* longitudeRef;
};

// GoogleTest calls this to print a parameter, so a failing case shows its name, not its raw bytes.
void PrintTo(const Place& p, std::ostream* os) { *os << p.name; }

class GpsHemispheres : public ::testing::TestWithParam<Place> {
protected:
    QTemporaryDir dir;
    // Members are built in declaration order, so dir exists before its filePath builds the path;
    // swapping the two declarations would call filePath on a directory not yet made.
    QString path = dir.filePath("photo.jpg");
};

TEST_P(GpsHemispheres, WrittenAndReadBack)
{
    const Place p = GetParam();
    PhotoRecipe recipe;
    recipe.capture = testing_support::CaptureRecipe{};
    ASSERT_TRUE(testing_support::makePhoto(path, recipe));
    // A fresh photo starts with no position, so the later hasGps check shows the write itself
    // added one.
    EXPECT_FALSE(meta::hasGps(path));

    const meta::WriteResult written = meta::writeGps(path, {p.latitude, p.longitude});
    ASSERT_TRUE(written.ok()) << written.message.toStdString();

    const std::optional<meta::GpsPosition> read = meta::readGps(path);
    ASSERT_TRUE(read.has_value());
    // The tolerance is one stored step of 1/10000 s, about 2.8e-8 degrees, since the stored
    // seconds are rounded to that step.
    EXPECT_NEAR(read->latitude, p.latitude, kStoredPrecision);
    EXPECT_NEAR(read->longitude, p.longitude, kStoredPrecision);
    EXPECT_TRUE(meta::hasGps(path));
    EXPECT_EQ(exifValue(path, "Exif.GPSInfo.GPSLatitudeRef"), QLatin1String(p.latitudeRef));
    EXPECT_EQ(exifValue(path, "Exif.GPSInfo.GPSLongitudeRef"), QLatin1String(p.longitudeRef));
    // exifValue gives the four version bytes as space-separated numbers.
    EXPECT_EQ(exifValue(path, "Exif.GPSInfo.GPSVersionID"), QStringLiteral("2 2 0 0"));
    // The references as EXIF defines them and cameras write them: ASCII, count 2.
    using metadata_test::ExifStorage;
    // exifStorage reports type name, component count and raw bytes; the count 2 is the letter plus
    // its terminating NUL.
    EXPECT_EQ(metadata_test::exifStorage(path, "Exif.GPSInfo.GPSLatitudeRef"),
              (ExifStorage{QStringLiteral("Ascii"), 2, QByteArray(p.latitudeRef) + '\0'}));
    EXPECT_EQ(metadata_test::exifStorage(path, "Exif.GPSInfo.GPSLongitudeRef"),
              (ExifStorage{QStringLiteral("Ascii"), 2, QByteArray(p.longitudeRef) + '\0'}));
}

// The name generator makes each instance's test name its place name. NullIsland shows a zero
// coordinate takes N and E. Corners shows -90 and 180 are accepted, so the range limits are
// inclusive.
INSTANTIATE_TEST_SUITE_P(AllFour, GpsHemispheres,
                         ::testing::Values(Place{"MadridNorthWest", 40.4167754, -3.7037902, "N", "W"},
                                           Place{"SydneySouthEast", -33.8688, 151.2093, "S", "E"},
                                           Place{"TokyoNorthEast", 35.6762, 139.6503, "N", "E"},
                                           Place{"RioSouthWest", -22.9068, -43.1729, "S", "W"},
                                           Place{"NullIsland", 0, 0, "N", "E"},
                                           Place{"Corners", -90, 180, "S", "E"}),
                         [](const ::testing::TestParamInfo<Place>& info) { return std::string(info.param.name); });

TEST(Gps, DegreesMinutesAndSecondsAreRoundedOnceThenSplit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.jpg");
    ASSERT_TRUE(testing_support::makePhoto(path));

    // 10.1 degrees is 10 degrees 6 minutes, never 10 degrees 5 minutes 60 seconds.
    ASSERT_TRUE(meta::writeGps(path, {10.1, -33.8688}).ok());
    // For -33.8688: 0.8688 × 60 = 52.128 min gives 52 min, and 0.128 × 60 = 7.68 s gives
    // 76800/10000.
    EXPECT_EQ(exifValue(path, "Exif.GPSInfo.GPSLatitude"), QStringLiteral("10/1 6/1 0/10000"));
    EXPECT_EQ(exifValue(path, "Exif.GPSInfo.GPSLongitude"), QStringLiteral("33/1 52/1 76800/10000"));

    // A value a hair below a whole minute carries into the minutes.
    ASSERT_TRUE(meta::writeGps(path, {10.0 + 5.0 / 60 + 59.99999 / 3600, 151.2093}).ok());
    EXPECT_EQ(exifValue(path, "Exif.GPSInfo.GPSLatitude"), QStringLiteral("10/1 6/1 0/10000"));
    // For 151.2093: 0.2093 × 60 = 12.558 min gives 12 min, and 0.558 × 60 = 33.48 s gives
    // 334800/10000.
    EXPECT_EQ(exifValue(path, "Exif.GPSInfo.GPSLongitude"), QStringLiteral("151/1 12/1 334800/10000"));

    // toDms keeps the sign apart as negative and leaves degrees, minutes and the seconds numerator
    // unsigned.
    const meta::Dms dms = meta::toDms(-3.7037902);
    EXPECT_TRUE(dms.negative);
    EXPECT_EQ(dms.degrees, 3u);
    // 0.7037902 × 60 = 42.227412 min, so 42 whole minutes; the rest, × 60, is 13.64472 s.
    EXPECT_EQ(dms.minutes, 42u);
    EXPECT_EQ(dms.secondsNumerator, 136447u); // 13.64472 s rounded to 13.6447
}

TEST(Gps, WritingAddsOnlyTheGpsTags)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.jpg");
    PhotoRecipe recipe;
    recipe.capture = testing_support::CaptureRecipe{};
    ASSERT_TRUE(testing_support::makePhoto(path, recipe));
    // The expected key set is the photo's keys before the write plus exactly these six. The
    // equality check below needs exifKeys to list keys in sorted order, hence the sort.
    QStringList expected = exifKeys(path);
    expected << "Exif.Image.GPSTag" << "Exif.GPSInfo.GPSVersionID" << "Exif.GPSInfo.GPSLatitudeRef"
             << "Exif.GPSInfo.GPSLatitude" << "Exif.GPSInfo.GPSLongitudeRef" << "Exif.GPSInfo.GPSLongitude";
    expected.sort();
    // The stored pixels are kept so the check after the write shows the image data was not
    // re-encoded.
    const QImage pixels = testing_support::storedPixels(path);

    ASSERT_TRUE(meta::writeGps(path, {40.4168, -3.7038}).ok());

    EXPECT_EQ(exifKeys(path), expected);
    EXPECT_EQ(testing_support::storedPixels(path), pixels);
}

TEST(Gps, APositionIsReadTheSameUnderADecimalCommaLocale)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.jpg");
    ASSERT_TRUE(testing_support::makePhoto(path));
    {
        // The block bounds the comma locale object's lifetime, so the plain file below is written
        // after it is gone.
        const metadata_test::CommaLocale comma;
        // Without a comma C locale the test still runs, with only Qt's default locale changed, and
        // says so.
        if (!comma.active())
            std::cout << "note: no C locale with a decimal comma could be made; only Qt's default locale is German\n";
        ASSERT_TRUE(meta::writeGps(path, {40.4167754, -3.7037902}).ok());
        const auto read = meta::readGps(path);
        ASSERT_TRUE(read.has_value());
        EXPECT_NEAR(read->latitude, 40.4167754, kStoredPrecision);
        EXPECT_NEAR(read->longitude, -3.7037902, kStoredPrecision);
        // coordinateText must print a point whatever the locale's decimal mark.
        EXPECT_EQ(meta::coordinateText(40.4168), QStringLiteral("40.4168"));
        EXPECT_EQ(meta::coordinateText(-3.7038), QStringLiteral("-3.7038"));
        // With true, the negative value gets the S reference; 7.68 s is the same seconds worked
        // out for -33.8688 above.
        EXPECT_EQ(meta::dmsText(-33.8688, true), QStringLiteral("33° 52' 7.68\" S"));
    }
    // And the bytes are those written under the usual locale.
    const QString plain = dir.filePath("plain.jpg");
    ASSERT_TRUE(testing_support::makePhoto(plain));
    ASSERT_TRUE(meta::writeGps(plain, {40.4167754, -3.7037902}).ok());
    // Same value under both locales means the stored rationals do not depend on the locale.
    EXPECT_EQ(exifValue(path, "Exif.GPSInfo.GPSLatitude"), exifValue(plain, "Exif.GPSInfo.GPSLatitude"));
    EXPECT_EQ(exifValue(path, "Exif.GPSInfo.GPSLongitude"), exifValue(plain, "Exif.GPSInfo.GPSLongitude"));
}

// Raw EXIF latitude text as another writer might store it, with the position readGps must return,
// or nullopt where it must refuse.
struct StoredGps {
    const char* name;
    const char* latitudeRef; // nullptr: tag left out
    const char* latitude;
    std::optional<meta::GpsPosition> expected;
};

void PrintTo(const StoredGps& s, std::ostream* os) { *os << s.name; }

class GpsAsOtherProgramsStoreIt : public ::testing::TestWithParam<StoredGps> {};

TEST_P(GpsAsOtherProgramsStoreIt, ReadsOnlyWhatMakesSense)
{
    const StoredGps s = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("p.jpg");
    PhotoRecipe recipe;
    // The longitude is always 3/1 42/1 0/1 W, which is -(3 + 42/60) = -3.7; only the latitude tags
    // vary.
    recipe.exif = {{QStringLiteral("Exif.GPSInfo.GPSLatitude"), QLatin1String(s.latitude)},
                 {QStringLiteral("Exif.GPSInfo.GPSLongitudeRef"), QStringLiteral("W")},
                 {QStringLiteral("Exif.GPSInfo.GPSLongitude"), QStringLiteral("3/1 42/1 0/1")}};
    if (s.latitudeRef)
        recipe.exif.append({QStringLiteral("Exif.GPSInfo.GPSLatitudeRef"), QLatin1String(s.latitudeRef)});
    ASSERT_TRUE(testing_support::makePhoto(path, recipe));

    const std::optional<meta::GpsPosition> read = meta::readGps(path);
    // readGps and hasGps must agree in every case, so hasGps cannot simply test whether the tags
    // exist.
    EXPECT_EQ(read.has_value(), s.expected.has_value());
    EXPECT_EQ(meta::hasGps(path), s.expected.has_value());
    if (read && s.expected) {
        // Guards cases like 0/0, where plain division would give NaN instead of the zero the case
        // expects.
        EXPECT_FALSE(std::isnan(read->latitude));
        EXPECT_NEAR(read->latitude, s.expected->latitude, 1e-9);
        EXPECT_NEAR(read->longitude, s.expected->longitude, 1e-9);
    }
}

// DecimalMinutes: 2535/100 = 25.35 min. LowerCaseReference: "s" counts as south, giving -40.5.
// MissingReference and WrongReference (E on a latitude) are refused, not read as north. 25/0 is
// refused as infinite, and 91 degrees as past the pole.
INSTANTIATE_TEST_SUITE_P(
    Cases, GpsAsOtherProgramsStoreIt,
    ::testing::Values(StoredGps{"Plain", "N", "40/1 25/1 0/1", meta::GpsPosition{40 + 25.0 / 60, -3.7}},
                      StoredGps{"ZeroOverZeroCountsAsZero", "N", "40/1 0/0 0/0", meta::GpsPosition{40, -3.7}},
                      StoredGps{"DecimalMinutes", "S", "40/1 2535/100 0/1", meta::GpsPosition{-(40 + 25.35 / 60), -3.7}},
                      StoredGps{"LowerCaseReference", "s", "40/1 30/1 0/1", meta::GpsPosition{-40.5, -3.7}},
                      StoredGps{"MissingReference", nullptr, "40/1 25/1 0/1", std::nullopt},
                      StoredGps{"WrongReference", "E", "40/1 25/1 0/1", std::nullopt},
                      StoredGps{"InfiniteComponent", "N", "40/1 25/0 0/1", std::nullopt},
                      StoredGps{"BeyondThePole", "N", "91/1 0/1 0/1", std::nullopt}),
    [](const ::testing::TestParamInfo<StoredGps>& info) { return std::string(info.param.name); });

TEST(Gps, ImpossiblePositionsAreRefusedAndTheFileKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.jpg");
    ASSERT_TRUE(testing_support::makePhoto(path));
    const QByteArray before = testing_support::readBytes(path);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // NaN, infinity and a latitude or longitude just past its limit must each fail with BadValue.
    for (const meta::GpsPosition& bad : {meta::GpsPosition{nan, 0}, meta::GpsPosition{0, inf}, meta::GpsPosition{90.5, 0},
                                         meta::GpsPosition{0, -180.01}}) {
        EXPECT_EQ(meta::writeGps(path, bad).status, meta::WriteStatus::BadValue);
        // The file's bytes are checked after each refusal, so no failed write leaves a partial
        // edit.
        EXPECT_EQ(testing_support::readBytes(path), before);
    }
}

TEST(Gps, DeletingRemovesEveryGpsTagAndTheXmpCopy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.jpg");
    PhotoRecipe recipe;
    recipe.capture = testing_support::CaptureRecipe{};
    // The altitude tags are GPS tags the writer never sets; the delete must remove them too, not
    // only latitude and longitude.
    recipe.exif = {{QStringLiteral("Exif.GPSInfo.GPSAltitudeRef"), QStringLiteral("0")},
                 {QStringLiteral("Exif.GPSInfo.GPSAltitude"), QStringLiteral("650/1")}};
    // The XMP holds its own position next to an unrelated title; only the title may survive.
    recipe.xmp = {{QStringLiteral("Xmp.exif.GPSLatitude"), QStringLiteral("40,25.0N")},
                {QStringLiteral("Xmp.exif.GPSLongitude"), QStringLiteral("3,42.0W")},
                {QStringLiteral("Xmp.dc.title"), QStringLiteral("lang=x-default Plaza Mayor")}};
    recipe.gps = meta::GpsPosition{40.4167, -3.7};
    ASSERT_TRUE(testing_support::makePhoto(path, recipe));
    const QImage pixels = testing_support::storedPixels(path);

    const meta::WriteResult deleted = meta::deleteGps(path);

    ASSERT_TRUE(deleted.ok()) << deleted.message.toStdString();
    EXPECT_FALSE(meta::readGps(path).has_value());
    EXPECT_FALSE(meta::hasGps(path));
    for (const QString& key : exifKeys(path))
        EXPECT_FALSE(key.startsWith(QLatin1String("Exif.GPSInfo.")) || key == QLatin1String("Exif.Image.GPSTag")) << key.toStdString();
    EXPECT_EQ(metadata_test::xmpKeys(path), QStringList{QStringLiteral("Xmp.dc.title")});
    // Other EXIF from the capture recipe must survive the delete.
    EXPECT_EQ(exifValue(path, "Exif.Image.Make"), QStringLiteral("Orvinta"));
    EXPECT_EQ(testing_support::storedPixels(path), pixels);
}

TEST(Gps, DeletingFromAPhotoWithoutPositionSucceedsAndLeavesItAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.jpg");
    PhotoRecipe recipe;
    recipe.capture = testing_support::CaptureRecipe{};
    ASSERT_TRUE(testing_support::makePhoto(path, recipe));
    const QByteArray before = testing_support::readBytes(path);

    EXPECT_TRUE(meta::deleteGps(path).ok());
    // With nothing to remove the file must be left byte for byte, so deleteGps cannot rewrite it
    // regardless.
    EXPECT_EQ(testing_support::readBytes(path), before);
}

TEST(Gps, APhotoWithoutExifGetsOneHoldingThePosition)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.jpg");
    ASSERT_TRUE(testing_support::makePhoto(path));
    // A photo made without a recipe has no EXIF, so the write must create the whole block.
    ASSERT_TRUE(exifKeys(path).isEmpty());

    ASSERT_TRUE(meta::writeGps(path, {0, 0}).ok());
    // Exact equality holds here because zero survives the degree, minute and second split with no
    // rounding.
    EXPECT_EQ(meta::readGps(path), (meta::GpsPosition{0, 0}));
}

// ---- The XMP copy of the position ----

const QByteArray kXmpId("http://ns.adobe.com/xap/1.0/\0", 29);
// The same about value is used by both Description blocks and is what the test later expects as
// InstanceID.
const QByteArray kAbout("uuid:80056b68-1045-fa97-3401-6f4ed84cd53d");

// A packet as older writers make it: an rdf:about of "uuid:..." (which the
// XMP toolkit turns into an xmpMM:InstanceID of its own when it reads it),
// single quotes, and room to grow in its padding.
QByteArray olderPacket(bool title, bool gps)
{
    // title and gps each add one Description block; both false gives a packet with no properties.
    QByteArray rdf;
    if (title)
        rdf += " <rdf:Description rdf:about='" + kAbout + "'\n  xmlns:dc='http://purl.org/dc/elements/1.1/'>\n"
               "  <dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Plaza Mayor</rdf:li></rdf:Alt></dc:title>\n"
               " </rdf:Description>\n";
    if (gps)
        rdf += " <rdf:Description rdf:about='" + kAbout + "'\n  xmlns:exif='http://ns.adobe.com/exif/1.0/'>\n"
               "  <exif:GPSVersionID>2.0.0.0</exif:GPSVersionID>\n"
               "  <exif:GPSLatitude>40,25.0N</exif:GPSLatitude>\n"
               "  <exif:GPSLongitude>3,42.0W</exif:GPSLongitude>\n"
               "  <exif:GPSAltitudeRef>0</exif:GPSAltitudeRef>\n"
               "  <exif:GPSAltitude>650/1</exif:GPSAltitude>\n"
               "  <exif:GPSTimeStamp>2024-05-17T10:00:00Z</exif:GPSTimeStamp>\n"
               " </rdf:Description>\n";
    // Twenty lines of 99 spaces plus a newline give 2000 bytes of padding, room for an edited
    // packet to keep its size.
    QByteArray padding;
    for (int i = 0; i < 20; ++i)
        padding += QByteArray(99, ' ') + '\n';
    return "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
           "<x:xmpmeta xmlns:x='adobe:ns:meta/' x:xmptk='Image::ExifTool 12.57'>\n"
           "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
           + rdf + "</rdf:RDF>\n</x:xmpmeta>\n" + padding + "<?xpacket end='w'?>";
}

// The payload of the JPEG's main XMP segment; nothing without one.
std::optional<QByteArray> xmpPayload(const QByteArray& jpeg)
{
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.constData());
    // Walks only the header segments. APP1 also carries EXIF, so the identifier prefix, including
    // its NUL, is what picks out the XMP segment; the first match wins.
    for (const plat::JpegSegment& s : plat::jpegHeaderSegments(data, std::size_t(jpeg.size()))) {
        const QByteArray payload = jpeg.mid(qsizetype(s.payload), qsizetype(s.length));
        if (s.marker == 0xE1 && payload.startsWith(kXmpId))
            return payload;
    }
    return std::nullopt;
}

// The JPEG with an XMP segment holding `packet` after its APPn segments.
QByteArray withXmp(const QByteArray& jpeg, const QByteArray& packet)
{
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.constData());
    // The first segment outside the APPn range 0xE0–0xEF is where the new APP1 goes, after every
    // existing APPn.
    for (const plat::JpegSegment& s : plat::jpegHeaderSegments(data, std::size_t(jpeg.size())))
        if (s.marker < 0xE0 || s.marker > 0xEF) {
            QByteArray out = jpeg;
            // s.payload points past the segment's 2-byte marker and 2-byte length, so 4 bytes
            // earlier is where that segment starts.
            return out.insert(qsizetype(s.payload) - 4, plat::jpegSegmentBytes(0xE1, kXmpId + packet));
        }
    // An empty array means no non-APPn segment was found in the header.
    return {};
}

struct XmpGpsCase {
    const char* name;
    bool title;     // the packet holds dc:title
    bool gps;       // and a position with its old fix's altitude and time
    bool deleting;  // deleteGps instead of writeGps
    std::map<QString, QString> xmp; // every property afterwards, as Exiv2 gives it; none: no packet left
};

void PrintTo(const XmpGpsCase& c, std::ostream* os) { *os << c.name; }

class XmpCopyOfThePosition : public ::testing::TestWithParam<XmpGpsCase> {};

// The XMP says what the EXIF says after a write or a delete, and is changed
// as every XMP edit is: the packet keeps its size where its padding has
// room, an older packet's "uuid:" about stays and gets no InstanceID, a
// packet left empty goes with its segment, and a packet without a position
// is left byte for byte.
TEST_P(XmpCopyOfThePosition, FollowsTheExifAndKeepsThePacketsForm)
{
    const XmpGpsCase c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("p.jpg");
    PhotoRecipe recipe;
    recipe.capture = testing_support::CaptureRecipe{};
    // The EXIF already holds a Madrid position, so the write moves it and the delete has something
    // to remove.
    recipe.gps = meta::GpsPosition{40.4167, -3.7};
    ASSERT_TRUE(testing_support::makePhoto(path, recipe));
    const QByteArray jpeg = withXmp(testing_support::readBytes(path), olderPacket(c.title, c.gps));
    ASSERT_TRUE(testing_support::writeBytes(path, jpeg));
    // Dereferencing assumes withXmp found a place to insert, so the packet is present before the
    // edit.
    const QByteArray before = *xmpPayload(jpeg);

    const meta::GpsPosition sydney{-33.8688, 151.2093};
    const meta::WriteResult result = c.deleting ? meta::deleteGps(path) : meta::writeGps(path, sydney);

    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    const std::optional<meta::GpsPosition> position = meta::readGps(path);
    ASSERT_EQ(position.has_value(), !c.deleting);
    if (position) {
        EXPECT_NEAR(position->latitude, sydney.latitude, kStoredPrecision);
        EXPECT_NEAR(position->longitude, sydney.longitude, kStoredPrecision);
    }
    const std::optional<QByteArray> after = xmpPayload(testing_support::readBytes(path));
    std::map<QString, QString> properties;
    // Every surviving property goes into a map; "?" marks a key whose value could not be read.
    for (const QString& key : metadata_test::xmpKeys(path))
        properties[key] = metadata_test::xmpValue(path, key).value_or(QStringLiteral("?"));
    // How Exiv2 itself reads an older packet's "uuid:" about.
    if (c.title || !c.deleting) {
        EXPECT_EQ(properties.extract(QStringLiteral("Xmp.xmpMM.InstanceID")).mapped(), QString::fromLatin1(kAbout));
    }
    EXPECT_EQ(properties, c.xmp);
    if (c.xmp.empty()) {
        EXPECT_FALSE(after.has_value()) << "an XMP segment without a property was left";
        return;
    }
    ASSERT_TRUE(after.has_value());
    // A packet without a position must not be touched at all, even when writing.
    if (!c.gps) {
        EXPECT_EQ(*after, before);
        return;
    }
    // The edited packet is rewritten inside its padding, so its total size is unchanged; the about
    // comes back in double quotes and no InstanceID is written into the bytes.
    EXPECT_EQ(after->size(), before.size());
    EXPECT_TRUE(after->contains("rdf:about=\"" + kAbout + "\"")) << after->left(600).toStdString();
    EXPECT_FALSE(after->contains("InstanceID"));
}

// Exiv2's text form of a language-alternative value.
const QString kTitle = QStringLiteral("lang=\"x-default\" Plaza Mayor");

INSTANTIATE_TEST_SUITE_P(
    Packets, XmpCopyOfThePosition,
    ::testing::Values(
        XmpGpsCase{"DeleteLeavesTheRest", true, true, true, {{"Xmp.dc.title", kTitle}}},
        XmpGpsCase{"DeleteTakesAPacketOfPositionOnly", false, true, true, {}},
        XmpGpsCase{"WriteMovesThePositionAndDropsTheOldFix", true, true, false,
                   {{"Xmp.dc.title", kTitle},
                    {"Xmp.exif.GPSVersionID", "2.2.0.0"},
                    {"Xmp.exif.GPSLatitude", "33,52.128S"},
                    {"Xmp.exif.GPSLongitude", "151,12.558E"}}},
        XmpGpsCase{"WriteIntoAPacketOfPositionOnly", false, true, false,
                   {{"Xmp.exif.GPSVersionID", "2.2.0.0"},
                    {"Xmp.exif.GPSLatitude", "33,52.128S"},
                    {"Xmp.exif.GPSLongitude", "151,12.558E"}}},
        XmpGpsCase{"WriteAddsNoPositionToAPacketWithout", true, false, false, {{"Xmp.dc.title", kTitle}}},
        XmpGpsCase{"DeleteLeavesAPacketWithoutPositionAlone", true, false, true, {{"Xmp.dc.title", kTitle}}}),
    [](const ::testing::TestParamInfo<XmpGpsCase>& info) { return std::string(info.param.name); });

// The XMP form of a coordinate is the EXIF value, rounded the same way: as
// many decimals of a minute as the seconds need, up to eight.
TEST(Gps, TheXmpCoordinateIsTheExifValueInMinutes)
{
    struct Case {
        double latitude, longitude;
        const char* xmpLatitude;
        const char* xmpLongitude;
    };
    // 179.999999 leaves 3599.9964 s, which is 59 min 59.9964 s, and 59.9964/60 makes 59.99994 min.
    // -0.5 is 30 min S, and a whole minute still shows one decimal, as in 0.0.
    const Case cases[] = {
        {40.4168, -3.7038, "40,25.008N", "3,42.228W"},
        {0, 0, "0,0.0N", "0,0.0E"},
        {-0.5, 179.999999, "0,30.0S", "179,59.99994E"},
        {10.1, -0.0000001, "10,6.0N", "0,0.00000667W"}, // 0.00036" rounds to 4/10000 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xmpLatitude);
        QTemporaryDir dir;
        const QString path = dir.filePath("p.jpg");
        ASSERT_TRUE(testing_support::makePhoto(path));
        // Each case starts from a position-only older packet, so there is an XMP position for the
        // write to update.
        ASSERT_TRUE(testing_support::writeBytes(path, withXmp(testing_support::readBytes(path), olderPacket(false, true))));
        ASSERT_TRUE(meta::writeGps(path, {c.latitude, c.longitude}).ok());
        EXPECT_EQ(metadata_test::xmpValue(path, "Xmp.exif.GPSLatitude"), QLatin1String(c.xmpLatitude));
        EXPECT_EQ(metadata_test::xmpValue(path, "Xmp.exif.GPSLongitude"), QLatin1String(c.xmpLongitude));
    }
}

// A TIFF's XMP, which Exiv2 writes with the rest, follows the same way.
TEST(Gps, TheXmpCopyInATiffFollowsToo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.tif");
    PhotoRecipe recipe;
    recipe.format = PhotoRecipe::Format::Tiff;
    recipe.gps = meta::GpsPosition{40.4167, -3.7};
    recipe.xmp = {{QStringLiteral("Xmp.exif.GPSLatitude"), QStringLiteral("40,25.0N")},
                  {QStringLiteral("Xmp.exif.GPSLongitude"), QStringLiteral("3,42.0W")},
                  {QStringLiteral("Xmp.exif.GPSAltitude"), QStringLiteral("650/1")},
                  {QStringLiteral("Xmp.dc.title"), QStringLiteral("lang=x-default Plaza Mayor")}};
    ASSERT_TRUE(testing_support::makePhoto(path, recipe));

    ASSERT_TRUE(meta::writeGps(path, {40.4168, -3.7038}).ok());
    // The old altitude is dropped and the title kept. Unlike the JPEG cases with an older packet,
    // no GPSVersionID key is expected here.
    EXPECT_EQ(metadata_test::xmpKeys(path), (QStringList{QStringLiteral("Xmp.dc.title"), QStringLiteral("Xmp.exif.GPSLatitude"),
                                                        QStringLiteral("Xmp.exif.GPSLongitude")}));
    // 0.4168 × 60 = 25.008 min and 0.7038 × 60 = 42.228 min, the same figures as in the JPEG case.
    EXPECT_EQ(metadata_test::xmpValue(path, "Xmp.exif.GPSLatitude"), QStringLiteral("40,25.008N"));
    EXPECT_EQ(metadata_test::xmpValue(path, "Xmp.exif.GPSLongitude"), QStringLiteral("3,42.228W"));

    ASSERT_TRUE(meta::deleteGps(path).ok());
    // Deleting leaves only the title, as in the JPEG delete.
    EXPECT_EQ(metadata_test::xmpKeys(path), QStringList{QStringLiteral("Xmp.dc.title")});
}

} // namespace
