// Scratch files left by runs that ended without cleaning up are removed at
// the next start; those of runs still going on, and anything else in the
// folder, stay.
#include "services/ScratchFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ScratchFilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void make(const QString& name, const QByteArray& content = "x")
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
    QTemporaryDir dir;
};

TEST_F(ScratchFilesTest, LeftoversOfEndedRunsGoAndLiveOnesStay)
{
    ScratchFiles live(dir.path());
    ASSERT_TRUE(live.isOwner());
    live.own({QStringLiteral("QXFileList-100"), QStringLiteral("QXMAP-101")});
    make(QStringLiteral("QXFileList-100"));
    make(QStringLiteral("QXFileList-100-journal"));
    make(QStringLiteral("QXMAP-101"));

    // A run killed in the middle: its lock file, nobody holding it, and its files.
    make(QStringLiteral("QXRun-999-1.lock"), "QXFileList-200\nQXMAP-201\n");
    make(QStringLiteral("QXFileList-200"));
    make(QStringLiteral("QXFileList-200-journal"));
    make(QStringLiteral("QXMAP-201"));
    // A catalogue of a run that had no lock at all.
    make(QStringLiteral("QXFileList-300"));
    // Not scratch files of the program.
    make(QStringLiteral("QXFileList-400.qxp"));
    make(QStringLiteral("QXFileList-abc"));
    make(QStringLiteral("QX_GPX_Index"));
    make(QStringLiteral("notes.txt"));

    QStringList removed = ScratchFiles::removeLeftovers(dir.path());
    removed.sort();
    EXPECT_EQ(removed, (QStringList{"QXFileList-200", "QXFileList-200-journal", "QXFileList-300", "QXMAP-201",
                                    "QXRun-999-1.lock"}));
    const QString ownLock = QFileInfo(QDir(dir.path()).entryList({QStringLiteral("QXRun-*.lock")}).value(0)).fileName();
    EXPECT_TRUE(ownLock.startsWith(QStringLiteral("QXRun-") + QString::number(QCoreApplication::applicationPid())));
    QStringList expected{"QXFileList-100", "QXFileList-100-journal", "QXFileList-400.qxp", "QXFileList-abc",
                         "QXMAP-101", "QX_GPX_Index", "notes.txt", ownLock};
    expected.sort();
    EXPECT_EQ(files(), expected);
}

TEST_F(ScratchFilesTest, AnOwnerListsWhatItMakesLaterToo)
{
    ScratchFiles live(dir.path());
    live.own({QStringLiteral("QXFileList-1")});
    live.own({QStringLiteral("QXFileList-2")}); // a fresh catalogue name during the run
    make(QStringLiteral("QXFileList-1"));
    make(QStringLiteral("QXFileList-2"));
    EXPECT_TRUE(ScratchFiles::removeLeftovers(dir.path()).isEmpty());
}

TEST_F(ScratchFilesTest, AnEndedOwnerTakesItsLockFileWithIt)
{
    {
        ScratchFiles run(dir.path());
        run.own({QStringLiteral("QXFileList-1")});
    }
    EXPECT_TRUE(files().isEmpty());
}

} // namespace
