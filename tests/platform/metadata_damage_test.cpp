// Damaged EXIF blocks never make the metadata engine throw or crash: reads
// give nothing (or what could still be read), the byte reader gives 1..8,
// and a write either works on what could be read or leaves the file exactly
// as it was (the GPS writes, which edit the block in place, always leave it).
#include "platform/metadata/capture.h"
#include "platform/metadata/copy.h"
#include "platform/metadata/exif_list.h"
#include "platform/metadata/gps.h"
#include "platform/metadata/iptc.h"
#include "platform/metadata/orientation.h"
#include "platform/metadata/placeholders.h"
#include "platform/metadata/resolution.h"
#include "platform/metadata/tiff_rewrite_check.h"
#include "tests/support/photo_factory.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>

using testing_support::ExifDamage;
using testing_support::PhotoRecipe;

namespace {

const char* nameOf(ExifDamage d)
{
    switch (d) {
    case ExifDamage::TruncatedApp1: return "TruncatedApp1";
    case ExifDamage::App1BeyondFile: return "App1BeyondFile";
    case ExifDamage::BadIfd0Offset: return "BadIfd0Offset";
    case ExifDamage::BadSubIfdOffsets: return "BadSubIfdOffsets";
    case ExifDamage::BadValueOffsets: return "BadValueOffsets";
    case ExifDamage::LoopingIfds: return "LoopingIfds";
    }
    return "?";
}

PhotoRecipe richPhoto()
{
    PhotoRecipe recipe;
    recipe.capture = testing_support::CaptureRecipe{};
    recipe.orientation = 6;
    recipe.gps = meta::GpsPosition{40.4168, -3.7038};
    recipe.iptc = {{meta::iptc::Caption, {QStringLiteral("Antes del daño")}}};
    recipe.exif = {{QStringLiteral("Exif.Image.Artist"), QStringLiteral("Ana")}};
    return recipe;
}

class DamagedExif : public ::testing::TestWithParam<ExifDamage> {
protected:
    // Damage that keeps Exiv2 from reading the file's metadata at all (it
    // then reports the whole file as unreadable, IPTC included).
    bool unreadable() const
    {
        return GetParam() == ExifDamage::App1BeyondFile || GetParam() == ExifDamage::BadIfd0Offset;
    }
    void SetUp() override
    {
        damaged = testing_support::damagedExifJpeg(GetParam(), richPhoto());
        ASSERT_FALSE(damaged.isEmpty());
        ASSERT_TRUE(testing_support::writeBytes(path, damaged));
    }
    QTemporaryDir dir;
    QString path = dir.filePath("damaged.jpg");
    QByteArray damaged;
};

TEST_P(DamagedExif, ReadsNeverThrow)
{
    // Whatever survived may be read; nothing may throw, and no value may be absurd.
    std::optional<meta::CaptureData> capture;
    EXPECT_NO_THROW(capture = meta::readCapture(path));
    if (capture && capture->exposureTime) {
        EXPECT_GT(capture->exposureTime->denominator, 0);
    }
    std::optional<meta::GpsPosition> gps;
    EXPECT_NO_THROW(gps = meta::readGps(path));
    if (gps) {
        EXPECT_LE(std::abs(gps->latitude), 90);
        EXPECT_LE(std::abs(gps->longitude), 180);
    }
    EXPECT_NO_THROW(meta::hasGps(path));
    std::optional<int> orientation;
    EXPECT_NO_THROW(orientation = meta::readOrientation(path));
    if (orientation) {
        EXPECT_GE(*orientation, 1);
        EXPECT_LE(*orientation, 8);
    }
    EXPECT_NO_THROW(meta::readIptc(path));
    EXPECT_NO_THROW(meta::readExifList(path));
    EXPECT_NO_THROW(meta::readExifPlaceholders(path));
    EXPECT_NO_THROW(meta::readResolution(path));
    EXPECT_NO_THROW(meta::readExifPixelSize(path));
    EXPECT_NO_THROW(meta::tiffSurvivesRewrite(path));
    if (unreadable()) {
        EXPECT_EQ(capture, std::nullopt);
        EXPECT_EQ(gps, std::nullopt);
        EXPECT_EQ(meta::readIptc(path), std::nullopt);
        EXPECT_EQ(meta::readExifList(path), std::nullopt);
    }
    const int fast = meta::orientationFromBytes(reinterpret_cast<const unsigned char*>(damaged.constData()), std::size_t(damaged.size()));
    EXPECT_GE(fast, 1);
    EXPECT_LE(fast, 8);
}

TEST_P(DamagedExif, WritesWorkOnWhatCouldBeReadOrLeaveTheFileAlone)
{
    const std::function<meta::WriteResult()> writes[] = {
        [&] { return meta::setOrientation(path, 1); },
        [&] { return meta::writeIptc(path, meta::iptc::ObjectName, {QStringLiteral("Título")}); },
        [&] { return meta::writeResolution(path, {300, 300, meta::ResolutionUnit::Inch}); },
    };
    for (const auto& write : writes) {
        ASSERT_TRUE(testing_support::writeBytes(path, damaged));
        meta::WriteResult result;
        EXPECT_NO_THROW(result = write());
        if (unreadable()) {
            EXPECT_EQ(result.status, meta::WriteStatus::Damaged) << result.message.toStdString();
            EXPECT_FALSE(result.message.isEmpty());
            EXPECT_EQ(testing_support::readBytes(path), damaged);
        } else {
            // Exiv2 rewrites the block from what it could read; the picture stays a picture.
            EXPECT_TRUE(result.ok()) << result.message.toStdString();
            EXPECT_FALSE(testing_support::storedPixels(path).isNull());
        }
    }
}

// The GPS writes change the block's bytes where they lie: one they cannot
// walk whole (an IFD or a value outside it, a loop) is never written into,
// whatever Exiv2 could still make of it.
TEST_P(DamagedExif, GpsWritesRefuseABlockTheyCannotWalkAndLeaveTheFileAlone)
{
    const std::function<meta::WriteResult()> writes[] = {
        [&] { return meta::writeGps(path, {-33.8688, 151.2093}); },
        [&] { return meta::deleteGps(path); },
    };
    for (const auto& write : writes) {
        ASSERT_TRUE(testing_support::writeBytes(path, damaged));
        meta::WriteResult result;
        EXPECT_NO_THROW(result = write());
        EXPECT_EQ(result.status, meta::WriteStatus::Damaged) << result.message.toStdString();
        EXPECT_FALSE(result.message.isEmpty());
        EXPECT_EQ(testing_support::readBytes(path), damaged);
    }
}

TEST_P(DamagedExif, CopyingFromADamagedSourceNeverThrows)
{
    QByteArray encoded = testing_support::photoBytes({});
    const QByteArray before = encoded;
    meta::WriteResult result;
    EXPECT_NO_THROW(result = meta::copyMetadata(path, encoded, {}));
    if (!result.ok()) {
        EXPECT_EQ(encoded, before);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedExif,
                         ::testing::Values(ExifDamage::TruncatedApp1, ExifDamage::App1BeyondFile, ExifDamage::BadIfd0Offset,
                                           ExifDamage::BadSubIfdOffsets, ExifDamage::BadValueOffsets, ExifDamage::LoopingIfds),
                         [](const ::testing::TestParamInfo<ExifDamage>& info) { return std::string(nameOf(info.param)); });

// A TIFF cut short (a copy that stopped before its end) still holds most of
// its picture: no write may put a file without it in its place, nor report
// success.
TEST(DamagedFiles, ATiffCutShortIsNotRewrittenWithoutItsPicture)
{
    const struct {
        const char* name;
        std::function<meta::WriteResult(const QString&)> write;
    } writers[] = {
        {"GPS write", [](const QString& p) { return meta::writeGps(p, {40.5, -3.5}); }},
        {"GPS delete", [](const QString& p) { return meta::deleteGps(p); }},
        {"IPTC", [](const QString& p) { return meta::writeIptc(p, meta::iptc::ObjectName, {QStringLiteral("Boda")}); }},
        {"orientation", [](const QString& p) { return meta::setOrientation(p, 6); }},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cut.tif"));
        PhotoRecipe recipe;
        recipe.format = PhotoRecipe::Format::Tiff;
        recipe.size = {200, 150};
        recipe.capture.emplace();
        ASSERT_TRUE(testing_support::makePhoto(path, recipe));
        ASSERT_TRUE(meta::writeGps(path, {10, 20}).ok());
        QByteArray whole = testing_support::readBytes(path);
        ASSERT_GT(whole.size(), 200 * 150);
        const QByteArray cut = whole.left(whole.size() - 1000);
        ASSERT_TRUE(testing_support::writeBytes(path, cut));

        const meta::WriteResult result = w.write(path);

        EXPECT_EQ(result.status, meta::WriteStatus::Damaged) << result.message.toStdString();
        EXPECT_EQ(testing_support::readBytes(path), cut);
    }
}

TEST(DamagedFiles, NotPicturesAtAllReadAsNothingAndAreNotWritten)
{
    QTemporaryDir dir;
    const QString text = dir.filePath("notes.jpg");
    const QString empty = dir.filePath("empty.jpg");
    ASSERT_TRUE(testing_support::writeBytes(text, "just some words, not a photo"));
    ASSERT_TRUE(testing_support::writeBytes(empty, {}));
    for (const QString& path : {text, empty}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(meta::readCapture(path), std::nullopt);
        EXPECT_EQ(meta::readGps(path), std::nullopt);
        EXPECT_EQ(meta::readIptc(path), std::nullopt);
        EXPECT_EQ(meta::readExifList(path), std::nullopt);
        const QByteArray before = testing_support::readBytes(path);
        const meta::WriteResult written = meta::writeGps(path, {1, 2});
        EXPECT_TRUE(written.status == meta::WriteStatus::UnsupportedFormat || written.status == meta::WriteStatus::Damaged)
            << meta::statusName(written.status).toStdString();
        EXPECT_EQ(testing_support::readBytes(path), before);
    }
}

} // namespace
