#pragma once
// What a damaged or hostile folder holds under a photo's name, for the tests
// of every reader: names that are no photo at all (a sparse file of many
// gigabytes, a link to a named pipe, an empty file), damaged JPEGs (cut
// short, a few stray bytes in the scan data, scan data that is all garbage,
// a frame far larger than its data), and a photo holding more than one
// picture (a motion photo's video after it). Plus a guard that fails a test
// whose read blocks instead of hanging it.
#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace testing_support {

enum class OddFile {
    HugeSparse,  // a sparse file of 30 GB, all holes
    LinkToPipe,  // a link to a named pipe beside it (no writer ever comes: opening it waits)
    Empty,       // made by another program that has not written it yet
    CutShort,    // a good JPEG cut off in the middle of its scan data
    CorruptScan, // a good JPEG with a marker and stray bytes in the middle of its scan data
    GarbageScan, // a good JPEG whose scan data is garbage from its start, markers among it
    HugeFrame,   // a good JPEG whose frame header claims 40000 x 40000 pixels
};

struct OddFileCase {
    OddFile kind;
    const char* what; // a few words for a test's trace
};

// Every kind above, in that order.
const QList<OddFileCase>& oddFileCases();
std::vector<OddFile> everyOddFile();
// The kind's name as written above, for the names of parameterised tests.
const char* oddFileName(OddFile kind);

// Whether the name holds a damaged JPEG that the decoders still read, with a
// warning or an error partway: a picture comes out of it, grey where its data
// is missing or could not be read.
bool decodesDamaged(OddFile kind);
// Whether the name holds a JPEG whose head is whole (the damage lies after
// it, or in the frame's size only): its metadata can be read.
bool keepsItsHead(OddFile kind);

// A small JPEG (96 x 64) whose head holds what a camera and the user write:
// capture data (model "OV-1 Mark II"), a position (40.4, -3.7) and a title
// ("Boda"), so that a test sees what a reader makes of a damaged photo's head.
QByteArray jpegWithHead();

// A JPEG of noise, so that its scan data is long (as the photo factory makes it).
QByteArray detailedJpeg(QSize size = QSize(240, 160));

// The JPEG cut off in the middle of its scan data.
QByteArray cutShort(const QByteArray& jpeg);

// The JPEG with a marker and stray bytes in the middle of its scan data,
// where a bit flipped on a card would put them: the decoder warns and
// fills the rest of the picture with grey.
QByteArray withCorruptScan(const QByteArray& jpeg);

// The JPEG whose scan data is a fixed pseudo-random run up to its end
// marker: a decoder meets markers it cannot take in the middle of it.
QByteArray withGarbageScan(const QByteArray& jpeg);

// The JPEG whose frame header claims `size`, its scan data unchanged.
QByteArray withClaimedSize(const QByteArray& jpeg, QSize size);

// The JPEG followed by a short MP4 video, as a motion photo stores it.
QByteArray withVideoAfter(const QByteArray& jpeg);

// Makes `kind` at `path`. The damaged kinds damage `good` (a JPEG whose head
// a test reads, say); without one, a detailed JPEG of 240 x 160 (64 x 48 under
// the huge frame). The pipe a link leads to lies in the same folder under a
// hidden name. Fails the running test (and returns false) when it cannot.
[[nodiscard]] bool makeOddFile(const QString& path, OddFile kind, const QByteArray& good = {});

// Runs `read` on a thread of its own and reports whether it returned. A read
// still blocked after a long while (on a pipe under `folder`) is let go by
// opening that folder's pipes for writing, and false is returned; the test
// then fails instead of hanging.
[[nodiscard]] bool returnsWithoutBlocking(const std::function<void()>& read, const QString& folder);

// Each odd file in a folder of its own: under every one of `names` for the
// kinds that are no photo at all (a reader may go by the name), as "x.jpg"
// for the damaged JPEGs (made from `good`). `read` runs on its path under the
// hang guard above, then `check` looks at what it read; the folder must hold
// afterwards what it held before. Fails the running test on a fault.
void readEachOddFile(const QStringList& names, const QByteArray& good, const std::function<void(const QString&)>& read,
                     const std::function<void(OddFile)>& check);

} // namespace testing_support
