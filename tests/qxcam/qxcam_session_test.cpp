// qxcam's connection to the simulated camera: what it asks of the camera when
// it connects and when it closes, for each storage mode and for a legacy
// camera; a camera that switches off and comes back; a connection that fails
// after the camera was seen; calls on references that are no longer valid.
#include "tests/qxcam/qxcam_fixture.h"

#include <QEvent>
#include <QTimer>
#include <QWindow>

#include "tests/support/wait_until.h"

using namespace qxcam_testing;

namespace {

class Session : public QxcamTest {};

// The calls of a connection, without the setting reads that follow it.
QStringList withoutReads(const QStringList& calls)
{
    QStringList out;
    for (const QString& c : calls)
        if (!c.startsWith(QLatin1String("propertySize")) && !c.startsWith(QLatin1String("getPropertyData")))
            out << c;
    return out;
}

const QStringList kProbe = {
    QStringLiteral("startSdk -> 0x0"),
    QStringLiteral("cameraList # -> 0x0"),
    QStringLiteral("childCount # 1 -> 0x0"),
    QStringLiteral("childAtIndex # 0 # -> 0x0"),
    QStringLiteral("deviceInfo # subtype=1 -> 0x0"),
    QStringLiteral("release # -> 0x0"),
    // The probe gives the camera its own storage back and ends: there is no session yet.
    QStringLiteral("setPropertyData # 0xb 0 4 1 -> 0x82"),
    QStringLiteral("closeSession # -> 0x82"),
    QStringLiteral("endSdk -> 0x0"),
};

QStringList connection(const QString& subtype, const QStringList& afterSession)
{
    QStringList c = {
        QStringLiteral("startSdk -> 0x0"),
        QStringLiteral("cameraList # -> 0x0"),
        QStringLiteral("childCount # 1 -> 0x0"),
        QStringLiteral("childAtIndex # 0 # -> 0x0"),
        QStringLiteral("deviceInfo # subtype=%1 -> 0x0").arg(subtype),
        QStringLiteral("release # -> 0x0"),
        QStringLiteral("setObjectEventHandler # 0x200 -> 0x0"),
        QStringLiteral("setPropertyEventHandler # 0x100 -> 0x0"),
        QStringLiteral("setCameraStateEventHandler # 0x300 -> 0x0"),
        QStringLiteral("openSession # -> 0x0"),
    };
    return c + afterSession;
}

struct ModeCase {
    const char* name;
    const char* storage;
    const char* subtype;
    QStringList afterSession;
    QStringList atClose;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class StorageModes : public Session, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(StorageModes, CallsAtConnectionAndClose)
{
    const ModeCase& mode = GetParam();
    setUpCamera({QStringLiteral("subtype ") + QLatin1String(mode.subtype)});
    TForm2& w = start(QLatin1String(mode.storage));
    const bool knownMode = QLatin1String(mode.storage) == QLatin1String("PC_Solo")
                           || QLatin1String(mode.storage) == QLatin1String("Camara_PC");
    EXPECT_EQ(dialogs().shown().size(), knownMode ? 0u : 1u); // a wrong argument is said before connecting

    EXPECT_TRUE(w.CameraConnected);
    EXPECT_EQ(w.ui->Label7->text(), QStringLiteral("Conectada"));
    EXPECT_EQ(w.ui->Label1->text(), QStringLiteral("Simulated camera"));
    QStringList expected = kProbe;
    expected[4] = QStringLiteral("deviceInfo # subtype=%1 -> 0x0").arg(QLatin1String(mode.subtype));
    expected += connection(QLatin1String(mode.subtype), mode.afterSession);
    EXPECT_EQ(calls(), expected);

    const qsizetype before = calls().size();
    w.close();
    EXPECT_EQ(withoutReads(callsSince(before)), mode.atClose);
    EXPECT_FALSE(w.Timer1.isActive());
}

const QStringList kCloseModern = {
    QStringLiteral("setPropertyData # 0xb 0 4 1 -> 0x0"),
    QStringLiteral("closeSession # -> 0x0"),
    QStringLiteral("endSdk -> 0x0"),
};

INSTANTIATE_TEST_SUITE_P(
    Modes, StorageModes,
    ::testing::Values(
        ModeCase{"CameraAndComputer", "Camara_PC", "1",
                 {QStringLiteral("setPropertyData # 0xb 0 4 3 -> 0x0"),
                  QStringLiteral("setCapacity # 2147483647 4096 1 -> 0x0")},
                 kCloseModern},
        ModeCase{"ComputerOnly", "PC_Solo", "1",
                 {QStringLiteral("setPropertyData # 0xb 0 4 2 -> 0x0"),
                  QStringLiteral("setCapacity # 2147483647 4096 1 -> 0x0")},
                 kCloseModern},
        // A wrong storage mode keeps both copies: nothing rests on the computer alone.
        ModeCase{"WrongModeKeepsBoth", "Tarjeta", "1",
                 {QStringLiteral("setPropertyData # 0xb 0 4 3 -> 0x0"),
                  QStringLiteral("setCapacity # 2147483647 4096 1 -> 0x0")},
                 kCloseModern},
        // A legacy camera has its own controls locked around the settings changes.
        ModeCase{"LegacyCamera", "PC_Solo", "0",
                 {QStringLiteral("sendStatusCommand # 0 0 -> 0x0"),
                  QStringLiteral("setPropertyData # 0xb 0 4 2 -> 0x0"),
                  QStringLiteral("setCapacity # 2147483647 4096 1 -> 0x0"),
                  QStringLiteral("sendStatusCommand # 1 0 -> 0x0")},
                 {QStringLiteral("sendStatusCommand # 0 0 -> 0x0"),
                  QStringLiteral("setPropertyData # 0xb 0 4 1 -> 0x0"),
                  QStringLiteral("sendStatusCommand # 1 0 -> 0x0"),
                  QStringLiteral("closeSession # -> 0x0"),
                  QStringLiteral("endSdk -> 0x0")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Session, CommandLineShowsFolderAndStorageIcon)
{
    TForm2& w = start(QStringLiteral("PC_Solo"));
    EXPECT_EQ(w.statusText(), captureDir + QLatin1Char('/'));
    EXPECT_TRUE(w.ui->Image_PC_Solo->isVisibleTo(&w));
    EXPECT_FALSE(w.ui->Image_Camara_PC->isVisibleTo(&w));
    EXPECT_TRUE(dialogs().shown().empty());
    EXPECT_EQ(w.width(), TForm2::kNarrowWidth);
}

TEST_F(Session, WrongStorageArgumentIsSaidAndNeitherIconShows)
{
    TForm2& w = start(QStringLiteral("Tarjeta"));
    ASSERT_EQ(dialogs().shown().size(), 1u);
    const QString text = dialogs().shown().front().text;
    EXPECT_TRUE(text.contains(QLatin1String("Tarjeta"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("PC_Solo")) && text.contains(QLatin1String("Camara_PC")));
    EXPECT_FALSE(w.ui->Image_PC_Solo->isVisibleTo(&w));
    EXPECT_FALSE(w.ui->Image_Camara_PC->isVisibleTo(&w));
    EXPECT_TRUE(w.CameraConnected); // and the program goes on
}

// The window stays on top of every other one: its messages must not open behind it.
TEST_F(Session, WrongStorageArgumentMessageOpensOverTheWindowThatStaysOnTop)
{
    RealDialogs real;
    std::unique_ptr<cam::CameraSdk> layer = cam::makeCameraLayer(QStringLiteral("sim:") + cameraDir);
    cam::setSdk(std::move(layer));
    Form2 = new TForm2({captureDir + QLatin1Char('/'), QStringLiteral("Tarjeta"), QString()});
    Form2->Timer_Reloj.stop();
    ASSERT_TRUE(Form2->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    QString text;
    QWidget* parent = nullptr;
    bool onTop = false;
    QWindow* transientFor = nullptr;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        text = box->text();
        parent = box->parentWidget();
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        transientFor = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
        box->accept();
    });
    look.start();
    Form2->show(); // the message comes from the start-up that showing runs
    ASSERT_TRUE(testing_support::waitUntil([] { return Form2->CameraConnected; }, 20000));
    look.stop();

    EXPECT_TRUE(text.contains(QLatin1String("Tarjeta"))) << text.toStdString();
    EXPECT_EQ(parent, Form2);
    EXPECT_TRUE(onTop);
    EXPECT_EQ(transientFor, Form2->windowHandle());
}

TEST_F(Session, NoCameraPollsEveryFiveSecondsAndConnectsWhenOneAppears)
{
    setUpCamera({QStringLiteral("disconnect")});
    TForm2& w = start();
    EXPECT_FALSE(w.CameraConnected);
    EXPECT_EQ(w.ui->Label1->text(), QStringLiteral("Cámara"));
    EXPECT_EQ(w.ui->Label7->text(), QStringLiteral("Desconectada"));
    EXPECT_TRUE(w.Timer1.isActive());
    EXPECT_EQ(w.Timer1.interval(), 5000);
    EXPECT_TRUE(dialogs().shown().empty()); // no camera is no error

    w.Timer1Timer();
    EXPECT_FALSE(w.CameraConnected);
    EXPECT_TRUE(w.Timer1.isActive());

    command(QStringLiteral("connect"));
    w.Timer1Timer();
    EXPECT_TRUE(w.CameraConnected);
    EXPECT_FALSE(w.Timer1.isActive());
    EXPECT_EQ(w.ui->Label7->text(), QStringLiteral("Conectada"));
    EXPECT_EQ(w.ui->Label1->text(), QStringLiteral("Simulated camera"));
    ASSERT_FALSE(w.JvTrayIcon1.shown.isEmpty());
    EXPECT_EQ(w.JvTrayIcon1.shown.last().title, QStringLiteral("ATENCIÓN"));
    EXPECT_EQ(w.JvTrayIcon1.shown.last().text, QStringLiteral("Cámara conectada"));
    EXPECT_EQ(w.JvTrayIcon1.shown.last().ms, 5000);
}

TEST_F(Session, OnlyTheFirstOfTwoCamerasIsUsed)
{
    setUpCamera({QStringLiteral("cameras 2")});
    TForm2& w = start();
    EXPECT_EQ(w.ui->Label1->text(), QStringLiteral("Simulated camera"));
    for (const QString& c : calls())
        EXPECT_FALSE(c.startsWith(QLatin1String("childAtIndex # 1"))) << c.toStdString();
}

TEST_F(Session, CameraSwitchingOffIsShownAndPollingResumesUntilItIsBack)
{
    TForm2& w = start();
    command({QStringLiteral("prop 8 60"), QStringLiteral("prop 0x407 0x08")});
    pump();
    ASSERT_EQ(w.ui->Label15->text(), QStringLiteral("60%"));
    ASSERT_EQ(w.ui->TrackBar1->value(), 3);

    command(QStringLiteral("disconnect"));
    pump();
    EXPECT_FALSE(w.CameraConnected);
    EXPECT_EQ(w.ui->Label7->text(), QStringLiteral("Desconectada"));
    for (QLabel* l : {w.ui->Label3, w.ui->Label4, w.ui->Label5, w.ui->Label6, w.ui->Label8, w.ui->Label9})
        EXPECT_EQ(l->text(), QStringLiteral("n.a")) << l->objectName().toStdString();
    EXPECT_EQ(w.ui->ProgressBar3->value(), 0);
    EXPECT_EQ(w.ui->Label15->text(), QStringLiteral("0%"));
    EXPECT_EQ(w.ui->TrackBar1->value(), 0);
    ASSERT_FALSE(w.JvTrayIcon1.shown.isEmpty());
    EXPECT_EQ(w.JvTrayIcon1.shown.last().text, QStringLiteral("Cámara desconectada"));
    EXPECT_EQ(w.JvTrayIcon1.shown.last().kind, TrayIcon::Kind::Warning);
    EXPECT_TRUE(w.Timer1.isActive());

    // The clock and the shutter go on asking: they get errors, nothing breaks.
    w.Timer_RelojTimer();
    EXPECT_EQ(w.ui->Edit2->text(), QString());
    w.Image1Click();
    EXPECT_EQ(w.ui->Label2->text(), QStringLiteral("Falló"));

    w.Timer1Timer(); // still switched off
    EXPECT_FALSE(w.CameraConnected);

    command({QStringLiteral("connect"), QStringLiteral("clock 2018 1 2 14 5 3")});
    w.Timer1Timer();
    ASSERT_TRUE(w.CameraConnected);
    EXPECT_EQ(w.ui->Label7->text(), QStringLiteral("Conectada"));
    EXPECT_FALSE(w.Timer1.isActive());

    // Shots arrive again through the new session.
    command(QStringLiteral("shoot IMG_0002.JPG"));
    pump();
    EXPECT_EQ(readAll(captureDir + QStringLiteral("/14.5.3 2-1-2018-IMG_0002.JPG")), fixture);
}

TEST_F(Session, CameraAboutToSwitchOffIsAnnounced)
{
    TForm2& w = start();
    command(QStringLiteral("warn"));
    pump();
    ASSERT_FALSE(w.JvTrayIcon1.shown.isEmpty());
    EXPECT_EQ(w.JvTrayIcon1.shown.last().text, QStringLiteral("La cámara esta a punto de apagarse"));
    EXPECT_TRUE(w.CameraConnected);
    EXPECT_TRUE(w.ui->Memo1->toPlainText().contains(QLatin1String("LA CAMARA SE APAGARA PRONTO")));
}

TEST_F(Session, FailedConnectionAfterTheCameraWasSeenSaysDisconnectedAndKeepsPolling)
{
    // The camera is listed, but twice too busy to open a session.
    setUpCamera({QStringLiteral("busy 2")});
    TForm2& w = start();
    EXPECT_FALSE(w.CameraConnected);
    EXPECT_EQ(w.ui->Label1->text(), QStringLiteral("Simulated camera"));
    EXPECT_EQ(w.ui->Label7->text(), QStringLiteral("Desconectada"));
    EXPECT_TRUE(w.Timer1.isActive());
    ASSERT_EQ(dialogs().shown().size(), 1u);
    EXPECT_EQ(dialogs().shown().front().text, QStringLiteral("CanonSDKControl (InitSDK) -> No se encuentra camara"));
    EXPECT_TRUE(calls().contains(QStringLiteral("openSession # -> 0x81")));

    // The next failure in a row is only logged: no message every five seconds.
    w.Timer1Timer();
    EXPECT_FALSE(w.CameraConnected);
    EXPECT_EQ(dialogs().shown().size(), 1u);
    EXPECT_TRUE(w.Timer1.isActive());

    w.Timer1Timer();
    EXPECT_TRUE(w.CameraConnected);
    EXPECT_EQ(w.ui->Label7->text(), QStringLiteral("Conectada"));
    EXPECT_FALSE(w.Timer1.isActive());
}

TEST_F(Session, AfterCloseEveryCallOnOldReferencesAnswersAnError)
{
    TForm2& w = start();
    w.close();
    const qsizetype before = calls().size();
    w.Timer_RelojTimer(); // the clock timer keeps running after close
    EXPECT_EQ(w.ui->Edit2->text(), QString());
    EXPECT_EQ(CanonSDKControl::GetIsoText(), QString());
    EXPECT_NE(CanonSDKControl::TakePicture(), cam::kOk);
    const QStringList after = callsSince(before);
    ASSERT_FALSE(after.isEmpty());
    for (const QString& c : after)
        EXPECT_TRUE(c.endsWith(QLatin1String("-> 0x61"))) << c.toStdString();
}

TEST_F(Session, ObjectAndPropertyEventsOfOtherKindsOnlyLog)
{
    TForm2& w = start();
    pump(); // the settings shown at connection
    const QString iso = w.ui->Label5->text();
    ASSERT_EQ(iso, QStringLiteral("100"));

    const qsizetype before = calls().size();
    CanonSDKControl::HandlePropertyEvent(0x102, cam::kPropIso, 0, nullptr);
    EXPECT_TRUE(callsSince(before).isEmpty());
    EXPECT_TRUE(w.ui->Memo1->toPlainText().contains(QStringLiteral("EVENT TRIGGERED: 258 ID: 1026")));

    // An object event that is no transfer request: logged, and its item let go.
    CanonSDKControl::HandleObjectEvent(0x204, 4242, nullptr);
    EXPECT_EQ(callsSince(before), QStringList{QStringLiteral("release # -> 0x61")});
    EXPECT_TRUE(captured().isEmpty());
}

} // namespace
