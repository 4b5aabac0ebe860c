// Killing the program at any moment of a watermark batch over the originals,
// of a moving import or of an export loses no photo: the engines run in a
// child process that is killed at random moments, again and again, and every
// photo is then looked at. What a killed writer leaves is only temporary
// files of ours, which the next sweep of the folder removes; a sweep never
// takes the file of a writer that still runs.
#include "platform/temp_files.h"
#include "tests/support/photo_factory.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sys/stat.h>

namespace {

using testing_support::fileDigest;

constexpr int kRounds = 6;

// Runs the child; with killAfterMs >= 0 kills it that long after it said it
// started, or, given `progressed`, as soon as that says some work is done
// (looked at every millisecond). Returns how long it ran after starting.
qint64 runChild(const QStringList& arguments, int killAfterMs, const std::function<bool()>& progressed = {})
{
    QProcess child;
    child.start(QStringLiteral(ORV_TOOL_CHILD), arguments);
    EXPECT_TRUE(child.waitForStarted(10000));
    EXPECT_TRUE(child.waitForReadyRead(30000)) << "the child never started its work";
    QElapsedTimer ran;
    ran.start();
    if (progressed) {
        while (!progressed() && !child.waitForFinished(1)) {
        }
        child.kill();
    } else if (killAfterMs >= 0 && !child.waitForFinished(killAfterMs)) {
        child.kill();
    }
    if (child.state() != QProcess::NotRunning) {
        EXPECT_TRUE(child.waitForFinished(120000));
    }
    const qint64 elapsed = ran.elapsed();
    if (killAfterMs < 0 && !progressed) {
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    }
    return elapsed;
}

ino_t inode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Whether a folder shows a file that is not one of our temporary files.
bool hasVisibleFile(const QString& folder)
{
    return !QDir(folder).entryList(QDir::Files).isEmpty();
}

// When the kills land: at a random moment within a window that starts as
// long as one whole run took. A loaded machine makes later runs slower or
// faster than that one, so the window follows what the kills found: a kill
// that came before the first photo was done doubles it, one that came after
// the last halves it.
class KillMoments {
public:
    KillMoments(qint64 wholeMs, quint32 seed)
        : windowMs_(std::clamp<qint64>(wholeMs, kShortestMs, kLongestMs))
        , rng_(seed)
    {
    }
    int next() { return int(rng_.bounded(quint32(windowMs_))); }
    void landed(bool somethingDone, bool somethingLeft)
    {
        if (!somethingDone)
            windowMs_ = std::min(windowMs_ * 2, kLongestMs);
        else if (!somethingLeft)
            windowMs_ = std::max(windowMs_ / 2, kShortestMs);
    }

private:
    static constexpr qint64 kShortestMs = 20;
    static constexpr qint64 kLongestMs = 60000;
    qint64 windowMs_;
    QRandomGenerator rng_;
};

// Besides `kept`, the folder holds nothing but temporary files of ours, and a
// sweep (the folder opened or written again) leaves exactly `kept`.
void expectOnlyOursLeftAndSwept(const QString& folder, QStringList kept)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!kept.contains(name)) {
            EXPECT_TRUE(plat::isTempFileName(name)) << name.toStdString();
        }
    }
    plat::sweepTempFiles(folder);
    QStringList after = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    after.sort();
    kept.sort();
    EXPECT_EQ(after, kept);
}

QImage distinctPixels(QSize size, int seed)
{
    // Busy pixels: JPEG files of a real photo's weight for their size.
    QImage img(size, QImage::Format_RGB32);
    QRandomGenerator rng{quint32(seed)};
    for (int y = 0; y < size.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x + seed * 7) & 255, (y * 3) & 255, int(rng.bounded(256)));
    }
    return img;
}

TEST(KillDuringWatermark, EveryOriginalStaysWholeAndDecodable)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString pristine = root.filePath(QStringLiteral("pristine"));
    QDir().mkpath(pristine);
    QImage png(60, 30, QImage::Format_ARGB32);
    png.fill(QColor(255, 0, 0));
    const QString pngPath = root.filePath(QStringLiteral("mark.png"));
    ASSERT_TRUE(png.save(pngPath, "PNG"));
    constexpr int kPhotos = 24;
    const QSize size(1000, 750);
    for (int i = 0; i < kPhotos; ++i) {
        testing_support::PhotoRecipe recipe;
        recipe.pixels = distinctPixels(size, i);
        recipe.capture = testing_support::CaptureRecipe{};
        ASSERT_TRUE(testing_support::makePhoto(pristine + QStringLiteral("/p%1.jpg").arg(i, 2, 10, QLatin1Char('0')),
                                               recipe));
    }
    QMap<QString, QByteArray> original;
    for (const QString& name : QDir(pristine).entryList(QDir::Files))
        original[name] = fileDigest(pristine + QLatin1Char('/') + name);

    auto freshCopy = [&](int round) {
        const QString folder = root.filePath(QStringLiteral("round%1").arg(round));
        QDir().mkpath(folder);
        for (const QString& name : original.keys())
            EXPECT_TRUE(QFile::copy(pristine + QLatin1Char('/') + name, folder + QLatin1Char('/') + name));
        return folder;
    };

    // One whole run tells how long a batch takes here.
    const qint64 whole = runChild({QStringLiteral("watermark-overwrite"), freshCopy(0), pngPath}, -1);
    const quint32 seed = QRandomGenerator::global()->generate();
    KillMoments moments(whole, seed);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", whole run " + std::to_string(whole) + " ms");
    int stampedSeen = 0, untouchedSeen = 0;
    // More rounds while the kills have not yet landed both before and after some photo.
    for (int round = 1; round <= kRounds || (round <= 3 * kRounds && (stampedSeen == 0 || untouchedSeen == 0));
         ++round) {
        const QString folder = freshCopy(round);
        const int killAt = moments.next();
        // Rounds beyond the planned ones wait for the first photo done, so a
        // loaded machine cannot keep every kill from landing mid-batch.
        // A stamped photo is a new file put in place of the original.
        QMap<QString, ino_t> copies;
        for (const QString& name : original.keys())
            copies[name] = inode(folder + QLatin1Char('/') + name);
        auto stamped = [&] {
            for (auto it = copies.cbegin(); it != copies.cend(); ++it)
                if (inode(folder + QLatin1Char('/') + it.key()) != it.value())
                    return true;
            return false;
        };
        runChild({QStringLiteral("watermark-overwrite"), folder, pngPath}, killAt,
                 round > kRounds ? std::function<bool()>(stamped) : std::function<bool()>());
        const int stampedBefore = stampedSeen, untouchedBefore = untouchedSeen;
        for (auto it = original.cbegin(); it != original.cend(); ++it) {
            const QString path = folder + QLatin1Char('/') + it.key();
            SCOPED_TRACE(("round " + std::to_string(round) + " kill at " + std::to_string(killAt) + " ms: ")
                         + path.toStdString());
            ASSERT_TRUE(QFileInfo::exists(path));
            const QByteArray bytes = testing_support::readBytes(path);
            ASSERT_TRUE(bytes.endsWith(QByteArray("\xFF\xD9", 2))) << "cut off";
            if (fileDigest(path) == it.value()) {
                ++untouchedSeen;
                continue;
            }
            QImageReader reader(path);
            const QImage img = reader.read();
            ASSERT_FALSE(img.isNull()) << reader.errorString().toStdString();
            EXPECT_EQ(img.size(), size);
            const QRgb mark = img.pixel(20, 15);
            EXPECT_GT(qRed(mark), 200);
            EXPECT_LT(qGreen(mark), 60);
            ++stampedSeen;
        }
        moments.landed(stampedSeen > stampedBefore, untouchedSeen > untouchedBefore);
        expectOnlyOursLeftAndSwept(folder, original.keys());
    }
    // The kills did land in the middle of batches.
    EXPECT_GT(stampedSeen, 0);
    EXPECT_GT(untouchedSeen, 0);
}

TEST(KillDuringMovingImport, EveryPhotoIsWholeAtItsSourceItsDestinationOrBoth)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    constexpr int kFiles = 20;
    QMap<QString, QByteArray> sums;
    QMap<QString, QByteArray> content;
    QRandomGenerator data(12345);
    for (int i = 0; i < kFiles; ++i) {
        QByteArray bytes(int(512 * 1024 + data.bounded(3 * 1024 * 1024)), Qt::Uninitialized);
        for (qsizetype k = 0; k + 4 <= bytes.size(); k += 4)
            *reinterpret_cast<quint32*>(bytes.data() + k) = data.generate();
        const QString name = QStringLiteral("IMG_%1.CR2").arg(i, 4, 10, QLatin1Char('0'));
        content[name] = bytes;
        sums[name] = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    }
    auto freshRound = [&](int round) {
        const QString src = root.filePath(QStringLiteral("card%1").arg(round));
        const QString dst = root.filePath(QStringLiteral("fotos%1").arg(round));
        QDir().mkpath(src);
        QDir().mkpath(dst);
        for (auto it = content.cbegin(); it != content.cend(); ++it)
            EXPECT_TRUE(testing_support::writeBytes(src + QLatin1Char('/') + it.key(), it.value()));
        return std::pair{src, dst};
    };

    const auto [src0, dst0] = freshRound(0);
    const qint64 whole = runChild({QStringLiteral("import-move"), src0, dst0}, -1);
    EXPECT_TRUE(QDir(src0).entryList(QDir::Files).isEmpty());
    const quint32 seed = QRandomGenerator::global()->generate();
    KillMoments moments(whole, seed);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", whole run " + std::to_string(whole) + " ms");
    int movedSeen = 0, waitingSeen = 0;
    // More rounds while the kills have not yet landed both before and after some photo.
    for (int round = 1; round <= kRounds || (round <= 3 * kRounds && (movedSeen == 0 || waitingSeen == 0));
         ++round) {
        const auto [src, dst] = freshRound(round);
        const int killAt = moments.next();
        // Rounds beyond the planned ones wait for the first photo moved.
        const QString target = dst;
        runChild({QStringLiteral("import-move"), src, dst}, killAt,
                 round > kRounds ? std::function<bool()>([&] { return hasVisibleFile(target); })
                                 : std::function<bool()>());
        bool arrivedAny = false, leftAny = false;
        for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
            SCOPED_TRACE(("round " + std::to_string(round) + " kill at " + std::to_string(killAt) + " ms: ")
                         + it.key().toStdString());
            const QString atSource = src + QLatin1Char('/') + it.key();
            const QString atTarget = dst + QLatin1Char('/') + it.key();
            const bool inSource = QFileInfo::exists(atSource), inTarget = QFileInfo::exists(atTarget);
            ASSERT_TRUE(inSource || inTarget) << "photo lost";
            if (inSource) {
                EXPECT_EQ(fileDigest(atSource), it.value()) << "source damaged";
            }
            if (inTarget) {
                EXPECT_EQ(fileDigest(atTarget), it.value()) << "copy damaged";
            }
            if (inTarget && !inSource)
                ++movedSeen;
            if (inSource && !inTarget)
                ++waitingSeen;
            arrivedAny = arrivedAny || inTarget;
            leftAny = leftAny || !inTarget;
        }
        moments.landed(arrivedAny, leftAny);
        // Only hidden leftovers of the copies that were cut short may remain, until the next sweep.
        QStringList arrived;
        for (const QString& name : sums.keys())
            if (QFileInfo::exists(dst + QLatin1Char('/') + name))
                arrived << name;
        expectOnlyOursLeftAndSwept(dst, arrived);
    }
    EXPECT_GT(movedSeen, 0);
    EXPECT_GT(waitingSeen, 0);
}


TEST(KillDuringExport, EveryOutputIsWholeAndWhatIsLeftIsOursAndSwept)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString src = root.filePath(QStringLiteral("fotos"));
    QDir().mkpath(src);
    constexpr int kPhotos = 16;
    QMap<QString, QByteArray> sources;
    for (int i = 0; i < kPhotos; ++i) {
        testing_support::PhotoRecipe recipe;
        recipe.pixels = distinctPixels(QSize(1200, 900), i);
        const QString name = QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(testing_support::makePhoto(src + QLatin1Char('/') + name, recipe));
        sources[name] = fileDigest(src + QLatin1Char('/') + name);
    }
    auto freshDestination = [&](int round) {
        const QString dst = root.filePath(QStringLiteral("web%1").arg(round));
        QDir().mkpath(dst);
        return dst;
    };

    const qint64 whole = runChild({QStringLiteral("export-resized"), src, freshDestination(0)}, -1);
    const quint32 seed = QRandomGenerator::global()->generate();
    KillMoments moments(whole, seed);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", whole run " + std::to_string(whole) + " ms");
    int partSeen = 0;
    for (int round = 1; round <= kRounds || (round <= 3 * kRounds && partSeen == 0); ++round) {
        const QString dst = freshDestination(round);
        const int killAt = moments.next();
        // Rounds beyond the planned ones wait for the first photo written.
        runChild({QStringLiteral("export-resized"), src, dst}, killAt,
                 round > kRounds ? std::function<bool()>([&] { return hasVisibleFile(dst); })
                                 : std::function<bool()>());
        SCOPED_TRACE("round " + std::to_string(round) + " kill at " + std::to_string(killAt) + " ms");
        QStringList outputs;
        for (const QString& name : sources.keys()) {
            const QString path = dst + QStringLiteral("/exp_") + name;
            if (!QFileInfo::exists(path))
                continue;
            outputs << QStringLiteral("exp_") + name;
            QImageReader reader(path);
            EXPECT_EQ(reader.read().size(), QSize(300, 225)) << path.toStdString();
        }
        if (!outputs.isEmpty() && outputs.size() < kPhotos)
            ++partSeen;
        moments.landed(!outputs.isEmpty(), outputs.size() < kPhotos);
        expectOnlyOursLeftAndSwept(dst, outputs);
        for (auto it = sources.cbegin(); it != sources.cend(); ++it)
            EXPECT_EQ(fileDigest(src + QLatin1Char('/') + it.key()), it.value()) << it.key().toStdString();
    }
    EXPECT_GT(partSeen, 0); // some kills did land in the middle of an export
}

// A writer in another process that still runs keeps its temporary file
// through any number of sweeps; once it is killed, the next sweep takes it.
TEST(TemporaryFileOfAnotherProcess, IsKeptWhileItsWriterLivesAndSweptOnceItIsKilled)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString photo = root.filePath(QStringLiteral("IMG_0001.jpg"));
    ASSERT_TRUE(testing_support::writeBytes(photo, "the photo"));
    QProcess child;
    child.start(QStringLiteral(ORV_TOOL_CHILD), {QStringLiteral("stage-and-wait"), photo});
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(child.waitForReadyRead(30000)) << child.readAllStandardError().toStdString();

    const QDir dir(root.path());
    const QStringList during = dir.entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(during.size(), 2);
    const QString temporary = during.first() == QStringLiteral("IMG_0001.jpg") ? during.last() : during.first();
    EXPECT_TRUE(plat::isTempFileName(temporary)) << temporary.toStdString();
    EXPECT_EQ(plat::sweepTempFiles(root.path()), 0);
    EXPECT_TRUE(QFileInfo::exists(root.filePath(temporary)));

    child.kill();
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(plat::sweepTempFiles(root.path()), 1);
    EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("IMG_0001.jpg")});
    EXPECT_EQ(testing_support::readBytes(photo), "the photo");
}

} // namespace
