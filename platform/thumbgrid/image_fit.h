#pragma once
// Size fitting and orientation helpers for thumbnails.
#include <QImage>
#include <QSize>

namespace plat::thumbs {

// The size of `source` scaled to fit inside `box` with its aspect kept; never
// larger than `source` itself. Empty when either size is empty.
QSize fittedSize(QSize source, QSize box);

// Scales `image` down (smoothly) to fit inside `box` and converts it to a
// format that paints fast. Smaller images keep their size.
QImage scaleToFit(const QImage& image, QSize box);

// Turns an image stored with EXIF orientation `orientation` (1-8) upright.
QImage applyOrientation(const QImage& image, int orientation);

// True for the orientations that swap width and height (5-8).
inline bool swapsAxes(int orientation) { return orientation >= 5 && orientation <= 8; }

} // namespace plat::thumbs
