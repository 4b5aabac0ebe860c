// The camera's small preview inside the EXIF block.
#include "platform/metadata/thumbnail.h"
#include "tests/support/photo_factory.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Two photos are made, one with an EXIF thumbnail and one without. Only the first yields an image,
// 16×12, the same 4:3 shape as its 640×480 picture.
TEST(ExifThumbnail, ReadWhenThePhotoHasOneAndNothingOtherwise)
{
    QTemporaryDir dir;
    testing_support::PhotoRecipe with;
    with.size = QSize(640, 480);
    with.capture.emplace();
    with.exifThumbnail = true;
    const QString withPath = dir.filePath(QStringLiteral("with.jpg"));
    ASSERT_TRUE(testing_support::makePhoto(withPath, with));
    testing_support::PhotoRecipe without;
    without.capture.emplace();
    const QString withoutPath = dir.filePath(QStringLiteral("without.jpg"));
    ASSERT_TRUE(testing_support::makePhoto(withoutPath, without));

    const std::optional<QImage> thumb = meta::readExifThumbnail(withPath);
    ASSERT_TRUE(thumb.has_value());
    EXPECT_EQ(thumb->size(), QSize(16, 12));
    EXPECT_FALSE(meta::readExifThumbnail(withoutPath).has_value());
    // A path that does not exist and a file of 500 'x' bytes both give no value instead of
    // failing.
    EXPECT_FALSE(meta::readExifThumbnail(dir.filePath(QStringLiteral("missing.jpg"))).has_value());
    const QString junk = dir.filePath(QStringLiteral("junk.jpg"));
    ASSERT_TRUE(testing_support::writeBytes(junk, QByteArray(500, 'x')));
    EXPECT_FALSE(meta::readExifThumbnail(junk).has_value());
}

} // namespace
