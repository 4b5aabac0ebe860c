#include "platform/thumbgrid/psd_thumbnail.h"

#include "platform/thumbgrid/decode_budget.h"
#include "platform/thumbgrid/image_fit.h"
#include "platform/thumbgrid/jpeg_thumbnail.h"
#include "platform/regular_file.h"

#include <QFile>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace plat::thumbs {

namespace {

using Bytes = std::span<const unsigned char>;

constexpr std::size_t kHeaderSize = 26;
constexpr std::uint16_t kThumbnailResource = 1036;     // JPEG, RGB
constexpr std::uint16_t kOldThumbnailResource = 1033;  // JPEG, stored as BGR
constexpr std::size_t kThumbnailHeaderSize = 28;       // format, sizes, bpp, planes
constexpr qint64 kMaxResourceSection = 64 * 1024 * 1024;

constexpr int kMaxChannels = 56;
constexpr std::uint32_t kMaxPsdSide = 30000;
constexpr std::uint32_t kMaxPsbSide = 300000;

enum ColorMode : int {
    kBitmap = 0,
    kGrayscale = 1,
    kIndexed = 2,
    kRgb = 3,
    kCmyk = 4,
    kMultichannel = 7,
    kDuotone = 8,
};

enum Compression : int { kRaw = 0, kPackBits = 1 };

std::uint64_t be64(const unsigned char* p)
{
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | p[i];
    return v;
}
std::uint32_t be32(const unsigned char* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
std::uint16_t be16(const unsigned char* p) { return std::uint16_t(p[0] << 8 | p[1]); }

Bytes bytesOf(const QByteArray& data)
{
    return {reinterpret_cast<const unsigned char*>(data.constData()), std::size_t(data.size())};
}

// ---- Layout ---------------------------------------------------------------

struct PsdLayout {
    bool large = false;  // PSB: wider length fields and row counts
    int channels = 0;
    std::uint32_t width = 0, height = 0;
    int depth = 0;
    int mode = 0;
    Bytes colorModeData;
    Bytes resources;
    std::size_t afterResources = 0;  // where the layer and mask section starts
};

bool validSignature(const unsigned char* h)
{
    const std::uint16_t version = be16(h + 4);
    return std::string_view(reinterpret_cast<const char*>(h), 4) == "8BPS" && (version == 1 || version == 2);
}

// Reads a 4-byte length (8 bytes when `wide`) at `pos` and moves past it.
bool readLength(Bytes psd, std::size_t& pos, bool wide, std::uint64_t& length)
{
    const std::size_t fieldSize = wide ? 8 : 4;
    if (pos > psd.size() || fieldSize > psd.size() - pos)
        return false;
    length = wide ? be64(&psd[pos]) : be32(&psd[pos]);
    pos += fieldSize;
    return true;
}

// A section given by a length field, which must lie inside the file.
bool readSection(Bytes psd, std::size_t& pos, bool wide, Bytes& section)
{
    std::uint64_t length = 0;
    if (!readLength(psd, pos, wide, length) || length > psd.size() - pos)
        return false;
    section = psd.subspan(pos, std::size_t(length));
    pos += std::size_t(length);
    return true;
}

// Header, colour mode data and image resources.
std::optional<PsdLayout> readLayout(Bytes psd)
{
    if (psd.size() < kHeaderSize || !validSignature(psd.data()))
        return std::nullopt;
    PsdLayout layout;
    layout.large = be16(&psd[4]) == 2;
    layout.channels = be16(&psd[12]);
    layout.height = be32(&psd[14]);
    layout.width = be32(&psd[18]);
    layout.depth = be16(&psd[22]);
    layout.mode = be16(&psd[24]);
    std::size_t pos = kHeaderSize;
    if (!readSection(psd, pos, false, layout.colorModeData) || !readSection(psd, pos, false, layout.resources))
        return std::nullopt;
    layout.afterResources = pos;
    return layout;
}

// ---- Embedded preview -----------------------------------------------------

// The JPEG of the thumbnail resource, and whether it is stored as BGR.
struct EmbeddedJpeg {
    Bytes jpeg;
    bool bgr = false;
};

// Finds the thumbnail resource in the image-resource section.
std::optional<EmbeddedJpeg> findEmbeddedJpeg(Bytes res)
{
    const std::size_t size = res.size();
    std::size_t pos = 0;
    while (pos + 12 <= size) {
        if (std::string_view(reinterpret_cast<const char*>(&res[pos]), 4) != "8BIM")
            return std::nullopt;
        const std::uint16_t id = be16(&res[pos + 4]);
        std::size_t p = pos + 6;
        const std::size_t nameLength = res[p];
        p += (1 + nameLength + 1) & ~std::size_t(1);  // Pascal string padded to even
        if (p + 4 > size)
            return std::nullopt;
        const std::size_t dataSize = be32(&res[p]);
        p += 4;
        if (dataSize > size - p)
            return std::nullopt;
        if ((id == kThumbnailResource || id == kOldThumbnailResource) && dataSize > kThumbnailHeaderSize
            && be32(&res[p]) == 1 /* kJpegRGB */)
            return EmbeddedJpeg{res.subspan(p + kThumbnailHeaderSize, dataSize - kThumbnailHeaderSize),
                                id == kOldThumbnailResource};
        pos = p + ((dataSize + 1) & ~std::size_t(1));
    }
    return std::nullopt;
}

QImage inColourOrder(QImage img, const EmbeddedJpeg& found) { return found.bgr ? std::move(img).rgbSwapped() : img; }

// The embedded thumbnail, its pixels taken from the budget here.
QImage embeddedThumbnail(Bytes resources, QSize box)
{
    const std::optional<EmbeddedJpeg> found = findEmbeddedJpeg(resources);
    return found ? inColourOrder(decodeJpegThumbnail(found->jpeg.data(), found->jpeg.size(), box, 1), *found) : QImage();
}

// The embedded thumbnail within `hold`, which covers `kept` bytes the caller
// has read and as many pixels as the box may take: what the pixels do not
// need is given back first.
QImage embeddedThumbnailHeld(Bytes resources, QSize box, DecodeHold& hold, qint64 kept)
{
    const std::optional<EmbeddedJpeg> found = findEmbeddedJpeg(resources);
    if (!found)
        return {};
    const JpegThumbnailPlan plan = planJpegThumbnail(found->jpeg.data(), found->jpeg.size(), box, 1);
    if (plan.outcome != JpegOutcome::Decoded || kept + plan.bytes > hold.bytes())
        return {};
    hold.shrinkTo(kept + plan.bytes);
    return inColourOrder(decodePlannedJpegThumbnail(plan, found->jpeg.data(), found->jpeg.size(), box), *found);
}

// Reads only the header and resource section, for files too large to read whole.
QImage embeddedThumbnailFromFile(QFile& file, QSize box)
{
    if (!file.seek(0))
        return {};
    QByteArray head = file.read(kHeaderSize + 4);
    if (head.size() < qsizetype(kHeaderSize + 4) || !validSignature(bytesOf(head).data()))
        return {};
    const qint64 modeData = be32(bytesOf(head).data() + kHeaderSize);
    if (!file.seek(qint64(kHeaderSize) + 4 + modeData))
        return {};
    const QByteArray resLength = file.read(4);
    if (resLength.size() < 4)
        return {};
    const qint64 resources = be32(bytesOf(resLength).data());
    if (resources > kMaxResourceSection)
        return {};
    DecodeHold hold(resources + largestJpegThumbnailBytes(box));
    const QByteArray section = file.read(resources);
    if (section.size() != resources)
        return {};
    return embeddedThumbnailHeld(bytesOf(section), box, hold, resources);
}

// ---- Merged image ---------------------------------------------------------

// The merged image's colour channels, and whether the channel after them is
// its transparency. Zero colour channels for what is not drawn here.
struct ChannelPlan {
    int colorChannels = 0;
    bool alpha = false;
};

ChannelPlan planChannels(const PsdLayout& layout, bool transparencyFlagged)
{
    int colors = 0;
    bool alphaAllowed = false;
    switch (layout.mode) {
    case kBitmap:
        colors = layout.depth == 1 ? 1 : 0;
        break;
    case kIndexed:
        colors = layout.depth == 8 && layout.colorModeData.size() >= 768 ? 1 : 0;
        break;
    case kGrayscale:
        colors = 1;
        alphaAllowed = true;
        break;
    case kDuotone:
    case kMultichannel:  // the first channel stands for the picture
        colors = 1;
        break;
    case kRgb:
        colors = 3;
        alphaAllowed = true;
        break;
    case kCmyk:
        colors = 4;
        alphaAllowed = true;
        break;
    default:
        return {};
    }
    if (layout.mode != kBitmap && layout.depth != 8 && layout.depth != 16 && layout.depth != 32)
        return {};
    if (colors == 0 || layout.channels < colors)
        return {};
    // Extra channels are saved selections unless the layer section marks the
    // first one as the merged transparency.
    return {colors, alphaAllowed && transparencyFlagged && layout.channels > colors};
}

// Walks the layer and mask section; returns where the merged image data
// begins, and whether a negative layer count flags its transparency channel.
bool skipLayerSection(Bytes psd, const PsdLayout& layout, std::size_t& imageData, bool& transparencyFlagged)
{
    std::size_t pos = layout.afterResources;
    Bytes section;
    if (!readSection(psd, pos, layout.large, section))
        return false;
    imageData = pos;
    transparencyFlagged = false;
    std::size_t inner = 0;
    std::uint64_t layerInfoLength = 0;
    if (readLength(section, inner, layout.large, layerInfoLength) && layerInfoLength >= 2
        && inner + 2 <= section.size())
        transparencyFlagged = std::int16_t(be16(&section[inner])) < 0;
    return true;
}

// Which source rows and columns make the output: every `step`-th, centred.
struct Sampling {
    std::uint32_t step = 1;
    int width = 0, height = 0;

    std::uint32_t sourceX(int i, std::uint32_t sourceWidth) const
    {
        return std::min(std::uint32_t(i) * step + step / 2, sourceWidth - 1);
    }
    std::uint32_t sourceY(int j, std::uint32_t sourceHeight) const
    {
        return std::min(std::uint32_t(j) * step + step / 2, sourceHeight - 1);
    }
};

// Keeps about twice the box so the final smooth scaling still has detail to work with.
Sampling samplingFor(std::uint32_t width, std::uint32_t height, QSize box)
{
    const double factor = std::max(double(width) / box.width(), double(height) / box.height());
    Sampling s;
    s.step = std::max<std::uint32_t>(1, std::uint32_t(factor / 2));
    s.width = int(std::max<std::uint32_t>(1, width / s.step));
    s.height = int(std::max<std::uint32_t>(1, height / s.step));
    return s;
}

// PackBits: a header byte n copies n+1 literal bytes (0..127) or repeats the
// next byte 1-n times (-1..-127); -128 is padding. False when the input ends
// before the row is full.
bool unpackBits(Bytes in, unsigned char* out, std::size_t outSize)
{
    std::size_t i = 0, o = 0;
    while (o < outSize) {
        if (i >= in.size())
            return false;
        const auto n = std::int8_t(in[i++]);
        if (n >= 0) {
            const std::size_t count = std::size_t(n) + 1;
            if (count > in.size() - i)
                return false;
            std::memcpy(out + o, &in[i], std::min(count, outSize - o));
            i += count;
            o += std::min(count, outSize - o);
        } else if (n != -128) {
            if (i >= in.size())
                return false;
            const std::size_t count = std::min(std::size_t(1 - n), outSize - o);
            std::memset(out + o, in[i++], count);
            o += count;
        }
    }
    return true;
}

// The sampled rows of the channels in use, raw or PackBits, planar: every row
// of channel 0, then of channel 1, and so on.
class MergedRows {
public:
    MergedRows(Bytes psd, const PsdLayout& layout, const Sampling& sampling, int usedChannels)
        : psd_(psd), layout_(layout), sampling_(sampling), used_(usedChannels)
    {
        rowBytes_ = layout.depth == 1 ? (std::size_t(layout.width) + 7) / 8
                                      : std::size_t(layout.width) * std::size_t(layout.depth / 8);
    }

    // Checks that the whole image data section is there; false for
    // unsupported compression or data cut short.
    bool open(std::size_t imageData)
    {
        if (imageData > psd_.size() || psd_.size() - imageData < 2)
            return false;
        const int compression = be16(&psd_[imageData]);
        const std::size_t start = imageData + 2;
        const std::uint64_t rows = std::uint64_t(layout_.channels) * layout_.height;
        if (compression == kRaw) {
            packed_ = false;
            rawStart_ = start;
            return rows * rowBytes_ <= psd_.size() - start;
        }
        if (compression != kPackBits)
            return false;
        packed_ = true;
        buffer_.resize(rowBytes_ * std::size_t(used_));
        return indexPackedRows(start, rows);
    }

    // Row j of the output from channel c, or null when its data is damaged.
    const unsigned char* row(int c, int j)
    {
        if (!packed_) {
            const std::uint64_t index = std::uint64_t(c) * layout_.height + sampling_.sourceY(j, layout_.height);
            return &psd_[rawStart_ + std::size_t(index * rowBytes_)];
        }
        const std::size_t k = std::size_t(c) * std::size_t(sampling_.height) + std::size_t(j);
        unsigned char* out = buffer_.data() + std::size_t(c) * rowBytes_;
        return unpackBits(psd_.subspan(packedStart_[k], packedLength_[k]), out, rowBytes_) ? out : nullptr;
    }

private:
    // The byte-count table lists every row; remember where the sampled rows of
    // the used channels start, and require all rows to lie inside the file.
    bool indexPackedRows(std::size_t start, std::uint64_t rows)
    {
        const std::size_t countSize = layout_.large ? 4 : 2;
        if (rows > (psd_.size() - start) / countSize)
            return false;
        const std::size_t sampledRows = std::size_t(used_) * std::size_t(sampling_.height);
        packedStart_.assign(sampledRows, 0);
        packedLength_.assign(sampledRows, 0);
        std::vector<int> outputRowOf(layout_.height, -1);
        for (int j = 0; j < sampling_.height; ++j)
            outputRowOf[sampling_.sourceY(j, layout_.height)] = j;

        std::size_t table = start;
        std::uint64_t offset = start + rows * countSize;
        for (int c = 0; c < layout_.channels; ++c) {
            for (std::uint32_t y = 0; y < layout_.height; ++y, table += countSize) {
                const std::uint64_t length = countSize == 4 ? be32(&psd_[table]) : be16(&psd_[table]);
                if (c < used_ && outputRowOf[y] >= 0) {
                    const std::size_t k = std::size_t(c) * std::size_t(sampling_.height) + std::size_t(outputRowOf[y]);
                    packedStart_[k] = std::size_t(std::min<std::uint64_t>(offset, psd_.size()));
                    packedLength_[k] = std::size_t(std::min<std::uint64_t>(length, psd_.size() - packedStart_[k]));
                }
                offset += length;
            }
        }
        return offset <= psd_.size();
    }

    Bytes psd_;
    const PsdLayout& layout_;
    const Sampling& sampling_;
    int used_;
    std::size_t rowBytes_ = 0;
    bool packed_ = false;
    std::size_t rawStart_ = 0;
    std::vector<std::size_t> packedStart_, packedLength_;
    std::vector<unsigned char> buffer_;
};

// 32-bit documents hold linear light; a plain 2.2 gamma is close enough for a thumbnail.
unsigned char fromFloat(const unsigned char* p, bool linearToDisplay)
{
    const float f = std::bit_cast<float>(be32(p));
    if (!(f > 0.0f))  // also NaN
        return 0;
    if (f >= 1.0f)
        return 255;
    const double v = linearToDisplay ? std::pow(double(f), 1.0 / 2.2) : double(f);
    return static_cast<unsigned char>(std::lround(v * 255.0));
}

// Sample x of a row as 8 bits: 16-bit keeps its high byte.
unsigned char level(const unsigned char* row, std::uint32_t x, int depth, bool isColor)
{
    switch (depth) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 255;  // set bits are black
    case 16: return row[std::size_t(x) * 2];
    case 32: return fromFloat(row + std::size_t(x) * 4, isColor);
    default: return row[x];
    }
}

QImage mergedImage(Bytes psd, const PsdLayout& layout, QSize box)
{
    const std::uint32_t maxSide = layout.large ? kMaxPsbSide : kMaxPsdSide;
    if (layout.channels < 1 || layout.channels > kMaxChannels || layout.width < 1 || layout.width > maxSide
        || layout.height < 1 || layout.height > maxSide || box.isEmpty())
        return {};
    std::size_t imageData = 0;
    bool transparencyFlagged = false;
    if (!skipLayerSection(psd, layout, imageData, transparencyFlagged))
        return {};
    const ChannelPlan plan = planChannels(layout, transparencyFlagged);
    if (plan.colorChannels == 0)
        return {};
    const int used = plan.colorChannels + (plan.alpha ? 1 : 0);

    const Sampling sampling = samplingFor(layout.width, layout.height, box);
    MergedRows rows(psd, layout, sampling, used);
    if (!rows.open(imageData))
        return {};

    QImage img(sampling.width, sampling.height, plan.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (img.isNull())
        return {};
    const Bytes palette = layout.colorModeData;  // 256 reds, 256 greens, 256 blues
    const unsigned char* channel[5] = {};
    for (int j = 0; j < sampling.height; ++j) {
        for (int c = 0; c < used; ++c) {
            channel[c] = rows.row(c, j);
            if (!channel[c])
                return {};
        }
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(j));
        for (int i = 0; i < sampling.width; ++i) {
            const std::uint32_t x = sampling.sourceX(i, layout.width);
            auto at = [&](int c) { return level(channel[c], x, layout.depth, c < plan.colorChannels); };
            int r = 0, g = 0, b = 0;
            switch (layout.mode) {
            case kRgb:
                r = at(0);
                g = at(1);
                b = at(2);
                break;
            case kCmyk: {
                // Stored inverted: 255 is no ink.
                const int k = at(3);
                r = at(0) * k / 255;
                g = at(1) * k / 255;
                b = at(2) * k / 255;
                break;
            }
            case kIndexed: {
                const unsigned char index = at(0);
                r = palette[index];
                g = palette[256 + index];
                b = palette[512 + index];
                break;
            }
            default:
                r = g = b = at(0);
                break;
            }
            out[i] = qRgba(r, g, b, plan.alpha ? at(plan.colorChannels) : 255);
        }
    }
    return scaleToFit(img, box);
}

QImage psdThumbnail(Bytes psd, QSize box)
{
    const std::optional<PsdLayout> layout = readLayout(psd);
    if (!layout || box.isEmpty())
        return {};
    QImage img = embeddedThumbnail(layout->resources, box);
    return img.isNull() ? mergedImage(psd, *layout, box) : img;
}

} // namespace

QImage decodePsdEmbeddedThumbnail(const QByteArray& psd, QSize box)
{
    const std::optional<PsdLayout> layout = readLayout(bytesOf(psd));
    return layout ? embeddedThumbnail(layout->resources, box) : QImage();
}

QImage decodePsdMergedImage(const QByteArray& psd, QSize box)
{
    const std::optional<PsdLayout> layout = readLayout(bytesOf(psd));
    return layout ? mergedImage(bytesOf(psd), *layout, box) : QImage();
}

QImage decodePsdThumbnail(const QByteArray& psd, QSize box) { return psdThumbnail(bytesOf(psd), box); }

QImage decodePsdThumbnail(const QString& path, QSize box)
{
    if (box.isEmpty())
        return {};
    const std::unique_ptr<QFile> file = openRegularQFile(path);
    if (!file)
        return {};
    const qint64 size = file->size();
    if (size < qint64(kHeaderSize))
        return {};
    // Read, not mapped: a file truncated under a mapping would end the program with SIGBUS.
    if (size > kLongestThumbnailRead)
        return embeddedThumbnailFromFile(*file, box);
    // The whole file is in memory while the picture is sampled from it; the
    // embedded thumbnail's pixels besides, until its header tells how many.
    DecodeHold hold(size + largestJpegThumbnailBytes(box));
    const QByteArray bytes = file->read(size);
    const std::optional<PsdLayout> layout = readLayout(bytesOf(bytes));
    if (!layout)
        return {};
    const QImage img = embeddedThumbnailHeld(layout->resources, box, hold, size);
    if (!img.isNull())
        return img;
    hold.shrinkTo(size); // the merged image is sampled down while it is read
    return mergedImage(bytesOf(bytes), *layout, box);
}

} // namespace plat::thumbs
