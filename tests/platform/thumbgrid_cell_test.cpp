// A thumbnail drawn at another size than it was decoded for (the size was
// just reduced): filtered when the grid scales smoothly, nearest pixel when fast.
#include "platform/thumbgrid/thumb_geometry.h"
#include "platform/thumbgrid/thumbnail_cell.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Pixels inside the picture area that are neither black nor white.
int greysIn(Qt::TransformationMode scaling)
{
    // A one-pixel checkerboard twice the size of the box it is drawn into.
    const QRect cell(0, 0, 108, 128);
    const QRect area = plat::thumbs::pictureArea(cell);
    QImage picture(area.size() * 2, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000);

    plat::thumbs::CellContent content;
    content.picture = picture;
    content.state = plat::thumbs::PictureState::Ready;
    plat::thumbs::CellLook look;
    look.scaling = scaling;
    QImage out(cell.size(), QImage::Format_RGB32);
    out.fill(Qt::red);
    {
        QPainter painter(&out);
        const QRect drawn = plat::thumbs::paintCell(painter, cell, content, look);
        EXPECT_EQ(drawn.size(), area.size());
    }
    int greys = 0;
    for (int y = area.top() + 1; y < area.bottom(); ++y)
        for (int x = area.left() + 1; x < area.right(); ++x) {
            const QRgb p = out.pixel(x, y) & 0xFFFFFF;
            if (p != 0xFFFFFF && p != 0x000000)
                ++greys;
        }
    return greys;
}

TEST(ThumbCell, FastScalingPicksPixelsAndSmoothScalingFilters)
{
    EXPECT_EQ(greysIn(Qt::FastTransformation), 0);
    EXPECT_GT(greysIn(Qt::SmoothTransformation), 0);
}

} // namespace
