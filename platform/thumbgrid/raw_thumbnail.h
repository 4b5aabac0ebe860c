#pragma once
// Camera RAW thumbnails from the preview the camera embedded in the file.
#include <QImage>
#include <QSize>
#include <QString>

namespace plat::thumbs {

// The embedded preview of the RAW file at `path`, fitted into `box` and turned
// upright by the RAW's orientation. Never decodes the sensor data. Null when
// the file is not a RAW LibRaw knows or carries no usable preview.
QImage decodeRawPreview(const QString& path, QSize box);

// The EXIF orientation (1-8) that LibRaw's `flip` code stands for.
int orientationFromLibRawFlip(int flip);

} // namespace plat::thumbs
