// The watermark batch on real photos: the three output modes, upright
// results that keep their metadata, read-only originals left alone, failures
// counted, cancel, transparency 0 and the text layer.
#include "platform/metadata/capture.h"
#include "platform/metadata/gps.h"
#include "platform/metadata/iptc.h"
#include "platform/metadata/orientation.h"
#include "tests/support/photo_factory.h"
#include "tests/support/rewrite_moments.h"
#include "tests/tools/watermark/taken_names.h"
#include "tests/tools/watermark/watermark_photos.h"
#include "tools/watermark/WatermarkBatch.h"
#include "tools/watermark/WatermarkRenderer.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

using namespace watermark;
using testing_support::PhotoRecipe;
using namespace watermark_testing;

namespace {

// Adds a pixel probe to WatermarkPhotos; the tests read a strongly red pixel at their probe points
// as the watermark.
class WatermarkBatchTest : public WatermarkPhotos {
protected:
    static bool redAt(const QString& file, QPoint p)
    {
        const QImage img(file);
        const QRgb c = img.pixel(p);
        // The wide thresholds absorb JPEG encoding noise around the pure red mark.
        return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
    }
};

TEST_F(WatermarkBatchTest, OtherFolderWritesTheSameNamesThereAndLeavesTheSources)
{
    // The upper-case extension of b.JPEG checks that names are kept exactly as given.
    const QString a = photo(QStringLiteral("a.jpg")), b = photo(QStringLiteral("b.JPEG"));
    const QByteArray before = testing_support::readBytes(a);
    const QString out = dir.filePath(QStringLiteral("salida"));
    // The output folder must exist beforehand; a missing one makes every photo fail.
    QDir().mkpath(out);
    const BatchSummary s = run({a, b}, OutputMode::OtherFolder, out);
    EXPECT_EQ(s.written, 2);
    EXPECT_EQ(s.failed, 0);
    EXPECT_FALSE(s.cancelled);
    EXPECT_TRUE(redAt(out + QStringLiteral("/a.jpg"), QPoint(10, 10)));
    EXPECT_TRUE(redAt(out + QStringLiteral("/b.JPEG"), QPoint(10, 10)));
    EXPECT_EQ(testing_support::readBytes(a), before);
    EXPECT_EQ(s.writtenTargets.size(), 2);
}

TEST_F(WatermarkBatchTest, PrefixModeWritesBesideTheSourceUnderWM)
{
    const QString a = photo(QStringLiteral("a.jpg"));
    const QByteArray before = testing_support::readBytes(a);
    const QList<BatchItem> plan = planBatch({a}, OutputMode::Prefix, {});
    ASSERT_EQ(plan.size(), 1);
    // The folder keeps its closing separator and "/WM_" follows it.
    EXPECT_EQ(plan[0].target, photos + QStringLiteral("//WM_a.jpg"));
    const BatchSummary s = run({a}, OutputMode::Prefix);
    EXPECT_EQ(s.written, 1);
    // The single-slash path names the same file, because the file system treats the doubled
    // separator as one.
    EXPECT_TRUE(redAt(photos + QStringLiteral("/WM_a.jpg"), QPoint(10, 10)));
    EXPECT_EQ(testing_support::readBytes(a), before);
}

// Runs the taken-name test once for each of the nine cases from everyModeAndOccupant.
class WatermarkTakenNames : public WatermarkBatchTest, public ::testing::WithParamInterface<TakenNameCase> {};

// The batch itself, also when a name is taken after the options window
// looked (or by a caller without one): new files never replace what has
// their name, and over the originals a link to a photo in another folder is
// skipped; every other photo is done and the skipped one is named.
TEST_P(WatermarkTakenNames, NothingThereIsReplacedAndTheSkippedPhotoIsNamed)
{
    const auto [mode, occupant] = GetParam();
    Elsewhere elsewhere;
    ASSERT_TRUE(elsewhere.make(dir.path()));
    const QString out = dir.filePath(QStringLiteral("salida"));
    QDir().mkpath(out);
    const auto occupy = [&](const QString& name) { return elsewhere.occupy(name, occupant); };

    const QString a = photo(QStringLiteral("a.jpg"));
    const bool inPlace = mode == OutputMode::Overwrite;
    // Over the originals the second photo is the occupant itself; otherwise
    // the occupant has the name of the second photo's result.
    const QString second = photos + QLatin1Char('/') + secondPhotoName(occupant);
    // In Overwrite with a link occupant, the link itself is listed as the second source; in every
    // other case a real photo is made under that name.
    if (inPlace && occupant != Occupant::File) {
        ASSERT_TRUE(occupy(second));
    } else {
        photo(QFileInfo(second).fileName());
    }
    const QList<BatchItem> plan = planBatch({a, second}, mode, out);
    // The name the second photo's result would take, read from the plan before anything occupies
    // it.
    const QString taken = plan[1].target;
    if (!inPlace) {
        // Occupied after planning, so the batch meets a name taken only after it was checked.
        ASSERT_TRUE(occupy(taken));
        EXPECT_EQ(takenTargets(plan, mode), QStringList{taken});
    } else {
        EXPECT_TRUE(takenTargets(plan, mode).isEmpty()); // what the question asked about
    }
    // Snapshot of what the taken name holds, compared after the run to prove it was not replaced.
    const testing_support::NameContent before = testing_support::nameContent(taken);

    const BatchSummary s = run({a, second}, mode, out);
    EXPECT_TRUE(redAt(plan[0].target, QPoint(10, 10)));
    // kept.jpg keeps its bytes and the folder gains no entry, so nothing wrote through a link, and
    // a dangling link never created nowhere.jpg.
    EXPECT_EQ(testing_support::readBytes(elsewhere.kept), elsewhere.keptBytes);
    EXPECT_EQ(testing_support::folderEntries(elsewhere.folder), QStringList{QStringLiteral("kept.jpg")});
    // Overwrite over a plain file is the only case of the nine where both photos are written.
    if (inPlace && occupant == Occupant::File) {
        // The mode's purpose, after its question: the photo is replaced.
        EXPECT_EQ(s.written, 2);
        EXPECT_TRUE(redAt(second, QPoint(10, 10)));
        return;
    }
    // In the eight remaining cases the first photo is written and only the second fails.
    EXPECT_EQ(s.written, 1);
    ASSERT_EQ(s.failed, 1);
    EXPECT_EQ(testing_support::nameContent(taken), before);
    const QString name = QFileInfo(second).fileName();
    // The failure text starts with the source's file name and names the taken target.
    EXPECT_TRUE(s.failures[0].startsWith(name + QStringLiteral(": "))) << s.failures[0].toStdString();
    EXPECT_TRUE(s.failures[0].contains(QFileInfo(taken).fileName())) << s.failures[0].toStdString();
    // No temporary file is left behind where the result would have gone.
    for (const QString& entry : testing_support::folderEntries(QFileInfo(taken).path()))
        EXPECT_FALSE(entry.startsWith(QLatin1Char('.'))) << entry.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryModeAndOccupant, WatermarkTakenNames, ::testing::ValuesIn(everyModeAndOccupant()),
                         caseName);

// Checks that Overwrite rotates the pixels upright and keeps EXIF, IPTC, XMP and the colour
// profile.
TEST_F(WatermarkBatchTest, OverwriteReplacesTheSourceUprightWithItsMetadata)
{
    PhotoRecipe recipe;
    recipe.size = QSize(160, 120); // stored; shown 120 x 160
    recipe.orientation = 6;
    recipe.capture = testing_support::CaptureRecipe{};
    recipe.iptc = {{meta::iptc::Caption, {QStringLiteral("Boda en Málaga")}}};
    recipe.xmp = {{QStringLiteral("Xmp.xmp.Rating"), QStringLiteral("4")}};
    recipe.iccProfile = true;
    const QString a = photo(QStringLiteral("a.jpg"), recipe);
    const QString b = photo(QStringLiteral("b.jpg"));
    const BatchSummary s = run({a, b}, OutputMode::Overwrite);
    EXPECT_EQ(s.written, 2);
    EXPECT_EQ(s.failed, 0);

    QImageReader reader(a);
    // Without this the reader would apply the orientation tag itself and hide whether the stored
    // pixels were rotated.
    reader.setAutoTransform(false);
    const QImage stored = reader.read();
    // Upright in its pixels, orientation 1, watermark in the upright top-left corner.
    EXPECT_EQ(stored.size(), QSize(120, 160));
    // A missing orientation tag counts as 1, so either outcome passes.
    EXPECT_EQ(meta::readOrientation(a).value_or(1), 1);
    const QRgb corner = stored.pixel(10, 10);
    EXPECT_GT(qRed(corner), 200);
    EXPECT_LT(qGreen(corner), 60);
    EXPECT_EQ(QString::fromLatin1(QImageReader(a).format()), QStringLiteral("jpeg"));

    const auto capture = meta::readCapture(a);
    ASSERT_TRUE(capture.has_value());
    EXPECT_EQ(capture->make, QStringLiteral("Orvinta"));
    // The EXIF pixel size must follow the rotated picture, not the stored 160 x 120.
    EXPECT_EQ(capture->exifPixelSize, QSize(120, 160));
    EXPECT_EQ(meta::readIptcDataset(a, meta::iptc::Caption), QStringList{QStringLiteral("Boda en Málaga")});
    EXPECT_TRUE(testing_support::readBytes(a).contains("xmp:Rating"));
    // The profile from the recipe survives, read back as Adobe RGB primaries.
    EXPECT_EQ(stored.colorSpace().primaries(), QColorSpace::Primaries::AdobeRgb);
}

// Over the originals, while a photo's watermarked version is being put in
// place: a GPS save of ours waits for it and is made on the watermarked
// photo (both stay); another program's save is kept, and the photo is
// named as changed meanwhile.
TEST_F(WatermarkBatchTest, OverTheOriginalsAnotherEditMeanwhileIsNeverLost)
{
    const meta::GpsPosition madrid{40.4168, -3.7038};
    {
        SCOPED_TRACE("a GPS save of ours");
        const QString a = photo(QStringLiteral("a.jpg"));
        // Optional because the writer is only created inside the hook, mid-run.
        std::optional<testing_support::SecondWriter> gps;
        BatchSummary s;
        {
            // The hook object lives only in this block, so it is gone before the checks below.
            const testing_support::AtFirstRewriteCommit during([&](const QString&) {
                // Starts a GPS write on the same photo while the watermarked version is being
                // committed.
                gps.emplace(a, [&] { return meta::writeGps(a, madrid).ok(); });
            });
            s = run({a}, OutputMode::Overwrite);
            EXPECT_TRUE(during.ran());
        }
        ASSERT_TRUE(gps.has_value());
        EXPECT_TRUE(gps->succeeded());
        EXPECT_EQ(s.written, 1);
        EXPECT_TRUE(redAt(a, QPoint(10, 10)));
        // Both edits survive: the photo is red at the corner and carries the GPS position.
        const std::optional<meta::GpsPosition> read = meta::readGps(a);
        ASSERT_TRUE(read.has_value());
        EXPECT_NEAR(read->latitude, madrid.latitude, 1e-6);
    }
    {
        SCOPED_TRACE("another program's save");
        const QString b = photo(QStringLiteral("b.jpg"));
        QByteArray theirs = testing_support::readBytes(b);
        // Flips one byte near the end, so their version differs from ours without changing its
        // size.
        theirs[theirs.size() - 3] = char(theirs[theirs.size() - 3] ^ 0x55);
        BatchSummary s;
        {
            const testing_support::AtFirstRewriteCommit during(
                [&](const QString&) { ASSERT_TRUE(testing_support::anotherProgramSaves(b, theirs)); });
            s = run({b}, OutputMode::Overwrite);
            EXPECT_TRUE(during.ran());
        }
        // Their save wins: nothing counts as written, and the photo is listed as changed meanwhile
        // with their bytes intact.
        EXPECT_EQ(s.written, 0);
        ASSERT_EQ(s.left.size(), 1);
        EXPECT_EQ(s.left[0].failure, Failure::ChangedMeanwhile);
        EXPECT_EQ(testing_support::readBytes(b), theirs);
    }
    // QDir::Hidden also lists dot files, so no temporary file may be left in the folder.
    EXPECT_EQ(QDir(photos).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.jpg", "b.jpg"}));
}

TEST_F(WatermarkBatchTest, OutputIsProgressiveJpeg)
{
    const QString a = photo(QStringLiteral("a.jpg"));
    const QString out = dir.filePath(QStringLiteral("o"));
    QDir().mkpath(out);
    ASSERT_EQ(run({a}, OutputMode::OtherFolder, out).written, 1);
    const QByteArray bytes = testing_support::readBytes(out + QStringLiteral("/a.jpg"));
    // A progressive frame (SOF2), no baseline frame (SOF0).
    EXPECT_TRUE(bytes.contains(QByteArray("\xFF\xC2", 2)));
    EXPECT_FALSE(bytes.contains(QByteArray("\xFF\xC0", 2)));
}

TEST_F(WatermarkBatchTest, ReadOnlyOriginalIsNotReplacedAndTheBatchSaysSo)
{
    const QString a = photo(QStringLiteral("a.jpg")), b = photo(QStringLiteral("b.jpg"));
    // 0444 makes the original read-only for everyone before the run.
    ASSERT_EQ(::chmod(QFile::encodeName(a).constData(), 0444), 0);
    const QByteArray before = testing_support::readBytes(a);
    const BatchSummary s = run({a, b}, OutputMode::Overwrite);
    EXPECT_EQ(s.written, 1);
    EXPECT_EQ(s.failed, 1);
    ASSERT_EQ(s.failures.size(), 1);
    EXPECT_TRUE(s.failures[0].startsWith(QStringLiteral("a.jpg: "))) << s.failures[0].toStdString();
    EXPECT_EQ(testing_support::readBytes(a), before);
    // The batch must not remove the read-only bit to get its way.
    EXPECT_EQ(QFileInfo(a).permissions() & QFile::WriteOwner, 0);
    EXPECT_TRUE(redAt(b, QPoint(10, 10)));
}

TEST_F(WatermarkBatchTest, UnwritableTargetAndUnreadableSourceAreCountedAsFailures)
{
    const QString a = photo(QStringLiteral("a.jpg"));
    const QString broken = photos + QStringLiteral("/broken.jpg");
    // 2000 'x' bytes make a source that cannot be decoded as a photo.
    ASSERT_TRUE(testing_support::writeBytes(broken, QByteArray(2000, 'x')));
    // The target folder does not exist, so a.jpg fails too, and both failures are counted.
    const BatchSummary s = run({a, broken}, OutputMode::OtherFolder, dir.filePath(QStringLiteral("no/such/folder")));
    EXPECT_EQ(s.written, 0);
    EXPECT_EQ(s.failed, 2);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("no/such/folder/a.jpg"))));
}

TEST_F(WatermarkBatchTest, CancelStopsBeforeTheNextPhotoAndKeepsWhatWasWritten)
{
    QStringList sources;
    for (int i = 0; i < 12; ++i)
        sources << photo(QStringLiteral("p%1.jpg").arg(i));
    const QString out = dir.filePath(QStringLiteral("o"));
    QDir().mkpath(out);
    Batch batch;
    int seen = 0;
    // Cancels as soon as the first photo reports it is finished.
    QObject::connect(&batch, &Batch::photoFinished, [&](int, const QString&, bool, const QString&) {
        if (++seen == 1)
            batch.cancel();
    });
    ASSERT_TRUE(batch.start(planBatch(sources, OutputMode::OtherFolder, out), OutputMode::OtherFolder, settings,
                            nullptr, 1));
    // Waits up to 60000 ms for the batch to stop.
    ASSERT_TRUE(batch.waitForFinished(60000));
    const BatchSummary& s = batch.summary();
    EXPECT_TRUE(s.cancelled);
    // At least the first photo is written; photos already in progress may also finish, but never
    // all 12.
    EXPECT_GE(s.written, 1);
    EXPECT_LT(s.written, 12);
    for (const QString& target : s.writtenTargets)
        EXPECT_FALSE(QImage(target).isNull()) << target.toStdString();
    // Every file in the folder is a counted result, so a cancelled photo leaves nothing behind.
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), s.written);
}

TEST_F(WatermarkBatchTest, TransparencyZeroLeavesThePhotoAsItLooked)
{
    const QString a = photo(QStringLiteral("a.jpg"));
    // Alpha 0 makes the mark fully transparent.
    settings.alpha = 0;
    const QString out = dir.filePath(QStringLiteral("o"));
    QDir().mkpath(out);
    ASSERT_EQ(run({a}, OutputMode::OtherFolder, out).written, 1);
    const QImage before(a), after(out + QStringLiteral("/a.jpg"));
    ASSERT_EQ(before.size(), after.size());
    int worst = 0;
    // Samples every third pixel in each direction, enough to catch any visible mark.
    for (int y = 0; y < before.height(); y += 3)
        for (int x = 0; x < before.width(); x += 3) {
            const QRgb p = before.pixel(x, y), q = after.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    EXPECT_LE(worst, 3); // only what a second JPEG encoding changes
}

TEST_F(WatermarkBatchTest, HalfTransparentPictureBlendsWithThePhoto)
{
    const QString a = photo(QStringLiteral("a.jpg"));
    settings.alpha = 128;
    const QString out = dir.filePath(QStringLiteral("o"));
    QDir().mkpath(out);
    ASSERT_EQ(run({a}, OutputMode::OtherFolder, out).written, 1);
    const QRgb c = QImage(out + QStringLiteral("/a.jpg")).pixel(14, 14);
    // Red: (255 + 128) / 2 ≈ 191; green: (0 + 128) / 2 = 64; the tolerance of 12 covers rounding
    // and JPEG loss.
    EXPECT_NEAR(qRed(c), 191, 12);  // half of 255 and half of 128
    EXPECT_NEAR(qGreen(c), 64, 12);
}

TEST_F(WatermarkBatchTest, PictureTurnedAboutItsPlacedCentre)
{
    QImage png(60, 20, QImage::Format_ARGB32);
    png.fill(QColor(255, 0, 0));
    // Replaces the fixture's mark picture with a plain red 60 x 20 PNG.
    ASSERT_TRUE(png.save(pngPath, "PNG"));
    settings.position = QStringLiteral("CENTER");
    settings.angle = 90;
    const QString a = photo(QStringLiteral("a.jpg"));
    const QString out = dir.filePath(QStringLiteral("o"));
    QDir().mkpath(out);
    ASSERT_EQ(run({a}, OutputMode::OtherFolder, out).written, 1);
    const QString result = out + QStringLiteral("/a.jpg");
    // 60 x 20 placed at the centre of 160 x 120, then stood up: 20 wide, 60 high.
    EXPECT_TRUE(redAt(result, QPoint(80, 60 - 25)));
    EXPECT_TRUE(redAt(result, QPoint(80, 60 + 25)));
    EXPECT_FALSE(redAt(result, QPoint(80 - 25, 60)));
    EXPECT_FALSE(redAt(result, QPoint(80 + 25, 60)));
}

TEST_F(WatermarkBatchTest, TextLayerGrowsWithTheFontAndCarriesASoftShadow)
{
    Settings text;
    text.kind = Kind::Text;
    text.text = QStringLiteral("Orvinta");
    text.fontSize = 20;
    text.shadow = false;
    const PreparedMark small = prepareMark(text);
    text.fontSize = 40;
    const PreparedMark big = prepareMark(text);
    ASSERT_FALSE(small.isNull());
    ASSERT_FALSE(big.isNull());
    // Doubling the font size must widen the box by more than half.
    EXPECT_GT(big.box.width(), small.box.width() * 3 / 2);
    EXPECT_EQ(big.box.height() > small.box.height(), true);
    text.shadow = true;
    text.shadowRadius = 10;
    const PreparedMark shaded = prepareMark(text);
    // The shadow leaves the box unchanged but widens the layer to hold its blur.
    EXPECT_EQ(shaded.box, big.box);
    EXPECT_GT(shaded.layer.width(), big.layer.width());
    // Under the letters, where only the shadow reaches, dark translucent pixels.
    bool darkSeen = false;
    // Searches from three quarters down the box, where the letters thin out and the blurred shadow
    // shows.
    for (int y = shaded.inset.y() + shaded.box.height() * 3 / 4; y < shaded.layer.height() && !darkSeen; ++y)
        for (int x = 0; x < shaded.layer.width() && !darkSeen; ++x) {
            const QRgb c = shaded.layer.pixel(x, y);
            darkSeen = qAlpha(c) > 40 && qAlpha(c) < 255 && qRed(c) < 40;
        }
    EXPECT_TRUE(darkSeen);
    text.text.clear();
    QString why;
    // Empty text gives a null mark and fills the reason.
    EXPECT_TRUE(prepareMark(text, &why).isNull());
    EXPECT_FALSE(why.isEmpty());
}

TEST_F(WatermarkBatchTest, MissingPngIsRefusedBeforeAnyPhotoIsTouched)
{
    const QString a = photo(QStringLiteral("a.jpg"));
    const QByteArray before = testing_support::readBytes(a);
    settings.pngPath = dir.filePath(QStringLiteral("none.png"));
    Batch batch;
    QString error;
    // The missing PNG makes start fail at once, with a reason, and no run begins.
    EXPECT_FALSE(batch.start(planBatch({a}, OutputMode::Overwrite, {}), OutputMode::Overwrite, settings, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(batch.isRunning());
    EXPECT_EQ(testing_support::readBytes(a), before);
}

} // namespace

#include "tools/watermark/MemoryGate.h"

#include <atomic>
#include <latch>
#include <thread>

namespace {

TEST_F(WatermarkBatchTest, PhotoClaimingAHugeSizeFailsWithoutTakingTheMemory)
{
    // Builds a valid photo in memory and patches its baseline frame header.
    QByteArray bytes = testing_support::photoBytes({});
    // The frame header's height and width (after FF C0, the length and the precision).
    const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    for (int k : {5, 6, 7, 8})
        bytes[sof + k] = char(0xFD);
    const QString huge = photos + QStringLiteral("/huge.jpg");
    ASSERT_TRUE(testing_support::writeBytes(huge, bytes));
    const QString fine = photo(QStringLiteral("fine.jpg"));
    const QString out = dir.filePath(QStringLiteral("o"));
    QDir().mkpath(out);
    // The huge photo comes first, so the test also shows the batch moves on to the fine one.
    const BatchSummary s = run({huge, fine}, OutputMode::OtherFolder, out);
    EXPECT_EQ(s.written, 1);
    ASSERT_EQ(s.failed, 1);
    EXPECT_TRUE(s.failures[0].contains(QStringLiteral("too large"))) << s.failures[0].toStdString();
}

TEST(WatermarkMemoryGate, PhotosWaitForMemoryAndABigOneRunsAlone)
{
    // A budget of 100: two 40-byte holds fit (80) but a third (120) does not.
    watermark::MemoryGate gate(100);
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::atomic<bool> bigInCompany{false};
    std::atomic<int> entered{0};
    // Released only when two threads have arrived, so the first pair must be inside the gate
    // together.
    std::latch firstTwoInside(2);
    // `pair`: the first two photos in wait for each other there, so they are
    // surely in at once, however busy the machine.
    auto work = [&](qint64 bytes, bool pair) {
        watermark::MemoryGate::Hold hold(gate, bytes);
        const int now = ++inside;
        most = std::max(most.load(), now);
        // Only the first two threads to enter wait on the latch; later ones just sleep.
        if (pair && entered++ < 2)
            firstTwoInside.arrive_and_wait();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a chance to meet a third
        // A hold larger than the budget must find no other thread inside.
        if (bytes > 100 && inside.load() != 1)
            bigInCompany = true;
        --inside;
    };
    {
        std::vector<std::thread> threads;
        for (int i = 0; i < 6; ++i)
            threads.emplace_back(work, 40, true); // two fit at once
        for (auto& t : threads)
            t.join();
    }
    // Six 40-byte photos never run three at once, and the latch ensures two did.
    EXPECT_EQ(most.load(), 2);
    // Reset so the second round measures only its own threads.
    most = 0;
    {
        std::vector<std::thread> threads;
        threads.emplace_back(work, 500, false); // larger than the whole budget: alone
        threads.emplace_back(work, 10, false);
        threads.emplace_back(work, 10, false);
        for (auto& t : threads)
            t.join();
    }
    // The two 10-byte photos may share the gate, but the 500-byte one may not.
    EXPECT_LE(most.load(), 2);
    EXPECT_FALSE(bigInCompany.load());
}

} // namespace

#include "tests/support/odd_files.h"

namespace {

using testing_support::OddFile;

// What a name holds, without reading a huge file: its kind, inode, size and
// time, and the bytes of a small file.
struct Fingerprint {
    mode_t type = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modified = 0;
    QByteArray bytes;
    bool operator==(const Fingerprint&) const = default;
};

Fingerprint fingerprint(const QString& path)
{
    Fingerprint f;
    struct stat st {};
    // stat follows links, so a link is fingerprinted by what it points to; a failed stat leaves
    // every field zero.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return f;
    f.type = st.st_mode & S_IFMT;
    f.inode = st.st_ino;
    f.size = st.st_size;
    // Nanoseconds since the epoch, so a rewrite within the same second still changes it.
    f.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // Reads the bytes only of regular files under 1 MiB (1 << 20), so huge sparse files are never
    // read.
    if (S_ISREG(st.st_mode) && st.st_size < (1 << 20))
        f.bytes = testing_support::readBytes(path);
    return f;
}

// Runs once for each output mode paired with each odd file kind.
class WatermarkOddPhotos : public WatermarkBatchTest,
                           public ::testing::WithParamInterface<std::tuple<OutputMode, OddFile>> {};

// Whatever the list holds under a photo's name, the batch ends: each odd
// file is refused with its own reason (a damaged photo only where its result
// would replace it; elsewhere its copy is made), the good photo beside it is
// done, and no source changes.
TEST_P(WatermarkOddPhotos, EachIsRefusedWithItsReasonAndNoSourceChanges)
{
    const auto [mode, kind] = GetParam();
    const QString odd = photos + QStringLiteral("/odd.jpg");
    ASSERT_TRUE(testing_support::makeOddFile(odd, kind));
    const QString good = photo(QStringLiteral("good.jpg"));
    const Fingerprint before = fingerprint(odd);
    const QString out = dir.filePath(QStringLiteral("salida"));
    QDir().mkpath(out);

    // The plan is made again with the same inputs to learn the targets the run used.
    const BatchSummary s = run({odd, good}, mode, out);
    const QList<BatchItem> plan = planBatch({odd, good}, mode, out);
    // The good photo is always done, whatever sits beside it.
    EXPECT_TRUE(redAt(plan[1].target, QPoint(10, 10)));
    if (mode != OutputMode::Overwrite) {
        // Outside Overwrite the odd source stays untouched, even when a copy is made.
        EXPECT_EQ(fingerprint(odd), before);
    }

    // Only kinds that still decode despite their damage get a 240 x 160 copy, and only where no
    // original is replaced.
    const bool copyMade = testing_support::decodesDamaged(kind) && mode != OutputMode::Overwrite;
    if (copyMade) {
        EXPECT_EQ(s.written, 2);
        EXPECT_EQ(QImage(plan[0].target).size(), QSize(240, 160));
        return;
    }
    EXPECT_EQ(fingerprint(odd), before);
    EXPECT_EQ(s.written, 1);
    ASSERT_EQ(s.left.size(), 1);
    EXPECT_EQ(s.left[0].source, odd);
    // Each odd kind has its own reason; any kind not listed here is expected to be Damaged.
    const Failure expected = kind == OddFile::HugeSparse   ? Failure::FileTooLarge
                             : kind == OddFile::LinkToPipe ? Failure::NotPlainFile
                             : kind == OddFile::Empty      ? Failure::Unreadable
                             : kind == OddFile::HugeFrame  ? Failure::PictureTooLarge
                                                            : Failure::Damaged;
    EXPECT_EQ(s.left[0].failure, expected);
    if (mode != OutputMode::Overwrite) {
        // A refused photo leaves no result under its target name.
        EXPECT_FALSE(QFileInfo::exists(plan[0].target));
    }
    // Nothing half-written is left anywhere.
    for (const QString& folder : {photos, out})
        for (const QString& entry : testing_support::folderEntries(folder))
            EXPECT_FALSE(entry.contains(QStringLiteral("orvpart"))) << entry.toStdString();
}

// Prefixes the odd file's name with the mode, using the same table as caseName.
std::string oddCaseName(const ::testing::TestParamInfo<std::tuple<OutputMode, OddFile>>& info)
{
    const char* modes[] = {"", "OtherFolder", "Prefix", "Overwrite"};
    return std::string(modes[int(std::get<0>(info.param))]) + testing_support::oddFileName(std::get<1>(info.param));
}

// Three modes times every odd kind from everyOddFile.
INSTANTIATE_TEST_SUITE_P(EveryModeAndOddFile, WatermarkOddPhotos,
                         ::testing::Combine(::testing::Values(OutputMode::OtherFolder, OutputMode::Prefix,
                                                              OutputMode::Overwrite),
                                            ::testing::ValuesIn(testing_support::everyOddFile())),
                         oddCaseName);

// Over the originals a photo holding more than its picture is left whole:
// MPF previews, a motion photo's video after it, an XMP list of its parts by
// size; into another folder its watermarked copy is made.
TEST_F(WatermarkBatchTest, OverTheOriginalsPhotosWithMoreThanAPictureAreLeftWhole)
{
    PhotoRecipe withPreviews;
    // A single 32 x 24 MPF preview is enough to make the photo hold more than its picture.
    withPreviews.mpfPreviews = {QSize(32, 24)};
    const QString mpf = photo(QStringLiteral("mpf.jpg"), withPreviews);
    const QString motion = photos + QStringLiteral("/motion.jpg");
    // Appends video data after an otherwise plain photo.
    ASSERT_TRUE(testing_support::writeBytes(motion, testing_support::withVideoAfter(testing_support::photoBytes({}))));
    const QString good = photo(QStringLiteral("good.jpg"));
    const QByteArray mpfBytes = testing_support::readBytes(mpf), motionBytes = testing_support::readBytes(motion);

    const BatchSummary s = run({mpf, motion, good}, OutputMode::Overwrite);
    EXPECT_EQ(s.written, 1);
    EXPECT_TRUE(redAt(good, QPoint(10, 10)));
    EXPECT_EQ(testing_support::readBytes(mpf), mpfBytes);
    EXPECT_EQ(testing_support::readBytes(motion), motionBytes);
    // Both skipped photos are listed in the order they were given, each with its own reason.
    ASSERT_EQ(s.left.size(), 2);
    EXPECT_EQ(s.left[0].source, mpf);
    EXPECT_EQ(s.left[0].failure, Failure::MpfPreviews);
    EXPECT_EQ(s.left[1].source, motion);
    EXPECT_EQ(s.left[1].failure, Failure::DataAfterPictures);

    const QString out = dir.filePath(QStringLiteral("salida"));
    QDir().mkpath(out);
    // Into another folder both get watermarked copies, and the MPF original still keeps its bytes.
    EXPECT_EQ(run({mpf, motion}, OutputMode::OtherFolder, out).written, 2);
    EXPECT_EQ(testing_support::readBytes(mpf), mpfBytes);
}

} // namespace
