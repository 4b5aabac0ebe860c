// Path, file and process helpers.
#include "services/ProcesosImagen.h"
#include "tests/support/scripted_dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileHelpers : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString makeFile(const QString& name, const QByteArray& content)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(FileHelpers, GetSizeIsSixtyFourBit)
{
    const QString big = dir.filePath(QStringLiteral("big.raw"));
    // A sparse file: 5 GiB long without using the space.
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(5LL * 1024 * 1024 * 1024));
    }
    EXPECT_EQ(ProcesosImagen::Get_SIZE(big), 5LL * 1024 * 1024 * 1024);
    EXPECT_EQ(ProcesosImagen::Get_SIZE(makeFile(QStringLiteral("small.jpg"), "12345")), 5);
    EXPECT_EQ(ProcesosImagen::Get_SIZE(dir.filePath(QStringLiteral("missing.jpg"))), 0);
    EXPECT_EQ(ProcesosImagen::Get_SIZE(dir.path()), 0);
}

TEST_F(FileHelpers, IsOpenedLeavesAFreeFileUntouched)
{
    const QByteArray content = "JPEG data that must survive the probe";
    const QString path = makeFile(QStringLiteral("free.jpg"), content);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);

    EXPECT_FALSE(ProcesosImagen::IsOpened(path));

    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mode, before.st_mode);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), content);
}

TEST_F(FileHelpers, IsOpenedTrueForMissingReadOnlyAndFolders)
{
    EXPECT_TRUE(ProcesosImagen::IsOpened(dir.filePath(QStringLiteral("missing.jpg"))));
    EXPECT_TRUE(ProcesosImagen::IsOpened(dir.path()));
    const QString readOnly = makeFile(QStringLiteral("ro.jpg"), "x");
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    EXPECT_TRUE(ProcesosImagen::IsOpened(readOnly));
}

// Another program that keeps the file open, as a camera program writing a shot does.
class Holder {
public:
    Holder(const QString& file, const char* redirection)
    {
        process.setProgram(QStringLiteral("/bin/sh"));
        // The shell says "ready" once the descriptor is open, then waits to be killed.
        process.setArguments({QStringLiteral("-c"),
                              QStringLiteral("exec 3%1\"$1\" && echo ready && exec sleep 60").arg(QLatin1String(redirection)),
                              QStringLiteral("sh"), file});
        process.start();
    }
    bool ready()
    {
        while (!process.canReadLine())
            if (!process.waitForReadyRead(30000))
                return false;
        return process.readLine().trimmed() == "ready";
    }
    void stop()
    {
        process.kill();
        process.waitForFinished(30000);
    }
    ~Holder() { stop(); }

    QProcess process;
};

TEST_F(FileHelpers, IsOpenedTrueWhileAnotherProgramWritesTheFile)
{
    const QString path = makeFile(QStringLiteral("shot 0001.jpg"), "partial");
    Holder writer(path, ">>");
    ASSERT_TRUE(writer.ready());
    EXPECT_TRUE(ProcesosImagen::IsOpened(path));
    writer.stop();
    EXPECT_FALSE(ProcesosImagen::IsOpened(path));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("partial"));
}

TEST_F(FileHelpers, IsOpenedFalseWhileAnotherProgramOnlyReadsTheFile)
{
    const QString path = makeFile(QStringLiteral("viewed.jpg"), "data");
    Holder reader(path, "<");
    ASSERT_TRUE(reader.ready());
    EXPECT_FALSE(ProcesosImagen::IsOpened(path));
}

TEST_F(FileHelpers, DirExistsOnlyForFolders)
{
    EXPECT_TRUE(ProcesosImagen::dirExists(dir.path()));
    EXPECT_FALSE(ProcesosImagen::dirExists(makeFile(QStringLiteral("a.jpg"), "x")));
    EXPECT_FALSE(ProcesosImagen::dirExists(dir.filePath(QStringLiteral("nothing"))));
    EXPECT_FALSE(ProcesosImagen::dirExists(QString()));
}

TEST(DameExePath, IsTheUsersConfigFolderPlusQX64EvenWhenMissing)
{
    const QString expected =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/QX64/");
    EXPECT_EQ(ProcesosImagen::Dame_ExePath(), expected);
    EXPECT_FALSE(QFileInfo::exists(expected)); // never created by asking
    ProcesosImagen::SetModoPortableSource([] { return true; });
    EXPECT_EQ(ProcesosImagen::Dame_ExePath(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    ProcesosImagen::SetModoPortableSource({});
}

// --- the private temporary folder ---------------------------------------------

QString expectedTemp()
{
    return QString::fromLocal8Bit(qgetenv("TMPDIR")) + QStringLiteral("/orvinta-") + QString::number(::geteuid())
        + QLatin1Char('/');
}

void expectPrivateAndOurs(const QString& folder)
{
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0) << folder.toStdString();
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(GetWinTemp, IsAPrivateFolderPerUser)
{
    const QString folder = ProcesosImagen::GetWinTemp();
    EXPECT_EQ(folder, expectedTemp());
    expectPrivateAndOurs(folder);
    EXPECT_EQ(ProcesosImagen::GetWinTemp(), folder);

    // Removed behind our back: made again.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_EQ(ProcesosImagen::GetWinTemp(), folder);
    expectPrivateAndOurs(folder);
}

TEST(GetWinTemp, ClosesAFolderOfOursThatOthersCouldRead)
{
    const QString wanted = expectedTemp();
    ASSERT_TRUE(QDir().mkpath(wanted));
    ASSERT_EQ(::chmod(QFile::encodeName(wanted).constData(), 0755), 0);
    EXPECT_EQ(ProcesosImagen::GetWinTemp(), wanted);
    expectPrivateAndOurs(wanted);
}

TEST(GetWinTemp, RefusesAFolderOwnedByAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the folder to another user";
    const QString wanted = expectedTemp();
    ASSERT_TRUE(QDir().mkpath(wanted));
    ASSERT_EQ(::chmod(QFile::encodeName(wanted).constData(), 0700), 0);
    ASSERT_EQ(::chown(QFile::encodeName(wanted).constData(), 54321, 54321), 0);

    const QString folder = ProcesosImagen::GetWinTemp();
    EXPECT_NE(folder, wanted);
    EXPECT_FALSE(folder.isEmpty());
    EXPECT_FALSE(folder.startsWith(wanted));
    expectPrivateAndOurs(folder);
    // The other user's folder is left as it was.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(wanted).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 54321u);
}

TEST(GetWinTemp, RefusesALinkInPlaceOfTheFolder)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString wanted = expectedTemp();
    QString link = wanted;
    link.chop(1);

    // Made and in use, then replaced by a link behind the program's back.
    ASSERT_EQ(ProcesosImagen::GetWinTemp(), wanted);
    ASSERT_TRUE(QDir(wanted).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere.path(), link));
    const QString folder = ProcesosImagen::GetWinTemp();
    EXPECT_NE(folder, wanted);
    EXPECT_FALSE(folder.startsWith(elsewhere.path()));
    expectPrivateAndOurs(folder);

    // That folder removed too: the link is still no place for our files.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    const QString again = ProcesosImagen::GetWinTemp();
    EXPECT_NE(again, wanted);
    EXPECT_FALSE(again.isEmpty());
    expectPrivateAndOurs(again);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST(GetWinTemp, FollowsTmpdir)
{
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    const QByteArray saved = qgetenv("TMPDIR");
    const QString first = ProcesosImagen::GetWinTemp();
    qputenv("TMPDIR", QFile::encodeName(other.path()) + "/");
    const QString second = ProcesosImagen::GetWinTemp();
    qputenv("TMPDIR", saved);
    EXPECT_NE(first, second);
    EXPECT_EQ(second, other.path() + QStringLiteral("/orvinta-") + QString::number(::geteuid()) + QLatin1Char('/'));
    expectPrivateAndOurs(second);
}

// --- starting other programs -----------------------------------------------------

TEST(EjecutaApp, HandsProgramAndArgumentsOverUnsplit)
{
    auto& launcher = testing_support::RecordingLauncher::instance();
    launcher.started.clear();
    const QString program = QStringLiteral("/opt/My Apps/Orvinta Setup.bin");
    const QStringList arguments{QStringLiteral("/tmp/a folder/"), QStringLiteral("two words"), QStringLiteral("\"q\"")};

    EXPECT_TRUE(ProcesosImagen::EjecutaApp(program, arguments, false));
    EXPECT_TRUE(ProcesosImagen::EjecutaApp(program, arguments, true));
    ASSERT_EQ(launcher.started.size(), 2u);
    EXPECT_EQ(launcher.started[0].program, program);
    EXPECT_EQ(launcher.started[0].arguments, arguments);
    EXPECT_FALSE(launcher.started[0].waited);
    EXPECT_TRUE(launcher.started[1].waited);

    launcher.result = false;
    EXPECT_FALSE(ProcesosImagen::EjecutaApp(program, arguments, false));
    launcher.result = true;
}

TEST(EjecutaApp, RealProgramGetsPathsWithBlanksAndWaitIsBounded)
{
    plat::setLauncher(nullptr); // the real launcher
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("a folder/file with blanks.txt"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));

    EXPECT_TRUE(ProcesosImagen::EjecutaApp(QStringLiteral("touch"), {target}, true));
    EXPECT_TRUE(QFileInfo::exists(target));
    // No shell: a ";" is just part of an argument.
    EXPECT_TRUE(ProcesosImagen::EjecutaApp(QStringLiteral("touch"), {target + QStringLiteral("; touch x")}, true));
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("; touch x")));

    EXPECT_FALSE(ProcesosImagen::EjecutaApp(dir.filePath(QStringLiteral("no such program")), {}, true));
    EXPECT_FALSE(ProcesosImagen::EjecutaApp(dir.filePath(QStringLiteral("no such program")), {}, false));
    // A program that outlives the wait is not waited for without end.
    EXPECT_FALSE(ProcesosImagen::EjecutaApp(QStringLiteral("sleep"), {QStringLiteral("60")}, true, 200));
    testing_support::installDoubles();
}

TEST(Photoshop, FoundOnlyAsAProgramOnThePath)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()));
    EXPECT_FALSE(ProcesosImagen::IsPhotoshopInstalled());
    EXPECT_EQ(ProcesosImagen::GetPhotoshopPath(), QString());

    const QString launcher = bin.filePath(QStringLiteral("photoshop"));
    QFile f(launcher);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(ProcesosImagen::IsPhotoshopInstalled());
    EXPECT_EQ(ProcesosImagen::GetPhotoshopPath(), launcher);
    qputenv("PATH", savedPath);
}

} // namespace
