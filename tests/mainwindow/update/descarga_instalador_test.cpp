// The installer download: only a complete 2xx body from a safe address ends
// up in the file, executable; anything else leaves nothing behind.
#include "mainwindow/update/ServidorActualizaciones.h"
#include "tests/mainwindow/update/update_server_fixture.h"
#include "tests/support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace update_testing;
using testing_support::waitUntil;
using R = DescargaInstalador::Resultado;

namespace {

const QByteArray kInstallerPath = "/Software/QX64/130/Setup_QX64_1.3.0.exe";

QByteArray installerBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

class Download : public UpdateServerTest {
protected:
    void SetUp() override
    {
        UpdateServerTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        connect();
    }

    void connect()
    {
        QObject::connect(&download, &DescargaInstalador::workBegin, [this](qint64 total) { begun.push_back(total); });
        QObject::connect(&download, &DescargaInstalador::work, [this](qint64 got, qint64) { progress.push_back(got); });
        QObject::connect(&download, &DescargaInstalador::finished,
                         [this](R r, const QString&) { results.push_back(r); });
    }

    // Downloads `url` into the target file and waits for the end.
    R fetch(const QUrl& url)
    {
        download.start(url, target());
        EXPECT_TRUE(waitUntil([this] { return !results.empty(); }, 15000));
        return results.empty() ? R::Cancelada : results.back();
    }
    QUrl installerUrl() const { return ServidorActualizaciones::Direccion_Instalador(130); }
    QString target() const { return folder.filePath(QStringLiteral("Setup_QX64_1.3.0.exe")); }
    // Everything in the folder: a half-written or refused download leaves nothing.
    QStringList leftovers() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    QTemporaryDir folder;
    DescargaInstalador download;
    std::vector<qint64> begun;
    std::vector<qint64> progress;
    std::vector<R> results;
};

TEST_F(Download, ACompleteInstallerIsWrittenWholeAndMadeExecutable)
{
    const QByteArray bytes = installerBytes(300000);
    HttpReply reply = replyWith(200, bytes);
    reply.chunkBytes = 64 * 1024;
    reply.chunkDelayMs = 10;
    server.route(kInstallerPath, reply);

    EXPECT_EQ(fetch(installerUrl()), R::Completa);

    ASSERT_EQ(server.paths(), QList<QByteArray>{kInstallerPath});
    const HttpRequest& request = server.requests().front();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(request.header("Accept"), "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    QFile file(target());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    EXPECT_TRUE(file.permissions() & QFileDevice::ExeOwner);
    EXPECT_FALSE(file.permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("Setup_QX64_1.3.0.exe")});
    ASSERT_EQ(begun.size(), 1u);
    EXPECT_EQ(begun[0], bytes.size());
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), bytes.size());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(Download, AnUnknownLengthIsAcceptedWhenTheServerClosesAfterTheBody)
{
    HttpReply reply = replyWith(200, installerBytes(5000));
    reply.length = HttpReply::Length::None;
    server.route(kInstallerPath, reply);
    EXPECT_EQ(fetch(installerUrl()), R::Completa);
    ASSERT_EQ(begun.size(), 1u);
    EXPECT_EQ(begun[0], -1);
    EXPECT_EQ(QFileInfo(target()).size(), 5000);
}

struct Failure {
    const char* name;
    int status;
    HttpReply::Length length;
    R expected;
};

class FailedDownloads : public Download, public ::testing::WithParamInterface<Failure> {};

TEST_P(FailedDownloads, LeaveNoFileBehind)
{
    // An old installer of the same name is not what a failed download leaves either.
    HttpReply reply = replyWith(GetParam().status, installerBytes(4000));
    reply.length = GetParam().length;
    server.route(kInstallerPath, reply);
    EXPECT_EQ(fetch(installerUrl()), GetParam().expected);
    EXPECT_EQ(leftovers(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Replies, FailedDownloads,
    ::testing::Values(Failure{"NotFound", 404, HttpReply::Length::Exact, R::ErrorHttp},
                      Failure{"ServerError", 500, HttpReply::Length::Exact, R::ErrorHttp},
                      Failure{"Truncated", 200, HttpReply::Length::Lying, R::ErrorRed},
                      Failure{"NoContent", 204, HttpReply::Length::Exact, R::Incompleta}),
    [](const auto& info) { return std::string(info.param.name); });

// An installer that does not fit in the folder is a full folder, not a
// network or write error; one of a known size is not even fetched.
class FullFolder : public Download, public ::testing::WithParamInterface<bool> {};

TEST_P(FullFolder, EndsWithoutRoomAndLeavesNothing)
{
    const bool sizeKnown = GetParam();
    testing_support::SmallDisk disk(folder.path(), 256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    HttpReply reply = replyWith(200, installerBytes(1024 * 1024));
    reply.length = sizeKnown ? HttpReply::Length::Exact : HttpReply::Length::None;
    server.route(kInstallerPath, reply);

    EXPECT_EQ(fetch(installerUrl()), R::SinEspacio) << download.detalle().toStdString();
    EXPECT_EQ(leftovers(), QStringList());
    if (sizeKnown) {
        EXPECT_TRUE(progress.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, FullFolder, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Announced" : "Unannounced"; });

TEST_F(Download, AnHttpErrorKeepsTheServersAnswer)
{
    server.route(kInstallerPath, replyWith(404, "<html>not here</html>"));
    EXPECT_EQ(fetch(installerUrl()), R::ErrorHttp);
    EXPECT_EQ(download.codigoHttp(), 404);
}

TEST_F(Download, AMissingPathIsAnHttpError)
{
    EXPECT_EQ(fetch(server.url().resolved(QUrl(QStringLiteral("Software/QX64/999/none.exe")))), R::ErrorHttp);
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(Download, PlainHttpToAnotherMachineIsRefusedWithoutAnyRequest)
{
    // 192.0.2.0/24 is reserved for documentation: nothing answers there, and nothing is sent.
    EXPECT_EQ(fetch(QUrl(QStringLiteral("http://192.0.2.7/Software/QX64/130/Setup_QX64_1.3.0.exe"))), R::Rechazada);
    EXPECT_TRUE(begun.empty());
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(Download, ARedirectionToAnUnsafeAddressIsNotFollowed)
{
    HttpReply moved = replyWith(302, QByteArray());
    moved.headers.append(qMakePair(QByteArray("Location"), QByteArray("http://192.0.2.7/Setup_QX64_1.3.0.exe")));
    server.route(kInstallerPath, moved);
    EXPECT_EQ(fetch(installerUrl()), R::Rechazada);
    EXPECT_EQ(server.paths(), QList<QByteArray>{kInstallerPath});
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(Download, ARedirectionOnThisMachineIsFollowed)
{
    HttpReply moved = replyWith(302, QByteArray());
    moved.headers.append(qMakePair(QByteArray("Location"), QByteArray("/mirror/Setup_QX64_1.3.0.exe")));
    server.route(kInstallerPath, moved);
    server.route("/mirror/Setup_QX64_1.3.0.exe", replyWith(200, installerBytes(1000)));
    EXPECT_EQ(fetch(installerUrl()), R::Completa);
    EXPECT_EQ(QFileInfo(target()).size(), 1000);
}

TEST_F(Download, CancellingStopsItAndRemovesThePartialFile)
{
    HttpReply slow = replyWith(200, installerBytes(400000));
    slow.chunkBytes = 8000;
    slow.chunkDelayMs = 30;
    server.route(kInstallerPath, slow);
    download.start(installerUrl(), target());
    ASSERT_TRUE(waitUntil([this] { return !progress.empty(); }, 10000));
    download.cancel();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], R::Cancelada);
    EXPECT_FALSE(download.running());
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(Download, ASilentServerEndsInANetworkError)
{
    HttpReply silent;
    silent.silent = true;
    server.route(kInstallerPath, silent);
    EXPECT_EQ(fetch(installerUrl()), R::ErrorRed);
    EXPECT_EQ(leftovers(), QStringList());
}

} // namespace
