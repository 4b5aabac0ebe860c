// The decompressor each thread keeps for libjpeg-turbo: a JPEG whose header
// it refuses half-way must not spoil the next photo read on that thread.
#include "platform/jpeg_codec.h"
#include "platform/jpeg_lossless.h"
#include "platform/jpeg_planes.h"
#include "platform/thumbgrid/jpeg_thumbnail.h"
#include "platform/turbojpeg_support.h"
#include "tests/support/photo_factory.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A JPEG whose frame header claims 65535 x 65535 pixels: libjpeg-turbo stops
// in the middle of that header (its limit is 65500).
QByteArray beyondTheLimit(QByteArray jpeg)
{
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    EXPECT_GT(sof, 0);
    for (int i = 5; i <= 8; ++i)
        jpeg[sof + i] = char(0xFF);
    return jpeg;
}

const unsigned char* bytes(const QByteArray& data) { return reinterpret_cast<const unsigned char*>(data.constData()); }

struct Reader {
    const char* name;
    std::function<bool(const QByteArray&)> reads;
};

void PrintTo(const Reader& r, std::ostream* os) { *os << r.name; }

class AfterARefusedHeader : public ::testing::TestWithParam<Reader> {};

TEST_P(AfterARefusedHeader, TheNextPhotoOnTheThreadIsRead)
{
    const QByteArray photo = testing_support::photoBytes({});
    ASSERT_TRUE(GetParam().reads(photo));
    EXPECT_FALSE(GetParam().reads(beyondTheLimit(photo)));
    EXPECT_TRUE(GetParam().reads(photo));
    EXPECT_TRUE(GetParam().reads(photo));
}

// A turn reads the header with the same decompressor: a photo it refuses
// (beyond the size limit, or cut off inside its header) leaves the thread
// reading the next one.
TEST(AfterARefusedTurn, TheNextPhotoOnTheThreadIsRead)
{
    const QByteArray photo = testing_support::photoBytes({});
    for (const QByteArray& damaged : {beyondTheLimit(photo), photo.left(photo.size() / 2)}) {
        QByteArray turned;
        EXPECT_FALSE(plat::rotateJpegDataLossless(damaged, 1, &turned));
        EXPECT_TRUE(plat::readJpegHeader(bytes(photo), std::size_t(photo.size())).has_value());
        EXPECT_EQ(plat::decodeJpegUpright(photo).image.size(), QSize(64, 48));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Readers, AfterARefusedHeader,
    ::testing::Values(
        Reader{"Header",
               [](const QByteArray& d) { return plat::readJpegHeader(bytes(d), std::size_t(d.size())).has_value(); }},
        Reader{"PictureSize", [](const QByteArray& d) { return plat::jpegPictureSize(d) == QSize(64, 48); }},
        Reader{"Upright", [](const QByteArray& d) { return plat::decodeJpegUpright(d).image.size() == QSize(64, 48); }},
        Reader{"Planes", [](const QByteArray& d) { return plat::decodeJpegPlanes(d).width == 64; }},
        Reader{"Thumbnail",
               [](const QByteArray& d) {
                   return !plat::thumbs::decodeJpegThumbnail(bytes(d), std::size_t(d.size()), QSize(32, 32)).isNull();
               }}),
    [](const ::testing::TestParamInfo<Reader>& info) { return std::string(info.param.name); });

} // namespace
