// The photo scan: which files of a folder are listed (JPEG names in any
// letter case, by name), the capture time of each, photos without EXIF or
// without a date, and a new folder replacing a scan under way.
#include "geotag/gpx/GpxTime.h"
#include "geotag/gpx/PhotoScan.h"
#include "tests/geotag/geotag_support.h"
#include "tests/support/odd_files.h"
#include "tests/support/photo_factory.h"
#include "tests/support/wait_until.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using namespace geotag_testing;

namespace {

QStringList namesOf(const QList<gpx::ScannedPhoto>& photos)
{
    QStringList out;
    for (const auto& p : photos)
        out << p.fileName;
    return out;
}

TEST(PhotoScan, ListsJpegNamesInAnyCaseByName)
{
    QTemporaryDir dir;
    for (const char* name : {"c.jpe", "B.JPG", "a.jpeg", "d.Jpg"})
        ASSERT_TRUE(makeShot(dir.filePath(QLatin1String(name)), QStringLiteral("2018:03:14 10:22:33")));
    ASSERT_TRUE(makePlainJpeg(dir.filePath(QStringLiteral("e.png.txt"))));
    testing_support::PhotoRecipe png;
    png.format = testing_support::PhotoRecipe::Format::Png;
    ASSERT_TRUE(testing_support::makePhoto(dir.filePath(QStringLiteral("f.png")), png));
    QStringList names;
    for (const QString& path : gpx::jpegFilesOf(dir.path()))
        names << QFileInfo(path).fileName();
    EXPECT_EQ(names, (QStringList{QStringLiteral("a.jpeg"), QStringLiteral("B.JPG"), QStringLiteral("c.jpe"),
                                  QStringLiteral("d.Jpg")}));
}

TEST(PhotoScan, CaptureTimesWithoutExifAndWithoutDate)
{
    QTemporaryDir dir;
    ASSERT_TRUE(makeShot(dir.filePath(QStringLiteral("1.jpg")), QStringLiteral("2018:03:14 10:22:33")));
    ASSERT_TRUE(makeShot(dir.filePath(QStringLiteral("2.jpg")), QStringLiteral("2018:03:15 00:00:00")));
    ASSERT_TRUE(makeShot(dir.filePath(QStringLiteral("3.jpg")), QString())); // EXIF without a date
    ASSERT_TRUE(makePlainJpeg(dir.filePath(QStringLiteral("4.jpg"))));      // no EXIF at all

    gpx::PhotoScan scan;
    scan.start(dir.path());
    EXPECT_EQ(scan.total(), 4);
    const QList<gpx::ScannedPhoto> photos = scan.takeAll();
    ASSERT_EQ(photos.size(), 4);
    EXPECT_TRUE(scan.finished());
    EXPECT_EQ(photos[0].path, dir.filePath(QStringLiteral("1.jpg")));
    ASSERT_TRUE(photos[0].capture);
    EXPECT_EQ(gpx::listText(*photos[0].capture), QStringLiteral("14/03/2018 10:22:33"));
    ASSERT_TRUE(photos[1].capture); // midnight keeps its time
    EXPECT_EQ(gpx::listText(*photos[1].capture), QStringLiteral("15/03/2018 00:00:00"));
    EXPECT_TRUE(photos[2].hasExif);
    EXPECT_FALSE(photos[2].capture);
    EXPECT_FALSE(photos[3].hasExif);
    EXPECT_FALSE(photos[3].capture);
    for (const auto& p : photos)
        EXPECT_TRUE(p.readable);
}

TEST(PhotoScan, AnUnreadableFileIsListedAndSaysSo)
{
    QTemporaryDir dir;
    const QString locked = dir.filePath(QStringLiteral("locked.jpg"));
    ASSERT_TRUE(makeShot(locked, QStringLiteral("2018:03:14 10:22:33")));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    QFile probe(locked);
    if (probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read any file";
    const gpx::ScannedPhoto photo = gpx::scanPhoto(locked);
    EXPECT_FALSE(photo.readable);
    EXPECT_FALSE(photo.capture);
}

// A name under which no photo can be read (a link to a pipe no program
// writes, a sparse file of 30 GB, an empty file) is listed as unreadable
// without the probe thread waiting on it; a damaged JPEG whose head is whole
// keeps its capture time.
TEST(PhotoScan, AnOddFileIsReadWithoutWaitingOnIt)
{
    using testing_support::OddFile;
    const QByteArray good = testing_support::jpegWithHead();
    gpx::ScannedPhoto photo;
    testing_support::readEachOddFile(
        {QStringLiteral("x.jpg")}, good, [&](const QString& path) { photo = gpx::scanPhoto(path); },
        [&](OddFile kind) {
            switch (kind) {
            case OddFile::LinkToPipe:
            case OddFile::HugeSparse:
            case OddFile::Empty:
                EXPECT_FALSE(photo.capture);
                EXPECT_FALSE(photo.hasExif);
                break;
            default:
                EXPECT_TRUE(photo.readable);
                EXPECT_TRUE(photo.hasExif);
                break;
            }
            if (kind == OddFile::LinkToPipe) {
                EXPECT_FALSE(photo.readable);
            }
        });
}

// The window's close cancels a scan: a folder holding a link to a pipe lets
// the scan finish, and so lets the window close.
TEST(PhotoScan, AFolderWithALinkToAPipeIsScannedToItsEnd)
{
    QTemporaryDir dir;
    ASSERT_TRUE(makeShot(dir.filePath(QStringLiteral("a.jpg")), QStringLiteral("2018:03:14 10:22:33")));
    ASSERT_TRUE(testing_support::makeOddFile(dir.filePath(QStringLiteral("x.jpg")), testing_support::OddFile::LinkToPipe));
    QList<gpx::ScannedPhoto> photos;
    ASSERT_TRUE(testing_support::returnsWithoutBlocking(
        [&] {
            gpx::PhotoScan scan;
            scan.start(dir.path());
            photos = scan.takeAll();
        },
        dir.path()));
    ASSERT_EQ(namesOf(photos), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("x.jpg")}));
    EXPECT_TRUE(photos[0].readable);
    EXPECT_FALSE(photos[1].readable);
}

TEST(PhotoScan, ANewFolderReplacesTheScanUnderWay)
{
    QTemporaryDir first;
    QTemporaryDir second;
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(makeShot(first.filePath(QStringLiteral("f%1.jpg").arg(i, 2, 10, QLatin1Char('0'))),
                             QStringLiteral("2018:03:14 10:22:33")));
    ASSERT_TRUE(makeShot(second.filePath(QStringLiteral("s1.jpg")), QStringLiteral("2018:03:14 10:22:33")));
    ASSERT_TRUE(makeShot(second.filePath(QStringLiteral("s2.jpg")), QStringLiteral("2018:03:14 10:22:34")));

    gpx::PhotoScan scan;
    scan.start(first.path());
    scan.takeReady(3);
    scan.start(second.path());
    QList<gpx::ScannedPhoto> photos;
    ASSERT_TRUE(testing_support::waitUntil([&] {
        photos += scan.takeReady();
        return scan.finished();
    }));
    EXPECT_EQ(namesOf(photos), (QStringList{QStringLiteral("s1.jpg"), QStringLiteral("s2.jpg")}));
}

} // namespace
