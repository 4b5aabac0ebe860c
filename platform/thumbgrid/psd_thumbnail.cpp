#include "platform/thumbgrid/psd_thumbnail.h"

#include "platform/thumbgrid/jpeg_thumbnail.h"

#include <QFile>

#include <cstdint>
#include <string_view>

namespace plat::thumbs {

namespace {

constexpr int kHeaderSize = 26;
constexpr std::uint16_t kThumbnailResource = 1036;     // JPEG, RGB
constexpr std::uint16_t kOldThumbnailResource = 1033;  // JPEG, stored as BGR
constexpr int kThumbnailHeaderSize = 28;               // format, sizes, bpp, planes
constexpr qint64 kMaxResourceSection = 64 * 1024 * 1024;

std::uint32_t be32(const unsigned char* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
std::uint16_t be16(const unsigned char* p) { return std::uint16_t(p[0] << 8 | p[1]); }

// Finds the thumbnail resource in the image-resource section.
QImage thumbnailFromResources(const unsigned char* res, std::size_t size, QSize box)
{
    std::size_t pos = 0;
    while (pos + 12 <= size) {
        if (std::string_view(reinterpret_cast<const char*>(res + pos), 4) != "8BIM")
            return {};
        const std::uint16_t id = be16(res + pos + 4);
        std::size_t p = pos + 6;
        const std::size_t nameLength = res[p];
        p += (1 + nameLength + 1) & ~std::size_t(1);  // Pascal string padded to even
        if (p + 4 > size)
            return {};
        const std::size_t dataSize = be32(res + p);
        p += 4;
        if (dataSize > size - p)
            return {};
        if ((id == kThumbnailResource || id == kOldThumbnailResource) && dataSize > kThumbnailHeaderSize
            && be32(res + p) == 1 /* kJpegRGB */) {
            QImage img = decodeJpegThumbnail(res + p + kThumbnailHeaderSize, dataSize - kThumbnailHeaderSize, box, 1);
            return id == kOldThumbnailResource ? std::move(img).rgbSwapped() : img;
        }
        pos = p + ((dataSize + 1) & ~std::size_t(1));
    }
    return {};
}

bool validHeader(const unsigned char* h)
{
    const std::uint16_t version = be16(h + 4);
    return std::string_view(reinterpret_cast<const char*>(h), 4) == "8BPS" && (version == 1 || version == 2);
}

} // namespace

QImage decodePsdEmbeddedThumbnail(const QByteArray& psd, QSize box)
{
    const auto* d = reinterpret_cast<const unsigned char*>(psd.constData());
    const std::size_t size = std::size_t(psd.size());
    if (size < kHeaderSize + 4 || !validHeader(d))
        return {};
    std::size_t pos = kHeaderSize;
    const std::size_t modeData = be32(d + pos);
    if (modeData > size - pos - 4)
        return {};
    pos += 4 + modeData;
    if (pos + 4 > size)
        return {};
    const std::size_t resources = be32(d + pos);
    pos += 4;
    if (resources > size - pos)
        return {};
    return thumbnailFromResources(d + pos, resources, box);
}

QImage decodePsdEmbeddedThumbnail(const QString& path, QSize box)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Read only up to the end of the resource section, not the pixel data.
    QByteArray head = file.read(kHeaderSize + 4);
    if (head.size() < kHeaderSize + 4 || !validHeader(reinterpret_cast<const unsigned char*>(head.constData())))
        return {};
    const qint64 modeData = be32(reinterpret_cast<const unsigned char*>(head.constData()) + kHeaderSize);
    if (!file.seek(kHeaderSize + 4 + modeData))
        return {};
    const QByteArray resLength = file.read(4);
    if (resLength.size() < 4)
        return {};
    const qint64 resources = be32(reinterpret_cast<const unsigned char*>(resLength.constData()));
    if (resources > kMaxResourceSection)
        return {};
    const QByteArray section = file.read(resources);
    if (section.size() != resources)
        return {};
    return thumbnailFromResources(reinterpret_cast<const unsigned char*>(section.constData()),
                                  std::size_t(section.size()), box);
}

} // namespace plat::thumbs
