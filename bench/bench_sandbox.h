#pragma once
// Private settings and temporary folders for a bench run, as a fresh
// installation has them. Make it before the QApplication, install the
// settings after (BenchApp does both in that order).
#include "platform/dialogs.h"
#include "services/ProcesosImagen.h"
#include "services/SettingsStore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

class BenchSandbox {
public:
    // useDisplay: keep a real display when one is there (benches that must paint on screen).
    explicit BenchSandbox(bool useDisplay = false)
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && (!useDisplay || qEnvironmentVariableIsEmpty("DISPLAY")))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!dir_.isValid())
            return;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path() + QStringLiteral("/config")));
        qputenv("TMPDIR", QFile::encodeName(path() + QStringLiteral("/tmp")));
        QDir().mkpath(path() + QStringLiteral("/tmp"));
    }

    bool valid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }

    // Copies the built settings database into the data folder and makes every
    // dialog print instead of waiting for a click; false (and says why) when
    // the database is missing.
    static bool installConfig()
    {
        plat::setDialogHandler(plat::makePrintingDialogs());
        QDir().mkpath(ProcesosImagen::Dame_ExePath());
        if (QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/QXConfig.db"),
                        SettingsStore::defaultPath()))
            return true;
        std::fprintf(stderr, "QXConfig.db not found beside the program\n");
        return false;
    }

private:
    QTemporaryDir dir_;
};

// What most benches start with: the sandbox, the application on it and the
// installed settings. ready() is false when the sandbox or the settings could
// not be made (the bench then ends with status 2).
class BenchApp {
public:
    BenchApp(int& argc, char** argv, bool useDisplay = false)
        : sandbox_(useDisplay)
        , app_(argc, argv)
        , ready_(sandbox_.valid() && BenchSandbox::installConfig())
    {
    }

    bool ready() const { return ready_; }
    QString path() const { return sandbox_.path(); }

private:
    BenchSandbox sandbox_;
    QApplication app_;
    bool ready_;
};
