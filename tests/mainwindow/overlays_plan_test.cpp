// Where the marks and badges go over a thumbnail, and which type badge a file gets.
#include "mainwindow/Overlays.h"
#include "tests/support/qt_printers.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

namespace overlays {
// Found by gtest next to the type it prints.
void PrintTo(const Item& i, std::ostream* os)
{
    *os << (i.kind == Item::Kind::Band ? "band " : resourceName(i.picture).toStdString() + " ") << i.rect.x() << ","
        << i.rect.y() << " " << i.rect.width() << "x" << i.rect.height();
}
} // namespace overlays

namespace {

using overlays::Item;
using overlays::Picture;

Item pic(Picture p, int x, int y) { return Item{Item::Kind::Picture, p, QRect(x, y, 0, 0), {}}; }
Item band(const QRect& r, const QColor& c) { return Item{Item::Kind::Band, Picture::Estrella, r, c}; }

struct TypeCase {
    const char* path;
    std::optional<Picture> badge;
};

class TypeBadge : public ::testing::TestWithParam<TypeCase> {};

TEST_P(TypeBadge, FollowsTheExtensionInAnyLetterCase)
{
    EXPECT_EQ(overlays::typeBadge(QString::fromUtf8(GetParam().path)), GetParam().badge);
}

INSTANTIATE_TEST_SUITE_P(Extensions, TypeBadge,
                         ::testing::Values(TypeCase{"/f/a.jpg", std::nullopt}, TypeCase{"/f/a.JPEG", std::nullopt},
                                           TypeCase{"/f/a.Jpe", std::nullopt}, TypeCase{"/f/a.psd", Picture::Psd},
                                           TypeCase{"/f/a.PSD", Picture::Psd}, TypeCase{"/f/a.tif", Picture::Tif},
                                           TypeCase{"/f/a.TIFF", Picture::Tif}, TypeCase{"/f/a.nef", Picture::Raw},
                                           TypeCase{"/f/a.CR2", Picture::Raw}, TypeCase{"/f/a.hdr", Picture::Raw},
                                           TypeCase{"/f/a.b.jpg", std::nullopt}, TypeCase{"/f.jpg/raw", Picture::Raw}));

struct PlanCase {
    const char* name;
    overlays::Input input;
    std::vector<Item> expected;
};

const QColor kRed(200, 10, 10);

std::vector<PlanCase> planCases()
{
    const QRect cell(100, 50, 290, 300); // left 100, top 50, W 290, H 300
    return {
        {"NoLabelNoStarsJpegDrawsNothing", {cell, "/f/a.jpg", 0, std::nullopt, false, false}, {}},
        {"FiveStarsTwentyApartFromTenPixelsIn",
         {cell, "/f/a.jpg", 5, std::nullopt, false, false},
         {pic(Picture::Estrella, 110, 55), pic(Picture::Estrella, 130, 55), pic(Picture::Estrella, 150, 55),
          pic(Picture::Estrella, 170, 55), pic(Picture::Estrella, 190, 55)}},
        {"StarsOutsideOneToFiveDrawNone", {cell, "/f/a.jpg", 6, std::nullopt, false, false}, {}},
        {"NegativeStarsDrawNone", {cell, "/f/a.jpg", -1, std::nullopt, false, false}, {}},
        {"BandAboveTheNameStrip",
         {cell, "/f/a.jpg", 0, kRed, false, false},
         {band(QRect(100, 50 + 300 - 30, 290, 10), kRed)}},
        {"TypeBadgeAtBottomLeft", {cell, "/f/a.nef", 0, std::nullopt, false, false}, {pic(Picture::Raw, 105, 50 + 300 - 17)}},
        {"GpsIsPaintedOverTheSidecarBadge",
         {cell, "/f/a.jpg", 0, std::nullopt, true, true},
         {pic(Picture::Xmp, 100 + 290 - 20, 55), pic(Picture::Gps, 100 + 290 - 20, 55)}},
        {"EverythingInPaintingOrder",
         {cell, "/f/a.psd", 2, kRed, true, true},
         {pic(Picture::Xmp, 370, 55), pic(Picture::Psd, 105, 333), pic(Picture::Gps, 370, 55),
          pic(Picture::Estrella, 110, 55), pic(Picture::Estrella, 130, 55), band(QRect(100, 320, 290, 10), kRed)}},
        // A smaller thumbnail: band and type badge follow the height, the corner badges the width.
        {"GeometryFollowsTheThumbnailSize",
         {QRect(0, 0, 190, 200), "/f/a.tiff", 1, kRed, false, true},
         {pic(Picture::Tif, 5, 183), pic(Picture::Gps, 170, 5), pic(Picture::Estrella, 10, 5),
          band(QRect(0, 170, 190, 10), kRed)}},
    };
}

class OverlayPlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(OverlayPlan, PlacesEveryPicture) { EXPECT_EQ(overlays::plan(GetParam().input), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Cases, OverlayPlan, ::testing::ValuesIn(planCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OverlayPictures, EveryPictureIsPartOfTheProgramAndFitsItsPlace)
{
    const auto size = [](Picture p) {
        return QPixmap(QStringLiteral(":/images/") + overlays::resourceName(p) + QStringLiteral(".png")).size();
    };
    for (Picture p : {Picture::Estrella, Picture::Xmp, Picture::Gps, Picture::Raw, Picture::Psd, Picture::Tif}) {
        SCOPED_TRACE(overlays::resourceName(p).toStdString());
        EXPECT_FALSE(size(p).isEmpty());
    }
    // Stars sit 20 pixels apart; the corner badges start 20 pixels from the
    // right edge; the type badge starts 17 pixels above the bottom.
    EXPECT_LE(size(Picture::Estrella).width(), 20);
    EXPECT_LE(size(Picture::Xmp).width(), 20);
    EXPECT_LE(size(Picture::Gps).width(), 20);
    for (Picture p : {Picture::Raw, Picture::Psd, Picture::Tif})
        EXPECT_LE(size(p).height(), 17);
}

TEST(OverlayPaint, BandCoversExactlyItsRectangle)
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        overlays::paintOverlays(painter, {band(QRect(5, 10, 20, 10), kRed)});
    }
    EXPECT_EQ(image.pixelColor(15, 15), kRed);          // inside
    EXPECT_NE(image.pixelColor(5, 10), QColor(Qt::white)); // first corner is part of it
    EXPECT_EQ(image.pixelColor(25, 15), QColor(Qt::white)); // one past the right edge
    EXPECT_EQ(image.pixelColor(15, 20), QColor(Qt::white)); // one past the bottom edge
}

} // namespace
