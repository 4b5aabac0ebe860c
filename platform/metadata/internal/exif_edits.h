#pragma once
// Changes several engine calls make to EXIF data in memory.
#include "platform/metadata/resolution.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <exiv2/exiv2.hpp>

namespace meta::internal {

// Why TIFF and PNG files do not take a resolution from us: theirs is part of
// the picture (TIFF layout tags Exiv2 leaves alone, the PNG pHYs chunk).
extern const QString kResolutionKeptByEncoder; // %1: the file

bool validResolution(const Resolution& resolution);
// A resolution value as EXIF stores it (whole numbers over 1, else thousandths).
Exiv2::URational rationalOf(double value);
void applyResolution(Exiv2::ExifData& exif, const Resolution& resolution);
void applyPixelSize(Exiv2::ExifData& exif, QSize size);

// Sets the density of a JPEG's JFIF header (if it has one) to the resolution,
// in place. False when there is none or the values do not fit it.
bool patchJfifDensity(QByteArray& jpeg, const Resolution& resolution);

} // namespace meta::internal
