#include "platform/imaging/lanczos.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat::imaging {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLobes = 3.0;
// How many output rows pass between two looks at the cancel flag.
constexpr int kCancelCheckRows = 32;

// The hot loops get an AVX2/FMA build beside the plain one; the loader picks
// the one the processor runs.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ORV_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ORV_VECTOR_CLONES
#endif

// Four floats handled as one: a pixel of up to four channels per operation.
typedef float Lanes __attribute__((vector_size(16)));

// How many floats a pixel takes in the working rows: three channels are
// padded to four so that each tap is one vector operation.
int laneWidth(int channels) { return channels == 1 ? 1 : 4; }

// One input row (converted to float, laneWidth values a pixel) filtered across into `out`.
ORV_VECTOR_CLONES
void filterRow(const float* in, float* out, const AxisWeights& axis, int lanes)
{
    const int outWidth = int(axis.taps.size());
    const float* weights = axis.weights.data();
    if (lanes == 1) {
        for (int x = 0; x < outWidth; ++x) {
            const Taps t = axis.taps[std::size_t(x)];
            const float* w = weights + std::size_t(x) * axis.stride;
            const float* p = in + t.first;
            float s = 0;
            for (int k = 0; k < t.count; ++k)
                s += w[k] * p[k];
            out[x] = s;
        }
        return;
    }
    for (int x = 0; x < outWidth; ++x) {
        const Taps t = axis.taps[std::size_t(x)];
        const float* w = weights + std::size_t(x) * axis.stride;
        const float* p = in + std::size_t(t.first) * 4;
        Lanes sum = {0, 0, 0, 0};
        for (int k = 0; k < t.count; ++k) {
            Lanes pixel;
            std::memcpy(&pixel, p + 4 * k, sizeof pixel);
            sum += w[k] * pixel;
        }
        std::memcpy(out + std::size_t(x) * 4, &sum, sizeof sum);
    }
}

// One row of 8-bit pixels to floats, padded to the lane width.
ORV_VECTOR_CLONES
void toFloat(const std::uint8_t* in, float* out, int width, int channels)
{
    if (channels == 1 || channels == 4) {
        for (int i = 0; i < width * channels; ++i)
            out[i] = float(in[i]);
        return;
    }
    for (int x = 0; x < width; ++x) {
        for (int c = 0; c < channels; ++c)
            out[4 * x + c] = float(in[channels * x + c]);
        for (int c = channels; c < 4; ++c)
            out[4 * x + c] = 0;
    }
}

// acc += w * row, over n values.
ORV_VECTOR_CLONES
void accumulate(float* acc, const float* row, float w, int n)
{
    for (int i = 0; i < n; ++i)
        acc[i] += w * row[i];
}

// Rounds a row of floats (laneWidth values a pixel) into 8-bit pixels.
ORV_VECTOR_CLONES
void storeRow(const float* acc, std::uint8_t* out, int width, int channels)
{
    const auto toByte = [](float v) { return std::uint8_t(int(std::clamp(v + 0.5f, 0.0f, 255.0f))); };
    if (channels == 1 || channels == 4) {
        for (int i = 0; i < width * channels; ++i)
            out[i] = toByte(acc[i]);
        return;
    }
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < channels; ++c)
            out[channels * x + c] = toByte(acc[4 * x + c]);
}

bool sane(const PixelView& in, int outWidth, int outHeight, int outStride)
{
    return in.data && in.width > 0 && in.height > 0 && in.channels >= 1 && in.channels <= 4
           && in.stride >= in.width * in.channels && outWidth > 0 && outHeight > 0
           && outStride >= outWidth * in.channels;
}

} // namespace

double lanczos3(double x)
{
    x = std::fabs(x);
    if (x < 1e-12)
        return 1.0;
    if (x >= kLobes)
        return 0.0;
    const double px = kPi * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

AxisWeights lanczos3Weights(int in, int out)
{
    AxisWeights axis;
    if (in <= 0 || out <= 0)
        return axis;
    const double scale = double(in) / out;        // input pixels per output pixel
    const double widen = std::max(scale, 1.0);    // the kernel stretches when shrinking
    const double support = kLobes * widen;
    axis.stride = int(std::ceil(support)) * 2 + 1;
    axis.taps.resize(std::size_t(out));
    axis.weights.assign(std::size_t(out) * axis.stride, 0.0f);
    std::vector<double> w(std::size_t(axis.stride));
    for (int x = 0; x < out; ++x) {
        const double centre = (x + 0.5) * scale; // in input coordinates, pixel j spans [j, j + 1)
        int first = int(std::floor(centre - support));
        int last = int(std::ceil(centre + support));
        first = std::max(first, 0);
        last = std::min(last, in - 1);
        int count = 0;
        double sum = 0;
        int firstUsed = -1;
        for (int j = first; j <= last && count < axis.stride; ++j) {
            const double v = lanczos3((j + 0.5 - centre) / widen);
            if (v == 0.0 && count == 0)
                continue; // skip leading zeros so the taps stay tight
            if (firstUsed < 0)
                firstUsed = j;
            w[std::size_t(count++)] = v;
            sum += v;
        }
        while (count > 0 && w[std::size_t(count - 1)] == 0.0)
            --count;
        if (count == 0 || std::fabs(sum) < 1e-12) {
            // Only reachable for degenerate sizes: take the nearest pixel.
            firstUsed = std::clamp(int(centre), 0, in - 1);
            count = 1;
            w[0] = sum = 1.0;
        }
        axis.taps[std::size_t(x)] = {firstUsed, count};
        float* dst = axis.weights.data() + std::size_t(x) * axis.stride;
        for (int k = 0; k < count; ++k)
            dst[k] = float(w[std::size_t(k)] / sum);
    }
    return axis;
}

bool resampleLanczos3(const PixelView& in, std::uint8_t* out, int outWidth, int outHeight, int outStride,
                      const std::atomic<bool>* cancel)
{
    if (!out || !sane(in, outWidth, outHeight, outStride))
        return false;
    const int channels = in.channels;
    const int lanes = laneWidth(channels);
    const AxisWeights across = lanczos3Weights(in.width, outWidth);
    const AxisWeights down = lanczos3Weights(in.height, outHeight);
    const int rowValues = outWidth * lanes;

    // Rows filtered across, kept in a ring indexed by input row.
    const int ringSize = down.stride + 1;
    std::vector<float> ring(std::size_t(ringSize) * rowValues);
    std::vector<int> ringRow(std::size_t(ringSize), -1);
    std::vector<float> inRow(std::size_t(in.width) * lanes);
    std::vector<float> acc(static_cast<std::size_t>(rowValues));

    auto filtered = [&](int y) -> const float* {
        const int slot = y % ringSize;
        float* row = ring.data() + std::size_t(slot) * rowValues;
        if (ringRow[std::size_t(slot)] != y) {
            toFloat(in.data + std::size_t(y) * in.stride, inRow.data(), in.width, channels);
            filterRow(inRow.data(), row, across, lanes);
            ringRow[std::size_t(slot)] = y;
        }
        return row;
    };

    for (int y = 0; y < outHeight; ++y) {
        if (cancel && y % kCancelCheckRows == 0 && cancel->load(std::memory_order_relaxed))
            return false;
        const Taps t = down.taps[std::size_t(y)];
        const float* w = down.weights.data() + std::size_t(y) * down.stride;
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (int k = 0; k < t.count; ++k)
            accumulate(acc.data(), filtered(t.first + k), w[k], rowValues);
        storeRow(acc.data(), out + std::size_t(y) * outStride, outWidth, channels);
    }
    return true;
}

} // namespace plat::imaging
