/*
 * Builds JPEG marker segments as bytes and edits the segments of a JPEG's head without parsing it
 * again. The segments are listed once at construction. Each replacement, removal or insertion is
 * recorded in a map keyed by the original segment index, so edits never shift each other's
 * indexes. result() rebuilds the head by copying untouched spans and splicing in the recorded
 * segments. It then moves the offsets of an MPF index by the growth in front of it.
 */
#include "platform/jpeg_head_edit.h"

#include "platform/jpeg_mpf.h"

#include <cstring>

namespace plat {

QByteArray jpegSegmentBytes(unsigned char marker, const QByteArray& payload)
{
    if (payload.size() > kLongestSegmentPayload)
        return {};
    // The length field counts its own two bytes plus the payload, not the marker. For example, a
    // 10-byte payload gives length 12 and 14 bytes in all.
    const qsizetype length = payload.size() + 2;
    QByteArray bytes;
    bytes.reserve(length + 2);
    bytes += char(0xFF);
    bytes += char(marker);
    bytes += char(length >> 8);
    bytes += char(length & 0xFF);
    bytes += payload;
    return bytes;
}

JpegHeadEditor::JpegHeadEditor(QByteArray head)
    : head_(std::move(head)),
      segments_(jpegHeaderSegments(reinterpret_cast<const unsigned char*>(head_.constData()), std::size_t(head_.size())))
{
}

QByteArray JpegHeadEditor::payload(std::size_t index) const
{
    if (index >= segments_.size())
        return {};
    return head_.mid(qsizetype(segments_[index].payload), qsizetype(segments_[index].length));
}

bool JpegHeadEditor::replacePayload(std::size_t index, const QByteArray& payload)
{
    if (index >= segments_.size())
        return false;
    QByteArray whole = jpegSegmentBytes(segments_[index].marker, payload);
    if (whole.isEmpty())
        return false;
    // A later replacement or removal of the same index overwrites this one.
    replaced_[index] = std::move(whole);
    return true;
}

void JpegHeadEditor::remove(std::size_t index)
{
    if (index < segments_.size())
        replaced_[index] = QByteArray();
}

bool JpegHeadEditor::insert(std::size_t index, unsigned char marker, const QByteArray& payload)
{
    // index == size is allowed and inserts after the last segment.
    if (index > segments_.size())
        return false;
    QByteArray whole = jpegSegmentBytes(marker, payload);
    if (whole.isEmpty())
        return false;
    // Several insertions at one index keep their call order and all go before that segment.
    inserted_[index].push_back(std::move(whole));
    return true;
}

qint64 JpegHeadEditor::growthBefore(qsizetype at) const
{
    qint64 growth = 0;
    for (const auto& [index, whole] : replaced_)
        if (qsizetype(segments_[index].payload) < at)
            growth += whole.size() - qint64(segments_[index].length + 4);
    for (const auto& [index, wholes] : inserted_) {
        const qsizetype where = index < segments_.size() ? qsizetype(segments_[index].payload) - 4
                                                         : qsizetype(segments_.back().payload + segments_.back().length);
        if (where < at)
            for (const QByteArray& whole : wholes)
                growth += whole.size();
    }
    return growth;
}

std::optional<QByteArray> JpegHeadEditor::result() const
{
    if (!changed())
        return head_;
    QByteArray out;
    out.reserve(head_.size() + 4096);
    qsizetype copied = 0; // original bytes before this are in `out`
    const auto copyUpTo = [&](qsizetype at) {
        out += head_.mid(copied, at - copied);
        copied = at;
    };
    for (std::size_t i = 0; i <= segments_.size(); ++i) {
        // A segment starts four bytes before its payload, at its marker. Past the last segment,
        // the position is right after it, or 2 (after SOI) when there are none.
        const qsizetype start = i < segments_.size() ? qsizetype(segments_[i].payload) - 4
                                                     : (segments_.empty() ? 2 : qsizetype(segments_.back().payload + segments_.back().length));
        copyUpTo(start);
        if (const auto it = inserted_.find(i); it != inserted_.end())
            for (const QByteArray& whole : it->second)
                out += whole;
        if (i == segments_.size())
            break;
        if (const auto it = replaced_.find(i); it != replaced_.end()) {
            out += it->second;
            // Skips the original segment; a segment that was not replaced is copied by the next
            // copyUpTo.
            copied = start + qsizetype(segments_[i].length) + 4;
        }
    }
    copyUpTo(head_.size());

    // The index's offsets count from its own TIFF header, and the previews
    // lie after the photo: they move by all the head's growth, the header by
    // the growth in front of it.
    const qint64 growth = qint64(out.size()) - head_.size();
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        const JpegSegment& s = segments_[i];
        if (s.marker != 0xE2 || s.length < 12 || std::memcmp(head_.constData() + s.payload, "MPF\0", 4) != 0)
            continue;
        if (replaced_.count(i))
            break; // the edit wrote the index itself
        const qint64 before = growthBefore(qsizetype(s.payload));
        // If the index cannot be shifted, the whole result is refused.
        if (!shiftMpfIndex(out, growth, growth - before))
            return std::nullopt;
        break;
    }
    return out;
}

} // namespace plat
