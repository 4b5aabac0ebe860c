#pragma once
// The GPS data of a JPEG's EXIF block, written as bytes. Exiv2 would rebuild
// the whole block from what it understood of it, and so move or drop what it
// did not: maker notes whose offsets then point at the wrong bytes,
// IFD0 tags it thinks belong elsewhere, values it cannot parse. Here only the
// GPS IFD and IFD0's link to it change; every other byte of the block keeps
// its value at its offset.
#include "platform/metadata/gps.h"

#include <QByteArray>
#include <QSize>

namespace meta::internal {

enum class BlockEdit { Changed, Unchanged, Damaged };

// `tiff`: the EXIF block from its TIFF header on (an APP1 payload after
// "Exif\0\0"). A new GPS IFD holding the version 2.2.0.0, the references and
// the coordinates takes the place of any old one, after everything the block
// uses (over the old one where it ended the block); the old one's bytes
// become zeros. IFD0 gets its GPSInfo entry in a copy of itself when it had
// none. Damaged, and nothing changed, when the block cannot be walked whole.
BlockEdit putGps(QByteArray& tiff, const Dms& latitude, const Dms& longitude);

// IFD0's GPSInfo entry taken out where it lies and the GPS IFD and its
// values zeroed. Unchanged when IFD0 links no GPS data.
BlockEdit removeGps(QByteArray& tiff);

// Print density for a new EXIF block.
struct Density {
    quint32 x = 72;
    quint32 y = 72;
    quint16 unit = 2; // EXIF ResolutionUnit: 2 inch, 3 centimetre
};

// A new EXIF block (from its TIFF header on) for a JPEG that has none: the
// tags EXIF requires of a JPEG (resolution, YCbCrPositioning, ExifVersion,
// ComponentsConfiguration, FlashpixVersion, ColorSpace, the pixel size) and
// the GPS IFD, in Motorola byte order.
QByteArray newExifBlock(QSize frame, const Density& density, const Dms& latitude, const Dms& longitude);

} // namespace meta::internal
