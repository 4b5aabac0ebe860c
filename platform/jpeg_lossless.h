#pragma once
// Turning JPEG photos by quarter turns without re-encoding them.
#include "platform/file_kinds.h" // isJpegFile

#include <QByteArray>
#include <QString>

namespace plat {

// Turns the photo as it is shown (its EXIF orientation taken into account) by
// quarterTurnsClockwise quarter turns (negative turns count anticlockwise) and
// writes it back atomically. The orientation is folded into the lossless
// transform, so afterwards the pixels are stored upright and the EXIF
// Orientation tag (where present) reads 1. All other markers (EXIF, IPTC,
// XMP, ICC) are kept as they are.
// Edge blocks that cannot be moved losslessly (widths or heights that are
// not a multiple of the 8 or 16 pixel block size) are trimmed away, so such
// a photo may lose up to 15 pixel rows or columns on one edge; the turn never
// fails for that reason.
// A turn count that is a multiple of four leaves the file alone.
// On failure the file is left byte-identical and error says why.
bool rotateJpegLossless(const QString& path, int quarterTurnsClockwise, QString* error = nullptr);

// The same on JPEG data in memory; the result is returned in out.
bool rotateJpegDataLossless(const QByteArray& jpeg, int quarterTurnsClockwise, QByteArray* out,
                            QString* error = nullptr);

} // namespace plat
