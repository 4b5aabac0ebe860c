// The print resolution of a JPEG in memory (an export's copy): changed where
// the tags lie when the photo has them, so every other byte stays; the EXIF
// block rebuilt otherwise; the JFIF density in step either way.
#include "platform/metadata/resolution.h"
#include "tests/platform/metadata_support.h"
#include "tests/support/photo_factory.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::PhotoRecipe;

namespace {

// 300 by 300 per inch, the target resolution for most tests here.
const meta::Resolution k300{300, 300, meta::ResolutionUnit::Inch};

// The JFIF header's unit and densities, or nothing without one.
struct Jfif {
    // -1 in every field means no JFIF header was found; the defaulted == compares all three
    // fields.
    int unit = -1, x = -1, y = -1;
    bool operator==(const Jfif&) const = default;
};
Jfif jfifOf(const QByteArray& jpeg)
{
    // JFIF layout after the 5-byte identifier: version at offsets 5 and 6, unit at 7, and X and Y
    // densities as big-endian pairs at 8-9 and 10-11. Reading offset 11 needs at + 12 <= size.
    const qsizetype at = jpeg.indexOf(QByteArray("JFIF\0", 5));
    if (at < 0 || at + 12 > jpeg.size())
        return {};
    const auto u = [&](qsizetype i) { return int(uchar(jpeg[at + i])); };
    // Each density is high byte shifted by 8 plus low byte; bytes 01 2C give 256 + 44 = 300.
    return {u(7), u(8) << 8 | u(9), u(10) << 8 | u(11)};
}

// Counts the positions that differ over the shared length, then adds the difference in length.
// "abc" against "abd" gives 1; "ab" against "abcd" gives 2.
int differingBytes(const QByteArray& a, const QByteArray& b)
{
    int n = 0;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        n += a[i] != b[i];
    return n + int(std::abs(a.size() - b.size()));
}

class JpegResolution : public ::testing::Test {
protected:
    QString save(const QByteArray& bytes)
    {
        // ++count gives each call a new name (out1.jpg, out2.jpg, ...), so saving the original and
        // the changed copy in one test never overwrites a file.
        const QString path = dir.filePath(QStringLiteral("out%1.jpg").arg(++count));
        EXPECT_TRUE(testing_support::writeBytes(path, bytes));
        return path;
    }
    QTemporaryDir dir;
    int count = 0;
};

TEST_F(JpegResolution, TagsThePhotoHasChangeInPlaceAndNothingElseMoves)
{
    PhotoRecipe recipe;
    recipe.capture.emplace();
    recipe.resolution = meta::Resolution{72, 72, meta::ResolutionUnit::Inch};
    recipe.iccProfile = true;
    const QByteArray original = testing_support::photoBytes(recipe);
    QByteArray jpeg = original;

    const meta::WriteResult set = meta::setJpegResolution(jpeg, k300);

    ASSERT_TRUE(set.ok()) << set.message.toStdString();
    // Equal size shows the values were patched where they lay, with no bytes inserted or removed.
    EXPECT_EQ(jpeg.size(), original.size());
    // Two rationals (a few bytes each), the unit, and the JFIF density.
    EXPECT_LE(differingBytes(jpeg, original), 12);
    const QString path = save(jpeg);
    EXPECT_EQ(meta::readResolution(path), k300);
    EXPECT_EQ(jfifOf(jpeg), (Jfif{1, 300, 300}));
    // The original is saved too, so both sides are read through the same Exiv2 helpers.
    EXPECT_EQ(metadata_test::exifKeys(path), metadata_test::exifKeys(save(original)));
    EXPECT_EQ(testing_support::storedPixels(path), testing_support::storedPixels(save(original)));
}

TEST_F(JpegResolution, APhotoWithoutTheTagsGetsThemAndKeepsTheRest)
{
    PhotoRecipe recipe;
    recipe.capture.emplace();
    recipe.iptc = {{meta::iptc::City, {QStringLiteral("Cádiz")}}};
    const QByteArray original = testing_support::photoBytes(recipe);
    const QString before = save(original);
    ASSERT_FALSE(meta::readResolution(before).has_value());
    QByteArray jpeg = original;

    ASSERT_TRUE(meta::setJpegResolution(jpeg, meta::Resolution{240, 240, meta::ResolutionUnit::Inch}).ok());

    const QString after = save(jpeg);
    EXPECT_EQ(meta::readResolution(after), (meta::Resolution{240, 240, meta::ResolutionUnit::Inch}));
    // Expected keys are the old ones plus the three resolution tags, sorted because exifKeys
    // returns a sorted list.
    QStringList expected = metadata_test::exifKeys(before);
    expected << QStringLiteral("Exif.Image.ResolutionUnit") << QStringLiteral("Exif.Image.XResolution")
             << QStringLiteral("Exif.Image.YResolution");
    expected.sort();
    EXPECT_EQ(metadata_test::exifKeys(after), expected);
    EXPECT_EQ(meta::readIptc(after), meta::readIptc(before));
    EXPECT_EQ(testing_support::storedPixels(after), testing_support::storedPixels(before));
}

TEST_F(JpegResolution, RefusalsLeaveTheBytesAlone)
{
    const QByteArray jpeg = testing_support::photoBytes({});
    struct Case {
        const char* name;
        QByteArray data;
        meta::Resolution resolution;
        meta::WriteStatus status;
    };
    PhotoRecipe png;
    png.format = PhotoRecipe::Format::Png;
    // A zero resolution gives BadValue, PNG and empty input give UnsupportedFormat, and a JPEG cut
    // to 40 bytes gives Damaged. Each case also checks that its buffer is left byte for byte as it
    // was.
    const Case cases[] = {
        {"zero", jpeg, {0, 0, meta::ResolutionUnit::Inch}, meta::WriteStatus::BadValue},
        {"png", testing_support::photoBytes(png), k300, meta::WriteStatus::UnsupportedFormat},
        {"empty", QByteArray(), k300, meta::WriteStatus::UnsupportedFormat},
        {"cut header", jpeg.left(40), k300, meta::WriteStatus::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray data = c.data;
        EXPECT_EQ(meta::setJpegResolution(data, c.resolution).status, c.status);
        EXPECT_EQ(data, c.data);
    }
}

// A block whose value offsets point outside itself is never patched blindly.
TEST_F(JpegResolution, DamagedBlocksAreNotPatchedOutOfBounds)
{
    PhotoRecipe recipe;
    recipe.capture.emplace();
    recipe.resolution = meta::Resolution{72, 72, meta::ResolutionUnit::Inch};
    for (auto damage : {testing_support::ExifDamage::BadValueOffsets, testing_support::ExifDamage::BadIfd0Offset,
                        testing_support::ExifDamage::LoopingIfds, testing_support::ExifDamage::TruncatedApp1}) {
        SCOPED_TRACE(int(damage));
        const QByteArray damaged = testing_support::damagedExifJpeg(damage, recipe);
        QByteArray jpeg = damaged;
        const meta::WriteResult set = meta::setJpegResolution(jpeg, k300);
        // Either outcome is allowed: a successful write must still decode to pixels, and a refused
        // one must leave the damaged bytes exactly as they were.
        if (set.ok())
            EXPECT_FALSE(testing_support::storedPixels(save(jpeg)).isNull());
        else
            EXPECT_EQ(jpeg, damaged);
    }
}

} // namespace
