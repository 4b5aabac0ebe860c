// The real program on a virtual X display, started with a project file on its
// command line: it must show the project's folder with the project's colour
// labels painted on the thumbnails. A screenshot is kept under
// <build>/screenshots/ for a look by eye. Skipped without xvfb-run.
#include "tests/support/catalogue_builder.h"
#include "tests/support/installed_config.h"
#include "tests/support/qt_printers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Runs inside the virtual display: starts the program, tells the test where
// the display is (written whole by a rename) and keeps the program running
// until the test leaves the stop file, the program ends, or 90 s at most.
const char* const kScript = R"sh(
program="$1"; project="$2"; ready="$3"; stop="$4"
"$program" "$project" &
pid=$!
printf '%s\n%s\n' "$DISPLAY" "${XAUTHORITY:-}" >"$ready.part" && mv "$ready.part" "$ready"
i=0
while [ ! -e "$stop" ] && [ $i -lt 900 ] && kill -0 $pid 2>/dev/null; do
  sleep 0.1; i=$((i+1))
done
kill $pid 2>/dev/null
wait $pid 2>/dev/null
exit 0
)sh";

// The whole test (start, painting, screenshots) stays within this.
constexpr int kWaitMs = 60000;

bool makePhoto(const QString& path, QColor colour)
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "JPG", 90);
}

// A label band spans a whole thumbnail, far wider than the colour swatches
// of the tool bar.
constexpr int kBand = 150;

// The longest horizontal run of one colour.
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
    const char* const colours[] = {"COLOR1", "NEGRO", "COLOR3", "COLOR1"};
    std::vector<testing_support::CatalogueRow> rows;
    for (int i = 0; i < 4; ++i)
        rows.push_back({photos + QStringLiteral("/p%1.jpg").arg(i), 0, QLatin1String(colours[i]), 3 - i, i + 1});
    ASSERT_TRUE(testing_support::buildCatalogue(project, rows));

    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(shots);
    const QString shot = QDir(shots).absoluteFilePath(QStringLiteral("project_on_command_line.png"));
    QFile::remove(shot);

    const QString ready = dir.path() + QStringLiteral("/display");
    const QString stop = dir.path() + QStringLiteral("/stop");
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("TMPDIR"), dir.path() + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("HOME"), dir.path() + QStringLiteral("/home"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("ORVINTA_TEST_KEEP_ENV"));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    const QDeadlineTimer deadline(kWaitMs);
    // -a takes the first display number without a lock file; two runs started
    // together took the same one, so this one starts its search elsewhere.
    run.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-n"),
                        QString::number(100 + QRandomGenerator::global()->bounded(800)), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x800x24"),
                        QStringLiteral("sh"), QStringLiteral("-c"), QLatin1String(kScript), QStringLiteral("orvinta-shot"),
                        program, project, ready, stop});
    ASSERT_TRUE(run.waitForStarted(10000));

    // Screenshots until the bands of the first row's two labels (as wide as
    // their thumbnails) are both painted, or the time is up.
    QImage image;
    int red = 0;
    int green = 0;
    bool displayKnown = false;
    QProcessEnvironment onDisplay = QProcessEnvironment::systemEnvironment();
    while (!deadline.hasExpired() && run.state() == QProcess::Running && (red <= kBand || green <= kBand)) {
        run.waitForFinished(250);
        if (!displayKnown) {
            QFile where(ready);
            if (!where.open(QIODevice::ReadOnly))
                continue;
            const QStringList lines = QString::fromUtf8(where.readAll()).split(QLatin1Char('\n'));
            onDisplay.insert(QStringLiteral("DISPLAY"), lines.value(0));
            if (!lines.value(1).isEmpty())
                onDisplay.insert(QStringLiteral("XAUTHORITY"), lines.value(1));
            displayKnown = true;
        }
        QProcess grab;
        grab.setProcessEnvironment(onDisplay);
        grab.start(import, {QStringLiteral("-window"), QStringLiteral("root"), shot});
        if (!grab.waitForFinished(int(qBound(qint64(1000), deadline.remainingTime(), qint64(15000))))) {
            grab.kill();
            grab.waitForFinished(5000);
            continue;
        }
        const QImage taken(shot);
        if (taken.isNull())
            continue;
        image = taken;
        red = longestRun(image, qRgb(0xE5, 0x39, 0x35));
        green = longestRun(image, qRgb(0x43, 0xA0, 0x47));
    }

    QFile stopFile(stop);
    EXPECT_TRUE(stopFile.open(QIODevice::WriteOnly));
    stopFile.close();
    if (!run.waitForFinished(15000)) {
        run.kill();
        run.waitForFinished(5000);
        ADD_FAILURE() << "the program did not end when asked";
    }
    const std::string output = run.readAll().toStdString();
    ASSERT_FALSE(image.isNull()) << "no screenshot: " << output;
    EXPECT_GT(red, kBand) << shot.toStdString() << "\n" << output;
    EXPECT_GT(green, kBand) << shot.toStdString() << "\n" << output;
}

} // namespace
