#pragma once
// Lanczos-3 resampling of 8-bit pictures (grey, RGB or four channels,
// interleaved), to any size in either direction. Separable: each input row is
// filtered across once, and the output rows are blended from a small ring of
// those rows, so memory stays near one picture in and one out.
//
// Pixel centres sit at half-pixel positions (the picture's edges map onto the
// edges), the kernel widens with the reduction so that shrinking does not
// alias, and taps that fall outside the picture are dropped with the rest
// renormalised. Values are blended in float and rounded once at the end.
#include <atomic>
#include <cstdint>
#include <vector>

namespace plat::imaging {

// A picture in memory: `height` rows of `stride` bytes, `channels` bytes a pixel.
struct PixelView {
    const std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    int channels = 0;
};

// The taps of one output position along one axis: `count` weights starting
// at input position `first`.
struct Taps {
    int first = 0;
    int count = 0;
};

// Lanczos-3 weights for resampling `in` positions to `out` positions: one
// Taps per output position and, for each, `stride` weights (the widest count;
// unused ones are 0) that sum to 1.
struct AxisWeights {
    std::vector<Taps> taps;
    std::vector<float> weights;
    int stride = 0;
};
AxisWeights lanczos3Weights(int in, int out);

// The Lanczos-3 kernel: sinc(x) * sinc(x / 3) for |x| < 3, else 0.
double lanczos3(double x);

// Resamples `in` to outWidth x outHeight into `out` (rows of outStride bytes,
// same channel count). False for empty or mismatched sizes, or when `cancel`
// became true meanwhile (checked every few rows; `out` is then incomplete).
bool resampleLanczos3(const PixelView& in, std::uint8_t* out, int outWidth, int outHeight, int outStride,
                      const std::atomic<bool>* cancel = nullptr);

} // namespace plat::imaging
