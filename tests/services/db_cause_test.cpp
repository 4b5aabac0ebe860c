// A failed statement says what it came from: a lock another program holds, a
// disk with no room left, or anything else; and which file it ran on. The
// windows word their report on that.
#include "services/DbFile.h"
#include "services/ProcesosImagen.h"
#include "services/SettingsStore.h"
#include "services/StorageTrouble.h"
#include "tests/support/catalogue_builder.h"
#include "tests/support/held_database_lock.h"
#include "tests/support/installed_config.h"
#include "tests/support/small_disk.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using testing_support::HeldDatabaseLock;
using testing_support::SmallDisk;

namespace {

const QString kFill = QStringLiteral("INSERT INTO IndiceFicheros (Path_Imagen, Size, Color, Orden, Puntos) "
                                     "SELECT '/shoot/' || hex(randomblob(200)), '1', 'NEGRO', 0, 0 "
                                     "FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                     "SELECT i FROM n)");

struct Case {
    const char* name;
    // Makes the trouble for `file` in `folder`; keeps what holds it in *keep.
    std::function<void(const QString& folder, const QString& file, std::shared_ptr<void>* keep)> make;
    QString statement;
    DbCause cause;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Causes : public ::testing::TestWithParam<Case> {};

TEST_P(Causes, AreToldWithTheFile)
{
    // A folder of its own, so that a small disk can go over it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    std::shared_ptr<void> keep;
    const QString file = folder + QStringLiteral("/QXFileList-1");
    GetParam().make(folder, file, &keep);
    if (IsSkipped() || HasFatalFailure())
        return;

    const DbResult result = db_file::run(file, GetParam().statement);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.cause, GetParam().cause) << result.message.toStdString();
    EXPECT_EQ(result.file, file);
}

const Case kCases[] = {
    {"LockHeldElsewhere",
     [](const QString&, const QString& file, std::shared_ptr<void>* keep) {
         ASSERT_TRUE(testing_support::buildCatalogue(file, {}));
         auto lock = std::make_shared<HeldDatabaseLock>(file);
         ASSERT_TRUE(lock->held());
         *keep = lock;
     },
     QStringLiteral("UPDATE InfoIndexado SET Modificacion='1'"), DbCause::InUse},
    {"DiskFull",
     [](const QString& folder, const QString& file, std::shared_ptr<void>* keep) {
         auto disk = std::make_shared<SmallDisk>(folder, 64 * 1024);
         if (!disk->mounted())
             GTEST_SKIP() << disk->why().toStdString();
         ASSERT_TRUE(testing_support::buildCatalogue(file, {}));
         *keep = disk;
     },
     kFill, DbCause::Full},
    {"NoSuchTable",
     [](const QString&, const QString& file, std::shared_ptr<void>*) { ASSERT_TRUE(testing_support::buildCatalogue(file, {})); },
     QStringLiteral("UPDATE NoSuchTable SET x=1"), DbCause::Other},
};

INSTANTIATE_TEST_SUITE_P(Kinds, Causes, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(StorageTroubleText, NamesTheTemporaryFolderOrTheFile)
{
    ASSERT_FALSE(testing_support::installFreshConfig().isEmpty());
    const QString temp = QDir::cleanPath(ProcesosImagen::GetWinTemp());
    EXPECT_TRUE(storage_trouble::message(DbCause::Full, temp + QStringLiteral("/QXFileList-7")).contains(temp));
    const QString settings = SettingsStore::defaultPath();
    const QString elsewhere = storage_trouble::message(DbCause::Full, settings);
    EXPECT_TRUE(elsewhere.contains(settings)) << elsewhere.toStdString();
    EXPECT_TRUE(storage_trouble::message(DbCause::InUse, settings).contains(settings));
    EXPECT_TRUE(storage_trouble::message(DbCause::Other, settings).isEmpty());
}

} // namespace
