// Shots from the simulated camera into the capture folder: their names from
// the camera's clock and the naming mode, their bytes, names a camera should
// never send, and the ways a download can go wrong without a shot being lost
// silently or half-written under its name.
#include "tests/qxcam/qxcam_fixture.h"

#include "qxcam/camera/SimDriver.h"

#include <QEvent>
#include <QFileInfo>
#include <QMap>
#include <QMouseEvent>
#include <QTimer>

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

TEST_F(Capture, AnExistingFileOfTheSameNameIsKeptAndTheShotTakesAFreeName)
{
    setUpCamera({QStringLiteral("clock 2018 1 2 14 5 3")});
    const QString target = captureDir + QStringLiteral("/14.5.3 2-1-2018-IMG_0001.JPG");
    ASSERT_TRUE(testing_support::writeBytes(target, "an older shot"));
    start();
    command(QStringLiteral("shoot IMG_0001.JPG"));
    pump();
    EXPECT_EQ(readAll(target), QByteArray("an older shot"));
    EXPECT_EQ(readAll(captureDir + QStringLiteral("/14.5.3 2-1-2018-IMG_0001 (2).JPG")), fixture);
    EXPECT_EQ(captured().size(), 2);
}

// The simulated camera, seen from the computer's side: at each moment the
// camera is told it may let a shot go, what the capture folder holds.
class ReleaseWatch final : public cam::CameraDriver {
public:
    ReleaseWatch(const QString& cameraDir, const QString& captureDir)
        : sim_(cameraDir)
        , captureDir_(captureDir)
    {
    }
    // The capture folder's files and their bytes, once per downloadComplete.
    QList<QMap<QString, QByteArray>> atRelease;

    QString callLogPath() const override { return sim_.callLogPath(); }
    cam::Error start() override { return sim_.start(); }
    void stop() override { sim_.stop(); }
    QStringList devices() override { return sim_.devices(); }
    cam::Error deviceInfo(const QString& d, cam::DeviceInfo* i) override { return sim_.deviceInfo(d, i); }
    cam::Error openSession(const QString& d) override { return sim_.openSession(d); }
    cam::Error closeSession(const QString& d) override { return sim_.closeSession(d); }
    cam::Error readProperty(const QString& d, std::uint32_t id, QByteArray* v) override
    {
        return sim_.readProperty(d, id, v);
    }
    cam::Error writeProperty(const QString& d, std::uint32_t id, const QByteArray& v) override
    {
        return sim_.writeProperty(d, id, v);
    }
    cam::Error command(const QString& d, std::uint32_t c, std::int32_t p) override { return sim_.command(d, c, p); }
    cam::Error statusCommand(const QString& d, std::uint32_t c, std::int32_t p) override
    {
        return sim_.statusCommand(d, c, p);
    }
    cam::Error setCapacity(const QString& d, cam::Capacity c) override { return sim_.setCapacity(d, c); }
    cam::Error itemInfo(cam::ItemId item, cam::DirectoryItemInfo* info) override { return sim_.itemInfo(item, info); }
    cam::Error download(cam::ItemId item, std::uint64_t size, cam::DownloadSink& sink) override
    {
        return sim_.download(item, size, sink);
    }
    cam::Error downloadComplete(cam::ItemId item) override
    {
        QMap<QString, QByteArray> files;
        for (const QString& name : QDir(captureDir_).entryList(QDir::Files | QDir::Hidden))
            files.insert(name, readAll(captureDir_ + QLatin1Char('/') + name));
        atRelease << files;
        return sim_.downloadComplete(item);
    }
    void releaseItem(cam::ItemId item) override { sim_.releaseItem(item); }
    void poll(QList<cam::DriverEvent>* events) override { sim_.poll(events); }

private:
    cam::SimDriver sim_;
    QString captureDir_;
};

// Two shots the camera names alike within one second of its clock (a card
// change, a reset counter), on the computer only: both are kept, and the
// camera lets each go only once its own file is complete on the disk.
TEST_F(Capture, TwoShotsOfOneNameInOneSecondAreTwoFilesEachCompleteBeforeTheCameraLetsItGo)
{
    const QByteArray second = fixture + QByteArray("another picture");
    ASSERT_TRUE(testing_support::writeBytes(cameraDir + QStringLiteral("/second.jpg"), second));
    setUpCamera({QStringLiteral("clock 2018 1 2 14 5 3")});
    auto driver = std::make_unique<ReleaseWatch>(cameraDir, captureDir);
    ReleaseWatch& watch = *driver;
    startOn(std::make_unique<cam::CameraLayer>(std::move(driver)),
            {captureDir + QLatin1Char('/'), QStringLiteral("PC_Solo"), QStringLiteral("FileTime-FileDate-FileName")});
    command(QStringLiteral("shoot IMG_0001.JPG"));
    pump();
    command({QStringLiteral("fixture second.jpg"), QStringLiteral("shoot IMG_0001.JPG")});
    pump();

    const QString first = QStringLiteral("14.5.3 2-1-2018-IMG_0001.JPG");
    const QString other = QStringLiteral("14.5.3 2-1-2018-IMG_0001 (2).JPG");
    EXPECT_EQ(captured(), (QStringList{other, first}));
    EXPECT_EQ(readAll(captureDir + QLatin1Char('/') + first), fixture);
    EXPECT_EQ(readAll(captureDir + QLatin1Char('/') + other), second);
    ASSERT_EQ(watch.atRelease.size(), 2);
    EXPECT_EQ(watch.atRelease[0], (QMap<QString, QByteArray>{{first, fixture}}));
    EXPECT_EQ(watch.atRelease[1], (QMap<QString, QByteArray>{{first, fixture}, {other, second}}));
    EXPECT_EQ(cameraLog().count(QStringLiteral("released IMG_0001.JPG")), 2);
    EXPECT_TRUE(dialogs().shown().empty());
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

// Where the desktop has no tray, a broken download is told in a message over
// the window; the shots after it must not wait in the camera until it is closed.
TEST_F(Capture, ABrokenDownloadsMessageDoesNotHoldBackTheShotsAfterIt)
{
    RealDialogs real;
    setUpCamera({QStringLiteral("clock 2018 1 2 14 5 3"), QStringLiteral("chunk 100")});
    TForm2& w = start(QStringLiteral("PC_Solo"));
    ASSERT_FALSE(w.JvTrayIcon1.available());
    // A message that waited for OK would hold everything up: one left open is noted and closed.
    bool waitedForOk = false;
    QTimer guard;
    guard.setInterval(100);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto* modal = QApplication::activeModalWidget()) {
            waitedForOk = true;
            modal->close();
        }
    });
    guard.start();

    command({QStringLiteral("fail 250"), QStringLiteral("shoot IMG_0001.JPG")});
    pump();
    const QList<QMessageBox*> up = visibleMessageBoxes();
    ASSERT_EQ(up.size(), 1);
    EXPECT_TRUE(up.front()->text().startsWith(QLatin1String("No se ha podido guardar la foto"))) << up.front()->text().toStdString();
    EXPECT_EQ(up.front()->parentWidget(), &w);
    EXPECT_TRUE(up.front()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // With the message still up, the next shot arrives whole and the camera lets it go.
    command(QStringLiteral("shoot IMG_0002.JPG"));
    pump();
    guard.stop();
    EXPECT_FALSE(waitedForOk);
    EXPECT_TRUE(up.front()->isVisible());
    EXPECT_EQ(captured(), QStringList{QStringLiteral("14.5.3 2-1-2018-IMG_0002.JPG")});
    EXPECT_EQ(readAll(captureDir + QStringLiteral("/14.5.3 2-1-2018-IMG_0002.JPG")), fixture);
    EXPECT_TRUE(cameraLog().contains(QStringLiteral("released IMG_0002.JPG")));
    EXPECT_TRUE(cameraLog().contains(QStringLiteral("held IMG_0001.JPG")));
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
