#pragma once
// What a damaged or hostile folder holds under a photo's name, for the tests
// of the readers that take photos whole: damaged JPEGs (cut short, corrupt
// scan data, a frame far larger than its data), photos holding more than one
// picture (a motion photo's video after it), and names that are no photo at
// all (a link to a pipe, a sparse file of many gigabytes, an empty file).
#include <QByteArray>
#include <QSize>
#include <QString>

#include <vector>

namespace testing_support {

// A JPEG of noise, so that its scan data is long (as the photo factory makes it).
QByteArray detailedJpeg(QSize size = QSize(240, 160));

// The JPEG cut off in the middle of its scan data.
QByteArray cutShort(const QByteArray& jpeg);

// The JPEG with a marker and stray bytes in the middle of its scan data,
// where a bit flipped on a card would put them: the decoder warns and
// fills the rest of the picture with grey.
QByteArray withCorruptScan(const QByteArray& jpeg);

// The JPEG whose frame header claims `size`, its scan data unchanged.
QByteArray withClaimedSize(const QByteArray& jpeg, QSize size);

// The JPEG followed by a short MP4 video, as a motion photo stores it.
QByteArray withVideoAfter(const QByteArray& jpeg);

enum class OddPhoto {
    HugeSparse, // a sparse file of 30 GB
    LinkToPipe, // a link to a named pipe beside it (no writer: opening it waits)
    Empty,
    CutShort,
    CorruptScan,
    HugeFrame,  // a frame header of 40000 x 40000 pixels over a small photo's data
};

std::vector<OddPhoto> everyOddPhoto();
const char* oddPhotoName(OddPhoto kind);
// Whether the name holds a JPEG a decoder reads with a warning (a picture
// comes out of it, with grey where the data is missing).
bool decodesDamaged(OddPhoto kind);

// Makes it at `path`; the pipe a link leads to lies in the same folder under
// a hidden name. Fails the running test (and returns false) when it cannot.
[[nodiscard]] bool makeOddPhoto(const QString& path, OddPhoto kind);

} // namespace testing_support
