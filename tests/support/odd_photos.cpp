/*
 * Makes the six OddPhoto kinds and the damaged JPEGs behind them. scanDataOf locates the first
 * scan's entropy-coded data by a byte search, and cutShort and withCorruptScan damage copies of
 * the JPEG there. withClaimedSize rewrites a frame header's size. makeOddPhoto writes the chosen
 * kind at a path, building each damaged kind from a fresh noise JPEG.
 */
#include "tests/support/odd_photos.h"

#include "tests/support/file_checks.h"
#include "tests/support/photo_factory.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {
namespace {

// Where the entropy-coded data of the first scan starts and ends (before the end marker).
struct ScanData {
    qsizetype start = -1;
    qsizetype end = -1;
};

ScanData scanDataOf(const QByteArray& jpeg)
{
    ScanData scan;
    // Takes the first FF DA anywhere in the bytes as the SOS, without walking the segments before
    // it.
    const qsizetype sos = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    if (sos < 0 || sos + 4 > jpeg.size())
        return scan;
    const int length = (quint8(jpeg[sos + 2]) << 8) | quint8(jpeg[sos + 3]);
    // The SOS length counts its own two bytes: an SOS at 600 with length 12 starts its data at
    // 614.
    scan.start = sos + 2 + length;
    scan.end = jpeg.lastIndexOf(QByteArray("\xFF\xD9", 2));
    // If there is no end marker after that start, both fields go back to -1.
    if (scan.end <= scan.start)
        scan = {};
    return scan;
}

} // namespace

QByteArray detailedJpeg(QSize size)
{
    QImage noise(size, QImage::Format_RGB32);
    // A fixed seed gives the same noise, and so the same JPEG bytes, on every run.
    QRandomGenerator random(20240517);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            noise.setPixel(x, y, random.generate() | 0xFF000000u);
    PhotoRecipe recipe;
    recipe.pixels = noise;
    return photoBytes(recipe);
}

QByteArray cutShort(const QByteArray& jpeg)
{
    const ScanData scan = scanDataOf(jpeg);
    if (scan.start < 0) {
        ADD_FAILURE() << "odd photos: no scan data to cut";
        return {};
    }
    // Keeps the head and two fifths of the scan: for a scan from 614 to 10614, that is 4614 bytes,
    // with no end marker.
    return jpeg.left(scan.start + (scan.end - scan.start) * 2 / 5);
}

QByteArray withCorruptScan(const QByteArray& jpeg)
{
    const ScanData scan = scanDataOf(jpeg);
    if (scan.start < 0) {
        ADD_FAILURE() << "odd photos: no scan data to damage";
        return {};
    }
    QByteArray out = jpeg;
    // A restart marker where no restarts were announced, then stray bytes.
    const qsizetype at = scan.start + (scan.end - scan.start) / 2;
    // The replacement is the same length as what it replaces, so the file's size and later offsets
    // stay unchanged.
    out.replace(at, 8, QByteArray("\xFF\xD3\x12\x34\x56\x78\x9A\xBC", 8));
    return out;
}

QByteArray withClaimedSize(const QByteArray& jpeg, QSize size)
{
    QByteArray out = jpeg;
    // Searches for FF C0, then FF C1, then FF C2, and patches the first hit of the first of these
    // found. The height and width are big-endian and 16-bit.
    for (const char kind : {'\xC0', '\xC1', '\xC2'}) {
        const qsizetype sof = out.indexOf(QByteArray("\xFF", 1) + kind);
        if (sof < 0)
            continue;
        // FF Cx, length (2), precision (1), height (2), width (2).
        out[sof + 5] = char(size.height() >> 8);
        out[sof + 6] = char(size.height() & 0xFF);
        out[sof + 7] = char(size.width() >> 8);
        out[sof + 8] = char(size.width() & 0xFF);
        return out;
    }
    ADD_FAILURE() << "odd photos: no frame header";
    return {};
}

QByteArray withVideoAfter(const QByteArray& jpeg)
{
    // Appends 3012 bytes after the end marker: a 12-byte header, then 3000 filler bytes.
    return jpeg + QByteArray("\0\0\0\x18" "ftypmp42", 12) + QByteArray(3000, '\x42');
}

std::vector<OddPhoto> everyOddPhoto()
{
    // Listed in the enum's order.
    return {OddPhoto::HugeSparse, OddPhoto::LinkToPipe, OddPhoto::Empty,
            OddPhoto::CutShort,   OddPhoto::CorruptScan, OddPhoto::HugeFrame};
}

const char* oddPhotoName(OddPhoto kind)
{
    switch (kind) {
    case OddPhoto::HugeSparse: return "HugeSparse";
    case OddPhoto::LinkToPipe: return "LinkToPipe";
    case OddPhoto::Empty: return "Empty";
    case OddPhoto::CutShort: return "CutShort";
    case OddPhoto::CorruptScan: return "CorruptScan";
    case OddPhoto::HugeFrame: return "HugeFrame";
    }
    return "?";
}

bool decodesDamaged(OddPhoto kind)
{
    // HugeFrame is left out: its head and scan data are whole, and only the claimed size is wrong.
    return kind == OddPhoto::CutShort || kind == OddPhoto::CorruptScan;
}

bool makeOddPhoto(const QString& path, OddPhoto kind)
{
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case OddPhoto::HugeSparse: {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // 30LL << 30 is 32212254720 bytes, reached by ftruncate without writing any data.
        const bool ok = fd >= 0 && ::ftruncate(fd, off_t(30LL << 30)) == 0;
        if (fd >= 0)
            ::close(fd);
        EXPECT_TRUE(ok) << "odd photos: no sparse file";
        return ok;
    }
    case OddPhoto::LinkToPipe: {
        const QFileInfo info(path);
        // For /d/x.jpg the pipe is /d/.x.jpg.pipe. The link gets only the bare name, so it
        // resolves beside itself.
        const QString pipe = info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".pipe");
        // The link is attempted only once the pipe has been made.
        const bool ok = ::mkfifo(QFile::encodeName(pipe).constData(), 0644) == 0
                        && ::symlink(QFile::encodeName(QStringLiteral(".") + info.fileName() + QStringLiteral(".pipe"))
                                         .constData(),
                                     name.constData())
                               == 0;
        EXPECT_TRUE(ok) << "odd photos: no pipe or link";
        return ok;
    }
    case OddPhoto::Empty:
        return writeBytes(path, QByteArray());
    case OddPhoto::CutShort:
        return writeBytes(path, cutShort(detailedJpeg()));
    case OddPhoto::CorruptScan:
        return writeBytes(path, withCorruptScan(detailedJpeg()));
    case OddPhoto::HugeFrame:
        // A 64 x 48 picture whose header claims 40000 x 40000.
        return writeBytes(path, withClaimedSize(detailedJpeg(QSize(64, 48)), QSize(40000, 40000)));
    }
    return false;
}

} // namespace testing_support
