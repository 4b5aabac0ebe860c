// Writing the same texts into many photos, several at a time: every photo
// reports, a failure stops nothing, and stopping lets only those under way end.
#include "platform/metadata/iptc.h"
#include "tests/support/photo_factory.h"
#include "tests/support/wait_until.h"
#include "tools/iptc/IptcBatch.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using iptc_editor::IptcBatch;

namespace {

class IptcBatchTest : public ::testing::Test {
protected:
    QStringList photos(int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            paths << dir.filePath(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
            EXPECT_TRUE(testing_support::makePhoto(paths.last()));
        }
        return paths;
    }
    void run(IptcBatch& batch)
    {
        QObject::connect(&batch, &IptcBatch::photoWritten, &batch,
                         [this](int index, const QString&, const meta::WriteResult& r) { results[index] = r.status; });
        QObject::connect(&batch, &IptcBatch::finished, &batch, [this] { ++finished; });
        batch.start();
        ASSERT_TRUE(testing_support::waitUntil([this] { return finished > 0; }, 30000));
    }
    static iptc_editor::FieldEdit titled(const QString& title)
    {
        iptc_editor::FieldTexts texts;
        texts[iptc_editor::Title] = title;
        return iptc_editor::FieldEdit::allTyped(texts);
    }
    QTemporaryDir dir;
    QMap<int, meta::WriteStatus> results;
    int finished = 0;
};

TEST_F(IptcBatchTest, EveryPhotoIsWrittenAndAFailureStopsNothing)
{
    const QStringList paths = photos(10);
    ASSERT_TRUE(QFile::setPermissions(paths[3], QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QFile::remove(paths[7]);
    IptcBatch batch(paths, titled(QStringLiteral("Todas")));
    run(batch);

    EXPECT_EQ(finished, 1);
    ASSERT_EQ(results.size(), 10);
    EXPECT_EQ(results[3], meta::WriteStatus::RefusedReadOnly);
    EXPECT_EQ(results[7], meta::WriteStatus::Missing);
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9}) {
        EXPECT_EQ(results[i], meta::WriteStatus::Ok) << i;
        EXPECT_EQ(meta::readIptcDataset(paths[i], meta::iptc::ObjectName), QStringList{QStringLiteral("Todas")}) << i;
    }
    EXPECT_FALSE(batch.isRunning());
}

TEST_F(IptcBatchTest, StoppingEndsWithThePhotosUnderWay)
{
    const QStringList paths = photos(20);
    IptcBatch batch(paths, titled(QStringLiteral("x")));
    batch.start();
    batch.stop();
    QObject::connect(&batch, &IptcBatch::finished, &batch, [this] { ++finished; });
    ASSERT_TRUE(testing_support::waitUntil([this] { return finished > 0; }, 30000));
    EXPECT_GE(batch.reported(), 1);
    EXPECT_LE(batch.reported(), IptcBatch::kAtOnce);
}

TEST_F(IptcBatchTest, AnEmptyListFinishesAtOnce)
{
    IptcBatch batch({}, titled(QStringLiteral("x")));
    run(batch);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(results.isEmpty());
}

} // namespace
