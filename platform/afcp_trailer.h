#pragma once
// The AFCP trailer (AXS File Concatenation Protocol) that some picture
// libraries (FotoStation among them) append to a photo: a directory of IPTC
// data, thumbnails and previews at the end of the file, located by absolute
// file offsets. When the part of the file before it grows or shrinks, those
// offsets must follow, or readers no longer find what it holds.
#include <QByteArray>

#include <optional>

namespace plat {

struct MovedTrailer {
    qint64 start = 0; // where the trailer starts in the file as it is
    QByteArray bytes; // from there to the file's end (trailers after it included), its offsets moved
};

// The trailer of the file open as `fd` (`size` bytes long), with every
// offset it holds moved by `by` bytes. It ends the file, or other programs'
// trailers follow it (a Samsung or Photo Mechanic trailer after
// FotoStation's): then its end record is searched for back from the file's
// end, and taken only where its start pointer leads to its header and every
// part its directory lists lies inside it. Nothing when no such trailer is
// found within the last 64 MB, when its start pointer does not point at its
// header (the trailer is damaged: it stays as it is), when it starts before
// `after` (it is no trailer of this file's end), or when a moved offset
// would not fit.
std::optional<MovedTrailer> afcpTrailerMovedBy(int fd, qint64 size, qint64 after, qint64 by);

} // namespace plat
