#pragma once
// The Multi-Picture index (APP2 "MPF") cameras write into a JPEG: a list of
// the pictures the file holds (the photo first, then previews appended after
// its end), each with its size and its offset from the index's TIFF header.
#include <QByteArray>

#include <vector>

namespace plat {

// Where an index entry after the first points in the data, and the size it gives.
struct MpfPlace {
    qsizetype start;
    qsizetype size;
};

struct MpfPictures {
    bool hasIndex = false; // the first picture carries an MPF index
    // Every entry after the first points at a JPEG inside the data, after
    // the end of the first picture, and no two of them overlap.
    bool whole = false;
    std::vector<QByteArray> following; // those JPEGs, in index order (only when whole)
    // Where the last picture the index lists ends in the data (at most its
    // end, for a picture cut short); 0 when it lists none that starts inside.
    qsizetype listedEnd = 0;
    // Every entry after the first that points inside the data, whether the
    // index is whole or not, in index order.
    std::vector<MpfPlace> listed;
};

// The pictures the index of `file` lists after the first.
MpfPictures mpfFollowingPictures(const QByteArray& file);

// `first` (a JPEG whose MPF index lists following.size() + 1 pictures) with
// `following` appended, its index rewritten in place to point at each of
// them: the first picture's size, then every other's size and offset. Empty
// when the index does not list that many pictures or cannot be read.
QByteArray withMpfPictures(const QByteArray& first, const std::vector<QByteArray>& following);

// Corrects, in place, the MPF index of `jpeg` (a photo's head or whole file)
// after its head changed size: the first picture's size grows by
// `firstPictureGrowth`, every other picture's offset by `offsetShift`
// (offsets count from the index's own header). False when a value would not
// fit; an index that cannot be read is left as it is.
bool shiftMpfIndex(QByteArray& jpeg, qint64 firstPictureGrowth, qint64 offsetShift);

// The JPEG without its MPF index segment (for a file whose other pictures
// are not carried along).
QByteArray withoutMpfIndex(const QByteArray& jpeg);

} // namespace plat
