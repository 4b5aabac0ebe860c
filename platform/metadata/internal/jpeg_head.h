#pragma once
// The head of a JPEG file: everything up to and including its first scan's
// SOS segment, where all the metadata Exiv2 reads and writes lives. The rest
// (the picture itself, often 99% of the file) never changes on a metadata
// write, so it need not pass through memory.
#include <QByteArray>
#include <QString>

#include <optional>

namespace meta::internal {

struct JpegHead {
    QByteArray bytes;      // the file's first bytes, up to the end of the SOS segment
    qsizetype sosStart = 0; // where the SOS marker starts in them
};

// The head read from the file; nothing when the file is no JPEG, is cut or
// damaged before its first scan, or has no data after the head.
std::optional<JpegHead> readJpegHead(const QString& path);
// The same from an open file (a descriptor plat::openRegularFile gave), read
// from its start whatever its position.
std::optional<JpegHead> readJpegHead(int fd);

} // namespace meta::internal
