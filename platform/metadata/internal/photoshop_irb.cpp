#include "platform/metadata/internal/photoshop_irb.h"

#include <algorithm>
#include <array>

namespace meta::internal {
namespace {

constexpr unsigned char kApp13 = 0xED;
const QByteArray kSignature("Photoshop 3.0\0", 14);
// The most of the stream one segment holds.
constexpr qsizetype kChunk = plat::kLongestSegmentPayload - 14;

bool isResourceSignature(const QByteArray& bytes)
{
    static const std::array<QByteArray, 5> kKnown = {QByteArray("8BIM"), QByteArray("PHUT"), QByteArray("AgHg"),
                                                     QByteArray("DCSR"), QByteArray("MeSa")};
    return std::find(kKnown.begin(), kKnown.end(), bytes) != kKnown.end();
}

quint32 bigEndian(const QByteArray& bytes, qsizetype at, int count)
{
    quint32 value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | uchar(bytes[at + i]);
    return value;
}

QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (24 - 8 * i));
    return bytes;
}

// Where a new Photoshop block goes: after the APP0-APP12 segments at the
// start of the head (comments among them are passed over).
std::size_t newBlockPlace(const plat::JpegHeadEditor& head)
{
    std::size_t place = 0;
    const std::vector<plat::JpegSegment>& segments = head.segments();
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const unsigned char marker = segments[i].marker;
        if (marker >= 0xE0 && marker <= 0xEC)
            place = i + 1;
        else if (marker != 0xFE)
            break;
    }
    return place;
}

} // namespace

std::vector<IrbResource> parseIrb(const QByteArray& stream, qsizetype* parsedEnd)
{
    std::vector<IrbResource> resources;
    const qsizetype size = stream.size();
    qsizetype at = 0;
    // The smallest resource: signature, number, an empty name and its pad, size.
    while (size - at >= 12) {
        IrbResource r;
        r.signature = stream.mid(at, 4);
        if (!isResourceSignature(r.signature))
            break;
        r.id = std::uint16_t(bigEndian(stream, at + 4, 2));
        const qsizetype nameField = (uchar(stream[at + 6]) + 2) & ~qsizetype(1);
        const qsizetype sizeField = at + 6 + nameField;
        if (size - sizeField < 4)
            break;
        const quint32 dataSize = bigEndian(stream, sizeField, 4);
        r.start = at;
        r.dataStart = sizeField + 4;
        if (dataSize > quint64(size - r.dataStart))
            break;
        r.dataSize = qsizetype(dataSize);
        r.end = std::min(size, r.dataStart + r.dataSize + (r.dataSize & 1));
        at = r.end;
        resources.push_back(std::move(r));
    }
    *parsedEnd = at;
    return resources;
}

QByteArray irbResource(std::uint16_t id, const QByteArray& data)
{
    QByteArray bytes("8BIM");
    bytes += char(id >> 8);
    bytes += char(id & 0xFF);
    bytes += QByteArray(2, '\0'); // an empty name, padded to even
    bytes += bigEndian32(quint32(data.size()));
    bytes += data;
    if (data.size() & 1)
        bytes += '\0';
    return bytes;
}

QByteArray withResourceData(const QByteArray& stream, const IrbResource& r, const QByteArray& data)
{
    QByteArray out = stream.left(r.dataStart - 4);
    out += bigEndian32(quint32(data.size()));
    out += data;
    if (data.size() & 1)
        out += '\0';
    out += stream.mid(r.end);
    return out;
}

JpegIrb jpegIrb(const plat::JpegHeadEditor& head)
{
    JpegIrb irb;
    const std::vector<plat::JpegSegment>& segments = head.segments();
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (segments[i].marker != kApp13)
            continue;
        const QByteArray payload = head.payload(i);
        if (!payload.startsWith(kSignature))
            continue;
        irb.segments.push_back(i);
        irb.stream += payload.mid(kSignature.size());
    }
    return irb;
}

void replaceJpegIrb(plat::JpegHeadEditor& head, const JpegIrb& irb, const QByteArray& stream)
{
    std::vector<QByteArray> chunks;
    for (std::size_t index : irb.segments)
        chunks.push_back(head.payload(index).mid(kSignature.size()));
    const std::size_t count = chunks.size();

    // Exiv2 stops joining segments as soon as what it has joined ends with a
    // whole resource: no segment but the last may end where a resource does
    // (after its padding, or before the padding of an odd-sized one).
    qsizetype parsedEnd = 0;
    std::vector<qsizetype> resourceEnds;
    for (const IrbResource& r : parseIrb(stream, &parsedEnd)) {
        if (r.dataSize & 1)
            resourceEnds.push_back(r.dataStart + r.dataSize);
        resourceEnds.push_back(r.end);
    }
    const auto endsAResource = [&](qsizetype at) {
        return std::binary_search(resourceEnds.begin(), resourceEnds.end(), at);
    };

    // The segments the change does not reach, from the start and from the end.
    std::size_t kept = 0;
    qsizetype from = 0;
    while (kept < count && stream.size() - from >= chunks[kept].size()
           && QByteArrayView(stream).sliced(from, chunks[kept].size()) == chunks[kept]) {
        from += chunks[kept].size();
        ++kept;
    }
    while (kept > 0 && from < stream.size() && endsAResource(from))
        from -= chunks[--kept].size();
    std::size_t keptAtEnd = 0;
    qsizetype to = stream.size();
    while (kept + keptAtEnd < count) {
        const QByteArray& chunk = chunks[count - 1 - keptAtEnd];
        if (to - from < chunk.size() || QByteArrayView(stream).sliced(to - chunk.size(), chunk.size()) != chunk)
            break;
        to -= chunk.size();
        ++keptAtEnd;
    }
    if (keptAtEnd > 0 && endsAResource(to)) {
        keptAtEnd = 0;
        to = stream.size();
    }

    const auto cut = [&] {
        std::vector<QByteArray> pieces;
        for (qsizetype at = from; at < to;) {
            qsizetype next = std::min(at + kChunk, to);
            while (next < to && endsAResource(next))
                --next;
            pieces.push_back(kSignature + stream.mid(at, next - at));
            at = next;
        }
        return pieces;
    };
    std::vector<QByteArray> fresh = cut();
    // What no longer fits in the segments it had takes the ones after it
    // along, so that a block that grew by a few bytes needs no segment of
    // its own for them.
    if (keptAtEnd > 0 && fresh.size() > count - kept - keptAtEnd) {
        keptAtEnd = 0;
        to = stream.size();
        fresh = cut();
    }

    const std::vector<std::size_t> replaced(irb.segments.begin() + std::ptrdiff_t(kept),
                                            irb.segments.end() - std::ptrdiff_t(keptAtEnd));
    std::size_t insertAt = 0;
    if (!replaced.empty())
        insertAt = replaced.back() + 1;
    else if (kept < count)
        insertAt = irb.segments[kept];
    else if (count > 0)
        insertAt = irb.segments.back() + 1;
    else
        insertAt = newBlockPlace(head);

    // Every piece is cut to fit a segment: none is refused.
    for (std::size_t i = 0; i < std::max(replaced.size(), fresh.size()); ++i) {
        if (i < replaced.size() && i < fresh.size())
            head.replacePayload(replaced[i], fresh[i]);
        else if (i < replaced.size())
            head.remove(replaced[i]);
        else
            head.insert(insertAt, kApp13, fresh[i]);
    }
}

} // namespace meta::internal
