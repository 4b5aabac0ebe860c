#pragma once
// Photoshop's image resource blocks, which carry a JPEG's IPTC block: APP13
// segments opening with "Photoshop 3.0\0", then resources one after another
// (a signature such as "8BIM", a number, a Pascal name padded to an even
// length, a four-byte size, the data padded to an even length). A block too
// large for one segment goes on in the next APP13 segment, a resource
// straddling the two; joined, the segments give one stream of resources.
#include "platform/jpeg_head_edit.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace meta::internal {

inline constexpr std::uint16_t kIrbIptc = 0x0404;
inline constexpr std::uint16_t kIrbIptcDigest = 0x0425; // MD5 of the IPTC resource's data

struct IrbResource {
    QByteArray signature; // "8BIM", "PHUT", ...
    std::uint16_t id = 0;
    qsizetype start = 0;     // offset of its signature in the stream
    qsizetype dataStart = 0; // offset of its data (after the size field)
    qsizetype dataSize = 0;
    qsizetype end = 0;       // just after its data and padding

    bool is(std::uint16_t resource) const { return id == resource && signature == "8BIM"; }
};

// The resources of a stream, in order. Reading stops at the first bytes that
// are no resource (or one cut short); *parsedEnd tells where, and whatever
// follows is no business of ours.
std::vector<IrbResource> parseIrb(const QByteArray& stream, qsizetype* parsedEnd);

// A whole "8BIM" resource with an empty name.
QByteArray irbResource(std::uint16_t id, const QByteArray& data);

// The stream with resource r's data replaced (its signature, number and name
// kept).
QByteArray withResourceData(const QByteArray& stream, const IrbResource& r, const QByteArray& data);

// A JPEG head's Photoshop block: its APP13 segments and their joined stream.
struct JpegIrb {
    std::vector<std::size_t> segments; // the editor's indices of those segments, in file order
    QByteArray stream;
};
JpegIrb jpegIrb(const plat::JpegHeadEditor& head);

// Puts `stream` into the head in place of irb's. The segments whose bytes
// come out the same, at the start and at the end, are left alone; the ones
// between are written again, split where a segment is full. A head without a
// Photoshop block gets its new segments after the APP0-APP12 segments that
// lead it (before APP14, the tables and the frame).
void replaceJpegIrb(plat::JpegHeadEditor& head, const JpegIrb& irb, const QByteArray& stream);

} // namespace meta::internal
