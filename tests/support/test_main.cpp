// Every test process gets its own configuration, data and temporary folders,
// an offscreen QApplication and the scripted dialog, sound and launcher doubles.
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/orvinta-test-XXXXXX"));
    if (!root.isValid())
        return 2;
    for (const char* sub : {"config", "tmp", "home", "data"})
        QDir(root.path()).mkpath(QLatin1String(sub));
    const QByteArray base = QFile::encodeName(root.path());
    // Death tests re-run the binary; keep their folders the same as the parent's.
    if (!qEnvironmentVariableIsSet("ORVINTA_TEST_KEEP_ENV")) {
        qputenv("XDG_CONFIG_HOME", base + "/config");
        qputenv("XDG_DATA_HOME", base + "/data");
        qputenv("TMPDIR", base + "/tmp");
        qputenv("HOME", base + "/home");
        qputenv("ORVINTA_TEST_KEEP_ENV", "1");
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    testing_support::installDoubles();
    return RUN_ALL_TESTS();
}
