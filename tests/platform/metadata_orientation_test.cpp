// The EXIF orientation through the metadata engine: read and set in JPEG and
// TIFF files, with the fast byte reader always agreeing with the full parse.
#include "platform/metadata/orientation.h"
#include "tests/platform/metadata_support.h"
#include "tests/support/photo_factory.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using testing_support::PhotoRecipe;

namespace {

// Loads the whole file into memory and hands its raw bytes to the byte reader, so the tests can
// compare that answer with readOrientation, which works from the path.
int fastOrientation(const QString& path)
{
    const QByteArray bytes = testing_support::readBytes(path);
    return meta::orientationFromBytes(reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size()));
}

// One test parameter: the container to write and the orientation value from 1 to 8 put into it.
struct OrientationCase {
    PhotoRecipe::Format format;
    int orientation;
};

// Google Test calls this to describe a parameter in failure messages, e.g. "JPEG orientation 6",
// instead of dumping the struct's bytes.
void PrintTo(const OrientationCase& c, std::ostream* os)
{
    *os << (c.format == PhotoRecipe::Format::Jpeg ? "JPEG" : "TIFF") << " orientation " << c.orientation;
}

class OrientationInFiles : public ::testing::TestWithParam<OrientationCase> {
protected:
    // The extension follows the format so the file name matches its container. EXPECT_TRUE is used
    // rather than ASSERT_TRUE because ASSERT_* only compiles in functions returning void.
    QString makePhoto(int orientation)
    {
        const QString path = dir.filePath(GetParam().format == PhotoRecipe::Format::Jpeg ? "o.jpg" : "o.tif");
        PhotoRecipe recipe;
        recipe.format = GetParam().format;
        recipe.orientation = orientation;
        recipe.capture = testing_support::CaptureRecipe{};
        EXPECT_TRUE(testing_support::makePhoto(path, recipe));
        return path;
    }
    // A new temporary directory for each test instance, removed with it, so each parameterized run
    // writes its own o.jpg or o.tif.
    QTemporaryDir dir;
};

TEST_P(OrientationInFiles, ReadsWhatWasWrittenAndTheByteReaderAgrees)
{
    const QString path = makePhoto(GetParam().orientation);
    EXPECT_EQ(meta::readOrientation(path), GetParam().orientation);
    EXPECT_EQ(fastOrientation(path), GetParam().orientation);
}

TEST_P(OrientationInFiles, SetChangesOnlyTheOrientation)
{
    const QString path = makePhoto(GetParam().orientation);
    const QStringList keysBefore = metadata_test::exifKeys(path);
    const QImage pixelsBefore = testing_support::storedPixels(path);
    // Maps 1..8 onto 8..1, so the new value is always in range and never equals the old one (9 - o
    // == o has no integer solution). For example, 3 becomes 6.
    const int other = 9 - GetParam().orientation;

    const meta::WriteResult result = meta::setOrientation(path, other);

    // Stops here on failure, so the checks below never judge an unchanged file; the engine's
    // message is printed.
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_EQ(meta::readOrientation(path), other);
    EXPECT_EQ(fastOrientation(path), other);
    // The key list and the decoded pixels must match those from before the write, so the write
    // changed only the tag's value.
    EXPECT_EQ(metadata_test::exifKeys(path), keysBefore);
    EXPECT_EQ(testing_support::storedPixels(path), pixelsBefore);
}

// The lambda builds 16 cases, both formats times values 1 to 8. The name generator below makes
// names like Jpeg6 or Tiff3, which contain no spaces, as Google Test requires for parameter names.
INSTANTIATE_TEST_SUITE_P(EveryValueInBothFormats, OrientationInFiles, ::testing::ValuesIn([] {
                             std::vector<OrientationCase> cases;
                             for (PhotoRecipe::Format format : {PhotoRecipe::Format::Jpeg, PhotoRecipe::Format::Tiff})
                                 for (int o = 1; o <= 8; ++o)
                                     cases.push_back({format, o});
                             return cases;
                         }()),
                         [](const ::testing::TestParamInfo<OrientationCase>& info) {
                             return std::string(info.param.format == PhotoRecipe::Format::Jpeg ? "Jpeg" : "Tiff")
                                    + std::to_string(info.param.orientation);
                         });

TEST(Orientation, APhotoWithoutTheTagHasNoneAndShowsUpright)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plain.jpg");
    ASSERT_TRUE(testing_support::makePhoto(path));
    // Without the tag, the full reader reports no value, while the byte reader falls back to 1
    // (upright).
    EXPECT_EQ(meta::readOrientation(path), std::nullopt);
    EXPECT_EQ(fastOrientation(path), 1);

    // Setting it gives the photo an EXIF block holding the tag.
    ASSERT_TRUE(meta::setOrientation(path, 6).ok());
    EXPECT_EQ(meta::readOrientation(path), 6);
    EXPECT_EQ(fastOrientation(path), 6);
}

TEST(Orientation, TheXmpCopyFollows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("xmp.jpg");
    PhotoRecipe recipe;
    recipe.orientation = 6;
    // The XMP copy starts equal to the EXIF value 6, and after setting 1 it must read "1" too.
    recipe.xmp = {{QStringLiteral("Xmp.tiff.Orientation"), QStringLiteral("6")}};
    ASSERT_TRUE(testing_support::makePhoto(path, recipe));

    ASSERT_TRUE(meta::setOrientation(path, 1).ok());
    EXPECT_EQ(metadata_test::xmpValue(path, QStringLiteral("Xmp.tiff.Orientation")), QStringLiteral("1"));
}

TEST(Orientation, ValuesOutsideOneToEightAreRefusedAndTheFileKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("o.jpg");
    PhotoRecipe recipe;
    recipe.orientation = 3;
    ASSERT_TRUE(testing_support::makePhoto(path, recipe));
    const QByteArray before = testing_support::readBytes(path);
    // Each of 0, 9 and -1 must be refused with BadValue, and the file bytes must still equal the
    // copy taken before, so a refusal writes nothing.
    for (int bad : {0, 9, -1}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(meta::setOrientation(path, bad).status, meta::WriteStatus::BadValue);
        EXPECT_EQ(testing_support::readBytes(path), before);
    }
}

TEST(Orientation, AValueOutOfRangeInTheFileReadsAsNone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("odd.jpg");
    PhotoRecipe recipe;
    // A raw EXIF value of 12, outside 1..8, behaves like a missing tag: nullopt from the full
    // reader and 1 from the byte reader.
    recipe.exif = {{QStringLiteral("Exif.Image.Orientation"), QStringLiteral("12")}};
    ASSERT_TRUE(testing_support::makePhoto(path, recipe));
    EXPECT_EQ(meta::readOrientation(path), std::nullopt);
    EXPECT_EQ(fastOrientation(path), 1);
}

TEST(Orientation, TheByteReaderNeverReadsPastItsBuffer)
{
    PhotoRecipe recipe;
    recipe.orientation = 8;
    const QByteArray whole = testing_support::photoBytes(recipe);
    ASSERT_FALSE(whole.isEmpty());
    // Every prefix of the file: an answer from 1 to 8, no crash (AddressSanitizer
    // builds catch a stray read).
    for (qsizetype n = 0; n <= whole.size(); ++n) {
        const QByteArray cut = whole.left(n); // its own buffer of exactly n bytes
        // Runs for every length from 0 to the full size. Each cut must yield a value within 1..8;
        // only the range is checked, not the value 8 that was written.
        const int o = meta::orientationFromBytes(reinterpret_cast<const unsigned char*>(cut.constData()), std::size_t(n));
        ASSERT_GE(o, 1);
        ASSERT_LE(o, 8);
    }
    // A null pointer with zero length is valid input and gives the upright default.
    EXPECT_EQ(meta::orientationFromBytes(nullptr, 0), 1);
}

} // namespace
