// The photo view of the editor, the watermark preview and the review window:
// fitting, never beyond the photo's own pixels, zoom that asks for a sharper
// picture, turns and grey, and what the two presentations do differently.
#include "tools/common/PhotoView.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The review window's view.
class PictureView : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.setPresentation(PhotoView::Presentation::Viewing);
        view.resize(416, 316); // 400 x 300 inside the shadow's margin
    }
    PhotoView view;
};

TEST_F(PictureView, FitsTheWholePictureButNeverBeyondThePhotosOwnPixels)
{
    view.setImage(filled({800, 600}, Qt::red), {800, 600});
    EXPECT_DOUBLE_EQ(view.zoom(), 0.5);
    // A small photo stays at its own size.
    view.setImage(filled({100, 50}, Qt::red), {100, 50});
    EXPECT_DOUBLE_EQ(view.zoom(), 1.0);
    // A screen-sized picture of a large photo may fill the view...
    view.setImage(filled({200, 150}, Qt::red), {4000, 3000});
    EXPECT_DOUBLE_EQ(view.zoom(), 2.0);
    // ...but one read just short of the view is shown pixel for pixel.
    view.setImage(filled({380, 285}, Qt::red), {4000, 3000});
    EXPECT_DOUBLE_EQ(view.zoom(), 1.0);
}

TEST_F(PictureView, ZoomingPastThePictureAsksOnceForTheDetailAndKeepsTheView)
{
    int asked = 0;
    QObject::connect(&view, &PhotoView::detailWanted, [&] { ++asked; });
    view.setImage(filled({400, 300}, Qt::blue), {1600, 1200});
    EXPECT_DOUBLE_EQ(view.zoom(), 1.0);
    view.zoomBy(0.8, {208, 158});
    EXPECT_EQ(asked, 0); // still inside the picture's pixels
    view.zoomBy(2.0, {208, 158});
    view.zoomBy(1.5, {208, 158});
    EXPECT_EQ(asked, 1);
    const double before = view.zoom();
    view.setDetail(filled({1600, 1200}, Qt::blue));
    EXPECT_EQ(view.shownImage().size(), QSize(1600, 1200));
    EXPECT_DOUBLE_EQ(view.zoom(), before / 4.0);
    // A new photo may ask again; a photo read whole never asks.
    view.setImage(filled({400, 300}, Qt::blue), {400, 300});
    view.zoomBy(3.0, {208, 158});
    EXPECT_EQ(asked, 1);
    view.grab(); // paints a zoomed picture without trouble
}

TEST_F(PictureView, TheDetailFollowsTheTurnsGivenMeanwhile)
{
    view.setImage(filled({40, 30}, Qt::green), {160, 120});
    view.rotate(1);
    EXPECT_EQ(view.shownImage().size(), QSize(30, 40));
    EXPECT_EQ(view.originalUprightSize(), QSize(160, 120));
    view.setDetail(filled({160, 120}, Qt::green));
    EXPECT_EQ(view.shownImage().size(), QSize(120, 160));
    view.rotate(-1);
    EXPECT_EQ(view.quarterTurns(), 0);
    EXPECT_EQ(view.shownImage().size(), QSize(160, 120));
}

TEST_F(PictureView, GreyIsLumaAndOffGivesTheColoursBack)
{
    view.setImage(filled({10, 10}, QColor(255, 0, 0)), {10, 10});
    view.setGrey(true);
    EXPECT_EQ(view.shownImage().pixelColor(5, 5), QColor(76, 76, 76)); // 0.299 * 255
    EXPECT_EQ(view.image().pixelColor(5, 5), QColor(255, 0, 0));      // the picture held keeps its colours
    view.setGrey(false);
    EXPECT_EQ(view.shownImage().pixelColor(5, 5), QColor(255, 0, 0));
    view.clear();
    EXPECT_TRUE(view.isEmpty());
    view.grab();
}

// What differs between the editor's presentation and the review's, on the
// same view size and photo.
struct PresentationCase {
    const char* name;
    PhotoView::Presentation presentation;
    double fitted;  // 600 x 600 in a 416 x 316 view
    double maxZoom; // the wheel's limit
    bool shadow;    // painted beside the picture
};

class Presentations : public ::testing::TestWithParam<PresentationCase> {};

TEST_P(Presentations, FitZoomLimitAndShadow)
{
    const PresentationCase& c = GetParam();
    PhotoView view;
    view.setPresentation(c.presentation);
    view.setBackground(Qt::gray);
    view.resize(416, 316);
    view.setImage(filled({600, 600}, Qt::white));
    EXPECT_DOUBLE_EQ(view.zoom(), c.fitted);
    const QImage painted = view.grab().toImage();
    // Just right of the picture, half-way down.
    const QRectF at = view.imageRectInWidget();
    const QColor beside = painted.pixelColor(int(at.right()) + 4, int(at.center().y()));
    EXPECT_EQ(beside != QColor(Qt::gray), c.shadow);
    view.zoomBy(1000.0, QPointF(208, 158));
    EXPECT_DOUBLE_EQ(view.zoom(), c.maxZoom);
    EXPECT_FALSE(view.autoFit());
}

INSTANTIATE_TEST_SUITE_P(
    PhotoView, Presentations,
    ::testing::Values(PresentationCase{"Editing", PhotoView::Presentation::Editing, 316.0 / 600, 32.0, false},
                      PresentationCase{"Viewing", PhotoView::Presentation::Viewing, 0.5, 8.0, true}),
    [](const ::testing::TestParamInfo<PresentationCase>& info) { return std::string(info.param.name); });

// The editor's view, and the watermark preview's.
class EditingView : public ::testing::Test {
protected:
    void SetUp() override { view.resize(400, 300); }

    void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons held)
    {
        QMouseEvent event(type, at, view.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    }

    PhotoView view;
};

TEST_F(EditingView, ARedrawnPreviewKeepsZoomAndPositionAnotherSizeIsFittedAgain)
{
    int newPictures = 0;
    QObject::connect(&view, &PhotoView::imageChanged, [&] { ++newPictures; });
    view.setImage(filled({800, 600}, Qt::red));
    view.setZoom(2.0);
    view.centreOn(QPointF(100, 100));
    const QRectF shown = view.visibleImageRect();
    view.replaceImage(filled({800, 600}, Qt::blue));
    EXPECT_DOUBLE_EQ(view.zoom(), 2.0);
    EXPECT_EQ(view.visibleImageRect(), shown);
    EXPECT_EQ(view.image().pixelColor(0, 0), QColor(Qt::blue));
    view.replaceImage(filled({200, 100}, Qt::blue));
    EXPECT_DOUBLE_EQ(view.zoom(), 1.0); // fitted, never enlarged
    EXPECT_TRUE(view.autoFit());
    EXPECT_EQ(newPictures, 3);
}

TEST_F(EditingView, ADragMovesAZoomedPictureAPressWithoutMovingIsAClick)
{
    int clicks = 0;
    QObject::connect(&view, &PhotoView::clicked, [&] { ++clicks; });
    view.setImage(filled({800, 600}, Qt::red));
    view.setZoom(1.0);
    view.centreOn(QPointF(400, 300));
    const QPointF before = view.widgetToImage(QPointF(200, 150));
    mouse(QEvent::MouseButtonPress, {200, 150}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {150, 120}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {150, 120}, Qt::NoButton);
    EXPECT_EQ(view.widgetToImage(QPointF(150, 120)), before); // the photo point followed the hand
    EXPECT_EQ(clicks, 0);
    mouse(QEvent::MouseButtonPress, {200, 150}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {201, 151}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {201, 151}, Qt::NoButton);
    EXPECT_EQ(clicks, 1);
    // Never dragged off its edge.
    mouse(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {390, 290}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {390, 290}, Qt::NoButton);
    EXPECT_EQ(view.imageRectInWidget().topLeft(), QPointF(0, 0));
}

} // namespace
