// Lanczos-3 resampling: weights, flat pictures, edges, shrinking without
// aliasing, enlarging, cancelling.
#include "platform/imaging/lanczos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

using namespace plat::imaging;

namespace {

// Wraps resampleLanczos3 for the tests below. The input rows are packed at w*channels bytes and
// the output at ow*channels bytes. The output starts zeroed, so a failed call shows up both as an
// EXPECT failure and as black pixels.
std::vector<std::uint8_t> resample(const std::vector<std::uint8_t>& in, int w, int h, int channels, int ow, int oh)
{
    std::vector<std::uint8_t> out(std::size_t(ow) * oh * channels, 0);
    const PixelView view{in.data(), w, h, w * channels, channels};
    EXPECT_TRUE(resampleLanczos3(view, out.data(), ow, oh, ow * channels));
    return out;
}

// The kernel is 1 at the centre and crosses zero at 1 and 2. It is exactly zero from 3 outward, on
// both sides. It is symmetric, and it dips below zero between 1 and 2.
TEST(Lanczos, KernelHasItsShape)
{
    EXPECT_DOUBLE_EQ(lanczos3(0), 1.0);
    EXPECT_NEAR(lanczos3(1), 0.0, 1e-12);
    EXPECT_NEAR(lanczos3(2), 0.0, 1e-12);
    EXPECT_EQ(lanczos3(3), 0.0);
    EXPECT_EQ(lanczos3(-4.5), 0.0);
    EXPECT_LT(lanczos3(1.5), 0.0); // the first negative lobe
    EXPECT_DOUBLE_EQ(lanczos3(0.7), lanczos3(-0.7));
}

// One axis: the source length and the target length.
struct SizeCase {
    int in, out;
};

class LanczosWeights : public ::testing::TestWithParam<SizeCase> {};

// Each output pixel's taps must lie inside the source, with 1 to stride of them. Output x's
// weights start at x*stride. Because they sum to one over the taps inside the picture, edge pixels
// whose kernel reaches past the border are not darkened.
TEST_P(LanczosWeights, EveryOutputSumsToOneWithinThePicture)
{
    const auto [in, out] = GetParam();
    const AxisWeights axis = lanczos3Weights(in, out);
    ASSERT_EQ(int(axis.taps.size()), out);
    for (int x = 0; x < out; ++x) {
        const Taps t = axis.taps[std::size_t(x)];
        ASSERT_GE(t.first, 0);
        ASSERT_LE(t.first + t.count, in);
        ASSERT_GE(t.count, 1);
        ASSERT_LE(t.count, axis.stride);
        const float* w = axis.weights.data() + std::size_t(x) * axis.stride;
        EXPECT_NEAR(std::accumulate(w, w + t.count, 0.0), 1.0, 1e-5) << "output " << x;
    }
}

// The cases cover shrinking (6000 to 2048 is about 2.9 times), the same size, enlarging, extreme
// ratios both ways, and a one-pixel source or target.
INSTANTIATE_TEST_SUITE_P(Sizes, LanczosWeights,
                         ::testing::Values(SizeCase{6000, 2048}, SizeCase{4500, 2048}, SizeCase{100, 100},
                                           SizeCase{10, 37}, SizeCase{3, 1000}, SizeCase{1000, 3}, SizeCase{1, 5},
                                           SizeCase{5, 1}));

// Since each pixel's weights sum to one, a flat colour must come back exactly after rounding. This
// holds for shrinking, the same size, enlarging and a single output pixel.
TEST(Lanczos, AFlatPictureStaysFlatAtAnySize)
{
    const int w = 37, h = 23;
    std::vector<std::uint8_t> in(std::size_t(w) * h * 3);
    for (std::size_t i = 0; i < in.size(); i += 3) {
        in[i] = 200;
        in[i + 1] = 17;
        in[i + 2] = 99;
    }
    for (auto [ow, oh] : {std::pair{11, 7}, std::pair{37, 23}, std::pair{100, 61}, std::pair{1, 1}}) {
        SCOPED_TRACE(ow);
        const auto out = resample(in, w, h, 3, ow, oh);
        for (std::size_t i = 0; i < out.size(); i += 3) {
            ASSERT_EQ(out[i], 200);
            ASSERT_EQ(out[i + 1], 17);
            ASSERT_EQ(out[i + 2], 99);
        }
    }
}

// At the same size every output centre falls on a source centre. There the kernel is 1 at offset 0
// and 0 at every other whole offset, so each byte comes back unchanged.
TEST(Lanczos, TheSameSizeGivesThePictureBack)
{
    const int w = 19, h = 13;
    std::vector<std::uint8_t> in(std::size_t(w) * h);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = std::uint8_t((i * 37) % 256);
    EXPECT_EQ(resample(in, w, h, 1, w, h), in);
}

// Halving a one-pixel checkerboard gives an even grey, not a moiré.
TEST(Lanczos, ShrinkingFiltersFineDetailAway)
{
    const int w = 64, h = 64;
    std::vector<std::uint8_t> in(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            in[std::size_t(y) * w + x] = (x + y) % 2 ? 255 : 0;
    // 64 to 21 is about 3 source pixels per output, so the 0/255 pattern must average to mid grey.
    // Only outputs 3 to 17 are checked, away from the edges.
    const auto out = resample(in, w, h, 1, 21, 21);
    for (int y = 3; y < 18; ++y)
        for (int x = 3; x < 18; ++x)
            EXPECT_NEAR(out[std::size_t(y) * 21 + x], 128, 6) << x << "," << y;
}

// A smooth ramp enlarged stays a ramp (Lanczos keeps straight lines).
TEST(Lanczos, EnlargingARampKeepsItStraight)
{
    const int w = 32;
    std::vector<std::uint8_t> in(std::size_t(w) * 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < w; ++x)
            in[std::size_t(y) * w + x] = std::uint8_t(x * 8);
    const int ow = 128;
    const auto out = resample(in, w, 2, 1, ow, 2);
    for (int x = 16; x < ow - 16; ++x) {
        // An output centre maps to source (x+0.5)*w/ow-0.5. For example, x=16 gives
        // (16.5*32/128-0.5)*8 = 29. Skipping 16 outputs at each end keeps the kernel off the
        // border.
        const double expected = ((x + 0.5) * w / ow - 0.5) * 8;
        EXPECT_NEAR(out[std::size_t(x)], expected, 1.0) << x;
    }
}

TEST(Lanczos, FourChannelsAndStridesAreKept)
{
    // The input stride is 37 bytes, 5 more than a row of pixels. Its 0xEE padding must not reach
    // the output, and the output's 3 padding bytes per row must stay 0x11.
    const int w = 8, h = 4, stride = w * 4 + 5;
    std::vector<std::uint8_t> in(std::size_t(stride) * h, 0xEE);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                in[std::size_t(y) * stride + x * 4 + c] = std::uint8_t(10 * (c + 1));
    std::vector<std::uint8_t> out(std::size_t(6 * 4 + 3) * 3, 0x11);
    ASSERT_TRUE(resampleLanczos3({in.data(), w, h, stride, 4}, out.data(), 6, 3, 6 * 4 + 3));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 6; ++x)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(out[std::size_t(y) * 27 + x * 4 + c], 10 * (c + 1));
        for (int pad = 24; pad < 27; ++pad)
            EXPECT_EQ(out[std::size_t(y) * 27 + pad], 0x11); // beyond the row: untouched
    }
}

TEST(Lanczos, RefusesBadSizesAndStopsWhenCancelled)
{
    std::vector<std::uint8_t> in(300, 1), out(300);
    // The calls are refused for a zero output width, an input stride shorter than 10*3, a null
    // source and five channels.
    EXPECT_FALSE(resampleLanczos3({in.data(), 10, 10, 30, 3}, out.data(), 0, 5, 30));
    EXPECT_FALSE(resampleLanczos3({in.data(), 10, 10, 20, 3}, out.data(), 5, 5, 30)); // stride too short
    EXPECT_FALSE(resampleLanczos3({nullptr, 10, 10, 30, 3}, out.data(), 5, 5, 30));
    EXPECT_FALSE(resampleLanczos3({in.data(), 10, 10, 30, 5}, out.data(), 5, 5, 30));
    // With cancel already set, the call returns false even though the sizes are valid.
    const std::atomic<bool> cancel{true};
    EXPECT_FALSE(resampleLanczos3({in.data(), 10, 10, 30, 3}, out.data(), 5, 5, 15, &cancel));
}

} // namespace
