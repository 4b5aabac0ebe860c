// Writes COUNT photo-like JPEG files (default 6000x4000, 24 megapixels) into
// OUTDIR for the thumbnail benchmark. The content mixes smooth gradients,
// shapes and sensor-like noise so that the files compress like real shots
// (a few MB each) rather than like flat test cards.
//
//   gen_jpegs OUTDIR COUNT [WIDTH HEIGHT]

#include <turbojpeg.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// A minimal EXIF block (orientation 1), as cameras write one into every shot.
std::vector<unsigned char> exifSegment()
{
    const unsigned char tiff[] = {
        'I', 'I', 42, 0, 8, 0, 0, 0,   // little-endian header, IFD0 at 8
        1, 0,                          // one entry
        0x12, 0x01, 3, 0, 1, 0, 0, 0,  // Orientation, SHORT, count 1
        1, 0, 0, 0,                    // value 1
        0, 0, 0, 0                     // no next IFD
    };
    std::vector<unsigned char> seg = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    seg.insert(seg.end(), std::begin(tiff), std::end(tiff));
    const size_t len = seg.size() - 2;
    seg[2] = static_cast<unsigned char>(len >> 8);
    seg[3] = static_cast<unsigned char>(len & 0xFF);
    return seg;
}

void paint(std::vector<unsigned char>& rgb, int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0.f, 1.f);
    const float cx = u(rng) * w, cy = u(rng) * h, r0 = (0.2f + 0.3f * u(rng)) * h;
    const float fx = 2.f + 10.f * u(rng), fy = 2.f + 10.f * u(rng);
    const float base[3] = {60 + 120 * u(rng), 60 + 120 * u(rng), 60 + 120 * u(rng)};
    std::minstd_rand noise(seed * 7919u + 1);
    for (int y = 0; y < h; ++y) {
        unsigned char* row = rgb.data() + size_t(y) * w * 3;
        const float ty = float(y) / h;
        for (int x = 0; x < w; ++x) {
            const float tx = float(x) / w;
            const float dx = x - cx, dy = y - cy;
            const bool inDisc = dx * dx + dy * dy < r0 * r0;
            const float wave = 25.f * std::sin(fx * tx * 6.283f) * std::cos(fy * ty * 6.283f);
            const float texture = 10.f * std::sin(x * 0.37f + y * 0.11f);
            for (int c = 0; c < 3; ++c) {
                float v = base[c] + 60.f * (tx - 0.5f) * (c == 0 ? 1 : -1) + 40.f * (ty - 0.5f) + wave;
                if (inDisc)
                    v = 255.f - v * 0.6f + texture;
                v += float(int(noise() % 17) - 8);
                row[x * 3 + c] = static_cast<unsigned char>(std::clamp(v, 0.f, 255.f));
            }
        }
    }
}

bool writeJpeg(const std::string& path, const std::vector<unsigned char>& rgb, int w, int h)
{
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(tj, rgb.data(), w, 0, h, TJPF_RGB, &jpeg, &size, TJSAMP_420, 92, 0);
    bool ok = rc == 0;
    if (ok) {
        // The EXIF segment goes right after SOI, where cameras put it.
        const auto exif = exifSegment();
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(jpeg), 2);
        out.write(reinterpret_cast<const char*>(exif.data()), std::streamsize(exif.size()));
        out.write(reinterpret_cast<const char*>(jpeg) + 2, std::streamsize(size - 2));
        ok = bool(out);
    } else {
        std::fprintf(stderr, "compress failed: %s\n", tjGetErrorStr2(tj));
    }
    tjFree(jpeg);
    tjDestroy(tj);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: gen_jpegs OUTDIR COUNT [WIDTH HEIGHT]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int count = std::atoi(argv[2]);
    const int w = argc == 5 ? std::atoi(argv[3]) : 6000;
    const int h = argc == 5 ? std::atoi(argv[4]) : 4000;
    if (count <= 0 || w <= 0 || h <= 0) {
        std::fprintf(stderr, "bad arguments\n");
        return 2;
    }

    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            std::vector<unsigned char> rgb(size_t(w) * h * 3);
            for (int i = next++; i < count; i = next++) {
                paint(rgb, w, h, unsigned(i) + 1);
                char name[64];
                std::snprintf(name, sizeof name, "/IMG_%04d.jpg", i + 1);
                if (!writeJpeg(dir + name, rgb, w, h))
                    failed = true;
            }
        });
    }
    for (auto& th : pool)
        th.join();
    return failed ? 1 : 0;
}
