// Image quality of resized exports: for every JPEG of SRC that has an output
// of the same name in OUTDIR, the full-resolution source is resampled to the
// output's size with a plain double-precision Lanczos-3 (written here on its
// own, apart from the program's resampler, so that it can judge it) and
// compared with the decoded output. Prints the PSNR over all pixels of all
// files (RGB, 8 bits), last, as `psnr: N`.
//
//   lanczos_psnr SRC OUTDIR

#include <turbojpeg.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

bool decode(const QString& path, Picture& out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    tjhandle tj = tjInitDecompress();
    auto* data = reinterpret_cast<unsigned char*>(bytes.data());
    int sub = 0, cs = 0;
    bool ok = tjDecompressHeader3(tj, data, bytes.size(), &out.width, &out.height, &sub, &cs) == 0;
    if (ok) {
        out.rgb.resize(std::size_t(out.width) * out.height * 3);
        ok = tjDecompress2(tj, data, bytes.size(), out.rgb.data(), out.width, 0, out.height, TJPF_RGB,
                           TJFLAG_ACCURATEDCT)
             == 0;
    }
    tjDestroy(tj);
    return ok;
}

double kernel(double x)
{
    x = std::fabs(x);
    if (x == 0)
        return 1;
    if (x >= 3)
        return 0;
    const double px = M_PI * x;
    return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
}

// Weights of input positions for each output position (pixel centres at +0.5).
std::vector<std::vector<std::pair<int, double>>> weights(int in, int out)
{
    std::vector<std::vector<std::pair<int, double>>> all(out);
    const double scale = double(in) / out;
    const double widen = std::max(1.0, scale);
    for (int o = 0; o < out; ++o) {
        const double centre = (o + 0.5) * scale;
        double sum = 0;
        for (int i = int(std::floor(centre - 3 * widen)) - 1; i <= int(std::ceil(centre + 3 * widen)) + 1; ++i) {
            if (i < 0 || i >= in)
                continue;
            const double w = kernel((i + 0.5 - centre) / widen);
            if (w != 0) {
                all[o].push_back({i, w});
                sum += w;
            }
        }
        for (auto& p : all[o])
            p.second /= sum;
    }
    return all;
}

// The reference picture, as doubles (not rounded).
std::vector<double> reference(const Picture& src, int width, int height)
{
    const auto across = weights(src.width, width);
    const auto down = weights(src.height, height);
    std::vector<double> mid(std::size_t(src.height) * width * 3);
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                double s = 0;
                for (const auto& [i, w] : across[x])
                    s += w * src.rgb[(std::size_t(y) * src.width + i) * 3 + c];
                mid[(std::size_t(y) * width + x) * 3 + c] = s;
            }
    std::vector<double> out(std::size_t(height) * width * 3);
    for (int y = 0; y < height; ++y)
        for (const auto& [j, w] : down[y])
            for (int v = 0; v < width * 3; ++v)
                out[std::size_t(y) * width * 3 + v] += w * mid[std::size_t(j) * width * 3 + v];
    for (double& v : out)
        v = std::clamp(std::round(v), 0.0, 255.0);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: lanczos_psnr SRC OUTDIR\n");
        return 2;
    }
    const QString src = QString::fromLocal8Bit(argv[1]);
    const QString outDir = QString::fromLocal8Bit(argv[2]);
    const QStringList names = QDir(src).entryList({QStringLiteral("*.jpg"), QStringLiteral("*.JPG")}, QDir::Files, QDir::Name);

    std::atomic<int> next{0};
    std::mutex lock;
    double squared = 0;
    double values = 0;
    int compared = 0;
    std::vector<std::thread> pool;
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (int i = next++; i < names.size(); i = next++) {
                const QString output = outDir + QLatin1Char('/') + names[i];
                Picture in, out;
                if (!QFileInfo::exists(output) || !decode(src + QLatin1Char('/') + names[i], in) || !decode(output, out))
                    continue;
                const std::vector<double> ref = reference(in, out.width, out.height);
                double sum = 0;
                for (std::size_t k = 0; k < ref.size(); ++k) {
                    const double d = ref[k] - out.rgb[k];
                    sum += d * d;
                }
                const std::lock_guard<std::mutex> guard(lock);
                squared += sum;
                values += double(ref.size());
                ++compared;
            }
        });
    for (auto& t : pool)
        t.join();
    if (compared == 0) {
        std::fprintf(stderr, "no outputs to compare in %s\n", argv[2]);
        return 1;
    }
    const double mse = squared / values;
    std::printf("files: %d\n", compared);
    std::printf("psnr: %.3f\n", mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99.0);
    return 0;
}
