// Whole exports through the engine: copies byte for byte, resized JPEG files
// with their size, quality, resolution and metadata, the list order, the last
// of several same names remaining, failures ending the export at their entry,
// and Cancel keeping what is in place.
#include "platform/metadata/copy.h"
#include "platform/metadata/iptc.h"
#include "platform/metadata/orientation.h"
#include "platform/metadata/resolution.h"
#include "tests/support/photo_factory.h"
#include "tests/support/wait_until.h"
#include "tools/export/ExportJob.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace export_images;
using testing_support::PhotoRecipe;
using testing_support::readBytes;

namespace {

class ExportJobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(src()));
        ASSERT_TRUE(QDir().mkpath(dst()));
    }
    QString src() const { return dir.filePath(QStringLiteral("src")); }
    QString dst() const { return dir.filePath(QStringLiteral("dst")); }
    QString photo(const QString& name, const PhotoRecipe& recipe = {})
    {
        const QString path = src() + QLatin1Char('/') + name;
        EXPECT_TRUE(testing_support::makePhoto(path, recipe));
        return path;
    }
    static PhotoRecipe sized(QSize size)
    {
        PhotoRecipe r;
        r.size = size;
        return r;
    }
    ExportItem item(const QString& source, const QString& name) const { return {source, dst() + QLatin1Char('/') + name}; }

    // Runs the job until it finishes (or, when cancelled, its threads are done).
    void run(ExportJob& job)
    {
        QObject::connect(&job, &ExportJob::itemDone, &job, [this](int index, Route route, const QString&) {
            done << index;
            routes << route;
        });
        QObject::connect(&job, &ExportJob::failed, &job, [this](int index, Outcome outcome) { failures << std::make_pair(index, outcome); });
        QObject::connect(&job, &ExportJob::metadataNotCarried, &job, [this](int index) { notCarried << index; });
        QObject::connect(&job, &ExportJob::dpiFailed, &job, [this](int index, bool notRead) { dpiFailures << std::make_pair(index, notRead); });
        QObject::connect(&job, &ExportJob::finished, &job, [this] { ++finished; });
        job.start();
        ASSERT_TRUE(testing_support::waitUntil([&] { return finished > 0 || !job.isRunning(); }, 30000));
        // Entries made ahead of an end are discarded as their threads finish.
        ASSERT_TRUE(testing_support::waitUntil([&] { return job.threadsWorking() == 0; }, 30000));
        QCoreApplication::processEvents();
    }
    QStringList outputs() const
    {
        QStringList names = QDir(dst()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }

    QTemporaryDir dir;
    QList<int> done;
    QList<Route> routes;
    QList<std::pair<int, Outcome>> failures;
    QList<int> notCarried;
    QList<std::pair<int, bool>> dpiFailures;
    int finished = 0;
};

TEST_F(ExportJobTest, CopiesAreByteForByteInListOrder)
{
    QList<ExportItem> items;
    PhotoRecipe tiff;
    tiff.format = PhotoRecipe::Format::Tiff;
    for (int i = 0; i < 12; ++i)
        items << item(photo(QStringLiteral("p%1.%2").arg(i).arg(i % 3 ? "jpg" : "tif"), i % 3 ? PhotoRecipe{} : tiff),
                      QStringLiteral("out_%1.x").arg(i));
    ExportJob job(items, ExportSettings{});
    run(job);

    EXPECT_EQ(finished, 1);
    QList<int> inOrder;
    for (int i = 0; i < 12; ++i) {
        inOrder << i;
        EXPECT_EQ(readBytes(items[i].target), readBytes(items[i].source)) << i;
    }
    EXPECT_EQ(done, inOrder);
    EXPECT_EQ(routes.count(Route::Copy), 12);
    EXPECT_EQ(outputs().size(), 12); // no temporary file left
}

TEST_F(ExportJobTest, AResizedJpegHasItsSizeQualityResolutionAndMetadata)
{
    PhotoRecipe recipe = sized({240, 160});
    recipe.capture.emplace();
    recipe.orientation = 6;
    recipe.iccProfile = true;
    recipe.iptc = {{meta::iptc::Caption, {QStringLiteral("Boda en San Ginés")}}};
    recipe.xmp = {{QStringLiteral("Xmp.xmp.Rating"), QStringLiteral("5")}};
    recipe.resolution = meta::Resolution{72, 72, meta::ResolutionUnit::Inch};
    const QString source = photo(QStringLiteral("IMG_1.JPG"), recipe);
    ExportSettings settings;
    settings.resize = true;
    settings.side = 120;
    settings.quality = 80;
    settings.dpi = 300;
    ExportJob job({item(source, QStringLiteral("web_1.JPG"))}, settings);
    run(job);

    const QString out = dst() + QStringLiteral("/web_1.JPG");
    ASSERT_EQ(routes, QList<Route>{Route::Resize});
    QImageReader reader(out);
    reader.setAutoTransform(false);
    const QImage image = reader.read();
    EXPECT_EQ(image.size(), QSize(120, 80)); // as stored: not turned
    EXPECT_EQ(meta::readOrientation(out), 6);
    EXPECT_EQ(meta::readExifPixelSize(out), QSize(120, 80));
    EXPECT_EQ(meta::readResolution(out), (meta::Resolution{300, 300, meta::ResolutionUnit::Inch}));
    const QByteArray bytes = readBytes(out);
    const qsizetype jfif = bytes.indexOf(QByteArray("JFIF\0", 5));
    ASSERT_GE(jfif, 0);
    EXPECT_EQ(uchar(bytes[jfif + 7]), 1); // dots per inch
    EXPECT_EQ(uchar(bytes[jfif + 8]) << 8 | uchar(bytes[jfif + 9]), 300);
    EXPECT_EQ(meta::readIptc(out), meta::readIptc(source));
    EXPECT_TRUE(bytes.contains("Rating"));
    EXPECT_FALSE(image.colorSpace().iccProfile().isEmpty());
    EXPECT_TRUE(notCarried.isEmpty());
}

TEST_F(ExportJobTest, QualityDecidesTheEncodingAndSmallPhotosAreEnlarged)
{
    PhotoRecipe recipe = sized({200, 100});
    QImage noise(200, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            noise.setPixel(x, y, qRgb((x * 13 + y * 7) % 256, (x * y) % 256, (y * 5) % 256));
    recipe.pixels = noise;
    const QString source = photo(QStringLiteral("n.jpg"), recipe);
    ExportSettings low;
    low.resize = true;
    low.side = 400;
    low.quality = 20;
    ExportSettings high = low;
    high.quality = 100;
    ExportJob a({item(source, QStringLiteral("low.jpg"))}, low);
    run(a);
    finished = 0;
    ExportJob b({item(source, QStringLiteral("high.jpg"))}, high);
    run(b);
    EXPECT_EQ(QImage(dst() + QStringLiteral("/low.jpg")).size(), QSize(400, 200));
    EXPECT_LT(readBytes(dst() + QStringLiteral("/low.jpg")).size(), readBytes(dst() + QStringLiteral("/high.jpg")).size() / 2);
}

// Copy mode with a new resolution changes the resolution and nothing else.
TEST_F(ExportJobTest, ACopyWithANewResolutionDiffersOnlyThere)
{
    PhotoRecipe recipe;
    recipe.capture.emplace();
    recipe.resolution = meta::Resolution{72, 72, meta::ResolutionUnit::Inch};
    const QString source = photo(QStringLiteral("a.jpg"), recipe);
    PhotoRecipe png;
    png.format = PhotoRecipe::Format::Png;
    const QString pngSource = photo(QStringLiteral("b.png"), png);
    ExportSettings settings;
    settings.dpi = 240;
    ExportJob job({item(source, QStringLiteral("a.jpg")), item(pngSource, QStringLiteral("b.png"))}, settings);
    run(job);

    const QByteArray before = readBytes(source);
    const QByteArray after = readBytes(dst() + QStringLiteral("/a.jpg"));
    ASSERT_EQ(after.size(), before.size());
    int differing = 0;
    for (qsizetype i = 0; i < before.size(); ++i)
        differing += before[i] != after[i];
    EXPECT_GT(differing, 0);
    EXPECT_LE(differing, 12);
    EXPECT_EQ(meta::readResolution(dst() + QStringLiteral("/a.jpg")), (meta::Resolution{240, 240, meta::ResolutionUnit::Inch}));
    // A PNG is copied as it is, without a resolution of ours.
    EXPECT_EQ(readBytes(dst() + QStringLiteral("/b.png")), readBytes(pngSource));
}

TEST_F(ExportJobTest, OfSeveralSameNamesTheLastRemains)
{
    QList<ExportItem> items;
    for (int i = 0; i < 9; ++i)
        items << item(photo(QStringLiteral("p%1.jpg").arg(i), sized({40 + i, 30})), QStringLiteral("same.jpg"));
    ExportSettings settings;
    settings.resize = true;
    settings.side = 20;
    ExportJob job(items, settings);
    run(job);

    EXPECT_EQ(outputs(), QStringList{QStringLiteral("same.jpg")});
    EXPECT_EQ(QImage(dst() + QStringLiteral("/same.jpg")).size(), QSize(20, 13)); // from 48x30, the last
}

// A copy failure at entry 4 of 10: entries 1 to 3 stay, 5 to 10 never appear.
TEST_F(ExportJobTest, AFailureEndsTheExportAtItsEntry)
{
    QList<ExportItem> items;
    for (int i = 0; i < 10; ++i)
        items << item(photo(QStringLiteral("p%1.jpg").arg(i)), QStringLiteral("o%1.jpg").arg(i));
    QFile::remove(items[3].source);
    ExportJob job(items, ExportSettings{});
    run(job);

    EXPECT_EQ(done, (QList<int>{0, 1, 2}));
    EXPECT_EQ(failures, (QList<std::pair<int, Outcome>>{{3, Outcome::CopyFailed}}));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(outputs(), (QStringList{QStringLiteral("o0.jpg"), QStringLiteral("o1.jpg"), QStringLiteral("o2.jpg")}));
}

TEST_F(ExportJobTest, ASideNoJpegHoldsFailsAsAnEncodingFailure)
{
    PhotoRecipe tiff;
    tiff.format = PhotoRecipe::Format::Tiff;
    ExportSettings settings;
    settings.resize = true;
    settings.side = 65501;
    ExportJob job({item(photo(QStringLiteral("a.tif"), tiff), QStringLiteral("a.tif")),
                   item(photo(QStringLiteral("b.jpg")), QStringLiteral("b.jpg"))},
                  settings);
    run(job);
    // The TIFF is only copied; the JPEG cannot be made.
    EXPECT_EQ(done, QList<int>{0});
    EXPECT_EQ(failures, (QList<std::pair<int, Outcome>>{{1, Outcome::EncodeFailed}}));
    EXPECT_EQ(outputs(), QStringList{QStringLiteral("a.tif")});
}

TEST_F(ExportJobTest, CancelAfterThreeOfTenKeepsThoseThreeAndNothingElse)
{
    QList<ExportItem> items;
    for (int i = 0; i < 10; ++i)
        items << item(photo(QStringLiteral("p%1.jpg").arg(i), sized({300, 200})), QStringLiteral("o%1.jpg").arg(i));
    ExportSettings settings;
    settings.resize = true;
    settings.side = 150;
    {
        ExportJob job(items, settings);
        QObject::connect(&job, &ExportJob::itemDone, &job, [&job](int index) {
            if (index == 2)
                job.cancel();
        });
        run(job);
        EXPECT_FALSE(job.isRunning());
        EXPECT_EQ(job.done(), 3);
    }
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(outputs(), (QStringList{QStringLiteral("o0.jpg"), QStringLiteral("o1.jpg"), QStringLiteral("o2.jpg")}));
}

TEST_F(ExportJobTest, MetadataThatCannotBeCarriedIsSaidAndTheExportGoesOn)
{
    PhotoRecipe recipe = sized({80, 60});
    recipe.capture.emplace();
    const QString damaged = src() + QStringLiteral("/damaged.jpg");
    ASSERT_TRUE(testing_support::writeBytes(damaged, testing_support::damagedExifJpeg(testing_support::ExifDamage::BadIfd0Offset, recipe)));
    const QString fine = photo(QStringLiteral("fine.jpg"), sized({80, 60}));
    ExportSettings settings;
    settings.resize = true;
    settings.side = 40;
    settings.dpi = 96;
    QByteArray probe = readBytes(damaged);
    if (meta::copyMetadata(damaged, probe).ok())
        GTEST_SKIP() << "Exiv2 reads this damaged block after all";
    ExportJob job({item(damaged, QStringLiteral("a.jpg")), item(fine, QStringLiteral("b.jpg"))}, settings);
    run(job);

    EXPECT_EQ(notCarried, QList<int>{0});
    EXPECT_TRUE(dpiFailures.isEmpty()); // the resolution still went in
    EXPECT_EQ(done, (QList<int>{0, 1}));
    EXPECT_EQ(meta::readResolution(dst() + QStringLiteral("/a.jpg")), (meta::Resolution{96, 96, meta::ResolutionUnit::Inch}));
    EXPECT_EQ(QImage(dst() + QStringLiteral("/a.jpg")).size(), QSize(40, 30));
}

// A resolution that cannot be read into a copy: the copy is made as it is,
// and the export ends after it.
TEST_F(ExportJobTest, AResolutionThatCannotBeSetEndsTheExportAfterItsEntry)
{
    const QString notAJpeg = src() + QStringLiteral("/text.jpg");
    ASSERT_TRUE(testing_support::writeBytes(notAJpeg, QByteArray("not a picture at all")));
    const QString later = photo(QStringLiteral("later.jpg"));
    ExportSettings settings;
    settings.dpi = 300;
    ExportJob job({item(notAJpeg, QStringLiteral("a.jpg")), item(later, QStringLiteral("b.jpg"))}, settings);
    run(job);

    EXPECT_EQ(dpiFailures, (QList<std::pair<int, bool>>{{0, true}}));
    EXPECT_EQ(done, QList<int>{0});
    EXPECT_EQ(readBytes(dst() + QStringLiteral("/a.jpg")), readBytes(notAJpeg));
    EXPECT_EQ(outputs(), QStringList{QStringLiteral("a.jpg")});
    EXPECT_EQ(finished, 1);
}

TEST_F(ExportJobTest, AnEmptyListFinishesAtOnce)
{
    ExportJob job({}, ExportSettings{});
    run(job);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(done.isEmpty());
}

struct RouteCase {
    const char* what;
    bool resize;
    std::optional<int> dpi;
};

void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.what; }

class ExportThroughLinks : public ExportJobTest, public ::testing::WithParamInterface<RouteCase> {};

// A link of an output's name in the destination is replaced itself: the file
// it points to stays as it was, and a link to nothing makes nothing outside.
TEST_P(ExportThroughLinks, ReplacesTheLinkAndNeverWritesWhereItPoints)
{
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString theirs = photo(QStringLiteral("keep.jpg"));
    const QString kept = elsewhere + QStringLiteral("/IMG_0001.jpg");
    ASSERT_TRUE(QFile::rename(theirs, kept));
    const QByteArray keptBytes = readBytes(kept);
    ASSERT_TRUE(QFile::link(kept, dst() + QStringLiteral("/exp_1_IMG_0001.jpg")));
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/nothing.jpg"), dst() + QStringLiteral("/exp_2_IMG_0002.jpg")));
    const QString a = photo(QStringLiteral("IMG_0001.jpg"), sized({80, 60}));
    const QString b = photo(QStringLiteral("IMG_0002.jpg"), sized({80, 60}));
    ExportSettings settings;
    settings.resize = GetParam().resize;
    settings.side = 40;
    settings.dpi = GetParam().dpi;

    ExportJob job({item(a, QStringLiteral("exp_1_IMG_0001.jpg")), item(b, QStringLiteral("exp_2_IMG_0002.jpg"))}, settings);
    run(job);

    EXPECT_EQ(done, (QList<int>{0, 1}));
    EXPECT_EQ(readBytes(kept), keptBytes);
    EXPECT_EQ(testing_support::folderEntries(elsewhere), QStringList{QStringLiteral("IMG_0001.jpg")});
    EXPECT_EQ(outputs(), (QStringList{"exp_1_IMG_0001.jpg", "exp_2_IMG_0002.jpg"}));
    for (const QString& out : outputs()) {
        const QFileInfo info(dst() + QLatin1Char('/') + out);
        EXPECT_FALSE(info.isSymLink()) << out.toStdString();
        EXPECT_EQ(QImage(info.filePath()).width(), GetParam().resize ? 40 : 80) << out.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, ExportThroughLinks,
                         ::testing::Values(RouteCase{"copy", false, std::nullopt}, RouteCase{"resize", true, std::nullopt},
                                           RouteCase{"copy_with_a_resolution", false, 300}),
                         [](const ::testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.what); });

struct TimeCase {
    const char* what;
    PhotoRecipe::Format format;
    bool resize;
    std::optional<int> dpi;
    bool keepsTheSourceTime; // a copy byte for byte, as a system copy
};

void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.what; }

class ExportTimes : public ExportJobTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(ExportTimes, ACopyKeepsItsSourcesModificationTime)
{
    const TimeCase& c = GetParam();
    PhotoRecipe recipe = sized({80, 60});
    recipe.format = c.format;
    const QString extension = c.format == PhotoRecipe::Format::Tiff ? QStringLiteral(".tif") : QStringLiteral(".jpg");
    const QString source = photo(QStringLiteral("a") + extension, recipe);
    const struct timespec times[2] = {{1433162096, 0}, {1433162096, 123456789}}; // 1 June 2015
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(source).constData(), times, 0), 0);
    ExportSettings settings;
    settings.resize = c.resize;
    settings.side = 40;
    settings.dpi = c.dpi;
    ExportJob job({item(source, QStringLiteral("out") + extension)}, settings);
    run(job);

    ASSERT_EQ(done, QList<int>{0});
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dst() + QStringLiteral("/out") + extension).constData(), &st), 0);
    const bool sameTime = st.st_mtim.tv_sec == times[1].tv_sec && st.st_mtim.tv_nsec == times[1].tv_nsec;
    EXPECT_EQ(sameTime, c.keepsTheSourceTime);
}

INSTANTIATE_TEST_SUITE_P(
    Routes, ExportTimes,
    ::testing::Values(TimeCase{"jpeg_copied", PhotoRecipe::Format::Jpeg, false, std::nullopt, true},
                      TimeCase{"tiff_copied", PhotoRecipe::Format::Tiff, false, std::nullopt, true},
                      TimeCase{"tiff_copied_while_resizing", PhotoRecipe::Format::Tiff, true, std::nullopt, true},
                      TimeCase{"jpeg_resized", PhotoRecipe::Format::Jpeg, true, std::nullopt, false},
                      TimeCase{"jpeg_copied_with_a_new_resolution", PhotoRecipe::Format::Jpeg, false, 300, false}),
    [](const ::testing::TestParamInfo<TimeCase>& info) { return std::string(info.param.what); });

} // namespace

#include "tests/support/odd_files.h"

namespace {

using testing_support::OddFile;

// What an odd file under a photo's name comes to in an export, resized and copied.
enum class Expect {
    Refused,        // the export ends at it, saying why it could not be read
    ResizedDamaged, // its resized copy is written and said to come from a damaged photo
    CopiedAsItIs,   // copied byte for byte (the copy of a damaged file is that file)
};

struct OddExport {
    OddFile kind;
    Expect resized;
    Expect copied;
    SourceTrouble trouble; // when refused
};

void PrintTo(const OddExport& c, std::ostream* os) { *os << testing_support::oddFileName(c.kind); }

class ExportOddPhotos : public ExportJobTest, public ::testing::WithParamInterface<OddExport> {};

// Whatever lies under a photo's name, the export ends (nothing waits on a
// pipe or reads a huge file whole), each odd file is refused with why or
// said to be damaged, and its source is as it was.
TEST_P(ExportOddPhotos, EachIsRefusedOrReportedAndTheSourceStays)
{
    const OddExport c = GetParam();
    const QString odd = src() + QStringLiteral("/odd.jpg");
    ASSERT_TRUE(testing_support::makeOddFile(odd, c.kind));
    const QFileInfo before(odd);
    const qint64 sizeBefore = before.size();
    const QByteArray bytesBefore = sizeBefore < (1 << 20) && before.isFile() ? readBytes(odd) : QByteArray();

    for (const bool resize : {true, false}) {
        SCOPED_TRACE(resize ? "resized" : "copied");
        done.clear();
        failures.clear();
        finished = 0;
        QFile::remove(dst() + QStringLiteral("/out.jpg"));
        ExportSettings settings;
        settings.resize = resize;
        settings.side = 100;
        ExportJob job({item(odd, QStringLiteral("out.jpg"))}, settings);
        QList<int> damaged;
        QList<SourceTrouble> troubles;
        QObject::connect(&job, &ExportJob::damagedSource, &job, [&](int index) { damaged << index; });
        QObject::connect(&job, &ExportJob::failed, &job,
                         [&](int, Outcome, SourceTrouble trouble) { troubles << trouble; });
        run(job);
        EXPECT_EQ(finished, 1);

        const Expect expect = resize ? c.resized : c.copied;
        switch (expect) {
        case Expect::Refused:
            ASSERT_EQ(failures.size(), 1);
            EXPECT_EQ(failures[0].second, resize ? Outcome::EncodeFailed : Outcome::CopyFailed);
            EXPECT_EQ(troubles, QList<SourceTrouble>{c.trouble});
            EXPECT_EQ(outputs(), QStringList());
            break;
        case Expect::ResizedDamaged:
            EXPECT_TRUE(failures.isEmpty());
            EXPECT_EQ(damaged, QList<int>{0});
            EXPECT_EQ(QImage(dst() + QStringLiteral("/out.jpg")).size().width(), 100);
            break;
        case Expect::CopiedAsItIs:
            EXPECT_TRUE(failures.isEmpty());
            EXPECT_TRUE(damaged.isEmpty());
            EXPECT_EQ(outputs(), QStringList{QStringLiteral("out.jpg")});
            EXPECT_EQ(readBytes(dst() + QStringLiteral("/out.jpg")), bytesBefore);
            break;
        }
        EXPECT_EQ(QFileInfo(odd).size(), sizeBefore);
        if (!bytesBefore.isEmpty()) {
            EXPECT_EQ(readBytes(odd), bytesBefore);
        }
    }
}

const OddExport kOddExports[] = {
    {OddFile::HugeSparse, Expect::Refused, Expect::Refused, SourceTrouble::TooLarge},
    {OddFile::LinkToPipe, Expect::Refused, Expect::Refused, SourceTrouble::NotPlainFile},
    {OddFile::Empty, Expect::Refused, Expect::CopiedAsItIs, SourceTrouble::Unreadable},
    {OddFile::CutShort, Expect::ResizedDamaged, Expect::CopiedAsItIs, SourceTrouble::None},
    {OddFile::CorruptScan, Expect::ResizedDamaged, Expect::CopiedAsItIs, SourceTrouble::None},
    {OddFile::GarbageScan, Expect::ResizedDamaged, Expect::CopiedAsItIs, SourceTrouble::None},
    {OddFile::HugeFrame, Expect::ResizedDamaged, Expect::CopiedAsItIs, SourceTrouble::None},
};

INSTANTIATE_TEST_SUITE_P(EveryOddFile, ExportOddPhotos, ::testing::ValuesIn(kOddExports),
                         [](const ::testing::TestParamInfo<OddExport>& info) {
                             return std::string(testing_support::oddFileName(info.param.kind));
                         });

} // namespace

#include "tools/export/ExportStep.h"

#include <optional>
#include <thread>

namespace {

// A source the export reads whole waits in the gate, reserved by its size,
// before it is read: the source replaced while it waits there is the one
// exported (resized, or copied with a new resolution).
TEST(ExportWholeReads, TheSourceIsReservedBeforeItIsRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const bool resize : {true, false}) {
        SCOPED_TRACE(resize ? "resized" : "copied with a new resolution");
        const QString source = dir.filePath(QStringLiteral("a.jpg"));
        const QString target = dir.filePath(resize ? QStringLiteral("r.jpg") : QStringLiteral("c.jpg"));
        // The photo first (noise: a larger file), then a blue one of the same
        // length (zeros after its end) in its place while it waits.
        ASSERT_TRUE(testing_support::writeBytes(source, testing_support::detailedJpeg(QSize(160, 120))));
        const qint64 fileSize = QFileInfo(source).size();
        testing_support::PhotoRecipe blue;
        blue.size = QSize(160, 120);
        blue.colour = QColor(20, 40, 220);
        QByteArray replacement = testing_support::photoBytes(blue);
        ASSERT_LT(replacement.size(), fileSize);
        replacement.append(QByteArray(fileSize - replacement.size(), '\0'));

        export_images::ExportSettings settings;
        settings.resize = resize;
        settings.side = 80;
        if (!resize)
            settings.dpi = 300;
        plat::MemoryGate& gate = export_images::wholeReadGate();
        std::optional<plat::MemoryGate::Hold> taken;
        taken.emplace(gate, gate.budget()); // every request waits until this goes
        const std::atomic<bool> cancel{false};
        export_images::StepResult result;
        std::thread worker([&] { result = export_images::exportOne({source, target}, settings, cancel); });
        const bool waited = testing_support::waitUntil([&] { return gate.waiting() == 1; }, 30000);
        if (waited) {
            EXPECT_TRUE(testing_support::writeBytes(source, replacement));
        }
        taken.reset();
        worker.join();
        ASSERT_TRUE(waited);

        ASSERT_EQ(result.outcome, export_images::Outcome::Staged) << result.error.toStdString();
        ASSERT_TRUE(result.staged.commit());
        const QImage written(target);
        ASSERT_FALSE(written.isNull());
        const QRgb middle = written.pixel(written.width() / 2, written.height() / 2);
        EXPECT_GT(qBlue(middle), 180);
        EXPECT_LT(qRed(middle), 60);
        EXPECT_EQ(gate.held(), 0);
    }
}

} // namespace
