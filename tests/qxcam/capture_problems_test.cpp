// What the photographer is told when a shot could not be saved.
#include "qxcam/CaptureProblems.h"
#include "tests/qxcam/qxcam_fixture.h"

#include <csignal>
#include <sys/resource.h>

using namespace qxcam_testing;

namespace {

using problemas::FolderState;
using problemas::Reason;

struct ReasonCase {
    const char* name;
    FolderState folder;
    std::uint64_t size;
    cam::Error error;
    Reason reason;
};

void PrintTo(const ReasonCase& c, std::ostream* os) { *os << c.name; }

class Reasons : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(Reasons, FromWhatTheFolderLooksLike)
{
    EXPECT_EQ(problemas::reasonOf(GetParam().folder, GetParam().size, GetParam().error), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Reasons,
    ::testing::Values(ReasonCase{"FolderGone", {false, false, -1}, 1000, cam::kErrStreamFailure, Reason::FolderMissing},
                      ReasonCase{"ReadOnlyFolder", {true, false, 1 << 30}, 1000, cam::kErrStreamFailure, Reason::FolderNotWritable},
                      ReasonCase{"DiskFull", {true, true, 500}, 1000, cam::kErrStreamFailure, Reason::DiskFull},
                      ReasonCase{"RoomUnknown", {true, true, -1}, 1000, cam::kErrStreamFailure, Reason::WriteFailed},
                      ReasonCase{"OtherWriteFailure", {true, true, 1 << 30}, 1000, cam::kErrStreamFailure, Reason::WriteFailed},
                      // The camera stopped: whatever the folder, it is the camera's doing.
                      ReasonCase{"CameraStopped", {false, false, -1}, 1000, cam::kErrTransfer, Reason::CameraFailed},
                      ReasonCase{"CameraGone", {true, true, 1 << 30}, 1000, cam::kErrDisconnected, Reason::CameraFailed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProblemTexts, SayWhatHappenedAndWhereTheShotIs)
{
    EXPECT_EQ(problemas::shotNotSaved(QStringLiteral("a.JPG"), Reason::DiskFull, true),
              QStringLiteral("No se ha podido guardar la foto a.JPG: el disco está lleno. La cámara todavía la conserva: no la apague."));
    EXPECT_EQ(problemas::shotNotSaved(QStringLiteral("a.JPG"), Reason::FolderNotWritable, false),
              QStringLiteral("No se ha podido guardar la foto a.JPG: no se puede escribir en la carpeta de captura. La foto sigue en la tarjeta de la cámara."));
    EXPECT_EQ(problemas::shotNotSaved(QString(), Reason::CameraFailed, false),
              QStringLiteral("No se ha podido descargar una foto de la cámara: la cámara no ha terminado de enviarla. La foto sigue en la tarjeta de la cámara."));
}

TEST(ProblemTexts, ReasonForLooksAtTheRealFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(problemas::reasonFor(dir.path() + QStringLiteral("/gone/x.JPG"), 10, cam::kErrStreamFailure), Reason::FolderMissing);
    EXPECT_EQ(problemas::reasonFor(dir.path() + QStringLiteral("/x.JPG"), 10, cam::kErrStreamFailure), Reason::WriteFailed);
    EXPECT_EQ(problemas::reasonFor(dir.path() + QStringLiteral("/x.JPG"), std::uint64_t(1) << 62, cam::kErrStreamFailure),
              Reason::DiskFull);
    EXPECT_EQ(problemas::reasonFor(QString(), 10, cam::kErrStreamFailure), Reason::CameraFailed);
}

class WriteFailure : public QxcamTest {};

// The disk refuses the shot's bytes part-way (here: a file size limit on this
// process, as a full disk would): no file under the shot's name, nothing left
// behind, the camera keeps the shot, and the photographer is told.
TEST_F(WriteFailure, ShotThatCannotBeWrittenIsNeitherLostSilentlyNorLeftHalfWritten)
{
    QByteArray big(300 * 1024, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 31 + 7);
    {
        QFile f(cameraDir + QStringLiteral("/big.raw"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(big);
    }
    setUpCamera({QStringLiteral("clock 2018 1 2 14 5 3"), QStringLiteral("fixture big.raw")});
    start(QStringLiteral("PC_Solo"));

    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = old;
    limited.rlim_cur = 100 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    command(QStringLiteral("shoot IMG_0001.CR2"));
    pump();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);

    EXPECT_TRUE(captured().isEmpty()) << captured().join(QLatin1Char(',')).toStdString();
    for (const QString& c : calls())
        EXPECT_FALSE(c.startsWith(QLatin1String("downloadComplete")));
    EXPECT_TRUE(cameraLog().contains(QStringLiteral("held IMG_0001.CR2")));
    ASSERT_EQ(dialogs().shown().size(), 1u);
    EXPECT_EQ(dialogs().shown().front().text,
              QStringLiteral("No se ha podido guardar la foto 14.5.3 2-1-2018-IMG_0001.CR2: no se ha podido escribir el "
                             "fichero. La cámara todavía la conserva: no la apague."));

    command(QStringLiteral("shoot IMG_0002.CR2"));
    pump();
    EXPECT_EQ(readAll(captureDir + QStringLiteral("/14.5.3 2-1-2018-IMG_0002.CR2")), big);
}

} // namespace
