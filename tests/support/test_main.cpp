// Every test process gets its own configuration, data and temporary folders,
// an offscreen QApplication and the scripted dialog, sound and launcher doubles;
// every test starts on them afresh (tests/support/fresh_state.h).
#include "services/ProcesosImagen.h"
#include "tests/support/fresh_state.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Death tests re-run this program rather than fork a process that already has Qt's threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");

    // A death test's child re-runs this main; it keeps the folders of its parent
    // (and must not make, then leave behind, folders of its own when it exits).
    std::unique_ptr<QTemporaryDir> root;
    if (!qEnvironmentVariableIsSet("ORVINTA_TEST_KEEP_ENV")) {
        root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orvinta-test-XXXXXX"));
        if (!root->isValid())
            return 2;
        // Removed below by bytes: tests leave file names that are not UTF-8.
        root->setAutoRemove(false);
        for (const char* sub : {"config", "tmp", "home", "data"})
            QDir(root->path()).mkpath(QLatin1String(sub));
        const QByteArray base = QFile::encodeName(root->path());
        qputenv("XDG_CONFIG_HOME", base + "/config");
        qputenv("XDG_DATA_HOME", base + "/data");
        qputenv("TMPDIR", base + "/tmp");
        qputenv("HOME", base + "/home");
        qputenv("ORVINTA_TEST_KEEP_ENV", "1");
    }
    // Nothing a test starts may reach beyond this machine: the update exchange
    // (also of programs the tests start) goes to a closed loopback port unless a
    // test points it at its own server.
    if (!qEnvironmentVariableIsSet("ORVINTA_UPDATE_URL"))
        qputenv("ORVINTA_UPDATE_URL", "http://127.0.0.1:9/");
    // No test reaches a map tile server or a geocoder: the maps run offline.
    qputenv("ORVINTA_MAPS_OFFLINE", "1");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    testing_support::installDoubles();
    // Offline unless a test says otherwise: no window of a test talks to a server by itself.
    ProcesosImagen::SetConexionSource([] { return false; });
    testing_support::installFreshState(root ? root->path() : QString());
    const int result = RUN_ALL_TESTS();
    if (root)
        testing_support::removeTree(root->path());
    return result;
}
