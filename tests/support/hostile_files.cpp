#include "tests/support/hostile_files.h"

#include "tests/support/file_checks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

namespace {

// Where the first scan's data starts (just after its SOS segment); -1 when none.
qsizetype scanDataStart(const QByteArray& jpeg)
{
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size() && uchar(jpeg[pos]) == 0xFF) {
        const uchar marker = uchar(jpeg[pos + 1]);
        const qsizetype length = qsizetype(uchar(jpeg[pos + 2])) << 8 | uchar(jpeg[pos + 3]);
        if (marker == 0xDA)
            return pos + 2 + length;
        pos += 2 + length;
    }
    return -1;
}

} // namespace

const QList<OddFileCase>& oddFileCases()
{
    static const QList<OddFileCase> cases = {
        {OddFile::HugeSparse, "30 GB sparse file"},   {OddFile::PipeLink, "link to a named pipe"},
        {OddFile::Empty, "empty file"},               {OddFile::Truncated, "photo cut in half"},
        {OddFile::CorruptScan, "garbage picture data"}, {OddFile::HugeFrame, "frame claiming 40000x40000"},
    };
    return cases;
}

QByteArray jpegClaimingSize(const QByteArray& jpeg, quint16 width, quint16 height)
{
    QByteArray out = jpeg;
    qsizetype pos = 2;
    while (pos + 9 <= out.size() && uchar(out[pos]) == 0xFF) {
        const uchar marker = uchar(out[pos + 1]);
        const qsizetype length = qsizetype(uchar(out[pos + 2])) << 8 | uchar(out[pos + 3]);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            out[pos + 5] = char(height >> 8);
            out[pos + 6] = char(height & 0xFF);
            out[pos + 7] = char(width >> 8);
            out[pos + 8] = char(width & 0xFF);
            return out;
        }
        pos += 2 + length;
    }
    ADD_FAILURE() << "no frame header";
    return out;
}

bool makeOddFile(const QString& path, OddFile kind, const QByteArray& good)
{
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case OddFile::HugeSparse: {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const bool made = fd >= 0 && ::ftruncate(fd, off_t(30LL << 30)) == 0;
        if (fd >= 0)
            ::close(fd);
        EXPECT_TRUE(made) << "sparse file " << path.toStdString();
        return made;
    }
    case OddFile::PipeLink: {
        const QFileInfo info(path);
        const QByteArray pipe = QFile::encodeName(info.path() + QStringLiteral("/.pipe-") + info.fileName());
        const bool made = ::mkfifo(pipe.constData(), 0644) == 0 && ::symlink(pipe.constData(), name.constData()) == 0;
        EXPECT_TRUE(made) << "pipe link " << path.toStdString();
        return made;
    }
    case OddFile::Empty:
        return writeBytes(path, QByteArray());
    case OddFile::Truncated: {
        // A JPEG is cut halfway through its picture data, its head whole.
        const qsizetype start = good.startsWith("\xFF\xD8") ? scanDataStart(good) : -1;
        return writeBytes(path, good.left(start > 0 ? start + (good.size() - start) / 2 : good.size() / 2));
    }
    case OddFile::CorruptScan: {
        QByteArray bytes = good;
        const qsizetype start = scanDataStart(bytes);
        EXPECT_GT(start, 0) << "no scan in the good photo";
        if (start <= 0)
            return false;
        // A fixed pseudo-random run up to the end marker, markers among it.
        quint32 state = 12345;
        for (qsizetype i = start; i < bytes.size() - 2; ++i) {
            state = state * 1103515245u + 12345u;
            bytes[i] = char(state >> 16);
        }
        return writeBytes(path, bytes);
    }
    case OddFile::HugeFrame:
        return writeBytes(path, jpegClaimingSize(good, 40000, 40000));
    }
    return false;
}

bool returnsWithoutBlocking(const std::function<void()>& read, const QString& folder)
{
    std::packaged_task<void()> task(read);
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    bool returned = done.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // Still waiting on a pipe: a writer that opens and closes it lets the reader go.
    while (!returned) {
        for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::System | QDir::Hidden | QDir::Files)) {
            struct stat st {};
            const QByteArray name = QFile::encodeName(entry.absoluteFilePath());
            if (::lstat(name.constData(), &st) == 0 && S_ISFIFO(st.st_mode)) {
                const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        }
        if (done.wait_for(std::chrono::seconds(1)) == std::future_status::ready)
            break;
    }
    runner.join();
    done.get(); // a throw from the read fails the test here
    return returned;
}

} // namespace testing_support
