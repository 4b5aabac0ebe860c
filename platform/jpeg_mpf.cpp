/*
 * Reads and rewrites the Multi-Picture index in a JPEG's first APP2 segment whose data begins with
 * "MPF\0". mpfSegment finds that segment, indexBlock wraps the data after those four bytes as a
 * TIFF block, and entryTable walks the block's first IFD to the MPEntry table of 16-byte entries
 * and its picture count. mpfFollowingPictures locates and copies the pictures listed after the
 * first, withMpfPictures appends pictures and writes their sizes and offsets, shiftMpfIndex moves
 * those fields after the head changes size, and withoutMpfIndex drops the segment. Entry offsets
 * count from the TIFF header, so tiff.absolute turns them into positions in the data.
 */
#include "platform/jpeg_mpf.h"

#include "platform/jpeg_segments.h"
#include "platform/tiff_block.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace plat {
namespace {

constexpr quint16 kTagNumberOfImages = 0xB001;
constexpr quint16 kTagMpEntry = 0xB002;
constexpr quint16 kTypeUndefined = 7;
constexpr qsizetype kEntryBytes = 16; // attributes, size, offset, two dependent entries

// The first APP2 segment holding an MPF block: the index of the first picture.
std::optional<JpegSegment> mpfSegment(const QByteArray& d)
{
    const auto* data = reinterpret_cast<const unsigned char*>(d.constData());
    // The first match wins, and a segment is taken only when it has at least 12 bytes: the
    // four-byte identifier plus a TIFF header.
    for (const JpegSegment& s : jpegHeaderSegments(data, std::size_t(d.size())))
        if (s.marker == 0xE2 && s.length >= 12 && std::memcmp(data + s.payload, "MPF\0", 4) == 0)
            return s;
    return std::nullopt;
}

TiffBlock indexBlock(QByteArray& d, const JpegSegment& s)
{
    // The segment is at least 12 bytes long, so the block is at least 8 bytes: enough for a TIFF
    // header.
    return TiffBlock(d, qsizetype(s.payload) + 4, qsizetype(s.length) - 4);
}

// Where the index's MPEntry table lies in its block, and how many pictures it lists.
struct EntryTable {
    qsizetype at = 0;
    qsizetype pictures = 0;
};

std::optional<EntryTable> entryTable(const TiffBlock& tiff)
{
    if (!tiff.valid())
        return std::nullopt;
    // Bytes 4 to 7 of a TIFF header hold the offset of its first IFD.
    const auto ifd = tiff.u32(4);
    TiffBlock::Entries entries;
    quint32 next = 0;
    if (!ifd || !tiff.readIfd(*ifd, &entries, &next))
        return std::nullopt;
    std::optional<EntryTable> table;
    std::optional<quint32> stated;
    for (const auto& [tag, e] : entries) {
        if (tag == kTagNumberOfImages)
            stated = tiff.number(e);
        if (tag != kTagMpEntry || e.type != kTypeUndefined || e.count < kEntryBytes || e.count % kEntryBytes != 0)
            continue;
        const auto at = tiff.u32(e.value); // 16 bytes or more never sit in the entry itself
        // The table is taken only when all of it lies inside the block; a later fitting MPEntry
        // replaces an earlier one.
        if (at && qsizetype(*at) + qsizetype(e.count) <= tiff.length())
            table = EntryTable{qsizetype(*at), qsizetype(e.count / kEntryBytes)};
    }
    // A stated NumberOfImages that disagrees rejects the index, e.g. a 48-byte table (3 pictures)
    // beside a stated 2.
    if (table && stated && qsizetype(*stated) != table->pictures)
        return std::nullopt;
    return table;
}

} // namespace

MpfPictures mpfFollowingPictures(const QByteArray& file)
{
    MpfPictures result;
    QByteArray d = file; // shared, never written: the block only reads it
    const std::optional<JpegSegment> segment = mpfSegment(d);
    if (!segment)
        return result;
    result.hasIndex = true;
    const TiffBlock tiff = indexBlock(d, *segment);
    const std::optional<EntryTable> table = entryTable(tiff);
    if (!table)
        return result;
    const qsizetype firstEnd =
        qsizetype(jpegPictureEnd(reinterpret_cast<const unsigned char*>(d.constData()), std::size_t(d.size())));
    std::vector<MpfPlace>& places = result.listed;
    bool whole = firstEnd > 0;
    // Entry 0 is the first picture itself; each entry holds the size at +4 and the offset at +8.
    for (qsizetype i = 1; i < table->pictures; ++i) {
        const qsizetype entry = table->at + i * kEntryBytes;
        const auto size = tiff.u32(entry + 4);
        const auto offset = tiff.u32(entry + 8);
        // A bad entry clears whole but is still skipped over, so later entries still reach listed
        // and listedEnd.
        if (!size || !offset || *size < 4 || *offset == 0) {
            whole = false;
            continue;
        }
        const qsizetype start = tiff.absolute(qsizetype(*offset));
        if (start >= d.size()) {
            whole = false;
            continue;
        }
        // The end is clamped to the data: start 1000 and size 500 in a 1200-byte file gives 1200.
        result.listedEnd = std::max(result.listedEnd, std::min(start + qsizetype(*size), d.size()));
        // A whole index has each picture start after the first picture's end, lie fully inside the
        // data and begin with the SOI marker FF D8.
        if (start < firstEnd || start + qsizetype(*size) > d.size() || !d.mid(start, 2).startsWith("\xFF\xD8"))
            whole = false;
        places.push_back({start, qsizetype(*size)});
    }
    // An index may list one picture many times, or pictures inside the
    // first: copying each would take memory without end.
    std::vector<MpfPlace> sorted = places;
    // Sorted by start, each picture must begin at or after the previous one's end, so duplicates
    // and overlaps fail; the copies keep index order.
    std::sort(sorted.begin(), sorted.end(), [](const MpfPlace& a, const MpfPlace& b) { return a.start < b.start; });
    for (std::size_t i = 1; whole && i < sorted.size(); ++i)
        whole = sorted[i].start >= sorted[i - 1].start + sorted[i - 1].size;
    if (!whole)
        return result;
    for (const MpfPlace& p : places)
        result.following.push_back(d.mid(p.start, p.size));
    result.whole = true;
    return result;
}

QByteArray withMpfPictures(const QByteArray& first, const std::vector<QByteArray>& following)
{
    QByteArray out = first;
    const std::optional<JpegSegment> segment = mpfSegment(out);
    if (!segment)
        return {};
    TiffBlock tiff = indexBlock(out, *segment);
    const std::optional<EntryTable> table = entryTable(tiff);
    // With no following pictures, the table must list exactly one picture.
    if (!table || table->pictures != qsizetype(following.size()) + 1)
        return {};
    qsizetype end = first.size();
    for (const QByteArray& picture : following)
        end += picture.size();
    // Sizes and offsets are 32-bit fields; a larger file cannot be described.
    if (end > qsizetype(std::numeric_limits<quint32>::max()))
        return {};

    // Only entry 0's size changes; its offset is left as it is.
    tiff.put32(table->at + 4, quint32(first.size()));
    qsizetype at = first.size();
    for (std::size_t i = 0; i < following.size(); ++i) {
        const qsizetype entry = table->at + qsizetype(i + 1) * kEntryBytes;
        tiff.put32(entry + 4, quint32(following[i].size()));
        // For example, with a 5000-byte first picture and the TIFF header at 30, the first
        // appended picture's offset is 4970.
        tiff.put32(entry + 8, quint32(at - tiff.absolute(0)));
        at += following[i].size();
    }
    for (const QByteArray& picture : following)
        out += picture;
    return out;
}

bool shiftMpfIndex(QByteArray& jpeg, qint64 firstPictureGrowth, qint64 offsetShift)
{
    if (firstPictureGrowth == 0 && offsetShift == 0)
        return true;
    const std::optional<JpegSegment> segment = mpfSegment(jpeg);
    if (!segment)
        return true;
    TiffBlock tiff = indexBlock(jpeg, *segment);
    const std::optional<EntryTable> table = entryTable(tiff);
    if (!table)
        return true;
    const auto moved = [](quint32 value, qint64 by) -> std::optional<quint32> {
        const qint64 result = qint64(value) + by;
        // Zero is refused as a result, because zero marks a field that gives no value.
        if (result <= 0 || result > qint64(std::numeric_limits<quint32>::max()))
            return std::nullopt;
        return quint32(result);
    };
    // Every value is checked before any is written: a failure changes nothing.
    std::vector<std::pair<qsizetype, quint32>> writes;
    for (qsizetype i = 0; i < table->pictures; ++i) {
        const qsizetype field = table->at + i * kEntryBytes + (i == 0 ? 4 : 8); // the first's size, the others' offset
        const qint64 by = i == 0 ? firstPictureGrowth : offsetShift;
        const auto value = tiff.u32(field);
        if (!value || *value == 0 || by == 0)
            continue; // 0: a size or offset not given
        const std::optional<quint32> now = moved(*value, by);
        if (!now)
            return false;
        writes.emplace_back(field, *now);
    }
    for (const auto& [field, value] : writes)
        tiff.put32(field, value);
    return true;
}

QByteArray withoutMpfIndex(const QByteArray& jpeg)
{
    const std::optional<JpegSegment> segment = mpfSegment(jpeg);
    if (!segment)
        return jpeg;
    QByteArray out = jpeg;
    // The removal starts 4 bytes before the payload, so the marker and length bytes go along with
    // the segment's data.
    out.remove(qsizetype(segment->payload) - 4, qsizetype(segment->length) + 4);
    return out;
}

} // namespace plat
