// The exchange with the update server: addresses, the two form posts (fields,
// order, agent, no cookies carried over), replies that are not a version, and
// servers that answer badly or not at all.
#include "mainwindow/update/Internet.h"
#include "mainwindow/update/ServidorActualizaciones.h"
#include "tests/mainwindow/update/update_server_fixture.h"

#include <QRegularExpression>
#include <QSysInfo>

#include <optional>

using namespace update_testing;
using testing_support::waitUntil;

namespace {

// ---- Addresses ----

class Addresses : public ::testing::Test {
protected:
    void TearDown() override { qputenv("ORVINTA_UPDATE_URL", saved_); }
    void setUrl(const char* value)
    {
        if (value)
            qputenv("ORVINTA_UPDATE_URL", value);
        else
            qunsetenv("ORVINTA_UPDATE_URL");
    }

private:
    QByteArray saved_ = qgetenv("ORVINTA_UPDATE_URL");
};

TEST_F(Addresses, DefaultHostIsTheMakersHttpsAddress)
{
    setUrl(nullptr);
    EXPECT_EQ(ServidorActualizaciones::Host().scheme(), QStringLiteral("https"));
    EXPECT_EQ(ServidorActualizaciones::Script(QStringLiteral("QX64_Version.php")).toString(),
              QLatin1String(ServidorActualizaciones::kHostPorDefecto) + QStringLiteral("qxphp/QX64_Version.php"));
}

TEST_F(Addresses, TheEnvironmentNamesAnotherServer)
{
    for (const char* value : {"http://127.0.0.1:8123/", "http://127.0.0.1:8123"}) {
        SCOPED_TRACE(value);
        setUrl(value);
        EXPECT_EQ(ServidorActualizaciones::URL_Base_Servidor().toString(), QStringLiteral("http://127.0.0.1:8123/qxphp/"));
        EXPECT_EQ(ServidorActualizaciones::URL_Base_Actualizador().toString(),
                  QStringLiteral("http://127.0.0.1:8123/Software/QX64/"));
    }
    setUrl("http://127.0.0.1:8123/mirror/");
    EXPECT_EQ(ServidorActualizaciones::Script(QStringLiteral("QX64_Monitor_Beta.php")).toString(),
              QStringLiteral("http://127.0.0.1:8123/mirror/qxphp/QX64_Monitor_Beta.php"));
}

TEST_F(Addresses, SomethingThatIsNoWebAddressSendsNothing)
{
    for (const char* value : {"ftp://127.0.0.1/", "not an address", "file:///tmp/"}) {
        SCOPED_TRACE(value);
        setUrl(value);
        EXPECT_FALSE(ServidorActualizaciones::Host().isValid());
        EXPECT_FALSE(ServidorActualizaciones::Script(QStringLiteral("QX64_Version.php")).isValid());
        EXPECT_FALSE(ServidorActualizaciones::Direccion_Instalador(130).isValid());
    }
}

TEST_F(Addresses, InstallerOfAVersion)
{
    setUrl(nullptr);
    EXPECT_TRUE(ServidorActualizaciones::Direccion_Instalador(130).toString().endsWith(
        QStringLiteral("/Software/QX64/130/Setup_QX64_1.3.0.exe")));
    EXPECT_EQ(ServidorActualizaciones::Nombre_Instalador(130), QStringLiteral("Setup_QX64_1.3.0.exe"));
}

struct Origin {
    const char* url;
    bool safe;
};

class SafeOrigins : public ::testing::TestWithParam<Origin> {};

TEST_P(SafeOrigins, OnlyHttpsOrThisMachineMayDeliverWhatIsRun)
{
    EXPECT_EQ(ServidorActualizaciones::OrigenSeguro(QUrl(QLatin1String(GetParam().url))), GetParam().safe);
}

INSTANTIATE_TEST_SUITE_P(Origins, SafeOrigins,
                         ::testing::Values(Origin{"https://www.orvinta.net/x.exe", true},
                                           Origin{"http://www.orvinta.net/x.exe", false},
                                           Origin{"http://127.0.0.1:8123/x.exe", true},
                                           Origin{"http://127.8.9.10/x.exe", true},
                                           Origin{"http://localhost/x.exe", true},
                                           Origin{"http://[::1]:80/x.exe", true},
                                           Origin{"http://192.168.1.10/x.exe", false},
                                           Origin{"http://127.0.0.1.example.com/x.exe", false},
                                           Origin{"ftp://127.0.0.1/x.exe", false},
                                           Origin{"", false}));

// ---- Replies ----

struct Body {
    const char* body;
    int value; // -999: the failure value
};

class ReplyBodies : public ::testing::TestWithParam<Body> {};

TEST_P(ReplyBodies, OnlyAWholeDecimalIntegerIsAVersion)
{
    const int expected = GetParam().value == -999 ? 1 : GetParam().value;
    EXPECT_EQ(IndyPHP_Control::Convierte_Respuesta(QByteArray(GetParam().body), 1), expected);
}

INSTANTIATE_TEST_SUITE_P(Bodies, ReplyBodies,
                         ::testing::Values(Body{"130", 130}, Body{" 130\r\n", 130}, Body{"\t120\n", 120},
                                           Body{"-5", -5}, Body{"+7", 7}, Body{"", -999}, Body{"  ", -999},
                                           Body{"13a", -999}, Body{"1 3", -999}, Body{"0x82", -999},
                                           Body{"<html>130</html>", -999}, Body{"99999999999", -999},
                                           Body{"-", -999}, Body{"1.3.0", -999}));

// ---- Posts ----

class Posts : public UpdateServerTest {
protected:
    // Runs a post to its end; the value it gave.
    int run(const std::function<PostServidor*(QObject*, IndyPHP_Control::Respuesta)>& post)
    {
        int value = -12345;
        QObject context;
        post(&context, [&](int v) { value = v; });
        EXPECT_TRUE(waitUntil([&] { return value != -12345; }, 10000));
        return value;
    }
    int version(const QString& text = QStringLiteral("NULL"))
    {
        return run([&](QObject* c, IndyPHP_Control::Respuesta r) { return IndyPHP_Control::Get_QX64_Version(text, c, r); });
    }
    int monitor()
    {
        return run([](QObject* c, IndyPHP_Control::Respuesta r) {
            return IndyPHP_Control::Monitor_Beta(QStringLiteral("120"), c, r);
        });
    }
    // Runs a version query to its end: whether the server answered at all.
    bool answered()
    {
        std::optional<bool> reached;
        QObject context;
        IndyPHP_Control::Get_QX64_Version(QStringLiteral("NULL"), &context, [&](int, bool a) { reached = a; });
        EXPECT_TRUE(waitUntil([&] { return reached.has_value(); }, 10000));
        return reached.value_or(false);
    }
};

TEST_F(Posts, VersionQueryPostsItsOneFieldWithTheBrowserAgent)
{
    server.route(kVersionPath, replyWith(200, "130\n"));
    EXPECT_EQ(version(QStringLiteral("NULL")), 130);

    const auto seen = requestsTo(kVersionPath);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_TRUE(seen[0].header("Content-Type").startsWith("multipart/form-data"));
    EXPECT_EQ(seen[0].header("User-Agent"),
              "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:12.0) Gecko/20100101 Firefox/12.0");
    const QList<QPair<QString, QString>> fields{{QStringLiteral("email_cliente"), QStringLiteral("NULL")}};
    EXPECT_EQ(seen[0].formFields(), fields);
}

TEST_F(Posts, NoticePostsTheInstallationThenTheVersion)
{
    server.route(kMonitorPath, replyWith(200, "1"));
    EXPECT_EQ(monitor(), 1);

    const auto seen = requestsTo(kMonitorPath);
    ASSERT_EQ(seen.size(), 1u);
    const auto fields = seen[0].formFields();
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0].first, QStringLiteral("idcliente"));
    EXPECT_EQ(fields[1], qMakePair(QStringLiteral("version"), QStringLiteral("120")));
    // An opaque, stable identifier: a hash, not the machine's own id.
    const QString id = fields[0].second;
    EXPECT_EQ(id.size(), 32);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(id, IndyPHP_Control::Identificador_Instalacion());
    const QString machine = QString::fromLatin1(QSysInfo::machineUniqueId());
    if (!machine.isEmpty()) {
        EXPECT_FALSE(machine.contains(id) || id.contains(machine.left(16)));
    }
}

TEST_F(Posts, NoCookieIsCarriedFromOneCallToTheNext)
{
    HttpReply withCookie = replyWith(200, "130");
    withCookie.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("sesion=abc123; Path=/")));
    server.route(kVersionPath, withCookie);
    server.route(kMonitorPath, replyWith(200, "1"));

    EXPECT_EQ(version(), 130);
    EXPECT_EQ(version(), 130);
    EXPECT_EQ(monitor(), 1);

    ASSERT_EQ(server.requests().size(), 3u);
    for (const HttpRequest& r : server.requests())
        EXPECT_FALSE(r.hasHeader("Cookie")) << r.header("Cookie").constData();
}

struct BadReply {
    const char* name;
    int status;
    const char* body;
};

class BadReplies : public Posts, public ::testing::WithParamInterface<BadReply> {};

TEST_P(BadReplies, GiveTheFailureValues)
{
    server.route(kVersionPath, replyWith(GetParam().status, GetParam().body));
    server.route(kMonitorPath, replyWith(GetParam().status, GetParam().body));
    EXPECT_EQ(version(), IndyPHP_Control::kFalloVersion);
    EXPECT_EQ(monitor(), IndyPHP_Control::kFalloMonitor);
    // Nonsense, but from a server that was reached.
    EXPECT_TRUE(answered());
}

INSTANTIATE_TEST_SUITE_P(Replies, BadReplies,
                         ::testing::Values(BadReply{"NotFound", 404, "130"}, BadReply{"ServerError", 500, "130"},
                                           BadReply{"Garbage", 200, "<html>update</html>"},
                                           BadReply{"Empty", 200, ""}, BadReply{"Redirect", 302, "130"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Posts, ASilentServerEndsInTheFailureValueWithinItsTimeLimit)
{
    HttpReply silent;
    silent.silent = true;
    server.route(kVersionPath, silent);
    EXPECT_EQ(version(), IndyPHP_Control::kFalloVersion);
    EXPECT_EQ(requestsTo(kVersionPath).size(), 1u);
    EXPECT_FALSE(answered());
}

TEST_F(Posts, ASlowTrickleCannotHoldTheCallPastItsWholeLimit)
{
    // A byte every 100 ms keeps the transfer alive; the whole exchange still ends.
    HttpReply trickle = replyWith(200, QByteArray(200, '1'));
    trickle.chunkBytes = 1;
    trickle.chunkDelayMs = 100;
    server.route(kVersionPath, trickle);
    EXPECT_EQ(version(), IndyPHP_Control::kFalloVersion);
}

TEST_F(Posts, AClosedPortFailsAtOnce)
{
    qputenv("ORVINTA_UPDATE_URL", "http://127.0.0.1:9/");
    EXPECT_EQ(version(), IndyPHP_Control::kFalloVersion);
    EXPECT_EQ(monitor(), IndyPHP_Control::kFalloMonitor);
    EXPECT_FALSE(answered());
}

TEST_F(Posts, NothingIsCalledOnceTheOwnerIsGone)
{
    HttpReply late = replyWith(200, "130");
    late.delayMs = 200;
    server.route(kVersionPath, late);
    bool called = false;
    {
        QObject context;
        IndyPHP_Control::Get_QX64_Version(QStringLiteral("NULL"), &context, [&](int) { called = true; });
        ASSERT_TRUE(waitUntil([&] { return !server.requests().empty(); }, 5000));
    }
    waitUntil([] { return false; }, 500);
    EXPECT_FALSE(called);
}

TEST_F(Posts, ACancelledPostCallsNothing)
{
    HttpReply late = replyWith(200, "130");
    late.delayMs = 200;
    server.route(kVersionPath, late);
    bool called = false;
    QObject context;
    QPointer<PostServidor> post = IndyPHP_Control::Get_QX64_Version(QStringLiteral("NULL"), &context, [&](int) { called = true; });
    ASSERT_TRUE(waitUntil([&] { return !server.requests().empty(); }, 5000));
    post->cancel();
    EXPECT_FALSE(post->running());
    ASSERT_TRUE(waitUntil([&] { return server.busy() == 0; }, 5000));
    waitUntil([] { return false; }, 200);
    EXPECT_FALSE(called);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(post.isNull());
}

TEST_F(Posts, PlainReadsOfAnAddress)
{
    server.route("/qxphp/changelog.txt", replyWith(200, "Novedades"));
    server.route("/qxphp/version.txt", replyWith(200, "130\n"));
    QObject context;
    QString text, missing;
    Internet::urlToChar(server.url().resolved(QUrl(QStringLiteral("qxphp/changelog.txt"))), &context,
                        [&](const QString& t) { text = t; });
    Internet::urlToChar(server.url().resolved(QUrl(QStringLiteral("qxphp/none.txt"))), &context,
                        [&](const QString& t) { missing = t; });
    int version = -1;
    bool greater = false;
    Internet::Valida_Version(server.url().resolved(QUrl(QStringLiteral("qxphp/version.txt"))), QStringLiteral("120"),
                             &context, [&](int v, bool g) {
                                 version = v;
                                 greater = g;
                             });
    ASSERT_TRUE(waitUntil([&] { return !text.isEmpty() && !missing.isEmpty() && version >= 0; }, 10000));
    EXPECT_EQ(text, QStringLiteral("Novedades"));
    EXPECT_EQ(missing, QStringLiteral("FALLO"));
    EXPECT_EQ(version, 130);
    EXPECT_TRUE(greater);
}

} // namespace
