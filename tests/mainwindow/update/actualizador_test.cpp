// The update window and the start-up check against a loopback update server:
// the panel for each answer, the download and start of the installer, its
// failures, cancelling, and the exchange at start-up.
#include "mainwindow/update/Form15b_Actualizador.h"
#include "mainwindow/update/ServidorActualizaciones.h"
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"
#include "tests/mainwindow/update/update_server_fixture.h"
#include "tests/support/small_disk.h"
#include "ui_Form15b_Actualizador.h"

using namespace unit1_testing;
using namespace update_testing;
using testing_support::RecordingLauncher;
using testing_support::ScriptedDialogs;
using testing_support::Shown;
using testing_support::waitUntil;
using Estado = TForm15::Estado;

namespace {

const QByteArray kInstallerPath = "/Software/QX64/130/Setup_QX64_1.3.0.exe";

class UpdateWindow : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(server.listening());
        environment = std::make_unique<UpdateServerEnvironment>(server, &online);
        form = std::make_unique<TForm15>();
        Form15 = form.get();
        RecordingLauncher::instance().started.clear();
        RecordingLauncher::instance().result = true;
        QFile::remove(installerFile());
    }

    void TearDown() override
    {
        Form15 = nullptr;
        form.reset();
        environment.reset();
        RecordingLauncher::instance().result = true;
        QFile::remove(installerFile());
        MainWindowTest::TearDown();
    }

    static QString installerFile()
    {
        return ProcesosImagen::JoinPath(ProcesosImagen::GetWinTemp(), QStringLiteral("Setup_QX64_1.3.0.exe"));
    }

    // Shows the update window; `work` runs while it is on screen and gives its result.
    int show(std::function<int(TForm15&)> work)
    {
        ScriptedDialogs::instance().pushModal([work](QDialog* d) { return work(*static_cast<TForm15*>(d)); });
        return form->Mostrar();
    }

    // An installer of 2 MB sent in small pieces: a download that takes a few seconds.
    void routeSlowInstaller()
    {
        HttpReply slow = replyWith(200, QByteArray(2000000, 'i'));
        slow.chunkBytes = 10000;
        slow.chunkDelayMs = 20;
        server.route(kInstallerPath, slow);
    }

    static bool waitFor(TForm15& w, Estado estado) { return waitUntil([&] { return w.estado() == estado; }, 10000); }

    // Message boxes (not modal windows) the test saw.
    static QStringList messages()
    {
        QStringList out;
        for (const auto& s : ScriptedDialogs::instance().shown())
            if (s.kind != Shown::Modal)
                out << s.title + QStringLiteral(": ") + s.text;
        return out;
    }

    LoopbackHttpServer server;
    bool online = true;
    std::unique_ptr<UpdateServerEnvironment> environment;
    std::unique_ptr<TForm15> form;
};

TEST_F(UpdateWindow, WithoutAConnectionItSaysSoAndSendsNothing)
{
    online = false;
    show([](TForm15& w) {
        EXPECT_EQ(w.estado(), Estado::SinConexion);
        w.ui->Button3->click();
        return w.result();
    });
    waitUntil([] { return false; }, 200);
    EXPECT_TRUE(server.requests().empty());
}

struct Answer {
    const char* name;
    int status;
    const char* body;
    Estado estado;
};

class UpdatePanels : public UpdateWindow, public ::testing::WithParamInterface<Answer> {};

TEST_P(UpdatePanels, ShowTheNewerVersionOnlyWhenTheServerHasOne)
{
    HttpReply reply = replyWith(GetParam().status, GetParam().body);
    reply.delayMs = 100; // the window says it is looking meanwhile
    server.route(kVersionPath, reply);
    show([](TForm15& w) {
        EXPECT_EQ(w.estado(), Estado::Comprobando);
        EXPECT_TRUE(w.ui->Label10->isVisibleTo(&w));
        EXPECT_TRUE(waitFor(w, GetParam().estado));
        EXPECT_FALSE(w.ui->Label10->isVisibleTo(&w));
        if (GetParam().estado == Estado::SinConexion) {
            EXPECT_TRUE(w.ui->Label3->isVisibleTo(&w));
            EXPECT_FALSE(w.ui->Panel2->isVisibleTo(&w));
            w.ui->Button3->click();
        } else if (GetParam().estado == Estado::Nueva) {
            EXPECT_EQ(w.ui->Label5->text(), QStringLiteral("1.2.0"));
            EXPECT_EQ(w.ui->Label7->text(), QStringLiteral("1.3.0"));
            EXPECT_EQ(w.ui->Label9->text(), QStringLiteral("130"));
            EXPECT_FALSE(w.ui->GroupBox1->isVisibleTo(&w));
            EXPECT_TRUE(w.ui->Button1->isEnabled());
            w.ui->Button4->click();
        } else {
            w.ui->Button2->click();
        }
        return w.result();
    });
    const auto seen = requestsTo(server, kVersionPath);
    ASSERT_EQ(seen.size(), 1u);
    // The window sends its fixed text, never an address of the user.
    EXPECT_EQ(seen[0].formFields().value(0).second, QLatin1String(TForm15::kTextoActualizador));
    EXPECT_EQ(messages(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Answers, UpdatePanels,
                         ::testing::Values(Answer{"Newer", 200, "130", Estado::Nueva},
                                           Answer{"Equal", 200, "120", Estado::AlDia},
                                           Answer{"Older", 200, "110", Estado::AlDia},
                                           // A failed query says nothing of the version: never "up to date".
                                           Answer{"Garbage", 200, "<html>130</html>", Estado::SinConexion},
                                           Answer{"ServerError", 500, "130", Estado::SinConexion},
                                           Answer{"NotFound", 404, "", Estado::SinConexion}),
                         [](const auto& info) { return std::string(info.param.name); });

// A server that cannot be reached is no connection, whatever the system
// says of the network: the program is not said to be up to date.
TEST_F(UpdateWindow, AServerThatIsDownOrSilentShowsTheNoConnectionPanel)
{
    HttpReply silent;
    silent.silent = true;
    server.route(kVersionPath, silent);
    const auto noConnection = [](TForm15& w) {
        EXPECT_TRUE(waitFor(w, Estado::SinConexion));
        EXPECT_FALSE(w.ui->Panel2->isVisibleTo(&w));
        EXPECT_TRUE(w.ui->Label3->isVisibleTo(&w));
        w.ui->Button3->click();
        return w.result();
    };
    show(noConnection);
    EXPECT_EQ(requestsTo(server, kVersionPath).size(), 1u);

    qputenv("ORVINTA_UPDATE_URL", "http://127.0.0.1:9/"); // nothing listens there
    show(noConnection);
    EXPECT_EQ(messages(), QStringList());
}

TEST_F(UpdateWindow, EveryShowingAsksAgain)
{
    server.route(kVersionPath, replyWith(200, "120"));
    for (int i = 0; i < 2; ++i)
        show([](TForm15& w) {
            EXPECT_TRUE(waitFor(w, Estado::AlDia));
            w.ui->Button2->click();
            return w.result();
        });
    EXPECT_EQ(requestsTo(server, kVersionPath).size(), 2u);
}

TEST_F(UpdateWindow, UpdateDownloadsRunsTheInstallerAndClosesTheMainWindow)
{
    TForm1& main = makeWindow();
    const QByteArray installer(200000, 'i');
    server.route(kVersionPath, replyWith(200, "130"));
    server.route(kInstallerPath, replyWith(200, installer));
    const int result = show([](TForm15& w) {
        EXPECT_TRUE(waitFor(w, Estado::Nueva));
        w.ui->Button1->click();
        EXPECT_FALSE(w.ui->Button1->isEnabled());
        EXPECT_TRUE(w.ui->GroupBox1->isVisibleTo(&w));
        EXPECT_TRUE(waitUntil([] { return !RecordingLauncher::instance().started.empty(); }, 10000));
        return w.result();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(server.paths().back(), kInstallerPath);
    const auto& started = RecordingLauncher::instance().started;
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, installerFile());
    EXPECT_TRUE(started[0].arguments.isEmpty());
    EXPECT_FALSE(started[0].waited);
    QFile file(installerFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), installer);
    EXPECT_TRUE(file.permissions() & QFileDevice::ExeOwner);
    EXPECT_TRUE(TForm1TestAccess::cerrada(main));
    EXPECT_EQ(messages(), QStringList());
}

TEST_F(UpdateWindow, AnInstallerThatCannotStartIsReportedAndTheMainWindowClosesAllTheSame)
{
    TForm1& main = makeWindow();
    RecordingLauncher::instance().result = false;
    server.route(kVersionPath, replyWith(200, "130"));
    server.route(kInstallerPath, replyWith(200, QByteArray(1000, 'i')));
    show([](TForm15& w) {
        EXPECT_TRUE(waitFor(w, Estado::Nueva));
        w.ui->Button1->click();
        EXPECT_TRUE(waitUntil([] { return !RecordingLauncher::instance().started.empty(); }, 10000));
        return w.result();
    });
    EXPECT_EQ(messages(),
              QStringList{QStringLiteral("Error: ") + TForm1TestAccess::Texto(main, 15, QStringLiteral("MsgBox1"))});
    EXPECT_TRUE(TForm1TestAccess::cerrada(main));
}

TEST_F(UpdateWindow, AFailedDownloadRunsNothingKeepsNothingAndMayBeTriedAgain)
{
    TForm1& main = makeWindow();
    server.route(kVersionPath, replyWith(200, "130"));
    server.route(kInstallerPath, replyWith(404, "<html>not here</html>"));
    show([&](TForm15& w) {
        EXPECT_TRUE(waitFor(w, Estado::Nueva));
        w.ui->Button1->click();
        EXPECT_TRUE(waitUntil([&] { return w.ui->Button1->isEnabled(); }, 10000));
        EXPECT_FALSE(w.ui->GroupBox1->isVisibleTo(&w));
        w.ui->Button4->click();
        return w.result();
    });
    EXPECT_TRUE(RecordingLauncher::instance().started.empty());
    EXPECT_FALSE(QFileInfo::exists(installerFile()));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains(QStringLiteral("404")));
    EXPECT_FALSE(TForm1TestAccess::cerrada(main));
}

// A failed download says what happened and where, once: the server's answer,
// a full folder (named), and the connection only when it was the connection.
struct DownloadFault {
    const char* name;
    int status;
    HttpReply::Length length;
    bool fullDisk; // the temporary folder's disk has no room for the installer
    const char* key; // the message (form 15)
};

void PrintTo(const DownloadFault& f, std::ostream* os) { *os << f.name; }

class UpdateDownloadFaults : public UpdateWindow, public ::testing::WithParamInterface<DownloadFault> {};

TEST_P(UpdateDownloadFaults, AreToldOnceForWhatTheyAre)
{
    const DownloadFault& fault = GetParam();
    const QString temp = QDir::cleanPath(ProcesosImagen::GetWinTemp());
    std::unique_ptr<testing_support::SmallDisk> disk;
    if (fault.fullDisk) {
        disk = std::make_unique<testing_support::SmallDisk>(temp, 1024 * 1024);
        if (!disk->mounted())
            GTEST_SKIP() << disk->why().toStdString();
    }
    TForm1& main = makeWindow();
    server.route(kVersionPath, replyWith(200, "130"));
    HttpReply installer = replyWith(fault.status, QByteArray(2 * 1024 * 1024, 'i'));
    installer.length = fault.length;
    installer.chunkBytes = 256 * 1024;
    server.route(kInstallerPath, installer);
    show([&](TForm15& w) {
        EXPECT_TRUE(waitFor(w, Estado::Nueva));
        w.ui->Button1->click();
        EXPECT_TRUE(waitUntil([&] { return w.ui->Button1->isEnabled(); }, 10000));
        w.ui->Button4->click();
        return w.result();
    });

    QString expected = TForm1TestAccess::Texto(main, 15, QLatin1String(fault.key));
    if (fault.fullDisk)
        expected = expected.arg(temp);
    const QStringList told = messages();
    ASSERT_EQ(told.size(), 1) << told.join(QStringLiteral(" | ")).toStdString();
    if (fault.status == 404) {
        EXPECT_TRUE(told[0].contains(QStringLiteral("404"))) << told[0].toStdString();
    } else {
        EXPECT_EQ(told[0], QStringLiteral("Error: ") + expected);
    }
    if (QLatin1String(fault.key) != QLatin1String("MsgBox2")) {
        EXPECT_FALSE(told[0].contains(TForm1TestAccess::Texto(main, 15, QStringLiteral("MsgBox2"))));
    }
    EXPECT_TRUE(RecordingLauncher::instance().started.empty());
    EXPECT_TRUE(QDir(temp).entryList({QStringLiteral("Setup_QX64_*")}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(TForm1TestAccess::cerrada(main));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UpdateDownloadFaults,
    ::testing::Values(DownloadFault{"NotFound", 404, HttpReply::Length::Exact, false, "MsgBoxHttp"},
                      DownloadFault{"FullDiskKnownSize", 200, HttpReply::Length::Exact, true, "MsgBoxSinEspacio"},
                      DownloadFault{"FullDiskUnknownSize", 200, HttpReply::Length::None, true, "MsgBoxSinEspacio"},
                      DownloadFault{"ConnectionLost", 200, HttpReply::Length::Lying, false, "MsgBox2"}),
    [](const ::testing::TestParamInfo<DownloadFault>& info) { return std::string(info.param.name); });

class UpdateCancel : public UpdateWindow, public ::testing::WithParamInterface<bool> {};

TEST_P(UpdateCancel, CancelOrClosingDuringTheDownloadStopsIt)
{
    TForm1& main = makeWindow();
    server.route(kVersionPath, replyWith(200, "130"));
    routeSlowInstaller();
    const bool byButton = GetParam();
    const int result = show([byButton](TForm15& w) {
        EXPECT_TRUE(waitFor(w, Estado::Nueva));
        w.ui->Button1->click();
        EXPECT_TRUE(waitUntil([&] { return w.ui->ProgressBar1->value() > 0; }, 10000));
        if (byButton)
            w.ui->Button4->click();
        else
            w.reject(); // the window's close button
        EXPECT_FALSE(w.IdHTTP1.running());
        return w.result();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    waitUntil([] { return false; }, 200);
    EXPECT_TRUE(RecordingLauncher::instance().started.empty());
    EXPECT_FALSE(QFileInfo::exists(installerFile()));
    EXPECT_TRUE(QDir(ProcesosImagen::GetWinTemp()).entryList({QStringLiteral("Setup_QX64_*")}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(TForm1TestAccess::cerrada(main));
    EXPECT_EQ(messages(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Ways, UpdateCancel, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "CancelButton" : "CloseButton"; });

TEST_F(UpdateWindow, ClosingTheMainWindowEndsTheUpdateWindowAndItsDownloadFirst)
{
    TForm1& main = makeWindow();
    server.route(kVersionPath, replyWith(200, "130"));
    routeSlowInstaller();
    form->FormShow();
    form->show();
    ASSERT_TRUE(waitFor(*form, Estado::Nueva));
    form->ui->Button1->click();
    ASSERT_TRUE(waitUntil([&] { return form->ui->ProgressBar1->value() > 0; }, 10000));
    main.close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->IdHTTP1.running());
    waitUntil([] { return false; }, 200);
    EXPECT_TRUE(RecordingLauncher::instance().started.empty());
    EXPECT_FALSE(QFileInfo::exists(installerFile()));
}

TEST_F(UpdateWindow, TheProgressBarStaysMeaningfulForAnySize)
{
    QProgressBar* bar = form->ui->ProgressBar1;
    const qint64 big = 5LL * 1024 * 1024 * 1024; // 5 GB: more than an int counts
    form->IdHTTP1WorkBegin(big);
    EXPECT_EQ(bar->maximum(), TForm15::kPasosProgreso);
    form->IdHTTP1Work(big / 2, big);
    EXPECT_EQ(bar->value(), TForm15::kPasosProgreso / 2);
    form->IdHTTP1Work(big, big);
    EXPECT_EQ(bar->value(), TForm15::kPasosProgreso);
    // Without a size the bar shows activity rather than a false position.
    form->IdHTTP1WorkBegin(-1);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 0);
    form->IdHTTP1Work(123456, -1);
    EXPECT_EQ(bar->maximum(), 0);
}

// ---- Start-up ----

class StartupCheck : public UpdateWindow {
protected:
    // The main window's start-up up to its end, on an empty folder.
    TForm1& start()
    {
        TForm1& w = makeWindow({folder(QStringLiteral("fotos"))});
        TForm1TestAccess::FormShow(w);
        return w;
    }
};

TEST_F(StartupCheck, SendsTheNoticeThenAsksAndOffersANewerVersion)
{
    server.route(kMonitorPath, replyWith(200, "1"));
    server.route(kVersionPath, replyWith(200, "130"));
    bool offered = false;
    ScriptedDialogs::instance().pushModal([&](QDialog* d) {
        auto& w = *static_cast<TForm15*>(d);
        offered = true;
        EXPECT_TRUE(waitFor(w, Estado::Nueva));
        w.ui->Button4->click();
        return w.result();
    });
    TForm1& w = start();
    ASSERT_TRUE(waitUntil([&] { return offered; }, 10000));
    EXPECT_TRUE(TForm1TestAccess::ui(w)->Image14->isVisibleTo(&w));
    // The notice first, its answer dropped; the version asked twice (start-up, then the window).
    EXPECT_EQ(server.paths(), (QList<QByteArray>{kMonitorPath, kVersionPath, kVersionPath}));
    const auto versions = requestsTo(server, kVersionPath);
    EXPECT_EQ(versions[0].formFields().value(0).second, QStringLiteral("NULL"));
    EXPECT_EQ(versions[1].formFields().value(0).second, QLatin1String(TForm15::kTextoActualizador));
}

TEST_F(StartupCheck, AnUpToDateOrFailingServerOffersNothing)
{
    for (const char* answer : {"120", "error"}) {
        SCOPED_TRACE(answer);
        server.route(kMonitorPath, replyWith(500, "x"));
        server.route(kVersionPath, replyWith(200, answer));
        const size_t before = server.requests().size();
        start();
        ASSERT_TRUE(waitUntil([&] { return server.requests().size() == before + 2; }, 10000));
        waitUntil([] { return false; }, 300);
        EXPECT_EQ(ScriptedDialogs::instance().shown().size(), 0u);
        window.reset();
        Form1 = nullptr;
    }
}

TEST_F(StartupCheck, OfflineNothingIsSent)
{
    online = false;
    TForm1& w = start();
    waitUntil([] { return false; }, 300);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(TForm1TestAccess::ui(w)->Image13->isVisibleTo(&w));
    EXPECT_FALSE(TForm1TestAccess::ui(w)->Image14->isVisibleTo(&w));
}

TEST_F(StartupCheck, ClosingTheMainWindowEndsTheExchange)
{
    HttpReply late = replyWith(200, "1");
    late.delayMs = 300;
    server.route(kMonitorPath, late);
    server.route(kVersionPath, replyWith(200, "130"));
    TForm1& w = start();
    ASSERT_TRUE(waitUntil([&] { return !server.requests().empty(); }, 10000));
    w.close();
    waitUntil([] { return false; }, 800);
    // No version query after the close, and no update window over a closed program.
    EXPECT_EQ(server.paths(), QList<QByteArray>{kMonitorPath});
    EXPECT_EQ(ScriptedDialogs::instance().shown().size(), 0u);
}

} // namespace
