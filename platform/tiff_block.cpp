/*
 * Reads and edits a TIFF-structured block lying inside a larger QByteArray held by reference.
 * Offsets are relative to the block start, the byte order comes from the block's header, and every
 * read or write is bounds-checked against length_. walkExif follows IFD0, its Exif and GPS
 * sub-directories, Interop and the chain after IFD0. It records each directory, out-of-line value
 * and thumbnail area as a Use span and clears whole when a pointer leaves the block or a directory
 * repeats. For rewriting, ifdBytes builds a new directory with its values, ifdCopyBytes copies one
 * with an entry added or removed, and removeEntryInPlace shrinks one where it lies. freeTail,
 * place and zeroOutside then find free space, write into it (growing the block) and clear bytes
 * nothing kept uses.
 */
#include "platform/tiff_block.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace plat {

namespace {

constexpr quint16 kTypeShort = 3;
constexpr quint16 kTypeLong = 4;
constexpr quint16 kTypeSlong = 9;
constexpr quint16 kTypeIfd = 13;

// The thumbnail offset and length tags locate a JPEG thumbnail in IFD1. The Exif and GPS tags
// point from IFD0 to sub-directories, and the Interop tag points from the Exif directory.
constexpr quint16 kTagStripOffsets = 0x0111;
constexpr quint16 kTagStripByteCounts = 0x0117;
constexpr quint16 kTagThumbOffset = 0x0201;
constexpr quint16 kTagThumbLength = 0x0202;
constexpr quint16 kTagExifIfd = 0x8769;
constexpr quint16 kTagGpsIfd = 0x8825;
constexpr quint16 kTagInteropIfd = 0xA005;

// The header's 8 bytes come first; nothing else may lie there.
constexpr qsizetype kHeaderSize = 8;
// IFD0, IFD1 and the rare ones a writer chains after them.
constexpr int kLongestChain = 16;

// Rounds up to a word boundary, so 7 becomes 8 and 8 stays 8.
qsizetype even(qint64 offset)
{
    return qsizetype(offset + (offset & 1));
}

// [from, to) ranges of a block `length` bytes long.
using Ranges = std::vector<std::pair<qsizetype, qsizetype>>;

// The bytes of `spans` inside the block, as sorted ranges that neither
// overlap nor touch: one pass over them answers for every byte, however many
// spans cover it (a hostile block may point thousands of entries at one value).
Ranges merged(const std::vector<TiffBlock::Span>& spans, qsizetype length)
{
    Ranges ranges;
    ranges.reserve(spans.size());
    for (const TiffBlock::Span& span : spans) {
        const qint64 from = std::max<qint64>(span.offset, 0);
        // Spans are clipped to the block in 64-bit arithmetic, and a negative size counts as 0.
        // Span {-4, 10} in a block of 100 becomes [0, 6).
        const qint64 to = std::min<qint64>(qint64(span.offset) + std::max<qint64>(span.size, 0), length);
        if (from < to)
            ranges.emplace_back(qsizetype(from), qsizetype(to));
    }
    std::sort(ranges.begin(), ranges.end());
    Ranges out;
    for (const auto& range : ranges) {
        // Touching ranges merge too: [0,4) and [4,8) become [0,8).
        if (!out.empty() && range.first <= out.back().second)
            out.back().second = std::max(out.back().second, range.second);
        else
            out.push_back(range);
    }
    return out;
}

} // namespace

qint64 tiffTypeSize(quint16 type)
{
    switch (type) {
    case 3: case 8: return 2;                   // SHORT, SSHORT
    case 4: case 9: case 11: case 13: return 4; // LONG, SLONG, FLOAT, IFD
    case 5: case 10: case 12: return 8;         // RATIONAL, SRATIONAL, DOUBLE
    // BYTE, ASCII, UNDEFINED, SBYTE and any unknown type count as one byte each.
    default: return 1;
    }
}

TiffBlock::TiffBlock(QByteArray& data, qsizetype start, qsizetype length)
    : data_(data), start_(start), length_(length)
{
    if (start_ < 0 || length_ < kHeaderSize || start_ + length_ > data_.size()) {
        // A zero length makes every bounds check below fail.
        length_ = 0;
        return;
    }
    const char a = data_.constData()[start_], b = data_.constData()[start_ + 1];
    bigEndian_ = (a == 'M' && b == 'M');
    // bigEndian_ is set first so that the magic 42 is read in the block's own byte order.
    valid_ = (a == b && (a == 'M' || a == 'I')) && u16(2).value_or(0) == 42;
}

std::optional<quint32> TiffBlock::u16(qsizetype offset) const
{
    if (offset < 0 || offset + 2 > length_)
        return std::nullopt;
    // Through constData: the non-const operator[] would copy data shared with another array.
    const char* at = data_.constData() + start_ + offset;
    const quint32 b0 = uchar(at[0]), b1 = uchar(at[1]);
    // Bytes 0x12 0x34 read as 0x1234 big-endian and as 0x3412 little-endian.
    return bigEndian_ ? (b0 << 8 | b1) : (b1 << 8 | b0);
}

std::optional<quint32> TiffBlock::u32(qsizetype offset) const
{
    // In little-endian order the high half sits at offset+2. Both halves are bounds-checked, so a
    // value straddling the end fails.
    const auto hi = u16(bigEndian_ ? offset : offset + 2);
    const auto lo = u16(bigEndian_ ? offset + 2 : offset);
    if (!hi || !lo)
        return std::nullopt;
    return (*hi << 16) | *lo;
}

void TiffBlock::put16(qsizetype offset, quint16 v)
{
    if (offset < 0 || offset + 2 > length_)
        return;
    data_[start_ + offset + (bigEndian_ ? 0 : 1)] = char(v >> 8);
    data_[start_ + offset + (bigEndian_ ? 1 : 0)] = char(v & 0xFF);
}

void TiffBlock::put32(qsizetype offset, quint32 v)
{
    if (offset < 0 || offset + 4 > length_)
        return;
    put16(offset + (bigEndian_ ? 0 : 2), quint16(v >> 16));
    put16(offset + (bigEndian_ ? 2 : 0), quint16(v & 0xFFFF));
}

QByteArray TiffBlock::bytes16(quint16 v) const
{
    const char big[2] = {char(v >> 8), char(v & 0xFF)};
    const char little[2] = {big[1], big[0]};
    return QByteArray(bigEndian_ ? big : little, 2);
}

QByteArray TiffBlock::bytes32(quint32 v) const
{
    return bigEndian_ ? bytes16(quint16(v >> 16)) + bytes16(quint16(v & 0xFFFF))
                      : bytes16(quint16(v & 0xFFFF)) + bytes16(quint16(v >> 16));
}

bool TiffBlock::readIfd(qsizetype offset, Entries* entries, quint32* next) const
{
    const auto count = u16(offset);
    // A directory is a 2-byte count, 12 bytes per entry and a 4-byte link. Count 3 at offset 8
    // needs 8+2+36+4 = 50 bytes, and checking the whole extent first keeps the unchecked
    // dereferences below in bounds.
    if (!count || offset + 2 + qsizetype(*count) * 12 + 4 > length_)
        return false;
    for (quint32 i = 0; i < *count; ++i) {
        const qsizetype e = offset + 2 + qsizetype(i) * 12;
        // An entry's value is kept as the offset of its 4-byte value field (entry start + 8), not
        // as its contents.
        entries->push_back({quint16(*u16(e)), {quint16(*u16(e + 2)), *u32(e + 4), e + 8}});
    }
    *next = *u32(offset + 2 + qsizetype(*count) * 12);
    return true;
}

std::optional<quint32> TiffBlock::number(const Entry& e) const
{
    if (e.count != 1)
        return std::nullopt;
    if (e.type == kTypeLong)
        return u32(e.value);
    if (e.type == kTypeSlong) {
        const auto value = u32(e.value);
        // An SLONG with the top bit set is negative and gives no number.
        if (!value || *value > 0x7FFFFFFFu)
            return std::nullopt;
        return value;
    }
    if (e.type == kTypeShort)
        return u16(e.value);
    return std::nullopt;
}

void TiffBlock::putNumber(const Entry& e, quint32 value)
{
    if (e.count != 1)
        return;
    // A value that does not fit the entry's type is not written at all.
    if (e.type == kTypeLong || (e.type == kTypeSlong && value <= 0x7FFFFFFFu))
        put32(e.value, value);
    else if (e.type == kTypeShort && value <= 0xFFFF)
        put16(e.value, quint16(value));
}

std::optional<TiffBlock::Span> TiffBlock::outOfLineValue(const Entry& e) const
{
    // Up to 4 bytes are stored inside the entry itself. Three SHORTs make 6 bytes and lie
    // elsewhere.
    const qint64 size = tiffTypeSize(e.type) * qint64(e.count);
    if (size <= 4)
        return std::nullopt;
    const auto offset = u32(e.value);
    if (!offset)
        return std::nullopt;
    return Span{qsizetype(*offset), size};
}

std::optional<TiffBlock::Entry> TiffBlock::Ifd::find(quint16 tag) const
{
    for (const auto& [t, e] : entries)
        if (t == tag)
            return e;
    return std::nullopt;
}

qint64 TiffBlock::ExifLayout::usedEnd() const
{
    qint64 end = 0;
    for (const Use& use : uses)
        if (!(use.directory == Directory::Ifd1 && (use.tag == kTagThumbOffset || use.tag == kTagStripOffsets)))
            end = std::max(end, qint64(use.span.offset) + use.span.size);
    return end;
}

TiffBlock::ExifLayout TiffBlock::walkExif() const
{
    ExifLayout layout;
    if (!valid_)
        return layout;
    bool whole = true;
    std::set<qsizetype> seen;
    layout.uses.push_back({{0, kHeaderSize}, Directory::Header, 0});
    const auto inBlock = [&](qint64 offset, qint64 size) {
        // Nothing may point into the header. The size test also rejects negative sizes.
        return offset >= kHeaderSize && size >= 0 && offset + size <= length_;
    };
    const auto readDirectory = [&](qint64 offset, Directory directory, Ifd* ifd) {
        // An IFD reached twice is a loop, or two directories sharing entries
        // that a write to one would change in the other.
        if (!inBlock(offset, 6) || !seen.insert(qsizetype(offset)).second) {
            whole = false;
            return false;
        }
        Entries entries;
        quint32 next = 0;
        if (!readIfd(qsizetype(offset), &entries, &next)) {
            whole = false;
            return false;
        }
        ifd->offset = qsizetype(offset);
        ifd->entries = std::move(entries);
        ifd->next = next;
        layout.uses.push_back({{ifd->offset, ifd->size()}, directory, 0});
        for (const auto& [tag, e] : ifd->entries) {
            if (const auto value = outOfLineValue(e)) {
                // A value outside the block marks the layout incomplete, but the directory itself
                // still counts as read.
                if (inBlock(value->offset, value->size))
                    layout.uses.push_back({*value, directory, tag});
                else
                    whole = false;
            }
        }
        return true;
    };
    // A sub-IFD's offset, from a LONG (or IFD) entry of count 1.
    const auto pointer = [&](const Ifd& ifd, quint16 tag) -> std::optional<qint64> {
        const std::optional<Entry> e = ifd.find(tag);
        if (!e)
            return std::nullopt;
        // A pointer of the wrong type or count is not followed.
        if ((e->type != kTypeLong && e->type != kTypeIfd) || e->count != 1) {
            whole = false;
            return std::nullopt;
        }
        return qint64(*u32(e->value));
    };

    const auto ifd0Offset = u32(4);
    // Without IFD0, no other directory can be reached.
    if (!ifd0Offset || !readDirectory(*ifd0Offset, Directory::Ifd0, &layout.ifd0)) {
        layout.whole = false;
        return layout;
    }
    if (const auto offset = pointer(layout.ifd0, kTagExifIfd))
        readDirectory(*offset, Directory::Exif, &layout.exif);
    if (const auto offset = pointer(layout.ifd0, kTagGpsIfd))
        readDirectory(*offset, Directory::Gps, &layout.gps);
    if (layout.exif.found())
        if (const auto offset = pointer(layout.exif, kTagInteropIfd))
            readDirectory(*offset, Directory::Interop, &layout.interop);

    quint32 next = layout.ifd0.next;
    // Only the first link becomes ifd1. Later directories are kept only as uses, and `seen` also
    // stops a chain that loops back before 16 steps.
    for (int i = 0; next != 0 && i < kLongestChain; ++i) {
        Ifd later;
        Ifd* ifd = i == 0 ? &layout.ifd1 : &later;
        if (!readDirectory(next, i == 0 ? Directory::Ifd1 : Directory::Later, ifd))
            break;
        next = ifd->next;
    }

    // The thumbnail (a JPEG, or strips of pixels), where it lies inside the
    // block; one that does not is no part of the block to keep.
    if (layout.ifd1.found()) {
        const auto start = layout.ifd1.find(kTagThumbOffset);
        const auto length = layout.ifd1.find(kTagThumbLength);
        // A missing or mistyped tag yields 0, which the length test below rejects.
        const qint64 startValue = start ? qint64(number(*start).value_or(0)) : 0;
        const qint64 lengthValue = length ? qint64(number(*length).value_or(0)) : 0;
        if (lengthValue > 0 && inBlock(startValue, lengthValue)) {
            layout.thumbnailStart = qsizetype(startValue);
            layout.thumbnailLength = qsizetype(lengthValue);
            layout.uses.push_back({{layout.thumbnailStart, layout.thumbnailLength}, Directory::Ifd1, kTagThumbOffset});
        }
        const auto strips = layout.ifd1.find(kTagStripOffsets);
        const auto counts = layout.ifd1.find(kTagStripByteCounts);
        if (strips && counts && strips->count == counts->count && strips->count > 0
            && (strips->type == kTypeShort || strips->type == kTypeLong)
            && (counts->type == kTypeShort || counts->type == kTypeLong)) {
            const auto valueAt = [&](const Entry& e, quint32 i) -> std::optional<quint32> {
                const qint64 size = tiffTypeSize(e.type);
                // Values fitting in 4 bytes are read from the entry itself. Otherwise the entry
                // holds their offset.
                const qint64 base = size * e.count <= 4 ? e.value : qint64(u32(e.value).value_or(0));
                return size == 2 ? u16(qsizetype(base + i * size)) : u32(qsizetype(base + i * size));
            };
            // The cap bounds the work a huge strip count can cause. A strip outside the block is
            // skipped without clearing whole.
            for (quint32 i = 0; i < strips->count && i < 4096; ++i) {
                const auto at = valueAt(*strips, i);
                const auto size = valueAt(*counts, i);
                if (at && size && inBlock(*at, *size))
                    layout.uses.push_back({{qsizetype(*at), qint64(*size)}, Directory::Ifd1, kTagStripOffsets});
            }
        }
    }
    layout.whole = whole;
    return layout;
}

QByteArray TiffBlock::ifdBytes(std::vector<NewEntry> entries, qsizetype offset, quint32 next) const
{
    // Entries are written in ascending tag order. The sort is stable, so entries with equal tags
    // keep the order given.
    std::stable_sort(entries.begin(), entries.end(), [](const NewEntry& a, const NewEntry& b) { return a.tag < b.tag; });
    QByteArray out = bytes16(quint16(entries.size()));
    QByteArray values;
    // Values start right after the directory on an even offset. At offset 101 with 3 entries,
    // 101+2+36+4 = 143 rounds to 144.
    const qsizetype valuesAt = even(offset + 2 + qsizetype(entries.size()) * 12 + 4);
    for (const NewEntry& e : entries) {
        out += bytes16(e.tag) + bytes16(e.type) + bytes32(e.count);
        // A short value is left-aligned in the field and padded with zeros.
        if (e.value.size() <= 4) {
            out += e.value + QByteArray(4 - e.value.size(), '\0');
        } else {
            out += bytes32(quint32(valuesAt + values.size()));
            values += e.value;
            // Padding keeps the next value's start even.
            if (values.size() % 2)
                values += '\0';
        }
    }
    out += bytes32(next);
    // This writes the pad byte between the link and the values when valuesAt was rounded up.
    if (valuesAt > offset + out.size())
        out += '\0';
    return out + values;
}

QByteArray TiffBlock::ifdCopyBytes(const Ifd& ifd, const std::optional<NewEntry>& added,
                                   std::optional<quint16> removed) const
{
    std::vector<QByteArray> raw;
    bool placed = !added;
    const auto addedBytes = [&] {
        return bytes16(added->tag) + bytes16(added->type) + bytes32(added->count) + added->value
               + QByteArray(4 - std::min<qsizetype>(4, added->value.size()), '\0');
    };
    for (const auto& [tag, e] : ifd.entries) {
        // An existing entry with the added tag is dropped, so the added one replaces it.
        if ((removed && tag == *removed) || (added && tag == added->tag))
            continue;
        // The added entry goes before the first larger tag. This keeps the order ascending when
        // the directory's entries are.
        if (!placed && tag > added->tag) {
            raw.push_back(addedBytes());
            placed = true;
        }
        // e.value is the entry start + 8, so this copies the original 12 bytes unchanged,
        // out-of-line offsets included.
        raw.push_back(data_.mid(start_ + e.value - 8, 12));
    }
    if (!placed)
        raw.push_back(addedBytes());
    QByteArray out = bytes16(quint16(raw.size()));
    for (const QByteArray& entry : raw)
        out += entry;
    return out + bytes32(ifd.next);
}

void TiffBlock::removeEntryInPlace(const Ifd& ifd, quint16 tag)
{
    const auto it = std::find_if(ifd.entries.begin(), ifd.entries.end(), [&](const auto& e) { return e.first == tag; });
    if (it == ifd.entries.end())
        return;
    const qsizetype index = it - ifd.entries.begin();
    const qsizetype n = qsizetype(ifd.entries.size());
    // With 3 entries and index 0, the 2*12+4 bytes after the first entry move up 12 bytes. The
    // count becomes 2, and the now-unused last 12 bytes are zeroed.
    const qsizetype from = ifd.offset + 2 + (index + 1) * 12;
    const QByteArray after = data_.mid(start_ + from, (n - index - 1) * 12 + 4); // the later entries and the link
    put16(ifd.offset, quint16(n - 1));
    data_.replace(start_ + from - 12, after.size(), after);
    const qsizetype freed = ifd.offset + qsizetype(ifd.size()) - 12;
    data_.replace(start_ + freed, 12, QByteArray(12, '\0'));
}

qsizetype TiffBlock::freeTail(const std::vector<Span>& kept, const std::vector<Span>& freed) const
{
    // Free space can start no earlier than the end of the furthest kept span.
    qint64 tail = kHeaderSize;
    for (const Span& span : kept)
        tail = std::max(tail, qint64(span.offset) + span.size);
    // Bytes no span accounts for that are not zero may be read by something
    // the walk does not know (a maker note's own pointers): they stay.
    const Ranges freedRanges = merged(freed, length_);
    auto range = freedRanges.rbegin(); // the last freed range not after `at`
    // The scan runs back from the block's end. Zero bytes and whole freed ranges are passed over,
    // and the first other non-zero byte ends the free tail.
    for (qsizetype at = length_ - 1; at >= tail; --at) {
        if (data_.constData()[start_ + at] == '\0')
            continue;
        while (range != freedRanges.rend() && range->first > at)
            ++range;
        if (range != freedRanges.rend() && at < range->second) {
            // The loop's decrement then continues just below the freed range.
            at = range->first; // the whole range is freed: on below it
            continue;
        }
        tail = at + 1;
        break;
    }
    return even(tail);
}

void TiffBlock::place(qsizetype offset, const QByteArray& bytes)
{
    if (offset < kHeaderSize)
        return;
    const qsizetype end = offset + bytes.size();
    if (end > length_) {
        // The block grows by zeros inserted at its end, shifting whatever follows it in the outer
        // array. Placing 10 bytes at 96 in a 100-byte block inserts 6 zeros and sets length_ to
        // 106.
        data_.insert(start_ + length_, QByteArray(end - length_, '\0'));
        length_ = end;
    }
    data_.replace(start_ + offset, bytes.size(), bytes);
}

void TiffBlock::zeroOutside(const std::vector<Span>& spans, const std::vector<Span>& kept)
{
    // Both lists sorted and merged once, then swept side by side.
    const Ranges keep = merged(kept, length_);
    std::size_t k = 0; // the first kept range that ends after `at`
    for (const auto& [from, to] : merged(spans, length_)) {
        // The header is never cleared.
        qsizetype at = std::max(from, kHeaderSize);
        while (at < to) {
            while (k < keep.size() && keep[k].second <= at)
                ++k;
            // A byte inside a kept range skips to that range's end.
            if (k < keep.size() && keep[k].first <= at) {
                at = keep[k].second;
                continue;
            }
            // Zeroing stops at the next kept range or at the end of the span, whichever comes
            // first.
            const qsizetype until = k < keep.size() ? std::min(keep[k].first, to) : to;
            std::memset(data_.data() + start_ + at, 0, std::size_t(until - at));
            at = until;
        }
    }
}

} // namespace plat
