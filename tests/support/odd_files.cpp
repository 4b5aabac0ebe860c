/*
 * Builds the odd files that readers' tests meet, then runs a read on each one under a hang guard.
 * layoutOf walks a JPEG's marker segments to find its frame header and its first scan. cutShort,
 * withCorruptScan, withGarbageScan and withClaimedSize each damage a copy of the JPEG at those
 * places. makeOddFile picks one of these, or makes a sparse file, a link to a FIFO or an empty
 * file instead. readEachOddFile drives the whole run: for each case it makes the file in a fresh
 * temporary folder, runs the read through returnsWithoutBlocking, calls the check, and compares
 * the folder's entries before and after.
 */
#include "tests/support/odd_files.h"

#include "tests/support/file_checks.h"
#include "tests/support/photo_factory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

namespace {

// The head's segments, walked here without the code under test: where the
// frame header starts (its FF), and where the first scan's data starts (just
// after its SOS segment) and ends (at the last end marker). -1 for each one
// the JPEG lacks.
struct Layout {
    qsizetype frame = -1;
    qsizetype scanStart = -1;
    qsizetype scanEnd = -1;
};

// Starts just after the two-byte start marker and jumps from segment to segment by each big-endian
// length, which counts its own two bytes but not the marker. It stops at the first SOS, at a byte
// that is not FF, or when fewer than four bytes remain.
Layout layoutOf(const QByteArray& jpeg)
{
    Layout layout;
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size() && uchar(jpeg[pos]) == 0xFF) {
        const uchar marker = uchar(jpeg[pos + 1]);
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        const qsizetype length = qsizetype(uchar(jpeg[pos + 2])) << 8 | uchar(jpeg[pos + 3]);
        // Frame headers are C0 to CF except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
        // conditioning), as the JPEG standard numbers them. Only the first one found is kept.
        if (layout.frame < 0 && marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            layout.frame = pos;
        if (marker == 0xDA) {
            // Scan data begins right after the SOS header: an SOS at 600 with length 12 puts it at
            // 614.
            layout.scanStart = pos + 2 + length;
            // The end is the file's last FF D9, found by a byte search rather than by parsing the
            // entropy-coded data.
            layout.scanEnd = jpeg.lastIndexOf(QByteArray("\xFF\xD9", 2));
            // An end marker missing after the scan's start counts as no scan at all.
            if (layout.scanEnd <= layout.scanStart)
                layout.scanStart = layout.scanEnd = -1;
            break;
        }
        pos += 2 + length;
    }
    return layout;
}

// The layout of a JPEG whose scan data is to be cut or damaged; fails the
// running test when it has none.
Layout scanOf(const QByteArray& jpeg)
{
    const Layout layout = layoutOf(jpeg);
    if (layout.scanStart < 0)
        ADD_FAILURE() << "odd files: no scan data to cut or damage";
    return layout;
}

} // namespace

const QList<OddFileCase>& oddFileCases()
{
    // Built once, on the first call. The order here is the enum's order, and everyOddFile follows
    // it.
    static const QList<OddFileCase> cases = {
        {OddFile::HugeSparse, "30 GB sparse file"},
        {OddFile::LinkToPipe, "link to a named pipe"},
        {OddFile::Empty, "empty file"},
        {OddFile::CutShort, "photo cut short"},
        {OddFile::CorruptScan, "stray bytes in the picture data"},
        {OddFile::GarbageScan, "garbage picture data"},
        {OddFile::HugeFrame, "frame claiming 40000x40000"},
    };
    return cases;
}

std::vector<OddFile> everyOddFile()
{
    std::vector<OddFile> kinds;
    for (const OddFileCase& c : oddFileCases())
        kinds.push_back(c.kind);
    return kinds;
}

const char* oddFileName(OddFile kind)
{
    switch (kind) {
    case OddFile::HugeSparse: return "HugeSparse";
    case OddFile::LinkToPipe: return "LinkToPipe";
    case OddFile::Empty: return "Empty";
    case OddFile::CutShort: return "CutShort";
    case OddFile::CorruptScan: return "CorruptScan";
    case OddFile::GarbageScan: return "GarbageScan";
    case OddFile::HugeFrame: return "HugeFrame";
    }
    // Reached only for a value outside the listed enumerators.
    return "?";
}

bool decodesDamaged(OddFile kind)
{
    return kind == OddFile::CutShort || kind == OddFile::CorruptScan || kind == OddFile::GarbageScan;
}

bool keepsItsHead(OddFile kind)
{
    // HugeFrame is the one kind with a whole head that decodesDamaged leaves out.
    return kind == OddFile::CutShort || kind == OddFile::CorruptScan || kind == OddFile::GarbageScan
           || kind == OddFile::HugeFrame;
}

QByteArray jpegWithHead()
{
    PhotoRecipe recipe;
    recipe.size = QSize(96, 64);
    recipe.capture = CaptureRecipe{};
    recipe.gps = meta::GpsPosition{40.4, -3.7};
    recipe.iptc = {{meta::iptc::ObjectName, {QStringLiteral("Boda")}}};
    return photoBytes(recipe);
}

QByteArray detailedJpeg(QSize size)
{
    QImage noise(size, QImage::Format_RGB32);
    // A fixed seed makes the noise, and so the JPEG bytes, the same on every run.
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
    const Layout layout = scanOf(jpeg);
    if (layout.scanStart < 0)
        return {};
    // Keeps the head and the first two fifths of the scan, dropping the end marker too. For a scan
    // from 614 to 10614, that keeps 614 + 4000 = 4614 bytes.
    return jpeg.left(layout.scanStart + (layout.scanEnd - layout.scanStart) * 2 / 5);
}

QByteArray withCorruptScan(const QByteArray& jpeg)
{
    const Layout layout = scanOf(jpeg);
    if (layout.scanStart < 0)
        return {};
    QByteArray out = jpeg;
    // A restart marker where no restarts were announced, then stray bytes.
    const qsizetype at = layout.scanStart + (layout.scanEnd - layout.scanStart) / 2;
    // Replacing 8 bytes with 8 keeps the file's length and every offset after the damage.
    out.replace(at, 8, QByteArray("\xFF\xD3\x12\x34\x56\x78\x9A\xBC", 8));
    return out;
}

QByteArray withGarbageScan(const QByteArray& jpeg)
{
    const Layout layout = scanOf(jpeg);
    if (layout.scanStart < 0)
        return {};
    QByteArray out = jpeg;
    quint32 state = 12345;
    // Overwrites from the scan's start up to the last two bytes. For a file ending in its end
    // marker, that leaves the marker in place.
    for (qsizetype i = layout.scanStart; i < out.size() - 2; ++i) {
        // A linear congruential step from a fixed state, so the garbage is the same on every run.
        state = state * 1103515245u + 12345u;
        out[i] = char(state >> 16);
    }
    return out;
}

QByteArray withClaimedSize(const QByteArray& jpeg, QSize size)
{
    const qsizetype frame = layoutOf(jpeg).frame;
    // Height and width lie at frame+5 to frame+8, so the header needs nine bytes counted from its
    // FF.
    if (frame < 0 || frame + 9 > jpeg.size()) {
        ADD_FAILURE() << "odd files: no frame header";
        return {};
    }
    QByteArray out = jpeg;
    // FF Cx, length (2), precision (1), height (2), width (2).
    out[frame + 5] = char(size.height() >> 8);
    // The fields are big-endian and 16-bit: 40000 fits, while a size above 65535 would lose its
    // high bits.
    out[frame + 6] = char(size.height() & 0xFF);
    out[frame + 7] = char(size.width() >> 8);
    out[frame + 8] = char(size.width() & 0xFF);
    return out;
}

QByteArray withVideoAfter(const QByteArray& jpeg)
{
    // Adds 12 header bytes and 3000 filler bytes, 3012 in all, after the end marker.
    return jpeg + QByteArray("\0\0\0\x18" "ftypmp42", 12) + QByteArray(3000, '\x42');
}

bool makeOddFile(const QString& path, OddFile kind, const QByteArray& good)
{
    const QByteArray name = QFile::encodeName(path);
    // A given JPEG takes precedence. Otherwise HugeFrame uses a 64 x 48 noise picture and the
    // other kinds use 240 x 160. The value is built before the switch, so kinds that never use it
    // still encode one.
    const QByteArray source = !good.isEmpty()               ? good
                              : kind == OddFile::HugeFrame ? detailedJpeg(QSize(64, 48))
                                                           : detailedJpeg();
    switch (kind) {
    case OddFile::HugeSparse: {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // 30LL << 30 is 32212254720 bytes. ftruncate extends the file without writing any data, so
        // nothing is stored where the filesystem supports holes.
        const bool made = fd >= 0 && ::ftruncate(fd, off_t(30LL << 30)) == 0;
        // Only a descriptor that opened gets closed; made stays false if either step failed.
        if (fd >= 0)
            ::close(fd);
        EXPECT_TRUE(made) << "odd files: no sparse file " << path.toStdString();
        return made;
    }
    case OddFile::LinkToPipe: {
        const QFileInfo info(path);
        // For /d/x.jpg the pipe is /d/.x.jpg.pipe. The link holds the bare name, so it resolves to
        // the pipe beside it.
        const QString pipe = QStringLiteral(".") + info.fileName() + QStringLiteral(".pipe");
        // The link is attempted only once mkfifo has succeeded, and mkfifo fails if the pipe's
        // name is already taken.
        const bool made = ::mkfifo(QFile::encodeName(info.path() + QLatin1Char('/') + pipe).constData(), 0644) == 0
                          && ::symlink(QFile::encodeName(pipe).constData(), name.constData()) == 0;
        EXPECT_TRUE(made) << "odd files: no pipe or link " << path.toStdString();
        return made;
    }
    case OddFile::Empty:
        return writeBytes(path, QByteArray());
    case OddFile::CutShort:
        return writeBytes(path, cutShort(source));
    case OddFile::CorruptScan:
        return writeBytes(path, withCorruptScan(source));
    case OddFile::GarbageScan:
        return writeBytes(path, withGarbageScan(source));
    case OddFile::HugeFrame:
        return writeBytes(path, withClaimedSize(source, QSize(40000, 40000)));
    }
    // Reached only for a value outside the listed enumerators.
    return false;
}

bool returnsWithoutBlocking(const std::function<void()>& read, const QString& folder)
{
    // The packaged task lets the future carry both the read's completion and any exception it
    // throws.
    std::packaged_task<void()> task(read);
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    // returned records only this first 30-second wait. A read that the loop below later frees
    // still reports false.
    bool returned = done.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // Still waiting on a pipe: a writer that opens and closes it lets the reader go.
    while (!returned) {
        // QDir needs System to list a FIFO and Hidden to list the dot-prefixed pipe name.
        for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::System | QDir::Hidden | QDir::Files)) {
            struct stat st {};
            const QByteArray name = QFile::encodeName(entry.absoluteFilePath());
            // lstat looks at the link itself rather than its target, so only the FIFO matches.
            if (::lstat(name.constData(), &st) == 0 && S_ISFIFO(st.st_mode)) {
                // With O_NONBLOCK the open fails at once when no reader is waiting, so the guard
                // never blocks itself. When a reader is blocked in open, this open succeeds, and
                // closing it gives the reader end of file.
                const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        }
        // Retries every second until the read has returned.
        if (done.wait_for(std::chrono::seconds(1)) == std::future_status::ready)
            break;
    }
    // Joined before get, so the thread never outlives the lambda or the path it reads.
    runner.join();
    done.get(); // a throw from the read fails the test here
    return returned;
}

void readEachOddFile(const QStringList& names, const QByteArray& good, const std::function<void(const QString&)>& read,
                     const std::function<void(OddFile)>& check)
{
    for (const OddFileCase& c : oddFileCases()) {
        // The damaged JPEGs are made only as x.jpg. The other kinds are made under each of the
        // names.
        for (const QString& name : keepsItsHead(c.kind) ? QStringList{QStringLiteral("x.jpg")} : names) {
            SCOPED_TRACE(std::string(c.what) + " as " + name.toStdString());
            // Each pass gets a fresh folder, which is removed at the end of the pass.
            QTemporaryDir dir;
            const QString path = dir.filePath(name);
            // An ASSERT failing here returns from readEachOddFile, so the remaining cases are not
            // run.
            ASSERT_TRUE(makeOddFile(path, c.kind, good));
            const QStringList before = folderEntries(dir.path());
            ASSERT_TRUE(returnsWithoutBlocking([&] { read(path); }, dir.path()));
            check(c.kind);
            // The read must neither add nor remove any entry that folderEntries lists.
            EXPECT_EQ(folderEntries(dir.path()), before);
        }
    }
}

} // namespace testing_support
