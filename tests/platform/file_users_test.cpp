// The programs that have a file open are found by name and process id; this
// program itself is never among them.
#include "platform/file_users.h"
#include "tests/support/wait_until.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ProgramsUsing, FindsAnotherProgramHoldingTheFileButNotThisOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("QXConfig.db"));
    QFile ours(file);
    ASSERT_TRUE(ours.open(QIODevice::WriteOnly)); // held by this program too
    EXPECT_TRUE(plat::programsUsing(file).isEmpty());

    QProcess other;
    other.setStandardInputFile(file); // the child holds the file open as its input
    other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(other.waitForStarted());
    const qint64 pid = other.processId();
    QList<plat::ProgramUsingFile> found;
    EXPECT_TRUE(testing_support::waitUntil([&] { return !(found = plat::programsUsing(file)).isEmpty(); }, 5000));
    other.kill();
    other.waitForFinished();

    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].name, QStringLiteral("sleep"));
    EXPECT_EQ(found[0].pid, pid);
    EXPECT_EQ(plat::describe(found), QStringLiteral("sleep, PID %1").arg(pid));
    EXPECT_TRUE(plat::programsUsing(dir.filePath(QStringLiteral("nothing-here"))).isEmpty());
}

} // namespace
