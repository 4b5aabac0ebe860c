// GPS writes and deletes in real camera photos (camera_files/README.md), read
// back part by part and tag by tag: every byte of the EXIF block outside the
// GPS data keeps its value at its offset, every other segment and the
// picture keep their bytes, and every tag Exiv2 reads (maker notes included)
// keeps its type, count and value. Also: repeated writes take the same room,
// an old position is not left readable in the file, a photo without EXIF
// gets the tags EXIF requires, a block that would outgrow its segment is
// refused, and the MPF index follows a head that changed size.
#include "platform/jpeg_mpf.h"
#include "platform/jpeg_segments.h"
#include "platform/metadata/gps.h"
#include "platform/metadata/orientation.h"
#include "tests/platform/camera_files.h"
#include "tests/platform/metadata_support.h"
#include "tests/support/photo_factory.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

using metadata_test::cameraFile;
using metadata_test::ExifStorage;
using metadata_test::exifStorage;
using metadata_test::exifValue;
using testing_support::PhotoRecipe;
using testing_support::readBytes;

namespace {

bool isGpsKey(const QString& key)
{
    return key.startsWith(QLatin1String("Exif.GPSInfo.")) || key == QLatin1String("Exif.Image.GPSTag");
}

// Every tag Exiv2 reads, the GPS ones left out, in a fixed order.
QList<std::pair<QString, ExifStorage>> tagsButGps(const QString& path)
{
    QList<std::pair<QString, ExifStorage>> tags = metadata_test::exifTagsBut(path, isGpsKey);
    std::stable_sort(tags.begin(), tags.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return tags;
}

QStringList gpsKeys(const QString& path)
{
    QStringList keys = metadata_test::exifKeys(path);
    keys.removeIf([](const QString& key) { return !key.startsWith(QLatin1String("Exif.GPSInfo.")); });
    return keys;
}

// A JPEG cut into its head segments and the rest, its EXIF block found among them.
struct Parts : metadata_test::JpegParts {
    int exif = -1; // the EXIF APP1 among the segments

    // The EXIF block from its TIFF header on.
    QByteArray tiff() const { return exif < 0 ? QByteArray() : segments[exif].mid(10); }
};

Parts partsOf(const QByteArray& file)
{
    Parts parts{metadata_test::jpegParts(file)};
    parts.exif = parts.find(0xE1, QByteArray("Exif\0\0", 6));
    return parts;
}

// Numbers of a TIFF block, read here without the code under test.
struct TiffReader {
    const QByteArray& d;
    bool big() const { return d.startsWith("MM"); }
    quint32 u16(qsizetype at) const
    {
        const quint32 a = uchar(d[at]), b = uchar(d[at + 1]);
        return big() ? a << 8 | b : b << 8 | a;
    }
    quint32 u32(qsizetype at) const
    {
        return big() ? u16(at) << 16 | u16(at + 2) : u16(at + 2) << 16 | u16(at);
    }
    qsizetype ifd0() const { return qsizetype(u32(4)); }
    qsizetype ifd0End() const { return ifd0() + 2 + qsizetype(u16(ifd0())) * 12 + 4; }
    // Where IFD0's GPSInfo entry starts; -1 without one.
    qsizetype gpsEntry() const
    {
        for (quint32 i = 0; i < u16(ifd0()); ++i)
            if (u16(ifd0() + 2 + qsizetype(i) * 12) == 0x8825)
                return ifd0() + 2 + qsizetype(i) * 12;
        return -1;
    }
};

// The first offset where `after` differs from `before` in a way the edit may
// not make: a byte becoming something other than zero, outside `mayChange`.
// -1 when there is none.
qsizetype firstForeignChange(const QByteArray& before, const QByteArray& after,
                             const std::function<bool(qsizetype)>& mayChange)
{
    for (qsizetype i = 0; i < before.size(); ++i)
        if (i >= after.size() || (after[i] != before[i] && after[i] != '\0' && !mayChange(i)))
            return i;
    return -1;
}

// The position every write here puts in.
const meta::GpsPosition kSydney{-33.8688, 151.2093};

void expectSydney(const QString& path)
{
    EXPECT_EQ(gpsKeys(path), (QStringList{QStringLiteral("Exif.GPSInfo.GPSLatitude"), QStringLiteral("Exif.GPSInfo.GPSLatitudeRef"),
                                         QStringLiteral("Exif.GPSInfo.GPSLongitude"), QStringLiteral("Exif.GPSInfo.GPSLongitudeRef"),
                                         QStringLiteral("Exif.GPSInfo.GPSVersionID")}));
    EXPECT_EQ(exifValue(path, QStringLiteral("Exif.GPSInfo.GPSVersionID")), QStringLiteral("2 2 0 0"));
    EXPECT_EQ(exifStorage(path, QStringLiteral("Exif.GPSInfo.GPSLatitudeRef")),
              (ExifStorage{QStringLiteral("Ascii"), 2, QByteArray("S", 2)}));
    EXPECT_EQ(exifValue(path, QStringLiteral("Exif.GPSInfo.GPSLatitude")), QStringLiteral("33/1 52/1 76800/10000"));
    EXPECT_EQ(exifStorage(path, QStringLiteral("Exif.GPSInfo.GPSLongitudeRef")),
              (ExifStorage{QStringLiteral("Ascii"), 2, QByteArray("E", 2)}));
    EXPECT_EQ(exifValue(path, QStringLiteral("Exif.GPSInfo.GPSLongitude")), QStringLiteral("151/1 12/1 334800/10000"));
}

// Everything but the EXIF block is as it was: the same segments in the same
// order, the picture and what follows it.
void expectOnlyTheExifSegmentChanged(const Parts& before, const Parts& after)
{
    ASSERT_EQ(after.segments.size(), before.segments.size());
    EXPECT_EQ(after.exif, before.exif);
    for (int i = 0; i < before.segments.size(); ++i) {
        if (i != before.exif) {
            EXPECT_EQ(after.segments[i], before.segments[i]) << "segment " << i;
        }
    }
    EXPECT_EQ(after.rest, before.rest);
}

class CameraFiles : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(metadata_test::copyCameraFile(QLatin1String(GetParam()), path));
        original = readBytes(path);
        ASSERT_GE(partsOf(original).exif, 0);
    }
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("photo.jpg"));
    QByteArray original;
};

TEST_P(CameraFiles, AGpsWriteChangesOnlyTheGpsData)
{
    const auto tagsBefore = tagsButGps(path);
    ASSERT_GT(tagsBefore.size(), 30);
    const auto oldGps = metadata_test::exifTags(path);

    const meta::WriteResult written = meta::writeGps(path, kSydney);
    ASSERT_TRUE(written.ok()) << written.message.toStdString();

    const QByteArray file = readBytes(path);
    const Parts before = partsOf(original), after = partsOf(file);
    expectOnlyTheExifSegmentChanged(before, after);
    // In the block, only the header's link to IFD0 (when IFD0 got a copy with
    // a GPSInfo entry) or the GPSInfo entry itself change; the old GPS data
    // may only become zeros.
    const QByteArray oldTiff = before.tiff(), newTiff = after.tiff();
    const qsizetype link = TiffReader{oldTiff}.gpsEntry();
    const qsizetype foreign = firstForeignChange(oldTiff, newTiff, [&](qsizetype i) {
        return link < 0 ? (i >= 4 && i < 8) : (i >= link + 2 && i < link + 12);
    });
    EXPECT_EQ(foreign, -1) << "a byte outside the GPS data changed at TIFF offset " << foreign;
    EXPECT_EQ(tagsButGps(path), tagsBefore);
    expectSydney(path);
    // Nothing of an old position stays readable in the file.
    for (const auto& [key, stored] : oldGps) {
        if (key.startsWith(QLatin1String("Exif.GPSInfo.")) && stored.bytes.size() > 4) {
            EXPECT_FALSE(file.contains(stored.bytes)) << key.toStdString();
        }
    }
}

TEST_P(CameraFiles, DeletingAfterAWriteLeavesEverythingElseAndNoPosition)
{
    const auto tagsBefore = tagsButGps(path);
    ASSERT_TRUE(meta::writeGps(path, kSydney).ok());
    const QByteArray written = readBytes(path);
    const auto latitude = exifStorage(path, QStringLiteral("Exif.GPSInfo.GPSLatitude"));
    const auto longitude = exifStorage(path, QStringLiteral("Exif.GPSInfo.GPSLongitude"));
    ASSERT_TRUE(latitude && longitude);

    const meta::WriteResult deleted = meta::deleteGps(path);
    ASSERT_TRUE(deleted.ok()) << deleted.message.toStdString();

    const QByteArray file = readBytes(path);
    EXPECT_TRUE(gpsKeys(path).isEmpty());
    EXPECT_FALSE(meta::readGps(path));
    EXPECT_EQ(tagsButGps(path), tagsBefore);
    EXPECT_FALSE(file.contains(latitude->bytes));
    EXPECT_FALSE(file.contains(longitude->bytes));
    // Nothing moves: the block keeps its size, and only IFD0 (its entries
    // after GPSInfo move down one place) and the GPS data (zeroed) change.
    const Parts before = partsOf(written), after = partsOf(file);
    expectOnlyTheExifSegmentChanged(before, after);
    const QByteArray oldTiff = before.tiff(), newTiff = after.tiff();
    EXPECT_EQ(newTiff.size(), oldTiff.size());
    const TiffReader old{oldTiff};
    const qsizetype foreign = firstForeignChange(oldTiff, newTiff, [&](qsizetype i) {
        return (i >= old.ifd0() && i < old.ifd0() + 2) || (i >= old.gpsEntry() && i < old.ifd0End());
    });
    EXPECT_EQ(foreign, -1) << "a byte outside IFD0 and the GPS data changed at TIFF offset " << foreign;
}

// A position the camera wrote goes with its time and datum; a photo without
// one is left byte for byte.
TEST_P(CameraFiles, DeletingTheCamerasPositionKeepsEverythingElse)
{
    const bool hadGps = !gpsKeys(path).isEmpty();
    const auto tagsBefore = tagsButGps(path);

    const meta::WriteResult deleted = meta::deleteGps(path);
    ASSERT_TRUE(deleted.ok()) << deleted.message.toStdString();

    if (!hadGps) {
        EXPECT_EQ(readBytes(path), original);
        return;
    }
    EXPECT_TRUE(gpsKeys(path).isEmpty());
    EXPECT_EQ(tagsButGps(path), tagsBefore);
    const Parts before = partsOf(original), after = partsOf(readBytes(path));
    expectOnlyTheExifSegmentChanged(before, after);
    EXPECT_EQ(after.tiff().size(), before.tiff().size());
}

// Writing again takes the room the last write took; a delete and a write
// after it add at most a copy of IFD0, once.
TEST_P(CameraFiles, RepeatedWritesTakeTheSameRoom)
{
    ASSERT_TRUE(meta::writeGps(path, {1, 2}).ok());
    const qint64 once = readBytes(path).size();
    ASSERT_TRUE(meta::writeGps(path, {-3.25, -4.5}).ok());
    ASSERT_TRUE(meta::writeGps(path, kSydney).ok());
    EXPECT_EQ(readBytes(path).size(), once);
    expectSydney(path);

    ASSERT_TRUE(meta::deleteGps(path).ok());
    ASSERT_TRUE(meta::writeGps(path, {5, 6}).ok());
    const qint64 cycled = readBytes(path).size();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(meta::deleteGps(path).ok());
        ASSERT_TRUE(meta::writeGps(path, {7.0 + i, 8}).ok());
    }
    EXPECT_EQ(readBytes(path).size(), cycled);
    EXPECT_EQ(meta::readGps(path), (meta::GpsPosition{9, 8}));
}

INSTANTIATE_TEST_SUITE_P(Makers, CameraFiles,
                         ::testing::Values("Nikon.jpg", "Canon.jpg", "OlympusE1.jpg", "Pentax.jpg", "GPS.jpg",
                                           "NikonD2Hs.jpg"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// ---- A photo without EXIF ----

// A JPEG's bytes with its APP0 segments replaced by `app0s` (whole segments).
QByteArray withApp0s(const QByteArray& jpeg, const QList<QByteArray>& app0s)
{
    metadata_test::JpegParts parts = metadata_test::jpegParts(jpeg);
    parts.segments.removeIf([](const QByteArray& s) { return uchar(s[1]) == 0xE0; });
    parts.segments = app0s + parts.segments;
    return parts.joined();
}

QByteArray jfif(int units, int x, int y)
{
    const char payload[] = {'J', 'F', 'I', 'F', 0, 1, 2, char(units), char(x >> 8), char(x), char(y >> 8), char(y), 0, 0};
    return QByteArray("\xFF\xE0\x00\x10", 4) + QByteArray(payload, sizeof payload);
}

struct NoExif {
    const char* name;
    QList<QByteArray> app0s;
    int exifAt;                  // the new EXIF segment's place among the segments
    const char* resolution;      // XResolution and YResolution as Exiv2 gives them
    const char* resolutionUnit;
};

void PrintTo(const NoExif& c, std::ostream* os) { *os << c.name; }

class APhotoWithoutExif : public ::testing::TestWithParam<NoExif> {};

// It gets a block with the tags EXIF requires of a JPEG, in Motorola order,
// after a JFIF header that comes first (and its extension); nothing else in
// the file changes.
TEST_P(APhotoWithoutExif, GetsABlockWithTheRequiredTagsAndItsPosition)
{
    const NoExif c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plain.jpg"));
    PhotoRecipe recipe;
    recipe.size = {40, 24};
    const QByteArray jpeg = withApp0s(testing_support::photoBytes(recipe), c.app0s);
    ASSERT_TRUE(testing_support::writeBytes(path, jpeg));
    ASSERT_TRUE(metadata_test::exifKeys(path).isEmpty());

    const meta::WriteResult written = meta::writeGps(path, kSydney);
    ASSERT_TRUE(written.ok()) << written.message.toStdString();

    const Parts before = partsOf(jpeg), after = partsOf(readBytes(path));
    ASSERT_EQ(after.exif, c.exifAt);
    ASSERT_EQ(after.segments.size(), before.segments.size() + 1);
    for (int i = 0; i < before.segments.size(); ++i)
        EXPECT_EQ(after.segments[i < c.exifAt ? i : i + 1], before.segments[i]) << "segment " << i;
    EXPECT_EQ(after.rest, before.rest);
    EXPECT_TRUE(after.tiff().startsWith(QByteArray("MM\0*", 4)));

    expectSydney(path);
    EXPECT_EQ(exifValue(path, QStringLiteral("Exif.Image.XResolution")), QLatin1String(c.resolution));
    EXPECT_EQ(exifValue(path, QStringLiteral("Exif.Image.YResolution")), QLatin1String(c.resolution));
    EXPECT_EQ(exifValue(path, QStringLiteral("Exif.Image.ResolutionUnit")), QLatin1String(c.resolutionUnit));
    EXPECT_EQ(exifValue(path, QStringLiteral("Exif.Image.YCbCrPositioning")), QStringLiteral("1"));
    EXPECT_EQ(exifStorage(path, QStringLiteral("Exif.Photo.ExifVersion")),
              (ExifStorage{QStringLiteral("Undefined"), 4, QByteArray("0230")}));
    EXPECT_EQ(exifStorage(path, QStringLiteral("Exif.Photo.ComponentsConfiguration")),
              (ExifStorage{QStringLiteral("Undefined"), 4, QByteArray("\x01\x02\x03\x00", 4)}));
    EXPECT_EQ(exifStorage(path, QStringLiteral("Exif.Photo.FlashpixVersion")),
              (ExifStorage{QStringLiteral("Undefined"), 4, QByteArray("0100")}));
    EXPECT_EQ(exifValue(path, QStringLiteral("Exif.Photo.ColorSpace")), QStringLiteral("1"));
    EXPECT_EQ(exifValue(path, QStringLiteral("Exif.Photo.PixelXDimension")), QStringLiteral("40"));
    EXPECT_EQ(exifValue(path, QStringLiteral("Exif.Photo.PixelYDimension")), QStringLiteral("24"));
}

INSTANTIATE_TEST_SUITE_P(
    Headers, APhotoWithoutExif,
    ::testing::Values(NoExif{"NoJfif", {}, 0, "72/1", "2"},
                      NoExif{"JfifAspectOnly", {jfif(0, 1, 1)}, 1, "72/1", "2"},
                      NoExif{"JfifDotsPerInch", {jfif(1, 300, 300)}, 1, "300/1", "2"},
                      NoExif{"JfifDotsPerCentimetre", {jfif(2, 118, 118)}, 1, "118/1", "3"},
                      NoExif{"JfifAndItsExtension",
                             {jfif(1, 96, 96), QByteArray("\xFF\xE0\x00\x08JFXX\x00\x13", 10)}, 2, "96/1", "2"}),
    [](const ::testing::TestParamInfo<NoExif>& info) { return std::string(info.param.name); });

// ---- Bytes no directory accounts for ----

// Data at the block's end that no IFD points at (a maker note may) stays
// byte for byte; zeros after it are room, so the block does not grow.
TEST(GpsBlockRoom, UnknownDataStaysAndZerosAfterItAreRoom)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    const QByteArray unknown(40, '\xAB');
    const QByteArray jpeg = metadata_test::withBytesEndingTheExifBlock(readBytes(cameraFile(QStringLiteral("Nikon.jpg"))), unknown + QByteArray(400, '\0'));
    ASSERT_TRUE(testing_support::writeBytes(path, jpeg));
    const QByteArray before = partsOf(jpeg).tiff();

    ASSERT_TRUE(meta::writeGps(path, kSydney).ok());

    const QByteArray after = partsOf(readBytes(path)).tiff();
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(after.mid(before.size() - 440, 40), unknown);
    expectSydney(path);
}

// ---- A trailer located by file offsets ----

struct AfcpEntry {
    QByteArray tag;
    QByteArray data;
    quint32 offset;
};

// The AFCP trailer's start and entries (Motorola order, "AXS!"), read here
// without the code under test, from its end record (by default the file's
// last 12 bytes).
std::pair<quint32, QList<AfcpEntry>> afcpTrailer(const QByteArray& file, qsizetype endRecord = -1)
{
    const auto u32 = [&](qsizetype at) {
        return quint32(uchar(file[at])) << 24 | quint32(uchar(file[at + 1])) << 16 | quint32(uchar(file[at + 2])) << 8
               | uchar(file[at + 3]);
    };
    if (endRecord < 0)
        endRecord = file.size() - 12;
    if (file.mid(endRecord, 4) != "AXS!")
        return {};
    const quint32 start = u32(endRecord + 4);
    if (file.mid(start, 4) != "AXS!")
        return {start, {}};
    QList<AfcpEntry> entries;
    const int count = uchar(file[start + 6]) << 8 | uchar(file[start + 7]);
    for (int i = 0; i < count; ++i) {
        const qsizetype e = start + 12 + i * 12;
        entries.append({file.mid(e, 4), file.mid(u32(e + 8), u32(e + 4)), u32(e + 8)});
    }
    return {start, entries};
}

struct HeadWrite {
    const char* name;
    std::function<bool(const QString&)> write;
    std::function<void(const QString&)> check; // what was written reads back
};

void PrintTo(const HeadWrite& w, std::ostream* os) { *os << w.name; }

class AfcpTrailerAfterAWrite : public ::testing::TestWithParam<HeadWrite> {};

// FotoStation's IPTC data after the picture is found where the trailer says
// after the head grew or shrank, whichever writer made the head: the engine's
// own segment edit (a new EXIF block here) or Exiv2's (the orientation).
TEST_P(AfcpTrailerAfterAWrite, TheTrailersOffsetsFollowTheHead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("AFCP.jpg"));
    ASSERT_TRUE(metadata_test::copyCameraFile(QStringLiteral("AFCP.jpg"), path));
    const QByteArray before = readBytes(path);
    const auto [start, entries] = afcpTrailer(before);
    ASSERT_EQ(entries.size(), 2);
    ASSERT_EQ(entries[0].tag, "IPTC");

    ASSERT_TRUE(GetParam().write(path));

    const QByteArray after = readBytes(path);
    const qint64 growth = after.size() - before.size();
    ASSERT_NE(growth, 0);
    const auto [startNow, entriesNow] = afcpTrailer(after);
    EXPECT_EQ(qint64(startNow), qint64(start) + growth);
    ASSERT_EQ(entriesNow.size(), entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entriesNow[i].tag, entries[i].tag);
        EXPECT_EQ(qint64(entriesNow[i].offset), qint64(entries[i].offset) + growth);
        EXPECT_EQ(entriesNow[i].data, entries[i].data);
    }
    GetParam().check(path);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, AfcpTrailerAfterAWrite,
    ::testing::Values(HeadWrite{"GpsSegmentEdit", [](const QString& p) { return meta::writeGps(p, kSydney).ok(); }, expectSydney},
                      HeadWrite{"Exiv2Orientation", [](const QString& p) { return meta::setOrientation(p, 6).ok(); },
                                [](const QString& p) { EXPECT_EQ(meta::readOrientation(p), 6); }}),
    [](const auto& info) { return std::string(info.param.name); });

QByteArray bigEndian32(quint32 v)
{
    return QByteArray(1, char(v >> 24)) + char(v >> 16) + char(v >> 8) + char(v);
}

struct TrailersAfter {
    const char* name;
    QByteArray after;      // what other programs appended after FotoStation's trailer
    bool directoryOutside; // the trailer's directory lists a part before it
};

void PrintTo(const TrailersAfter& c, std::ostream* os) { *os << c.name; }

class AfcpUnderOtherTrailers : public ::testing::TestWithParam<TrailersAfter> {};

// FotoStation's trailer followed by trailers of other programs: its offsets
// follow the head all the same, and what follows it keeps its bytes. One
// whose directory does not hold together is no trailer found for sure: it
// is left as it was.
TEST_P(AfcpUnderOtherTrailers, TheTrailerIsFoundAndFollowsTheHead)
{
    const TrailersAfter c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("AFCP.jpg"));
    QByteArray before = readBytes(cameraFile(QStringLiteral("AFCP.jpg")));
    const qsizetype endRecord = before.size() - 12;
    const auto [start, entries] = afcpTrailer(before);
    ASSERT_EQ(entries.size(), 2);
    if (c.directoryOutside)
        before.replace(start + 12 + 8, 4, bigEndian32(2));
    before += c.after;
    ASSERT_TRUE(testing_support::writeBytes(path, before));

    ASSERT_TRUE(meta::writeGps(path, kSydney).ok());

    const QByteArray after = readBytes(path);
    const qint64 growth = after.size() - before.size();
    ASSERT_GT(growth, 0);
    EXPECT_TRUE(after.endsWith(c.after));
    if (c.directoryOutside) {
        EXPECT_EQ(after.mid(start + growth), before.mid(start));
        return;
    }
    const auto [startNow, entriesNow] = afcpTrailer(after, endRecord + growth);
    EXPECT_EQ(qint64(startNow), qint64(start) + growth);
    ASSERT_EQ(entriesNow.size(), entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(qint64(entriesNow[i].offset), qint64(entries[i].offset) + growth);
        EXPECT_EQ(entriesNow[i].data, entries[i].data);
    }
    expectSydney(path);
}

INSTANTIATE_TEST_SUITE_P(
    Appended, AfcpUnderOtherTrailers,
    ::testing::Values(
        TrailersAfter{"SamsungLike", QByteArray(180, 's') + QByteArray("\0\0QDIOBS", 8), false},
        // Further back than one step of the search.
        TrailersAfter{"MegabytesOfVideo", QByteArray(1536 * 1024, '\x5A'), false},
        // Bytes that look like an end record, pointing at no trailer's header.
        TrailersAfter{"AFakeEndRecordAfterIt", "junk" + QByteArray("AXS!", 4) + bigEndian32(1110) + QByteArray(4, '\0') + "tail",
                      false},
        TrailersAfter{"ADirectoryThatDoesNotHoldTogether", QByteArray(180, 's'), true}),
    [](const ::testing::TestParamInfo<TrailersAfter>& info) { return std::string(info.param.name); });

// ExifTool's own file: FotoStation's trailer under FotoStation, Canon,
// Photo Mechanic, MIE and Samsung trailers; its IPTC is found where its
// directory says after the head grew.
TEST(GpsAfcpTrailer, FollowsTheHeadUnderFiveOtherTrailers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ExifTool.jpg"));
    const QByteArray before = readBytes(cameraFile(QStringLiteral("ExifTool.jpg")));
    ASSERT_TRUE(testing_support::writeBytes(path, before));
    const qsizetype endRecord = before.lastIndexOf("AXS!");
    const auto [start, entries] = afcpTrailer(before, endRecord);
    ASSERT_EQ(entries.size(), 2);
    ASSERT_EQ(entries[0].tag, "IPTC");
    ASSERT_GT(before.size() - endRecord, 2000);

    ASSERT_TRUE(meta::writeGps(path, kSydney).ok());

    const QByteArray after = readBytes(path);
    const qint64 growth = after.size() - before.size();
    ASSERT_GT(growth, 0);
    const auto [startNow, entriesNow] = afcpTrailer(after, endRecord + growth);
    EXPECT_EQ(qint64(startNow), qint64(start) + growth);
    ASSERT_EQ(entriesNow.size(), entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(qint64(entriesNow[i].offset), qint64(entries[i].offset) + growth);
        EXPECT_EQ(entriesNow[i].data, entries[i].data);
    }
    EXPECT_EQ(after.mid(endRecord + growth + 12), before.mid(endRecord + 12));
}

// ---- A block that would outgrow its segment ----

TEST(GpsBlockRoom, ABlockThatWouldOutgrowItsSegmentIsRefusedAndThePhotoLeftAsItWas)
{
    QTemporaryDir dir;
    const QString full = dir.filePath(QStringLiteral("full.jpg"));
    PhotoRecipe recipe;
    recipe.capture = testing_support::CaptureRecipe{};
    ASSERT_TRUE(testing_support::makePhotoWithFullExif(full, 100, recipe));
    const QByteArray before = readBytes(full);

    const meta::WriteResult refused = meta::writeGps(full, kSydney);
    EXPECT_EQ(refused.status, meta::WriteStatus::TooLarge);
    EXPECT_TRUE(refused.message.contains(full)) << refused.message.toStdString();
    EXPECT_EQ(readBytes(full), before);

    // With room for the GPS IFD and a copy of IFD0, the block fills its segment.
    const QString roomy = dir.filePath(QStringLiteral("roomy.jpg"));
    ASSERT_TRUE(testing_support::makePhotoWithFullExif(roomy, 400, recipe));
    const meta::WriteResult written = meta::writeGps(roomy, kSydney);
    ASSERT_TRUE(written.ok()) << written.message.toStdString();
    expectSydney(roomy);
    EXPECT_EQ(exifValue(roomy, QStringLiteral("Exif.Image.Make")), QStringLiteral("Orvinta"));
}

// ---- The MPF index when the head changes size ----

// The photo's segments in a new order: `order` lists the old indexes.
QByteArray reordered(const QByteArray& jpeg, const QList<int>& order)
{
    metadata_test::JpegParts parts = metadata_test::jpegParts(jpeg);
    QList<QByteArray> segments;
    for (int i : order)
        segments << parts.segments[i];
    parts.segments = segments;
    return parts.joined();
}

struct MpfCase {
    const char* name;
    bool exifAfterIndex; // the EXIF segment moved after the MPF segment
    bool deleting;       // delete (the XMP packet, holding only the position, goes) instead of writing
};

void PrintTo(const MpfCase& c, std::ostream* os) { *os << c.name; }

class MpfFollowsTheHead : public ::testing::TestWithParam<MpfCase> {};

// The index still gives the photo's new length and points at the previews,
// which keep their bytes, whether the segment that changed size lies before
// the index (its header moves with the previews) or after it.
TEST_P(MpfFollowsTheHead, ThePreviewsAreFoundAfterAGpsEdit)
{
    const MpfCase c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DSC_0001.JPG"));
    PhotoRecipe recipe;
    recipe.size = {64, 48};
    recipe.capture = testing_support::CaptureRecipe{};
    recipe.xmp = {{QStringLiteral("Xmp.exif.GPSLatitude"), QStringLiteral("40,25.0N")},
                  {QStringLiteral("Xmp.exif.GPSLongitude"), QStringLiteral("3,42.0W")}};
    // A packet keeps its size where it can: one holding only the position
    // goes with its segment when the position is deleted.
    if (c.deleting)
        recipe.gps = meta::GpsPosition{40.4167, -3.7};
    else
        recipe.xmp.append({QStringLiteral("Xmp.dc.title"), QStringLiteral("lang=x-default Plaza Mayor")});
    recipe.mpfPreviews = {{32, 24}, {48, 32}};
    ASSERT_TRUE(testing_support::makePhoto(path, recipe));
    QByteArray jpeg = readBytes(path);
    const metadata_test::JpegParts parts = metadata_test::jpegParts(jpeg);
    const int exif = parts.find(0xE1, QByteArray("Exif\0\0", 6));
    const int mpf = parts.find(0xE2, QByteArray("MPF\0", 4));
    const int xmp = parts.find(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/"));
    ASSERT_TRUE(exif >= 0 && mpf >= 0 && xmp >= 0);
    // The XMP packet in front of the index; the EXIF block in front of it or after it.
    QList<int> order;
    for (int i = 0; i < parts.segments.size(); ++i)
        if (i != exif && i != xmp)
            order << i;
    order.insert(order.indexOf(mpf), xmp);
    order.insert(c.exifAfterIndex ? order.indexOf(mpf) + 1 : order.indexOf(xmp), exif);
    const qsizetype headerBefore = testing_support::readMpfIndex(jpeg)->headerStart;
    jpeg = reordered(jpeg, order);
    // The previews stay where they were: the offsets, counted from the index's header, follow it.
    ASSERT_TRUE(plat::shiftMpfIndex(jpeg, 0, headerBefore - testing_support::readMpfIndex(jpeg)->headerStart));
    ASSERT_TRUE(testing_support::writeBytes(path, jpeg));
    const std::optional<testing_support::MpfIndex> index = testing_support::readMpfIndex(jpeg);
    ASSERT_TRUE(index && index->entries.size() == 3);
    const QByteArray preview1 = index->picture(jpeg, 1), preview2 = index->picture(jpeg, 2);
    ASSERT_TRUE(preview1.startsWith("\xFF\xD8") && preview2.startsWith("\xFF\xD8"));

    const meta::WriteResult result = c.deleting ? meta::deleteGps(path) : meta::writeGps(path, kSydney);
    ASSERT_TRUE(result.ok()) << result.message.toStdString();

    const QByteArray file = readBytes(path);
    ASSERT_NE(file.size(), jpeg.size()) << "the head did not change size: nothing was shown";
    const std::optional<testing_support::MpfIndex> now = testing_support::readMpfIndex(file);
    ASSERT_TRUE(now && now->entries.size() == 3);
    const auto* data = reinterpret_cast<const unsigned char*>(file.constData());
    EXPECT_EQ(qsizetype(now->entries[0].size), qsizetype(plat::jpegPictureEnd(data, std::size_t(file.size()))));
    EXPECT_EQ(now->picture(file, 1), preview1);
    EXPECT_EQ(now->picture(file, 2), preview2);
    if (c.deleting) {
        EXPECT_TRUE(metadata_test::xmpKeys(path).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, MpfFollowsTheHead,
                         ::testing::Values(MpfCase{"ExifBeforeTheIndex", false, false},
                                           MpfCase{"ExifAfterTheIndex", true, false},
                                           MpfCase{"XmpBeforeTheIndexGoes", true, true}),
                         [](const ::testing::TestParamInfo<MpfCase>& info) { return std::string(info.param.name); });

} // namespace
