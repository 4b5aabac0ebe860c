// The doors to the desktop: the real launcher, the style manager and the sound
// player behave as the program relies on.
#include "platform/launcher.h"
#include "platform/sound.h"
#include "platform/style_manager.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPalette>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using testing_support::ScriptedDialogs;

namespace {

// Restores the recording doubles after a test used the real doors.
struct RealDoors {
    RealDoors()
    {
        plat::setLauncher(nullptr);
        plat::setSoundPlayer(nullptr);
    }
    ~RealDoors() { testing_support::installDoubles(); }
};

QByteArray waitForFile(const QString& path)
{
    // A detached program ends on its own; give it ample time.
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray content = f.readAll();
            if (content.endsWith('\n'))
                return content;
        }
        QThread::msleep(10);
    }
    return {};
}

TEST(Launcher, StartDetachedPassesEachArgumentWhole)
{
    RealDoors real;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("out put.txt"));
    ASSERT_TRUE(plat::launcher().startDetached(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("printf '%s|%s\\n' \"$1\" \"$2\" > \"$3\""), QStringLiteral("sh"),
         QStringLiteral("/ruta con espacios/"), QStringLiteral("a \"quoted\" word; rm -rf x"), out},
        dir.path()));
    EXPECT_EQ(waitForFile(out), QByteArray("/ruta con espacios/|a \"quoted\" word; rm -rf x\n"));
}

TEST(Launcher, RunAndWaitWaitsForTheProgramWithinItsBound)
{
    RealDoors real;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("done"));
    EXPECT_TRUE(plat::launcher().runAndWait(QStringLiteral("/bin/sh"),
                                            {QStringLiteral("-c"), QStringLiteral("echo ok > \"$1\""),
                                             QStringLiteral("sh"), out},
                                            30000));
    EXPECT_TRUE(QFileInfo::exists(out)); // already written when the call returns

    EXPECT_FALSE(plat::launcher().runAndWait(QStringLiteral("sleep"), {QStringLiteral("60")}, 200));
    EXPECT_FALSE(plat::launcher().runAndWait(dir.filePath(QStringLiteral("missing")), {}, 30000));
    EXPECT_FALSE(plat::launcher().startDetached(dir.filePath(QStringLiteral("missing")), {}, QString()));
}

TEST(StyleManager, UnknownStyleKeepsTheLookAndSaysSoWhenAsked)
{
    ScriptedDialogs::instance().clear();
    const QPalette before = QApplication::palette();
    EXPECT_FALSE(plat::StyleManager::TrySetStyle(QStringLiteral("NoSuchStyle"), false));
    EXPECT_TRUE(ScriptedDialogs::instance().texts().isEmpty());
    EXPECT_FALSE(plat::StyleManager::TrySetStyle(QStringLiteral("NoSuchStyle")));
    ASSERT_EQ(ScriptedDialogs::instance().texts().size(), 1);
    EXPECT_TRUE(ScriptedDialogs::instance().texts().at(0).contains(QStringLiteral("NoSuchStyle")));
    EXPECT_EQ(QApplication::palette(), before);
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

TEST(SoundPlayer, RealPlayerStaysSilentWithoutAudioOrFile)
{
    RealDoors real;
    ScriptedDialogs::instance().clear();
    // Neither a missing file nor a machine without a sound device is an error
    // the user hears about; playing the same sound again reuses its effect.
    for (int round = 0; round < 2; ++round) {
        plat::sounds().play(QStringLiteral("/no/such/sound.wav"));
        plat::sounds().play(QStringLiteral(":/sounds/none.wav"));
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());
}

TEST(SoundPlayer, NamesBecomeResourceOrFileUrls)
{
    EXPECT_EQ(plat::soundUrl(QStringLiteral(":/sounds/200.wav")), QUrl(QStringLiteral("qrc:/sounds/200.wav")));
    // A file name with characters a URL reserves stays one local file.
    const QUrl file = plat::soundUrl(QStringLiteral("/tmp/a #1?.wav"));
    EXPECT_TRUE(file.isLocalFile());
    EXPECT_EQ(file.toLocalFile(), QStringLiteral("/tmp/a #1?.wav"));
}

} // namespace
