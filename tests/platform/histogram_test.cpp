// Histogram counts: what the info panel and the histogram window draw.
#include "platform/histogram.h"
#include "platform/histogram_box.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage solid(QColor colour, int w = 8, int h = 4)
{
    // The default size is 8 x 4, which is 32 pixels.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

struct SolidCase {
    const char* name;
    QRgb colour;
    // Each field is a level from 0 to 255 that should hold all 32 pixels.
    int red, green, blue, grey, hue; // level holding every pixel; hue -1: no hue
};

class SolidColour : public ::testing::TestWithParam<SolidCase> {};

TEST_P(SolidColour, PutsEveryPixelInOneLevelPerChannel)
{
    const SolidCase& c = GetParam();
    const plat::Histogram h = plat::computeHistogram(solid(QColor::fromRgb(c.colour)));
    const quint32 all = 32;
    EXPECT_EQ(h.pixels, all);
    EXPECT_EQ(h.red[c.red], all);
    EXPECT_EQ(h.green[c.green], all);
    EXPECT_EQ(h.blue[c.blue], all);
    EXPECT_EQ(h.grey[c.grey], all);
    quint32 hues = 0;
    // Sums every hue bin, so greys can be checked to have no hue at all.
    for (quint32 n : h.hue)
        hues += n;
    if (c.hue < 0) {
        EXPECT_EQ(hues, 0u);
    } else {
        EXPECT_EQ(h.hue[c.hue], all);
    }
}

// The grey levels for pure red, green and blue (76, 150, 29) fit 255 times the well-known 0.299,
// 0.587 and 0.114 weights, rounded. Hue uses 256 bins over 360 degrees, so 120 degrees is bin 85
// and 240 is bin 170 in integer arithmetic.
INSTANTIATE_TEST_SUITE_P(Colours, SolidColour,
                         ::testing::Values(SolidCase{"black", 0x000000, 0, 0, 0, 0, -1},
                                           SolidCase{"white", 0xffffff, 255, 255, 255, 255, -1},
                                           SolidCase{"mid grey", 0x808080, 128, 128, 128, 128, -1},
                                           // Pure primaries: hue 0, 120 and 240 degrees.
                                           SolidCase{"red", 0xff0000, 255, 0, 0, 76, 0},
                                           SolidCase{"green", 0x00ff00, 0, 255, 0, 150, 120 * 256 / 360},
                                           SolidCase{"blue", 0x0000ff, 0, 0, 255, 29, 240 * 256 / 360}),
                         [](const auto& info) {
                             // Spaces are replaced because gtest test names cannot hold them.
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

TEST(Histogram, HalfBlackHalfWhiteSplitsEvenlyAtBothEnds)
{
    QImage img(10, 6, QImage::Format_RGB32);
    img.fill(Qt::black);
    // The right 5 of 10 columns are white, so each end gets 5 x 6 = 30 pixels.
    QPainter(&img).fillRect(5, 0, 5, 6, Qt::white);
    const plat::Histogram h = plat::computeHistogram(img);
    for (const auto* channel : {&h.red, &h.green, &h.blue, &h.grey}) {
        EXPECT_EQ((*channel)[0], 30u);
        EXPECT_EQ((*channel)[255], 30u);
    }
}

TEST(Histogram, OtherPixelFormatsCountTheSame)
{
    const QImage rgb = solid(QColor(10, 200, 30));
    const plat::Histogram a = plat::computeHistogram(rgb);
    // The same picture converted to 24-bit RGB must give the same counts.
    const plat::Histogram b = plat::computeHistogram(rgb.convertToFormat(QImage::Format_RGB888));
    EXPECT_EQ(a.red, b.red);
    EXPECT_EQ(a.grey, b.grey);
    EXPECT_EQ(a.hue, b.hue);
}

TEST(HistogramBox, NullPictureOrNoChannelDrawsOnlyTheBackground)
{
    plat::HistogramBox box;
    box.resize(64, 32);
    // A null picture leaves the box empty.
    box.compute(QImage());
    EXPECT_TRUE(box.isEmpty());
    // With no channel chosen, the box still holds counts but draws only its grey background.
    box.setChannels(0);
    box.compute(solid(Qt::red));
    EXPECT_FALSE(box.isEmpty());
    const QImage shot = box.grab().toImage();
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            ASSERT_EQ(shot.pixelColor(x, y), QColor(0x80, 0x80, 0x80)) << x << "," << y;
    box.clear();
    EXPECT_TRUE(box.isEmpty());
    // Clearing empties the box and resets the pixel count to zero.
    EXPECT_EQ(box.histogram().pixels, 0u);
}

} // namespace
