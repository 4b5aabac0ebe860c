// Shots from the simulated camera into the capture folder: their names from
// the camera's clock and the naming mode, their bytes, names a camera should
// never send, and the ways a download can go wrong without a shot being lost
// silently or half-written under its name.
#include "tests/qxcam/qxcam_fixture.h"

#include <QEvent>
#include <QFileInfo>
#include <QMouseEvent>

using namespace qxcam_testing;

namespace {

class Capture : public QxcamTest {};

struct NamingCase {
    const char* name;
    const char* naming;      // third argument
    QStringList camera;      // set-up of the camera before the shot
    const char* expected;    // the shot's file name
};

void PrintTo(const NamingCase& c, std::ostream* os) { *os << c.name; }

class Naming : public QxcamTest, public ::testing::WithParamInterface<NamingCase> {};

TEST_P(Naming, ShotIsNamedFromTheCameraClockAndHoldsTheCameraBytes)
{
    const NamingCase& c = GetParam();
    setUpCamera({QStringLiteral("clock 2018 1 2 14 5 3")});
    start(QStringLiteral("Camara_PC"), QLatin1String(c.naming));
    pump();
    command(c.camera + QStringList{QStringLiteral("shoot IMG_0001.JPG")});
    pump();
    EXPECT_EQ(captured(), QStringList{QLatin1String(c.expected)});
    EXPECT_EQ(readAll(captureDir + QLatin1Char('/') + QLatin1String(c.expected)), fixture);
    EXPECT_TRUE(dialogs().shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Naming,
    ::testing::Values(
        NamingCase{"TimeFirst", "FileTime-FileDate-FileName", {}, "14.5.3 2-1-2018-IMG_0001.JPG"},
        NamingCase{"DateFirst", "FileDate-FileTime-FileName", {}, "2-1-2018 14.5.3-IMG_0001.JPG"},
        NamingCase{"EmptyMode", "", {}, "-IMG_0001.JPG"},
        NamingCase{"OtherText", "Camara", {}, "-IMG_0001.JPG"},
        // The window's own clock format would put "/" into a file name: it names nothing.
        NamingCase{"DisplayModeIsNoNamingMode", "FileDateTime_Camara", {}, "-IMG_0001.JPG"},
        NamingCase{"ClockReadFails", "FileTime-FileDate-FileName", {QStringLiteral("clock fail read")}, "-IMG_0001.JPG"},
        // A busy camera is asked again for its clock.
        NamingCase{"BusyClockIsAskedAgain", "FileTime-FileDate-FileName", {QStringLiteral("busy 3")},
                   "14.5.3 2-1-2018-IMG_0001.JPG"},
        NamingCase{"ClockBusyTooLongGivesNoPrefix", "FileTime-FileDate-FileName", {QStringLiteral("busy 4")},
                   "-IMG_0001.JPG"},
        NamingCase{"LateEveningLastDay", "FileDate-FileTime-FileName", {QStringLiteral("clock 2019 12 31 23 59 59")},
                   "31-12-2019 23.59.59-IMG_0001.JPG"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Capture, BusyAttemptsAreLimited)
{
    setUpCamera({QStringLiteral("clock 2018 1 2 14 5 3")});
    start();
    pump();
    command({QStringLiteral("busy 100"), QStringLiteral("shoot IMG_0001.JPG")});
    pump();
    int clockReads = 0;
    for (const QString& c : calls())
        clockReads += c.startsWith(QLatin1String("getPropertyData # 0x6 0 28 -> 0x81"));
    EXPECT_EQ(clockReads, CanonSDKControl::kClockReadAttempts);
}

struct HostileCase {
    const char* name;
    const char* cameraName;
    const char* expected;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.cameraName; }

class HostileNames : public QxcamTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileNames, ShotStaysInTheCaptureFolderUnderItsBaseName)
{
    setUpCamera({QStringLiteral("clock 2018 1 2 14 5 3")});
    const QStringList around = QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    start();
    command(QStringLiteral("shoot ") + QString::fromUtf8(GetParam().cameraName));
    pump();
    EXPECT_EQ(captured(), QStringList{QString::fromUtf8(GetParam().expected)});
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), around);
}

INSTANTIATE_TEST_SUITE_P(
    Names, HostileNames,
    ::testing::Values(HostileCase{"ParentFolder", "../x.JPG", "14.5.3 2-1-2018-x.JPG"},
                      HostileCase{"SubFolder", "a/b.JPG", "14.5.3 2-1-2018-b.JPG"},
                      HostileCase{"Backslashes", "a\\b.JPG", "14.5.3 2-1-2018-b.JPG"},
                      HostileCase{"AbsolutePath", "/etc/passwd", "14.5.3 2-1-2018-passwd"},
                      HostileCase{"OnlyDots", "..", "14.5.3 2-1-2018-captura"},
                      HostileCase{"TrailingSlash", "DCIM/", "14.5.3 2-1-2018-captura"},
                      HostileCase{"ShellCharacters", "$(touch x) `y` \"z\".JPG", "14.5.3 2-1-2018-$(touch x) `y` \"z\".JPG"},
                      HostileCase{"NotAscii", "Fotografía Nº1.JPG", "14.5.3 2-1-2018-Fotografía Nº1.JPG"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Capture, EachTransferIsItsOwnFileNamedByTheClockAtItsDownload)
{
    setUpCamera({QStringLiteral("clock 2018 1 2 14 5 3")});
    start();
    command(QStringLiteral("shoot IMG_0001.JPG"));
    pump();
    command({QStringLiteral("clock 2018 1 2 14 5 4"), QStringLiteral("shoot IMG_0002.JPG")});
    pump();
    EXPECT_EQ(captured(), (QStringList{QStringLiteral("14.5.3 2-1-2018-IMG_0001.JPG"), QStringLiteral("14.5.4 2-1-2018-IMG_0002.JPG")}));
}

TEST_F(Capture, AnExistingFileOfTheSameNameIsReplaced)
{
    setUpCamera({QStringLiteral("clock 2018 1 2 14 5 3")});
    const QString target = captureDir + QStringLiteral("/14.5.3 2-1-2018-IMG_0001.JPG");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older shot");
    }
    start();
    command(QStringLiteral("shoot IMG_0001.JPG"));
    pump();
    EXPECT_EQ(readAll(target), fixture);
    EXPECT_EQ(captured().size(), 1);
}

TEST_F(Capture, StorageModesDecideWhereTheCameraKeepsTheShot)
{
    setUpCamera({QStringLiteral("clock 2018 1 2 14 5 3")});
    start(QStringLiteral("PC_Solo"));
    command(QStringLiteral("shoot IMG_0001.JPG"));
    pump();
    EXPECT_EQ(cameraLog(), (QStringList{QStringLiteral("offer IMG_0001.JPG"), QStringLiteral("released IMG_0001.JPG")}));
    EXPECT_EQ(captured().size(), 1);
}

TEST_F(Capture, CameraAndComputerModeStoresOnTheCardToo)
{
    setUpCamera({QStringLiteral("clock 2018 1 2 14 5 3")});
    start(QStringLiteral("Camara_PC"));
    command(QStringLiteral("shoot IMG_0001.JPG"));
    pump();
    EXPECT_EQ(cameraLog(), (QStringList{QStringLiteral("card IMG_0001.JPG"), QStringLiteral("offer IMG_0001.JPG"),
                                        QStringLiteral("released IMG_0001.JPG")}));
}

TEST_F(Capture, ChunkedDownloadShowsProgressAndEndsAtZero)
{
    setUpCamera({QStringLiteral("chunk 97")});
    TForm2& w = start();
    QList<int> seen;
    QObject::connect(w.ui->ProgressBar1, &QProgressBar::valueChanged, [&](int v) { seen << v; });
    command(QStringLiteral("shoot IMG_0001.JPG"));
    pump();
    ASSERT_GE(seen.size(), 5);
    EXPECT_TRUE(seen.contains(100));
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end() - 1));
    EXPECT_EQ(w.ui->ProgressBar1->value(), 0);
    EXPECT_EQ(captured().size(), 1);
}

TEST_F(Capture, DownloadBrokenHalfWayLeavesNoFileAndKeepsTheShotInTheCamera)
{
    setUpCamera({QStringLiteral("clock 2018 1 2 14 5 3"), QStringLiteral("chunk 100")});
    TForm2& w = start(QStringLiteral("PC_Solo"));
    command({QStringLiteral("fail 250"), QStringLiteral("shoot IMG_0001.JPG")});
    pump();
    EXPECT_TRUE(captured().isEmpty()) << captured().join(QLatin1Char(',')).toStdString(); // not even a temporary file
    for (const QString& c : calls())
        EXPECT_FALSE(c.startsWith(QLatin1String("downloadComplete"))) << "the camera was told the shot arrived";
    EXPECT_TRUE(cameraLog().contains(QStringLiteral("held IMG_0001.JPG")));
    ASSERT_EQ(dialogs().shown().size(), 1u); // no tray here: a plain message
    EXPECT_EQ(dialogs().shown().front().text,
              QStringLiteral("No se ha podido guardar la foto 14.5.3 2-1-2018-IMG_0001.JPG: la cámara no ha terminado de "
                             "enviarla. La cámara todavía la conserva: no la apague."));
    EXPECT_EQ(w.JvTrayIcon1.shown.size(), 1);
    EXPECT_EQ(w.ui->ProgressBar1->value(), 0);

    // The next shot goes through.
    command(QStringLiteral("shoot IMG_0002.JPG"));
    pump();
    EXPECT_EQ(captured(), QStringList{QStringLiteral("14.5.3 2-1-2018-IMG_0002.JPG")});
}

TEST_F(Capture, CaptureFolderRemovedDuringTheSessionIsSaidAndTheShotKept)
{
    setUpCamera({QStringLiteral("clock 2018 1 2 14 5 3")});
    start(QStringLiteral("Camara_PC"));
    ASSERT_TRUE(QDir(captureDir).removeRecursively());
    command(QStringLiteral("shoot IMG_0001.JPG"));
    pump();
    ASSERT_EQ(dialogs().shown().size(), 1u);
    EXPECT_EQ(dialogs().shown().front().text,
              QStringLiteral("No se ha podido guardar la foto 14.5.3 2-1-2018-IMG_0001.JPG: la carpeta de captura no "
                             "existe. La foto sigue en la tarjeta de la cámara."));
    for (const QString& c : calls())
        EXPECT_FALSE(c.startsWith(QLatin1String("downloadComplete")));
    EXPECT_FALSE(QFileInfo::exists(captureDir));

    // The folder back: shots arrive again.
    QDir().mkpath(captureDir);
    command(QStringLiteral("shoot IMG_0002.JPG"));
    pump();
    EXPECT_EQ(captured(), QStringList{QStringLiteral("14.5.3 2-1-2018-IMG_0002.JPG")});
}

TEST_F(Capture, FolderGivenWithoutItsFinalSlashStillHoldsTheShots)
{
    setUpCamera({QStringLiteral("clock 2018 1 2 14 5 3")});
    start({captureDir, QStringLiteral("Camara_PC"), QStringLiteral("FileTime-FileDate-FileName")});
    command(QStringLiteral("shoot IMG_0001.JPG"));
    pump();
    EXPECT_EQ(captured(), QStringList{QStringLiteral("14.5.3 2-1-2018-IMG_0001.JPG")});
}

TEST_F(Capture, HoverHalfPressesClickShootsLeavingReleases)
{
    setUpCamera({QStringLiteral("clock 2018 1 2 14 5 3")});
    TForm2& w = start();
    pump();
    const qsizetype before = calls().size();

    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(w.ui->Image1, &enter);
    EXPECT_EQ(w.ui->Label2->text(), QStringLiteral("Foco"));
    const QPointF inside(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, inside, inside, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, inside, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.ui->Image1, &press);
    QCoreApplication::sendEvent(w.ui->Image1, &release);
    EXPECT_EQ(w.ui->Label2->text(), QStringLiteral("Disparo Ok"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w.ui->Image1, &leave);
    EXPECT_EQ(w.ui->Label2->text(), QStringLiteral("Libre"));

    EXPECT_EQ(callsSince(before), (QStringList{QStringLiteral("sendCommand # 4 1 -> 0x0"), QStringLiteral("sendCommand # 4 3 -> 0x0"),
                                               QStringLiteral("sendCommand # 4 0 -> 0x0"), QStringLiteral("sendCommand # 4 0 -> 0x0")}));
    const QString log = w.ui->Memo1->toPlainText();
    EXPECT_TRUE(log.contains(QLatin1String("OK enfocando foto remota.")));
    EXPECT_TRUE(log.contains(QLatin1String("OK sacando foto remota.")));
    EXPECT_TRUE(log.contains(QLatin1String("OK liberando disparador.")));

    pump(); // the camera offers the shot it took
    EXPECT_EQ(captured(), QStringList{QStringLiteral("14.5.3 2-1-2018-IMG_0001.JPG")});
}

TEST_F(Capture, ShutterFailuresAreShownOnTheButton)
{
    TForm2& w = start();
    pump(); // the settings shown at connection
    command(QStringLiteral("busy 3"));
    pump();
    w.Image1MouseEnter();
    EXPECT_EQ(w.ui->Label2->text(), QStringLiteral("Falló enfoque"));
    w.Image1Click();
    EXPECT_EQ(w.ui->Label2->text(), QStringLiteral("Falló"));
    const QString log = w.ui->Memo1->toPlainText();
    EXPECT_TRUE(log.contains(QLatin1String("ERROR efocando foto remota.")));
    EXPECT_TRUE(log.contains(QLatin1String("ERROR sacando foto remota.")));
}

} // namespace
