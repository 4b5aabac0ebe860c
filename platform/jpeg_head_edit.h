#pragma once
// Editing a JPEG's head (the marker segments before its first scan) one
// segment at a time: a metadata change replaces the segment it concerns and
// every other byte of the file keeps its value. Where the head grows or
// shrinks, the Multi-Picture index is corrected so that it still gives the
// photo's size and points at the previews that follow it.
#include "platform/jpeg_segments.h"

#include <QByteArray>

#include <map>
#include <optional>
#include <vector>

namespace plat {

// The most a marker segment's payload holds (its length field counts itself).
inline constexpr qsizetype kLongestSegmentPayload = 0xFFFF - 2;

// A whole marker segment: 0xFF, the marker, the length and the payload.
// Empty when the payload is longer than a segment holds.
QByteArray jpegSegmentBytes(unsigned char marker, const QByteArray& payload);

class JpegHeadEditor {
public:
    // head: a JPEG's bytes from its SOI up to the end of its first SOS
    // segment (more is kept as it is).
    explicit JpegHeadEditor(QByteArray head);

    const QByteArray& original() const { return head_; }
    // The segments before the scan, in file order, as they were read
    // (offsets into original()); edits never renumber them.
    const std::vector<JpegSegment>& segments() const { return segments_; }
    QByteArray payload(std::size_t index) const;

    // A new payload for segment `index` (its marker kept). False, and
    // nothing changed, when it is longer than a segment holds.
    bool replacePayload(std::size_t index, const QByteArray& payload);
    void remove(std::size_t index);
    // A new segment in front of segment `index` (segments().size(): after
    // the last one, just before the scan). False when too long.
    bool insert(std::size_t index, unsigned char marker, const QByteArray& payload);

    bool changed() const { return !replaced_.empty() || !inserted_.empty(); }

    // The edited head. Nothing when the photo's MPF index (left alone by the
    // edits) cannot be corrected for the bytes the head gained or lost: a
    // file written with it would point at the wrong previews.
    std::optional<QByteArray> result() const;

private:
    // Bytes gained (or lost, negative) by the edits before original offset `at`.
    qint64 growthBefore(qsizetype at) const;

    QByteArray head_;
    std::vector<JpegSegment> segments_;
    std::map<std::size_t, QByteArray> replaced_;              // whole new segment, empty = removed
    std::map<std::size_t, std::vector<QByteArray>> inserted_; // whole segments, in front of index
};

} // namespace plat
