// How the metadata engine changes files: through the atomic replacement
// (temporary file outside the grid's file types, then a rename), keeping the
// file's mode, owner, pixels and every tag it was not asked to change,
// refusing read-only files even when running as root, and never writing
// through a link to a photo in another folder.
#include "platform/metadata/gps.h"
#include "platform/metadata/iptc.h"
#include "platform/metadata/orientation.h"
#include "platform/metadata/resolution.h"
#include "platform/thumbgrid/file_type_mask.h"
#include "tests/platform/metadata_support.h"
#include "tests/support/photo_factory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::PhotoRecipe;

namespace {

struct Write {
    const char* name;
    std::function<meta::WriteResult(const QString&)> run;
    QStringList exifRemoved; // the EXIF keys the write takes away
};

const Write kWrites[] = {
    {"Gps", [](const QString& p) { return meta::writeGps(p, {-33.8688, 151.2093}); }, {}},
    {"DeleteGps",
     [](const QString& p) { return meta::deleteGps(p); },
     {"Exif.Image.GPSTag", "Exif.GPSInfo.GPSVersionID", "Exif.GPSInfo.GPSLatitudeRef", "Exif.GPSInfo.GPSLatitude",
      "Exif.GPSInfo.GPSLongitudeRef", "Exif.GPSInfo.GPSLongitude"}},
    {"Orientation", [](const QString& p) { return meta::setOrientation(p, 3); }, {}},
    {"Iptc", [](const QString& p) { return meta::writeIptc(p, meta::iptc::Caption, {QStringLiteral("Nueva descripción")}); }, {}},
    {"PixelSize", [](const QString& p) { return meta::writeExifPixelSize(p, {640, 480}); }, {}},
};

PhotoRecipe richRecipe(PhotoRecipe::Format format)
{
    PhotoRecipe recipe;
    recipe.format = format;
    recipe.size = {64, 48};
    recipe.pixels = QImage(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            recipe.pixels.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
    recipe.iccProfile = true;
    recipe.orientation = 6;
    recipe.capture = testing_support::CaptureRecipe{};
    recipe.gps = meta::GpsPosition{40.4168, -3.7038};
    recipe.iptc = {{meta::iptc::ObjectName, {QStringLiteral("Título")}}, {meta::iptc::Keywords, {QStringLiteral("a"), QStringLiteral("b")}}};
    recipe.xmp = {{QStringLiteral("Xmp.xmp.Rating"), QStringLiteral("4")}, {QStringLiteral("Xmp.xmp.Label"), QStringLiteral("Red")}};
    recipe.exif = {{QStringLiteral("Exif.Image.Artist"), QStringLiteral("Ana")},
                 {QStringLiteral("Exif.Photo.WhiteBalance"), QStringLiteral("1")}};
    return recipe;
}

struct WriteCase {
    PhotoRecipe::Format format;
    const Write* write;
};

std::string caseName(const ::testing::TestParamInfo<WriteCase>& info)
{
    return std::string(info.param.format == PhotoRecipe::Format::Jpeg ? "Jpeg" : "Tiff") + info.param.write->name;
}

std::vector<WriteCase> allCases()
{
    std::vector<WriteCase> cases;
    for (PhotoRecipe::Format format : {PhotoRecipe::Format::Jpeg, PhotoRecipe::Format::Tiff})
        for (const Write& write : kWrites)
            cases.push_back({format, &write});
    return cases;
}

class EveryWrite : public ::testing::TestWithParam<WriteCase> {
protected:
    void SetUp() override
    {
        path = dir.filePath(GetParam().format == PhotoRecipe::Format::Jpeg ? "photo.jpg" : "photo.tif");
        ASSERT_TRUE(testing_support::makePhoto(path, richRecipe(GetParam().format)));
    }
    QTemporaryDir dir;
    QString path;
};

TEST_P(EveryWrite, KeepsEveryOtherTagThePixelsAndTheColourProfile)
{
    const Write& write = *GetParam().write;
    QStringList exifExpected = metadata_test::exifKeys(path);
    for (const QString& key : write.exifRemoved)
        exifExpected.removeAll(key);
    const QStringList xmpBefore = metadata_test::xmpKeys(path);
    const auto iptcBefore = meta::readIptc(path);
    const QImage pixels = testing_support::storedPixels(path);
    const QByteArray icc = metadata_test::iccProfile(path);
    ASSERT_FALSE(icc.isEmpty());

    const meta::WriteResult result = write.run(path);

    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_EQ(metadata_test::exifKeys(path), exifExpected);
    EXPECT_EQ(metadata_test::xmpKeys(path), xmpBefore);
    if (std::string(write.name) != "Iptc") {
        EXPECT_EQ(meta::readIptc(path), iptcBefore);
    }
    EXPECT_EQ(testing_support::storedPixels(path), pixels);
    EXPECT_EQ(metadata_test::iccProfile(path), icc);
    EXPECT_EQ(metadata_test::exifValue(path, "Exif.Image.Artist"), QStringLiteral("Ana"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
}

TEST_P(EveryWrite, AReadOnlyFileIsRefusedEvenForRootAndLeftByteIdentical)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    const QByteArray before = testing_support::readBytes(path);
    if (::geteuid() == 0) {
        ASSERT_EQ(::access(QFile::encodeName(path).constData(), W_OK), 0); // root could write it
    }

    const meta::WriteResult result = GetParam().write->run(path);

    EXPECT_EQ(result.status, meta::WriteStatus::RefusedReadOnly);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_EQ(testing_support::readBytes(path), before);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

// A link to the photo from another folder: the write is refused with the
// link named, and the photo, the link and both folders stay as they were. A
// link within the photo's own folder is written through.
TEST_P(EveryWrite, ALinkFromAnotherFolderIsRefusedAndOneBesideThePhotoWrittenThrough)
{
    QTemporaryDir shown;
    const QString link = shown.filePath(QStringLiteral("link") + QFileInfo(path).fileName());
    ASSERT_TRUE(QFile::link(path, link));
    const QByteArray before = testing_support::readBytes(path);

    const meta::WriteResult result = GetParam().write->run(link);

    EXPECT_EQ(result.status, meta::WriteStatus::RefusedLink);
    EXPECT_TRUE(result.message.contains(link)) << result.message.toStdString();
    EXPECT_EQ(testing_support::readBytes(path), before);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QDir(shown.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QFileInfo(link).fileName()});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});

    const QString beside = dir.filePath(QStringLiteral("beside-") + QFileInfo(path).fileName());
    ASSERT_TRUE(QFile::link(path, beside));
    const meta::WriteResult through = GetParam().write->run(beside);
    ASSERT_TRUE(through.ok()) << through.message.toStdString();
    EXPECT_NE(testing_support::readBytes(path), before);
    EXPECT_TRUE(QFileInfo(beside).isSymLink());
}

TEST_P(EveryWrite, KeepsTheModeAndTheOwner)
{
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(::chmod(name.constData(), 0640), 0);
    const bool root = ::geteuid() == 0;
    constexpr uid_t kSomeoneElse = 65534; // "nobody"
    if (root) {
        ASSERT_EQ(::chown(name.constData(), kSomeoneElse, kSomeoneElse), 0);
    }

    const meta::WriteResult result = GetParam().write->run(path);

    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(name.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, kSomeoneElse);
        EXPECT_EQ(st.st_gid, kSomeoneElse);
    }
}

INSTANTIATE_TEST_SUITE_P(JpegAndTiff, EveryWrite, ::testing::ValuesIn(allCases()), caseName);

TEST(MetadataWrite, TheTemporaryFileIsNeverAPhotoTheGridWouldList)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("IMG_0001.JPG");
    ASSERT_TRUE(testing_support::makePhoto(path, richRecipe(PhotoRecipe::Format::Jpeg)));
    // The grid's kinds of photo (a few of them are enough: the temporary name must match none).
    const plat::FileTypeMask mask(QStringLiteral("psd,tif,tiff,JPG,JPEG,CR2,dng,nef,orf,raf,rw2,arw,ia"));
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO), 0);

    ASSERT_TRUE(meta::writeGps(path, {1.5, 2.5}).ok());

    QStringList created, movedFrom, movedTo;
    alignas(inotify_event) char buffer[8192];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            const QString name = event->len ? QFile::decodeName(event->name) : QString();
            if (event->mask & IN_CREATE)
                created << name;
            if (event->mask & IN_MOVED_FROM)
                movedFrom << name;
            if (event->mask & IN_MOVED_TO)
                movedTo << name;
            p += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    EXPECT_FALSE(created.isEmpty());
    for (const QString& name : created + movedFrom)
        EXPECT_FALSE(mask.matches(name)) << name.toStdString();
    EXPECT_EQ(movedTo, QStringList{QStringLiteral("IMG_0001.JPG")});
}

TEST(MetadataWrite, AFailedWriteLeavesTheFileAndNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.jpg");
    ASSERT_TRUE(testing_support::makePhoto(path, richRecipe(PhotoRecipe::Format::Jpeg)));
    const QByteArray before = testing_support::readBytes(path);
    meta::WriteResult result;
    {
        // Writes beyond 1 KB fail with EFBIG, even for root.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limited = saved;
        limited.rlim_cur = 1024;
        ::setrlimit(RLIMIT_FSIZE, &limited);
        result = meta::writeIptc(path, meta::iptc::Caption, {QStringLiteral("no room for this")});
        ::setrlimit(RLIMIT_FSIZE, &saved);
    }
    EXPECT_EQ(result.status, meta::WriteStatus::WriteFailed);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_EQ(testing_support::readBytes(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("photo.jpg")});
}

TEST(MetadataWrite, MissingFilesAndKindsWeDoNotWriteAreReported)
{
    QTemporaryDir dir;
    EXPECT_EQ(meta::writeGps(dir.filePath("gone.jpg"), {1, 2}).status, meta::WriteStatus::Missing);
    EXPECT_EQ(meta::setOrientation(dir.filePath("gone.jpg"), 1).status, meta::WriteStatus::Missing);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("gone.jpg")));

    // A camera raw file is built like a TIFF; it is read but never written.
    PhotoRecipe recipe;
    recipe.format = PhotoRecipe::Format::Tiff;
    recipe.capture = testing_support::CaptureRecipe{};
    const QString raw = dir.filePath("DSC_0001.NEF");
    ASSERT_TRUE(testing_support::makePhoto(dir.filePath("made.tif"), recipe));
    ASSERT_TRUE(QFile::rename(dir.filePath("made.tif"), raw));
    const QByteArray before = testing_support::readBytes(raw);
    EXPECT_EQ(meta::writeGps(raw, {1, 2}).status, meta::WriteStatus::UnsupportedFormat);
    EXPECT_EQ(meta::writeIptc(raw, meta::iptc::Caption, {QStringLiteral("x")}).status, meta::WriteStatus::UnsupportedFormat);
    EXPECT_EQ(testing_support::readBytes(raw), before);

    EXPECT_EQ(meta::writeGps(dir.path(), {1, 2}).status, meta::WriteStatus::UnsupportedFormat); // a folder
}

TEST(MetadataWrite, ResolutionGoesIntoJpegExifAndJfifAlike)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.jpg");
    ASSERT_TRUE(testing_support::makePhoto(path, {}));
    ASSERT_TRUE(meta::writeResolution(path, {300, 300, meta::ResolutionUnit::Inch}).ok());
    EXPECT_EQ(meta::readResolution(path), (meta::Resolution{300, 300, meta::ResolutionUnit::Inch}));
    // Qt reads the JFIF density: 300 dots per inch is 11811 per metre.
    EXPECT_EQ(QImage(path).dotsPerMeterX(), 11811);

    ASSERT_TRUE(meta::writeResolution(path, {118.11, 118.11, meta::ResolutionUnit::Centimetre}).ok());
    const auto cm = meta::readResolution(path);
    ASSERT_TRUE(cm.has_value());
    EXPECT_NEAR(cm->x, 118.11, 1e-9);
    EXPECT_EQ(cm->unit, meta::ResolutionUnit::Centimetre);

    const QByteArray before = testing_support::readBytes(path);
    for (const meta::Resolution& bad : {meta::Resolution{0, 300}, meta::Resolution{300, -1}, meta::Resolution{2e6, 300}})
        EXPECT_EQ(meta::writeResolution(path, bad).status, meta::WriteStatus::BadValue);
    EXPECT_EQ(testing_support::readBytes(path), before);

    // A TIFF holds its resolution in its layout: refused, not silently ignored.
    PhotoRecipe tiff;
    tiff.format = PhotoRecipe::Format::Tiff;
    const QString tif = dir.filePath("photo.tif");
    ASSERT_TRUE(testing_support::makePhoto(tif, tiff));
    const QByteArray tiffBefore = testing_support::readBytes(tif);
    EXPECT_EQ(meta::writeResolution(tif, {300, 300, meta::ResolutionUnit::Inch}).status, meta::WriteStatus::UnsupportedFormat);
    EXPECT_EQ(testing_support::readBytes(tif), tiffBefore);
}

} // namespace
