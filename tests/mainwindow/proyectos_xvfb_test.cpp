// The real program on a virtual X display, started with a project file on its
// command line: it must show the project's folder with the project's colour
// labels painted on the thumbnails. A screenshot is kept under
// <build>/screenshots/ for a look by eye. Skipped without xvfb-run.
#include "tests/support/installed_config.h"
#include "tests/support/qt_printers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The waiting script: start the program, wait (at most 40 s) until its caption
// names the project (set once the grid has been filled), give the
// thumbnails a moment to paint, take the screenshot and end the program.
const char* const kScript = R"sh(
program="$1"; project="$2"; shot="$3"
"$program" "$project" &
pid=$!
i=0
while [ $i -lt 80 ]; do
  if command -v xdotool >/dev/null 2>&1; then
    xdotool search --name "Orvinta 64 Bits - Beta - $project" >/dev/null 2>&1 && break
  elif [ $i -ge 16 ]; then
    break
  fi
  sleep 0.5; i=$((i+1))
done
sleep 3
import -window root "$shot"
kill $pid 2>/dev/null
wait $pid 2>/dev/null
exit 0
)sh";

bool makePhoto(const QString& path, QColor colour)
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "JPG", 90);
}

// The longest horizontal run of one colour: a label band spans a whole
// thumbnail, far wider than the colour swatches of the tool bar.
int longestRun(const QImage& image, QRgb colour)
{
    int longest = 0;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? run + 1 : 0;
            longest = qMax(longest, run);
        }
    }
    return longest;
}

TEST(ProjectOnTheCommandLine, RealProgramShowsTheProjectFolderWithItsLabels)
{
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/orvinta");
    if (xvfbRun.isEmpty() || import.isEmpty())
        GTEST_SKIP() << "xvfb-run or import (ImageMagick) is not installed";
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "the program is not built beside the tests";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString photos = dir.path() + QStringLiteral("/boda o'brien");
    for (const char* sub : {"config/QX64", "tmp", "home"})
        ASSERT_TRUE(QDir(dir.path()).mkpath(QLatin1String(sub)));
    ASSERT_TRUE(QDir().mkpath(photos));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(makePhoto(photos + QStringLiteral("/p%1.jpg").arg(i), QColor(60 + 40 * i, 90, 120)));

    // Settings as installed, the language already chosen.
    const QString config = dir.path() + QStringLiteral("/config/QX64/QXConfig.db");
    ASSERT_TRUE(QFile::copy(testing_support::builtConfigDatabase(), config));
    QFile::setPermissions(config, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(config.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE configuracion SET primera_ejecucion='1', ventana_info='0'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    // The project: COLOR1 (#E53935 as installed) on p3 and p0, COLOR3 (#43A047) on p2;
    // its order puts p3 and p2 in the first row.
    const QString project = dir.path() + QStringLiteral("/boda.qxp");
    ASSERT_EQ(sqlite3_open(project.toUtf8().constData(), &db), SQLITE_OK);
    QString sql = QStringLiteral(
        "CREATE TABLE IndiceFicheros (Id INTEGER PRIMARY KEY, Path_Imagen TEXT, Size TEXT, Color TEXT, Orden INT, Puntos INT);"
        "CREATE TABLE InfoIndexado (Modificacion INT); INSERT INTO InfoIndexado VALUES ('0');"
        "CREATE TABLE InfoPrograma (Version INT); INSERT INTO InfoPrograma VALUES ('120');");
    const char* const colours[] = {"COLOR1", "NEGRO", "COLOR3", "COLOR1"};
    for (int i = 0; i < 4; ++i)
        sql += QStringLiteral("INSERT INTO IndiceFicheros (Path_Imagen, Size, Color, Orden, Puntos) VALUES ('%1', '0', '%2', '%3', '%4');")
                   .arg(QString(photos + QStringLiteral("/p%1.jpg").arg(i)).replace(QLatin1Char('\''), QStringLiteral("''")),
                        QLatin1String(colours[i]), QString::number(3 - i), QString::number(i + 1));
    ASSERT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(shots);
    const QString shot = QDir(shots).absoluteFilePath(QStringLiteral("project_on_command_line.png"));
    QFile::remove(shot);

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("TMPDIR"), dir.path() + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("HOME"), dir.path() + QStringLiteral("/home"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("ORVINTA_TEST_KEEP_ENV"));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x800x24"),
                        QStringLiteral("sh"), QStringLiteral("-c"), QLatin1String(kScript), QStringLiteral("orvinta-shot"),
                        program, project, shot});
    ASSERT_TRUE(run.waitForStarted(10000));
    if (!run.waitForFinished(90000)) {
        run.kill();
        run.waitForFinished(5000);
        FAIL() << "the program did not finish in time: " << run.readAll().toStdString();
    }

    const QImage image(shot);
    ASSERT_FALSE(image.isNull()) << "no screenshot: " << run.readAll().toStdString();
    // The bands of the first row's two labels, as wide as their thumbnails.
    EXPECT_GT(longestRun(image, qRgb(0xE5, 0x39, 0x35)), 150) << shot.toStdString();
    EXPECT_GT(longestRun(image, qRgb(0x43, 0xA0, 0x47)), 150) << shot.toStdString();
}

} // namespace
