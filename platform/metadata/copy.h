#pragma once
// Carrying a photo's metadata onto a freshly encoded picture (a resized
// export, a watermarked copy, a turned TIFF) while it is still in memory,
// before it is written anywhere.
#include "platform/metadata/resolution.h"
#include "platform/metadata/result.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

namespace meta {

struct CopyOptions {
    // The new pixels are upright: EXIF Orientation and XMP tiff:Orientation
    // become 1 where the source has them.
    bool resetOrientation = false;
    // PixelXDimension and PixelYDimension become this size (where the result
    // carries EXIF).
    std::optional<QSize> pixelSize;
    // XResolution, YResolution and ResolutionUnit become these (an EXIF
    // block is made if the source has none), and the JFIF density too. JPEG
    // only: TIFF and PNG take theirs from the encoder (QImage dots per metre).
    std::optional<Resolution> resolution;
};

// Puts the EXIF, IPTC and XMP of the file at sourcePath, and its ICC colour
// profile, into `encoded` (JPEG, TIFF or PNG data), replacing whatever
// metadata the encoder wrote there (an ICC profile of the encoder's own stays
// when the source has none). A PNG keeps the profile its encoder wrote (Qt
// writes the QImage's colour space, which QImageReader took from the source).
// Not carried: the EXIF thumbnail (it shows the old pixels), the source's
// layout tags (strips, tiles, sample format), MPF pictures and any data after
// the source's image. `encoded` is changed only on success; a source without
// any metadata (and no resolution asked for) leaves it as it is.
// Missing: no source file. Damaged: the source's metadata cannot be read.
// UnsupportedFormat: the source is no picture Exiv2 knows, `encoded` is not
// JPEG, TIFF or PNG while there is metadata to carry, or a resolution is asked
// for a TIFF or PNG. BadValue: a bad option.
WriteResult copyMetadata(const QString& sourcePath, QByteArray& encoded, const CopyOptions& options = {});

} // namespace meta
