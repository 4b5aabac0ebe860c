#pragma once
// Developing a camera RAW file's sensor data (not its embedded preview).
#include <QImage>
#include <QString>

namespace plat {

// The RAW photo at `path` developed at half its sensor size with automatic and
// camera white balance, 8 bits per channel, as stored (not turned by the
// camera's orientation). Null when LibRaw cannot read or develop it, or its sensor data is cut short. Slow
// (hundreds of milliseconds): call it off the interface thread.
QImage developRawHalfSize(const QString& path);

} // namespace plat
