// Large files through the real thumbnail loader: a decode asks the decode
// budget once for the file and its pixels together, so a file near or above
// the budget, or two large files at once, never leave a decode waiting for
// ever (every later thumbnail, and closing the program, would wait behind
// it). Files are sparse: a small real picture at the start, zeros after it.
#include "platform/thumbgrid/decode_budget.h"
#include "platform/thumbgrid/thumbnail_loader.h"
#include "tests/platform/thumbgrid_fixtures.h"
#include "tests/platform/thumbgrid_support.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace thumbgrid_test;
using plat::thumbs::kBudgetBytes;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// `bytes`, then zeros up to `size` (a hole: nothing is written).
bool writeSparse(const QString& path, const QByteArray& bytes, qint64 size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.resize(size);
}

QImage flat(int w, int h, QColor colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// The centre colour of each thumbnail delivered, by path (invalid for the placeholder).
class Deliveries {
public:
    explicit Deliveries(plat::ThumbnailLoader& loader)
    {
        QObject::connect(&loader, &plat::ThumbnailLoader::loaded, [this](const QString&, const QString& path, const QImage& img) {
            got_.insert(path, img.isNull() ? QColor() : img.pixelColor(img.width() / 2, img.height() / 2));
        });
    }
    // Waits for `count` deliveries; large sparse files take a moment to read.
    bool waitFor(int count) { return waitUntil([&] { return got_.size() >= count; }, 60000); }
    QColor of(const QString& path) const { return got_.value(path); }
    bool has(const QString& path) const { return got_.contains(path); }

private:
    QHash<QString, QColor> got_;
};

plat::ThumbnailRequest request(const QString& path, QSize box) { return {path, path, box}; }

class LargeFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        plat::thumbs::resetDecodeStatistics();
    }
    QString in(const char* name) const { return dir.filePath(QLatin1String(name)); }

    // Destroys the loader when every decode has ended; left alone otherwise,
    // as destroying it would wait for ever on a decode that never ends.
    static void destroyWhenDone(std::unique_ptr<plat::ThumbnailLoader>& loader, bool done)
    {
        if (done)
            loader.reset();
        else
            (void)loader.release();
    }

    QTemporaryDir dir;
};

// A JPEG larger than the budget (600 MB) shows the placeholder, a PSD of
// exactly the budget its embedded thumbnail (only its resources are read), a
// RAW as large its preview, and the photo after them in the queue is still shown.
TEST_F(LargeFiles, AFileAboveOrAtTheBudgetNeverHoldsUpTheGrid)
{
    const QString jpeg = in("huge.jpg");
    const QString psd = in("huge.psd");
    const QString raw = in("huge.dng");
    const QString small = in("small.jpg");
    ASSERT_TRUE(writeSparse(jpeg, jpegBytes(flat(64, 48, Qt::red)), 600 * kMiB));
    ASSERT_TRUE(writeSparse(psd, psdWithThumbnail(flat(64, 48, Qt::blue), 6400, 4800), kBudgetBytes));
    ASSERT_TRUE(writeSparse(raw, dngWithPreview(flat(64, 48, Qt::yellow), 1), 600 * kMiB));
    ASSERT_TRUE(writeFile(small, jpegBytes(flat(64, 48, Qt::green))));

    auto loader = std::make_unique<plat::ThumbnailLoader>(nullptr, plat::ThumbnailLoader::Decoder{}, 1);
    Deliveries delivered(*loader);
    const QSize box(290, 300);
    loader->setQueue({request(jpeg, box), request(psd, box), request(raw, box), request(small, box)});
    const bool done = delivered.waitFor(4);
    destroyWhenDone(loader, done);
    ASSERT_TRUE(done) << "a decode never ended";

    EXPECT_FALSE(delivered.of(jpeg).isValid());
    EXPECT_TRUE(near(delivered.of(psd), Qt::blue)) << delivered.of(psd).name().toStdString();
    EXPECT_TRUE(near(delivered.of(raw), Qt::yellow)) << delivered.of(raw).name().toStdString();
    EXPECT_TRUE(near(delivered.of(small), Qt::green));
    EXPECT_LE(plat::thumbs::peakHeldBytes(), kBudgetBytes);
}

// Two files that fit the budget together, but not beside both their pixels,
// decoded at once: one waits for the other instead of each waiting for the
// other for ever, and both are shown.
TEST_F(LargeFiles, TwoLargeFilesAtOnceAreBothShown)
{
    // 2000 x 1500 in a box that does not scale it: 12 MB of pixels each.
    const QSize box(2000, 2000);
    const qint64 size = 263 * 1000 * 1000;
    ASSERT_LE(size, plat::thumbs::kLongestThumbnailRead);
    ASSERT_LE(2 * size, kBudgetBytes);
    ASSERT_GT(2 * size + plat::thumbs::bufferBytes(2000, 1500, 4), kBudgetBytes);
    const QString first = in("first.jpg");
    const QString second = in("second.jpg");
    ASSERT_TRUE(writeSparse(first, jpegBytes(flat(2000, 1500, Qt::red)), size));
    ASSERT_TRUE(writeSparse(second, jpegBytes(flat(2000, 1500, Qt::blue)), size));

    auto loader = std::make_unique<plat::ThumbnailLoader>(nullptr, plat::ThumbnailLoader::Decoder{}, 2);
    Deliveries delivered(*loader);
    loader->setQueue({request(first, box), request(second, box)});
    const bool done = delivered.waitFor(2);
    destroyWhenDone(loader, done);
    ASSERT_TRUE(done) << "the two decodes waited for each other";

    EXPECT_TRUE(near(delivered.of(first), Qt::red));
    EXPECT_TRUE(near(delivered.of(second), Qt::blue));
    EXPECT_LE(plat::thumbs::peakHeldBytes(), kBudgetBytes);
}

} // namespace
