// The review window's picture view: fitting, never beyond the photo's own
// pixels, zoom that asks for a sharper picture, turns and grey.
#include "tools/review/ReviewImageView.h"

#include <gtest/gtest.h>

namespace {

using review::ImageView;

QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class PictureView : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(416, 316); // 400 x 300 inside the shadow's margin
    }
    ImageView view;
};

TEST_F(PictureView, FitsTheWholePictureButNeverBeyondThePhotosOwnPixels)
{
    view.setPicture(filled({800, 600}, Qt::red), {800, 600});
    EXPECT_DOUBLE_EQ(view.zoom(), 0.5);
    // A small photo stays at its own size.
    view.setPicture(filled({100, 50}, Qt::red), {100, 50});
    EXPECT_DOUBLE_EQ(view.zoom(), 1.0);
    // A screen-sized picture of a large photo may fill the view...
    view.setPicture(filled({200, 150}, Qt::red), {4000, 3000});
    EXPECT_DOUBLE_EQ(view.zoom(), 2.0);
    // ...but one read just short of the view is shown pixel for pixel.
    view.setPicture(filled({380, 285}, Qt::red), {4000, 3000});
    EXPECT_DOUBLE_EQ(view.zoom(), 1.0);
}

TEST_F(PictureView, ZoomingPastThePictureAsksOnceForTheDetailAndKeepsTheView)
{
    int asked = 0;
    QObject::connect(&view, &ImageView::detailWanted, [&] { ++asked; });
    view.setPicture(filled({400, 300}, Qt::blue), {1600, 1200});
    EXPECT_DOUBLE_EQ(view.zoom(), 1.0);
    view.zoomBy(0.8, {208, 158});
    EXPECT_EQ(asked, 0); // still inside the picture's pixels
    view.zoomBy(2.0, {208, 158});
    view.zoomBy(1.5, {208, 158});
    EXPECT_EQ(asked, 1);
    const double before = view.zoom();
    view.setDetail(filled({1600, 1200}, Qt::blue));
    EXPECT_EQ(view.shownPicture().size(), QSize(1600, 1200));
    EXPECT_DOUBLE_EQ(view.zoom(), before / 4.0);
    // A new photo may ask again; a photo read whole never asks.
    view.setPicture(filled({400, 300}, Qt::blue), {400, 300});
    view.zoomBy(3.0, {208, 158});
    EXPECT_EQ(asked, 1);
    view.grab(); // paints a zoomed picture without trouble
}

TEST_F(PictureView, TheDetailFollowsTheTurnsGivenMeanwhile)
{
    view.setPicture(filled({40, 30}, Qt::green), {160, 120});
    view.rotate(1);
    EXPECT_EQ(view.shownPicture().size(), QSize(30, 40));
    EXPECT_EQ(view.originalUprightSize(), QSize(160, 120));
    view.setDetail(filled({160, 120}, Qt::green));
    EXPECT_EQ(view.shownPicture().size(), QSize(120, 160));
    view.rotate(-1);
    EXPECT_EQ(view.quarterTurns(), 0);
    EXPECT_EQ(view.shownPicture().size(), QSize(160, 120));
}

TEST_F(PictureView, GreyIsLumaAndOffGivesTheColoursBack)
{
    view.setPicture(filled({10, 10}, QColor(255, 0, 0)), {10, 10});
    view.setGrey(true);
    EXPECT_EQ(view.shownPicture().pixelColor(5, 5), QColor(76, 76, 76)); // 0.299 * 255
    view.setGrey(false);
    EXPECT_EQ(view.shownPicture().pixelColor(5, 5), QColor(255, 0, 0));
    view.clearPicture();
    EXPECT_FALSE(view.hasPicture());
    view.grab();
}

} // namespace
