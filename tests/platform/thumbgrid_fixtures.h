#pragma once
// Small image files made on the spot for the thumbnail grid tests.
#include "tests/support/raw_factory.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

namespace thumbgrid_test {

// An EXIF APP1 segment carrying only an orientation tag.
QByteArray exifOrientationSegment(int orientation, bool bigEndian = false);

// JPEG bytes of `image`; with orientation > 0 an EXIF block follows SOI.
QByteArray jpegBytes(const QImage& image, int orientation = 0, bool bigEndian = false);

// A w x h picture whose left half is `left` and right half `right`.
QImage halves(int w, int h, QColor left, QColor right);

bool writeFile(const QString& path, const QByteArray& bytes);

// A minimal PSD whose image resources hold `thumbnail` as resource 1036
// (none when null); the pixel data itself is left out.
QByteArray psdWithThumbnail(const QImage& thumbnail, int width, int height);

// A minimal DNG: a 256x256 raw of zeros (black) plus `preview` as its
// embedded JPEG preview, with the given EXIF orientation.
using testing_support::dngWithPreview;

// True when two colours differ by at most `tolerance` per channel (JPEG is lossy).
bool near(QColor a, QColor b, int tolerance = 40);

} // namespace thumbgrid_test
