#include "tests/support/jpeg_head_checks.h"

#include "platform/jpeg_segments.h"
#include "platform/tiff_block.h"

#include <optional>
#include <vector>

namespace testing_support {
namespace {

std::vector<plat::JpegSegment> headOf(const QByteArray& jpeg)
{
    return plat::jpegHeaderSegments(reinterpret_cast<const unsigned char*>(jpeg.constData()),
                                    std::size_t(jpeg.size()));
}

// The TIFF block of the first APP1 "Exif" segment (a copy: the walk needs it writable).
std::optional<QByteArray> exifBlock(const QByteArray& jpeg)
{
    for (const plat::JpegSegment& s : headOf(jpeg))
        if (s.marker == 0xE1 && s.length > 6 && jpeg.mid(qsizetype(s.payload), 6) == QByteArray("Exif\0\0", 6))
            return jpeg.mid(qsizetype(s.payload) + 6, qsizetype(s.length) - 6);
    return std::nullopt;
}

} // namespace

QList<std::pair<int, QByteArray>> metadataSegments(const QByteArray& jpeg)
{
    QList<std::pair<int, QByteArray>> out;
    for (const plat::JpegSegment& s : headOf(jpeg))
        if ((s.marker >= 0xE0 && s.marker <= 0xEF) || s.marker == 0xFE)
            out.append({s.marker, jpeg.mid(qsizetype(s.payload), qsizetype(s.length))});
    return out;
}

QString exifChangesBeyondPicture(const QByteArray& before, const QByteArray& after)
{
    std::optional<QByteArray> old = exifBlock(before);
    const std::optional<QByteArray> now = exifBlock(after);
    if (!old || !now)
        return old || now ? QStringLiteral("an EXIF block in one file only") : QString();
    plat::TiffBlock tiff(*old, 0, old->size());
    const plat::TiffBlock::ExifLayout layout = tiff.walkExif();
    if (!layout.ifd0.found())
        return QStringLiteral("the old EXIF block has no IFD0");
    std::vector<plat::TiffBlock::Span> free;
    for (const auto& [ifd, tags] : {std::pair{&layout.ifd0, std::vector<quint16>{0x0112, 0x0100, 0x0101}},
                                    std::pair{&layout.exif, std::vector<quint16>{0xA002, 0xA003}}})
        for (const quint16 tag : tags)
            if (const auto entry = ifd->find(tag))
                free.push_back({entry->value, 4});
    free.push_back({layout.ifd0.nextLink(), 4});
    if (layout.ifd1.found())
        free.push_back({layout.ifd1.offset, layout.ifd1.size()});
    for (const plat::TiffBlock::Use& use : layout.uses)
        if (use.directory == plat::TiffBlock::Directory::Ifd1)
            free.push_back(use.span);
    for (qsizetype at = 0; at < old->size(); ++at) {
        bool described = false;
        for (const plat::TiffBlock::Span& span : free)
            described = described || (at >= span.offset && at < span.offset + span.size);
        if (described)
            continue;
        if (at >= now->size())
            return QStringLiteral("the EXIF block ends at %1, before its old end").arg(now->size());
        if ((*old)[at] != (*now)[at])
            return QStringLiteral("EXIF byte %1 (TIFF offset) changed from %2 to %3")
                .arg(at)
                .arg(uchar((*old)[at]))
                .arg(uchar((*now)[at]));
    }
    return {};
}

QByteArray exifThumbnail(const QByteArray& jpeg)
{
    std::optional<QByteArray> block = exifBlock(jpeg);
    if (!block)
        return {};
    plat::TiffBlock tiff(*block, 0, block->size());
    const plat::TiffBlock::ExifLayout layout = tiff.walkExif();
    if (layout.thumbnailStart < 0)
        return {};
    return block->mid(layout.thumbnailStart, layout.thumbnailLength);
}

} // namespace testing_support
