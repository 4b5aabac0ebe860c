// Writing and deleting a photo's GPS data through the GPS helper: the exact
// tags, their types and counts read back with Exiv2 in every hemisphere, the
// rounding of degrees, minutes and seconds, a decimal-comma locale, nothing
// else in the file touched, read-only and missing photos refused with their
// message, a photo whose EXIF block has no room left named, a link to a photo
// in another folder never written through, and the main window told about
// the rewrite.
#include "geotag/common/CGPX.h"
#include "geotag/gpx/GpsBatch.h"
#include "platform/metadata/gps.h"
#include "services/ProcesosImagen.h"
#include "services/SQLiteTraductor.h"
#include "services/StorageTrouble.h"
#include "tests/geotag/geotag_support.h"
#include "tests/platform/metadata_support.h"
#include "tests/support/fake_tool_host.h"
#include "tests/support/installed_config.h"
#include "tests/support/photo_factory.h"
#include "tests/support/rewrite_moments.h"
#include "tests/support/scripted_dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using namespace geotag_testing;
using metadata_test::exifValue;
using testing_support::FakeToolHost;
using testing_support::ScriptedDialogs;

namespace {

class GpsWrites : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(testing_support::installFreshConfig().isEmpty());
        ScriptedDialogs::instance().clear();
        ASSERT_TRUE(makeShot(path, QStringLiteral("2018:03:14 10:22:33")));
    }
    void TearDown() override { EXPECT_TRUE(ScriptedDialogs::instance().scriptEmpty()); }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("IMG_0001.JPG"));
    FakeToolHost host;
};

struct Place {
    const char* name;
    double latitude;
    double longitude;
    const char* latitudeRef;
    const char* latitudeValue;
    const char* longitudeRef;
    const char* longitudeValue;
};

void PrintTo(const Place& p, std::ostream* os) { *os << p.name; }

class GpsPlaces : public GpsWrites, public ::testing::WithParamInterface<Place> {};

TEST_P(GpsPlaces, WrittenAsVersionReferencesAndRoundedDms)
{
    const Place p = GetParam();
    ASSERT_TRUE(CGPX::GPX_Save_GPS_Coords(host, path, p.latitude, p.longitude));
    EXPECT_EQ(exifValue(path, QStringLiteral("Exif.GPSInfo.GPSVersionID")), QStringLiteral("2 2 0 0"));
    EXPECT_EQ(exifValue(path, QStringLiteral("Exif.GPSInfo.GPSLatitudeRef")), QLatin1String(p.latitudeRef));
    EXPECT_EQ(exifValue(path, QStringLiteral("Exif.GPSInfo.GPSLatitude")), QLatin1String(p.latitudeValue));
    EXPECT_EQ(exifValue(path, QStringLiteral("Exif.GPSInfo.GPSLongitudeRef")), QLatin1String(p.longitudeRef));
    EXPECT_EQ(exifValue(path, QStringLiteral("Exif.GPSInfo.GPSLongitude")), QLatin1String(p.longitudeValue));
    // Stored as EXIF defines them and cameras write them: the references as
    // ASCII of count 2 (the letter and a NUL), the version as 4 bytes, each
    // coordinate as 3 rationals.
    using metadata_test::ExifStorage;
    using metadata_test::exifStorage;
    EXPECT_EQ(exifStorage(path, QStringLiteral("Exif.GPSInfo.GPSLatitudeRef")),
              (ExifStorage{QStringLiteral("Ascii"), 2, QByteArray(p.latitudeRef) + '\0'}));
    EXPECT_EQ(exifStorage(path, QStringLiteral("Exif.GPSInfo.GPSLongitudeRef")),
              (ExifStorage{QStringLiteral("Ascii"), 2, QByteArray(p.longitudeRef) + '\0'}));
    EXPECT_EQ(exifStorage(path, QStringLiteral("Exif.GPSInfo.GPSVersionID")),
              (ExifStorage{QStringLiteral("Byte"), 4, QByteArray("\x02\x02\x00\x00", 4)}));
    for (const char* key : {"Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLongitude"}) {
        const auto stored = exifStorage(path, QLatin1String(key));
        ASSERT_TRUE(stored) << key;
        EXPECT_EQ(stored->type, QStringLiteral("Rational")) << key;
        EXPECT_EQ(stored->count, 3) << key;
    }
    // Only the version, the two coordinates and their references.
    QStringList gpsTags;
    for (const QString& key : metadata_test::exifKeys(path))
        if (key.startsWith(QLatin1String("Exif.GPSInfo.")))
            gpsTags << key;
    gpsTags.sort();
    EXPECT_EQ(gpsTags, (QStringList{QStringLiteral("Exif.GPSInfo.GPSLatitude"), QStringLiteral("Exif.GPSInfo.GPSLatitudeRef"),
                                    QStringLiteral("Exif.GPSInfo.GPSLongitude"), QStringLiteral("Exif.GPSInfo.GPSLongitudeRef"),
                                    QStringLiteral("Exif.GPSInfo.GPSVersionID")}));
}

INSTANTIATE_TEST_SUITE_P(
    Places, GpsPlaces,
    ::testing::Values(
        Place{"sydney", -33.8688, 151.2093, "S", "33/1 52/1 76800/10000", "E", "151/1 12/1 334800/10000"},
        Place{"madrid", 40.4168, -3.7038, "N", "40/1 25/1 4800/10000", "W", "3/1 42/1 136800/10000"},
        Place{"saoPaulo", -23.5505, -46.6333, "S", "23/1 33/1 18000/10000", "W", "46/1 37/1 598800/10000"},
        Place{"tokyo", 35.6762, 139.6503, "N", "35/1 40/1 343200/10000", "E", "139/1 39/1 10800/10000"},
        Place{"nullIsland", 0, 0, "N", "0/1 0/1 0/10000", "E", "0/1 0/1 0/10000"},
        // rounded once, then split: never 10° 5' 60"
        Place{"tenPointOne", 10.1, -10.1, "N", "10/1 6/1 0/10000", "W", "10/1 6/1 0/10000"},
        Place{"justUnderAMinute", 10.0166666666, 20.99999999999, "N", "10/1 1/1 0/10000", "E", "21/1 0/1 0/10000"}));

TEST_F(GpsWrites, NothingElseInThePhotoChanges)
{
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    const QFileDevice::Permissions modeBefore = QFile::permissions(path);
    const QStringList tagsBefore = nonGpsExifOf(path);
    const QImage pixelsBefore = testing_support::storedPixels(path);
    ASSERT_TRUE(CGPX::GPX_Save_GPS_Coords(host, path, 40.4167754, -3.7037902));
    EXPECT_EQ(nonGpsExifOf(path), tagsBefore);
    EXPECT_EQ(testing_support::storedPixels(path), pixelsBefore);
    EXPECT_EQ(QFile::permissions(path), modeBefore);
    // The main window ignored its own write while it happened and reads the photo again after.
    EXPECT_EQ(host.ignoredWrites, QStringList{path});
    EXPECT_EQ(host.activeIgnores, 0);
    EXPECT_EQ(host.changed, QStringList{path});
    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());
}

TEST_F(GpsWrites, APhotoWithoutExifGetsItsPosition)
{
    const QString plain = dir.filePath(QStringLiteral("plain.jpg"));
    ASSERT_TRUE(makePlainJpeg(plain));
    ASSERT_TRUE(CGPX::GPX_Save_GPS_Coords(host, plain, 1.5, 2.5));
    const auto read = meta::readGps(plain);
    ASSERT_TRUE(read);
    EXPECT_DOUBLE_EQ(read->latitude, 1.5);
    EXPECT_DOUBLE_EQ(read->longitude, 2.5);
}

TEST_F(GpsWrites, AReadOnlyPhotoIsLeftByteIdenticalAndTheUserTold)
{
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QByteArray before = testing_support::readBytes(path);
    EXPECT_FALSE(CGPX::GPX_Save_GPS_Coords(host, path, 1, 2));
    EXPECT_EQ(testing_support::readBytes(path), before);
    EXPECT_TRUE(host.changed.isEmpty());
    EXPECT_EQ(ScriptedDialogs::instance().texts(),
              QStringList{SQLiteTraductor::SQLiteTraductor_GetText(26, QStringLiteral("MsgBox1"))});
}

// A photo whose EXIF block has no room left for the position: the user is
// told which photo, in the user's language, and the photo stays as it was.
TEST_F(GpsWrites, APhotoWithoutRoomForThePositionIsNamedAndLeftAsItWas)
{
    const QString full = dir.filePath(QStringLiteral("IMG_0003.JPG"));
    testing_support::PhotoRecipe recipe;
    recipe.capture = testing_support::CaptureRecipe{};
    ASSERT_TRUE(testing_support::makePhotoWithFullExif(full, 60, recipe));
    const QByteArray before = testing_support::readBytes(full);

    EXPECT_FALSE(CGPX::GPX_Save_GPS_Coords(host, full, 40.5, -3.5));

    EXPECT_EQ(testing_support::readBytes(full), before);
    EXPECT_TRUE(host.changed.isEmpty());
    const QString text = SQLiteTraductor::SQLiteTraductor_GetText(26, QStringLiteral("MsgBoxSinSitioExif"));
    ASSERT_TRUE(text.contains(QStringLiteral("%1")));
    EXPECT_EQ(ScriptedDialogs::instance().texts(), QStringList{text.arg(full)});
}

TEST_F(GpsWrites, AMissingPhotoCannotBeRead)
{
    EXPECT_FALSE(CGPX::GPX_Save_GPS_Coords(host, dir.filePath(QStringLiteral("gone.jpg")), 1, 2));
    EXPECT_EQ(ScriptedDialogs::instance().texts(),
              QStringList{SQLiteTraductor::SQLiteTraductor_GetText(4, QStringLiteral("MsgBox1"))});
}

// A photo of the folder that is a link to a photo in another folder: neither
// writing nor deleting reaches that photo, and the message names the link.
TEST_F(GpsWrites, APhotoLinkedFromAnotherFolderIsLeftAsItIsAndNamed)
{
    QTemporaryDir elsewhere;
    const QString real = elsewhere.filePath(QStringLiteral("real.jpg"));
    ASSERT_TRUE(makeShot(real, QStringLiteral("2018:03:14 10:22:33")));
    ASSERT_TRUE(meta::writeGps(real, {40.5, -3.5}).ok());
    const QByteArray before = testing_support::readBytes(real);
    const QString link = dir.filePath(QStringLiteral("link.jpg"));
    ASSERT_TRUE(QFile::link(real, link));
    const QString named = storage_trouble::linkElsewhere(link);
    ASSERT_TRUE(named.contains(QStringLiteral("link.jpg")));

    EXPECT_FALSE(CGPX::GPX_Save_GPS_Coords(host, link, 1, 2));
    EXPECT_FALSE(CGPX::GPX_Delete_GPS_Coords(host, link));

    EXPECT_EQ(testing_support::readBytes(real), before);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(host.changed.isEmpty());
    EXPECT_EQ(ScriptedDialogs::instance().texts(), (QStringList{named, named}));
}

// Another program saves the photo while its GPS data is written or deleted
// (the GPS panel, the apply and the delete windows all come here): that
// program's version stays, and the user is told which photo and why, in the
// user's language, not that it may be read-only or no JPEG.
TEST_F(GpsWrites, APhotoAnotherProgramSavesMeanwhileIsKeptAndNamed)
{
    const struct {
        const char* name;
        std::function<bool()> change;
    } changes[] = {
        {"write", [&] { return CGPX::GPX_Save_GPS_Coords(host, path, 40.5, -3.5); }},
        {"delete", [&] { return CGPX::GPX_Delete_GPS_Coords(host, path); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(meta::writeGps(path, {10, 20}).ok());
        QByteArray theirs = testing_support::readBytes(path);
        theirs[theirs.size() - 3] = char(theirs[theirs.size() - 3] ^ 0x55);
        ScriptedDialogs::instance().clear();
        host.changed.clear();
        {
            const testing_support::AtFirstRewriteCommit during(
                [&](const QString&) { ASSERT_TRUE(testing_support::anotherProgramSaves(path, theirs)); });
            EXPECT_FALSE(c.change());
            EXPECT_TRUE(during.ran());
        }
        EXPECT_EQ(testing_support::readBytes(path), theirs);
        EXPECT_TRUE(host.changed.isEmpty());
        const QString text = SQLiteTraductor::SQLiteTraductor_GetText(26, QStringLiteral("MsgBoxCambiada"));
        ASSERT_TRUE(text.contains(QStringLiteral("%1")));
        EXPECT_EQ(ScriptedDialogs::instance().texts(), QStringList{text.arg(path)});
    }
}

TEST_F(GpsWrites, DeletingLeavesNoPositionAndSucceedsWithoutOne)
{
    ASSERT_TRUE(CGPX::GPX_Save_GPS_Coords(host, path, -33.8688, 151.2093));
    const QStringList tagsBefore = nonGpsExifOf(path);
    ASSERT_TRUE(CGPX::GPX_Delete_GPS_Coords(host, path));
    EXPECT_FALSE(meta::readGps(path));
    EXPECT_FALSE(exifValue(path, QStringLiteral("Exif.GPSInfo.GPSVersionID")));
    EXPECT_EQ(nonGpsExifOf(path), tagsBefore);
    // A photo with no GPS data: nothing to delete, and that is a success.
    EXPECT_TRUE(CGPX::GPX_Delete_GPS_Coords(host, path));
    EXPECT_FALSE(nonGpsExifOf(path).isEmpty());
}

TEST_F(GpsWrites, AnApplyRunCountsAReadOnlyPhotoAsAFailureAndLeavesItAsItWas)
{
    const QString locked = dir.filePath(QStringLiteral("IMG_0002.JPG"));
    ASSERT_TRUE(makeShot(locked, QStringLiteral("2018:03:14 10:22:40")));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QByteArray before = testing_support::readBytes(locked);
    // As the apply window runs it: the real test for a photo that cannot be written, the real write.
    gpx::GpsApplyRun run({{locked, QStringLiteral("40.5 -3.5")}, {path, QStringLiteral("40.5 -3.5")}},
                         [](const QString& p, double lat, double lon) { return meta::writeGps(p, {lat, lon}); },
                         [](const QString& p) { return ProcesosImagen::IsOpened(p); });
    QList<gpx::GpsApplyRun::Outcome> outcomes;
    while (!run.finished())
        if (const auto result = run.next())
            outcomes << result->outcome;
    EXPECT_EQ(outcomes, (QList<gpx::GpsApplyRun::Outcome>{gpx::GpsApplyRun::Outcome::InUse,
                                                          gpx::GpsApplyRun::Outcome::Written}));
    EXPECT_EQ(run.writtenCount(), 1);
    EXPECT_EQ(run.failureCount(), 1);
    EXPECT_EQ(testing_support::readBytes(locked), before);
    EXPECT_FALSE(meta::hasGps(locked));
    EXPECT_TRUE(meta::hasGps(path));
}

TEST_F(GpsWrites, AResultTextIsReadWithAPointUnderADecimalCommaLocale)
{
    {
        metadata_test::CommaLocale comma;
        gpx::GpsApplyRun run({{path, QStringLiteral("40.4167754 -3.7037902")}},
                             [](const QString& p, double lat, double lon) { return meta::writeGps(p, {lat, lon}); }, {});
        const auto result = run.next();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->outcome, gpx::GpsApplyRun::Outcome::Written);
    }
    // Read back in the C locale (Exiv2's own texts follow the locale).
    const auto read = meta::readGps(path);
    ASSERT_TRUE(read);
    EXPECT_NEAR(read->latitude, 40.4167754, 1e-7);
    EXPECT_NEAR(read->longitude, -3.7037902, 1e-7);
    EXPECT_EQ(exifValue(path, QStringLiteral("Exif.GPSInfo.GPSLatitude")), QStringLiteral("40/1 25/1 3914/10000"));
}

} // namespace
