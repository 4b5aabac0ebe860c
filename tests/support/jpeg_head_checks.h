#pragma once
// What a photo rewritten with a new picture (turned, watermarked) must keep
// of the file it replaced: every metadata segment with its bytes, and in the
// EXIF block every byte but those that describe the picture.
#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace testing_support {

// The APPn and comment segments of a JPEG's head, in file order: each one's
// marker and data.
QList<std::pair<int, QByteArray>> metadataSegments(const QByteArray& jpeg);

// Where the EXIF block of `after` differs from that of `before` outside what
// describes the picture: IFD0's Orientation, ImageWidth and ImageLength
// values, the Exif IFD's PixelXDimension and PixelYDimension values, IFD0's
// link to IFD1, IFD1 with its values and its thumbnail, and what the block
// grew by after its old end. A text naming the first such difference (or a
// block found in one file only); empty when there is none.
QString exifChangesBeyondPicture(const QByteArray& before, const QByteArray& after);

// The EXIF thumbnail IFD1 links to (empty: none).
QByteArray exifThumbnail(const QByteArray& jpeg);

} // namespace testing_support
