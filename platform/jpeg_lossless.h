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
// index points at them; previews that cannot be turned go, with the index,
// as do those of an index listing pictures that overlap one another or the
// photo (it could list one preview thousands of times).
// The turn is lossless when the edges it moves are made of whole blocks (a
// width or height, as the turn needs it, that is a multiple of the 8 or 16
// pixel block size). Otherwise, rather than trim those edges away, the photo
// is decoded, turned and encoded again at its own quality (read from its
// quantisation tables), colour sampling and coding (baseline or progressive),
// with the same metadata; its size is then exactly the old one turned.
// A turn count that is a multiple of four leaves the file alone.
// A photo carrying data a turn could not keep (see JpegUnkeptData) is not
// turned, nor is one whose frame declares more than kMaxJpegPixels
// (platform/jpeg_codec.h): that is found from its header, before any memory
// is taken for it. The memory a turn takes is held within the decode budget
// (platform/thumbgrid/decode_budget.h) beside the thumbnail decoders. On
// failure the file is left byte-identical, error says why (for the log) and
// failure (when given) what kind of reason that is. The photo is held
// against the program's other writers (platform/file_write_lock.h) from its
// read until the turned photo is in place.
enum class JpegUnkeptData {
    None,
    // Bytes that neither the photo (up to its end marker) nor a picture the
    // MPF index lists (a JPEG, up to its own end marker) covers, other than
    // padding: a motion photo's video, before, between or after the
    // previews, or inside a listed size that runs past a preview's end; a
    // maker's trailer. A turn would drop them.
    OutsidePictures,
    // An XMP directory of the file's parts by size ("Container:Directory"):
    // the turned photo's new size would make it wrong.
    PartsListedBySize,
};

enum class JpegTurnFailure {
    None,
    Unreadable,        // missing, no regular file (a pipe, a device), too large to read, or unreadable
    NotJpeg,           // its content is no JPEG
    TooLarge,          // its frame declares more pixels than a whole-picture decode accepts
    OutsidePictures,   // JpegUnkeptData::OutsidePictures
    PartsListedBySize, // JpegUnkeptData::PartsListedBySize
    CmykOddSize,       // CMYK whose size no lossless turn keeps whole: encoding it again would lose its inks
    Damaged,           // libjpeg-turbo refused its data
    DiskFull,          // the turned photo could not be written: its disk has no room left
    NotSaved,          // the turned photo could not be written for another reason
    ChangedMeanwhile,  // another program saved the photo while it was being turned: its version stays
};

bool rotateJpegLossless(const QString& path, int quarterTurnsClockwise, QString* error = nullptr,
                        JpegTurnFailure* failure = nullptr);

// The same on JPEG data in memory; the result is returned in out.
bool rotateJpegDataLossless(const QByteArray& jpeg, int quarterTurnsClockwise, QByteArray* out,
                            QString* error = nullptr, JpegTurnFailure* failure = nullptr);

// What data of the JPEG a turn could not keep.
JpegUnkeptData jpegDataATurnCannotKeep(const QByteArray& jpeg);

} // namespace plat
