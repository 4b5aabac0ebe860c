#include "tests/support/fresh_state.h"

#include "platform/dialogs.h"
#include "platform/metadata/text_language.h"
#include "platform/thread_pools.h"
#include "services/ProcesosImagen.h"
#include "services/QtTranslation.h"
#include "services/SQLiteTraductor.h"
#include "services/language/Form16_SeleccionLenguaje.h"
#include "services/msgbox/Form6_MsgBox.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QPalette>
#include <QStyle>
#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <vector>

namespace testing_support {
namespace {

std::vector<ProgramState>& listed()
{
    static std::vector<ProgramState> states;
    return states;
}

// The message box and the language window live in the services every test
// program links.
const bool servicesListed = listWindowGlobal("Form6", Form6) && listWindowGlobal("Form16", Form16);

// What the test main sets, and what tests change for a while (and may fail to
// put back when an assertion ends them early).
const char* const kVariables[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR", "HOME", "ORVINTA_UPDATE_URL",
                                  "ORVINTA_MAPS_OFFLINE", "QT_QPA_PLATFORM", "PATH", "TZ", "LOCPATH"};

// Longest wait for work a test left in a thread pool.
constexpr int kPoolWaitMs = 60000;

// Until no thread of the pool has work (none is then queued either: an idle
// thread takes queued work at once). Unlike waitForDone it keeps the pool's
// threads, which the decode pool made once at its own priority.
bool waitUntilIdle(QThreadPool& pool)
{
    QDeadlineTimer deadline(kPoolWaitMs);
    while (pool.activeThreadCount() > 0) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}

std::map<QByteArray, std::optional<QByteArray>> readVariables()
{
    std::map<QByteArray, std::optional<QByteArray>> values;
    for (const char* name : kVariables)
        values[name] = qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
    return values;
}

bool emptyFolder(const QString& path)
{
    namespace fs = std::filesystem;
    const fs::path folder(QFile::encodeName(path).toStdString());
    std::error_code error;
    std::vector<fs::path> entries; // listed first: a folder read while it changes may skip names
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    bool whole = !error || error == std::errc::no_such_file_or_directory;
    for (const fs::path& entry : entries) {
        std::error_code removal;
        fs::remove_all(entry, removal);
        whole = whole && !removal;
    }
    fs::create_directories(folder, error);
    return whole && fs::is_directory(folder, error);
}

class FreshState final : public ::testing::EmptyTestEventListener {
public:
    explicit FreshState(const QString& root)
        : root_(root)
        , variables_(readVariables())
        , styleName_(QApplication::style()->name())
        , palette_(QApplication::palette())
        , styleSheet_(qApp->styleSheet())
    {
    }

    void OnTestStart(const ::testing::TestInfo&) override
    {
        restoreVariables();
        if (!root_.isEmpty())
            for (const char* sub : {"config", "data", "home", "tmp"})
                if (!emptyFolder(root_ + QLatin1Char('/') + QLatin1String(sub)))
                    ADD_FAILURE() << "cannot empty the test folder " << sub << " of " << root_.toStdString();

        ScriptedDialogs::instance().clear();
        RecordingSound::instance().played.clear();
        RecordingLauncher& launcher = RecordingLauncher::instance();
        launcher.started.clear();
        launcher.opened.clear();
        launcher.result = true;
        installDoubles();
        ProcesosImagen::SetConexionSource([] { return false; });
        ProcesosImagen::SetModoPortableSource({});
        SQLiteTraductor::SQLiteTraductor_SetVentanas({}, {});
        // Qt's own texts in English, as before a program's first translation
        // pass, and so are the metadata library's words.
        qt_translation::useLanguage(QStringLiteral("EN"));
        meta::setTextLanguage(QStringLiteral("EN"));
        plat::setApplicationTitle(QString());
        restoreLook();

        for (const ProgramState& state : listed())
            if (state.changed())
                state.reset();
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // A message loop a test ran may have ended with a quit still posted (the
        // last window closed): delivered later, it would end every loop after it.
        QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
        // Objects the test let go with deleteLater, and results it posted, are
        // handled now rather than in the next test.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QThreadPool* pool :
             {&plat::decodePool(), &plat::probePool(), &plat::writePool(), QThreadPool::globalInstance()})
            if (!waitUntilIdle(*pool))
                ADD_FAILURE() << "work the test started still runs in the thread pool '"
                              << pool->objectName().toStdString() << "'";
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        if (!loopsRun())
            ADD_FAILURE() << "the test left the application quitting (QCoreApplication::exit with no loop "
                             "running): every later event loop would end at once";

        for (const ProgramState& state : listed()) {
            if (!state.testMustRestore || !state.changed())
                continue;
            ADD_FAILURE() << "the test left " << state.name.toStdString()
                          << " set: a test deletes the windows it makes and clears their globals";
            state.reset();
        }
    }

private:
    // Whether an event loop runs until it is told to end, rather than ending at once.
    static bool loopsRun()
    {
        QEventLoop probe;
        QTimer::singleShot(0, &probe, [&probe] { probe.exit(1); });
        return probe.exec() == 1;
    }

    void restoreVariables()
    {
        bool zoneChanged = false;
        for (const auto& [name, value] : variables_) {
            const bool set = qEnvironmentVariableIsSet(name.constData());
            if (set == value.has_value() && (!set || qgetenv(name.constData()) == *value))
                continue;
            if (value)
                qputenv(name.constData(), *value);
            else
                qunsetenv(name.constData());
            zoneChanged = zoneChanged || name == "TZ";
        }
        if (zoneChanged)
            ::tzset();
    }

    void restoreLook()
    {
        if (QApplication::style()->name() != styleName_)
            QApplication::setStyle(styleName_);
        if (qApp->styleSheet() != styleSheet_)
            qApp->setStyleSheet(styleSheet_);
        if (QApplication::palette() != palette_)
            QApplication::setPalette(palette_);
    }

    const QString root_;
    const std::map<QByteArray, std::optional<QByteArray>> variables_;
    const QString styleName_;
    const QPalette palette_;
    const QString styleSheet_;
};

} // namespace

bool listProgramState(ProgramState state)
{
    listed().push_back(std::move(state));
    return true;
}

void clearWindowGlobals()
{
    for (const ProgramState& state : listed())
        if (state.testMustRestore)
            state.reset();
}

void installFreshState(const QString& root)
{
    (void)servicesListed;
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshState(root));
}

bool removeTree(const QString& path)
{
    std::error_code error;
    std::filesystem::remove_all(QFile::encodeName(path).toStdString(), error);
    return !error;
}

} // namespace testing_support
