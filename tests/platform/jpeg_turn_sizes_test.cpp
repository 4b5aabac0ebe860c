// Quarter turns of JPEG photos of every usual size keep every pixel: four
// turns give back the photo's size and picture, exactly where the size
// allowed lossless turns, within what encoding again costs elsewhere; the
// quality and colour sampling stay the photo's own.
#include "platform/jpeg_codec.h"
#include "platform/jpeg_lossless.h"
#include "platform/jpeg_quality.h"

#include "tests/support/file_checks.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

namespace {

using testing_support::readBytes;
using testing_support::writeBytes;

// Smooth gradients with fine texture, and right and bottom bands of their own
// colours: what a trimmed edge would take away.
QImage photoLike(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    std::vector<double> across(std::size_t(width), 0.0);
    for (int x = 0; x < width; ++x)
        across[std::size_t(x)] = 30 * std::sin(x / 4.0);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        const double down = std::cos(y / 6.0);
        for (int x = 0; x < width; ++x) {
            const int texture = int(across[std::size_t(x)] * down);
            if (x >= width - 6)
                line[x] = qRgb(200 + texture, 40, 40);
            else if (y >= height - 6)
                line[x] = qRgb(40, 40, 200 + texture);
            else
                line[x] = qRgb(std::clamp(x * 255 / width + texture, 0, 255), y * 255 / height,
                               std::clamp(128 + texture, 0, 255));
        }
    }
    return img;
}

QImage decoded(const QByteArray& jpeg)
{
    return plat::decodeJpegUpright(jpeg).image;
}

int samplingOf(const QByteArray& jpeg)
{
    tjhandle tj = tjInitDecompress();
    int w = 0, h = 0, subsamp = -1, colorspace = 0;
    tjDecompressHeader3(tj, reinterpret_cast<unsigned char*>(const_cast<char*>(jpeg.constData())),
                        static_cast<unsigned long>(jpeg.size()), &w, &h, &subsamp, &colorspace);
    tjDestroy(tj);
    return subsamp;
}

// Peak signal-to-noise ratio of `area` in dB over the three colours (99 for identical pixels).
double psnr(const QImage& a, const QImage& b, const QRect& area)
{
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* lineA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lineB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = lineA[x], q = lineB[x];
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                sum += double(d) * d;
        }
    }
    const double mse = sum / (3.0 * area.width() * area.height());
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

struct SizeCase {
    int width;
    int height;
    plat::JpegChroma chroma;
    bool lossless; // every one of the four turns moves whole blocks
};

void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.width << "x" << c.height << (c.chroma == plat::JpegChroma::Full ? " 4:4:4" : " 4:2:0");
}

class JpegTurnSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(JpegTurnSizes, FourTurnsGiveThePhotoBack)
{
    const SizeCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.jpg");
    const QByteArray original = plat::encodeJpeg(photoLike(c.width, c.height), 90, false, c.chroma);
    ASSERT_FALSE(original.isEmpty());
    ASSERT_TRUE(writeBytes(path, original));
    const int sampling = samplingOf(original);

    for (int turn = 1; turn <= 4; ++turn) {
        QString error;
        ASSERT_TRUE(plat::rotateJpegLossless(path, 1, &error)) << "turn " << turn << ": " << error.toStdString();
        const QByteArray turned = readBytes(path);
        const QSize expected = turn % 2 ? QSize(c.height, c.width) : QSize(c.width, c.height);
        ASSERT_EQ(plat::jpegPictureSize(turned), expected) << "turn " << turn;
        EXPECT_EQ(samplingOf(turned), sampling) << "turn " << turn;
        EXPECT_EQ(plat::estimateJpegQuality(turned), 90) << "turn " << turn;
    }

    const QImage before = decoded(original);
    const QImage after = decoded(readBytes(path));
    ASSERT_EQ(after.size(), before.size());
    if (c.lossless) {
        EXPECT_TRUE(after == before) << "a lossless turn changed pixels";
        return;
    }
    // Encoded again: close to the original everywhere, the edges a trim
    // would lose included.
    const QRect all = before.rect();
    EXPECT_GE(psnr(after, before, all), 36.0);
    EXPECT_GE(psnr(after, before, QRect(c.width - 8, 0, 8, c.height)), 25.0) << "right edge";
    EXPECT_GE(psnr(after, before, QRect(0, c.height - 8, c.width, 8)), 25.0) << "bottom edge";
}

INSTANTIATE_TEST_SUITE_P(UsualSizes, JpegTurnSizes,
                         ::testing::Values(SizeCase{4000, 3000, plat::JpegChroma::Quarter, false},
                                           SizeCase{4000, 3000, plat::JpegChroma::Full, true},
                                           SizeCase{1920, 1080, plat::JpegChroma::Quarter, false},
                                           SizeCase{1920, 1080, plat::JpegChroma::Full, true},
                                           SizeCase{401, 301, plat::JpegChroma::Quarter, false},
                                           SizeCase{401, 301, plat::JpegChroma::Full, false}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height)
                                    + (info.param.chroma == plat::JpegChroma::Full ? "Full" : "Quarter");
                         });

// Turned a quarter, 4:2:2 (half the colour across) becomes 4:4:0 (half down):
// no colour detail is lost, none is made up.
TEST(JpegTurnSampling, HalfChromaTurnsWithThePicture)
{
    const QByteArray original = plat::encodeJpeg(photoLike(101, 75), 85, false, plat::JpegChroma::Half);
    ASSERT_EQ(samplingOf(original), TJSAMP_422);
    QByteArray turned;
    QString error;
    ASSERT_TRUE(plat::rotateJpegDataLossless(original, 1, &turned, &error)) << error.toStdString();
    EXPECT_EQ(plat::jpegPictureSize(turned), QSize(75, 101));
    EXPECT_EQ(samplingOf(turned), TJSAMP_440);
    EXPECT_EQ(plat::estimateJpegQuality(turned), 85);
}

TEST(JpegQuality, ReadsBackTheQualityOfTheTables)
{
    const QImage img = photoLike(64, 48);
    for (const int quality : {10, 30, 50, 75, 90, 95, 100})
        for (const plat::JpegChroma chroma : {plat::JpegChroma::Quarter, plat::JpegChroma::Grey})
            EXPECT_EQ(plat::estimateJpegQuality(plat::encodeJpeg(img, quality, false, chroma)), quality)
                << quality << (chroma == plat::JpegChroma::Grey ? " grey" : "");
    EXPECT_EQ(plat::estimateJpegQuality("no jpeg at all"), std::nullopt);
}

} // namespace
