#include "platform/turbojpeg_support.h"

#include <QSysInfo>

#include <algorithm>
#include <memory>
#include <vector>

namespace plat {
namespace {

struct TjDeleter {
    void operator()(void* h) const { tjDestroy(h); }
};

// Scaling factors libjpeg-turbo offers, smallest first, only those <= 1.
const std::vector<tjscalingfactor>& downscaleFactors()
{
    static const std::vector<tjscalingfactor> factors = [] {
        int n = 0;
        const tjscalingfactor* all = tjGetScalingFactors(&n);
        std::vector<tjscalingfactor> out;
        for (int i = 0; i < n; ++i)
            if (all[i].num <= all[i].denom)
                out.push_back(all[i]);
        std::sort(out.begin(), out.end(), [](const tjscalingfactor& a, const tjscalingfactor& b) {
            return a.num * b.denom < b.num * a.denom;
        });
        return out;
    }();
    return factors;
}

std::unique_ptr<void, TjDeleter>& threadHandle()
{
    thread_local std::unique_ptr<void, TjDeleter> handle(tjInitDecompress());
    return handle;
}

} // namespace

tjhandle threadDecompressor() { return threadHandle().get(); }

std::optional<JpegHeader> readJpegHeader(const unsigned char* data, std::size_t size)
{
    tjhandle tj = threadDecompressor();
    if (!tj || !data || size < 4)
        return std::nullopt;
    JpegHeader header;
    // The 2.1 interface takes a non-const pointer; it only reads.
    if (tjDecompressHeader3(tj, const_cast<unsigned char*>(data), static_cast<unsigned long>(size), &header.width,
                            &header.height, &header.subsampling, &header.colourSpace)
        != 0) {
        threadHandle().reset(tjInitDecompress());
        return std::nullopt;
    }
    return header;
}

int rgb32PixelFormat() { return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRX : TJPF_XRGB; }

QSize coveringScaledSize(QSize stored, QSize need)
{
    for (const tjscalingfactor& f : downscaleFactors()) {
        const QSize scaled(TJSCALED(stored.width(), f), TJSCALED(stored.height(), f));
        if (scaled.width() >= need.width() && scaled.height() >= need.height())
            return scaled;
    }
    return stored;
}

} // namespace plat
