// Where a watermark lands: the nine positions with their margin rule, first
// as numbers and then as pixels of a real photo written by the batch's own job.
#include "platform/jpeg_codec.h"
#include "tests/support/photo_factory.h"
#include "tools/watermark/WatermarkJob.h"
#include "tools/watermark/WatermarkPlacement.h"
#include "tools/watermark/WatermarkRenderer.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace watermark;

namespace {

TEST(WatermarkPlacement, LargePhotoPositions)
{
    const QSize photo(6000, 4000), mark(1000, 200);
    EXPECT_EQ(placeWatermark(QStringLiteral("UL"), photo, mark, 20), QPoint(20, 20));
    EXPECT_EQ(placeWatermark(QStringLiteral("DR"), photo, mark, 20), QPoint(4980, 3780));
    EXPECT_EQ(placeWatermark(QStringLiteral("CENTER"), photo, mark, 20), QPoint(2500, 1900));
    EXPECT_EQ(placeWatermark(QStringLiteral("LEFT"), photo, mark, 20), QPoint(20, 1880));
    EXPECT_EQ(placeWatermark(QStringLiteral("RIGHT"), photo, mark, 20), QPoint(4980, 1880));
    EXPECT_EQ(placeWatermark(QStringLiteral("DOWN"), photo, mark, 20), QPoint(2500, 3780));
}

TEST(WatermarkPlacement, HalvesAreTruncatedSeparately)
{
    // 100/2 - 51/2 = 50 - 25, not (100 - 51)/2 = 24.
    EXPECT_EQ(placeWatermark(QStringLiteral("UP"), QSize(100, 100), QSize(51, 10), 0).x(), 25);
    EXPECT_EQ(placeWatermark(QStringLiteral("CENTER"), QSize(101, 101), QSize(51, 51), 7), QPoint(25, 25));
}

TEST(WatermarkPlacement, UnknownCodePlacesInTheCentre)
{
    EXPECT_EQ(placeWatermark(QStringLiteral("nowhere"), QSize(600, 400), QSize(100, 50), 20), QPoint(250, 175));
    EXPECT_EQ(positionCodes().size(), 9);
}

// ---- The nine positions on a real photo ----

struct PositionCase {
    const char* code;
    QPoint topLeft; // on a 600 x 400 photo, 100 x 50 mark, margin 20
};

class PositionPixels : public ::testing::TestWithParam<PositionCase> {};

bool isRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
bool isGrey(QRgb c) { return std::abs(qRed(c) - 128) < 20 && std::abs(qGreen(c) - 128) < 20 && std::abs(qBlue(c) - 128) < 20; }

TEST_P(PositionPixels, OpaquePngLandsWhereTheTableSays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString photo = dir.filePath(QStringLiteral("grey.jpg"));
    testing_support::PhotoRecipe recipe;
    recipe.size = QSize(600, 400);
    recipe.colour = QColor(128, 128, 128);
    ASSERT_TRUE(testing_support::makePhoto(photo, recipe));
    QImage png(100, 50, QImage::Format_ARGB32);
    png.fill(QColor(255, 0, 0));
    const QString pngPath = dir.filePath(QStringLiteral("mark.png"));
    ASSERT_TRUE(png.save(pngPath, "PNG"));

    Settings s;
    s.kind = Kind::Picture;
    s.pngPath = pngPath;
    s.position = QLatin1String(GetParam().code);
    s.margin = 20;
    s.alpha = 255;
    const PreparedMark mark = prepareMark(s);
    ASSERT_FALSE(mark.isNull());
    const QString out = dir.filePath(QStringLiteral("out.jpg"));
    const PhotoOutcome outcome = watermarkPhoto(photo, out, false, mark, s);
    ASSERT_TRUE(outcome.ok) << outcome.reason.toStdString();

    const QImage result(out);
    ASSERT_EQ(result.size(), QSize(600, 400));
    const QRect r(GetParam().topLeft, QSize(100, 50));
    // Inside, a few pixels in from each corner, and the middle.
    for (const QPoint p : {r.center(), r.topLeft() + QPoint(4, 4), r.bottomRight() - QPoint(4, 4),
                           QPoint(r.left() + 4, r.bottom() - 4), QPoint(r.right() - 4, r.top() + 4)})
        EXPECT_TRUE(isRed(result.pixel(p))) << GetParam().code << " inside at " << p.x() << "," << p.y();
    // Just outside on every side (where the photo has room).
    for (const QPoint p : {QPoint(r.left() - 6, r.center().y()), QPoint(r.right() + 6, r.center().y()),
                           QPoint(r.center().x(), r.top() - 6), QPoint(r.center().x(), r.bottom() + 6)})
        if (result.rect().contains(p)) {
            EXPECT_TRUE(isGrey(result.pixel(p))) << GetParam().code << " outside at " << p.x() << "," << p.y();
        }
}

INSTANTIATE_TEST_SUITE_P(NinePositions, PositionPixels,
                         ::testing::Values(PositionCase{"UL", {20, 20}}, PositionCase{"UP", {250, 20}},
                                           PositionCase{"UR", {480, 20}}, PositionCase{"LEFT", {20, 155}},
                                           PositionCase{"CENTER", {250, 175}}, PositionCase{"RIGHT", {480, 155}},
                                           PositionCase{"DL", {20, 330}}, PositionCase{"DOWN", {250, 330}},
                                           PositionCase{"DR", {480, 330}}),
                         [](const auto& info) { return std::string(info.param.code); });

} // namespace
