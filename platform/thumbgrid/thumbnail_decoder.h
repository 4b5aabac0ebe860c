#pragma once
// Thumbnail decoding shared by the grid, its tests and the benchmark.
#include <QImage>
#include <QSize>
#include <QString>

namespace plat {

// Decodes a thumbnail of the image file at `path` that fits inside `box`
// (aspect kept, never enlarged), turned upright by its orientation tag.
// JPEG decodes at the smallest DCT scale that still covers the box; camera
// RAW files give their embedded preview (never a full RAW decode); PSD files
// give their embedded thumbnail, else their merged image. Returns a null image when the file
// cannot be read, or when its decode would pass the limits stated in
// decode_budget.h (the memory of all decodes together is bounded there too).
// Safe to call from any thread.
QImage loadThumbnail(const QString& path, QSize box);

} // namespace plat
