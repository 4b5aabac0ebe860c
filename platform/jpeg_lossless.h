#pragma once
// Turning JPEG photos by quarter turns, keeping every pixel: without encoding
// them again wherever their size allows it.
#include "platform/file_kinds.h" // isJpegFile

#include <QByteArray>
#include <QString>

namespace plat {

// Turns the photo as it is shown (its EXIF orientation taken into account) by
// quarterTurnsClockwise quarter turns (negative turns count anticlockwise) and
// writes it back atomically. The orientation is folded into the turn, so
// afterwards the pixels are stored upright and the EXIF Orientation tag (where
// present) reads 1. All other metadata (EXIF, IPTC, XMP, ICC, maker notes) is
// kept as it is, edited in place where it describes the picture: the EXIF
// size (PixelX/YDimension, ImageWidth/ImageLength) follows the new one and
// the EXIF thumbnail is turned too. Preview pictures an MPF index lists after
// the photo (as Nikon and Sony write them) are turned the same way and the
// index points at them; previews that cannot be turned go, with the index.
// The turn is lossless when the edges it moves are made of whole blocks (a
// width or height, as the turn needs it, that is a multiple of the 8 or 16
// pixel block size). Otherwise, rather than trim those edges away, the photo
// is decoded, turned and encoded again at its own quality (read from its
// quantisation tables), colour sampling and coding (baseline or progressive),
// with the same metadata; its size is then exactly the old one turned.
// A turn count that is a multiple of four leaves the file alone.
// On failure the file is left byte-identical and error says why.
bool rotateJpegLossless(const QString& path, int quarterTurnsClockwise, QString* error = nullptr);

// The same on JPEG data in memory; the result is returned in out.
bool rotateJpegDataLossless(const QByteArray& jpeg, int quarterTurnsClockwise, QByteArray* out,
                            QString* error = nullptr);

} // namespace plat
