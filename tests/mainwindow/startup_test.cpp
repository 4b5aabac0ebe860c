#include "mainwindow/SplashScreen.h"
#include "mainwindow/Startup.h"
#include "mainwindow/Unit1.h"
#include "platform/dialogs.h"
#include "platform/style_manager.h"
#include "tests/mainwindow/startup_windows.h"
#include "tests/support/installed_config.h"
#include "tests/support/scripted_dialogs.h"
#include "ui_SplashScreen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPalette>
#include <QProgressBar>
#include <QThread>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

#include <stdexcept>

using testing_support::ScriptedDialogs;

namespace {

// What a window's creation saw of the splash.
struct SplashSeen {
    int step;
    QString version;
    QString label2;
    QString label3;
    bool label3Visible;
    int barMin, barMax, barValue;
};

SplashSeen seeSplash()
{
    EXPECT_NE(Form33, nullptr);
    if (!Form33)
        return {};
    const auto& ui = *Form33->ui;
    return {Form33->Paso_Carga,     ui.Label1->text(),         ui.Label2->text(),          ui.Label3->text(),
            ui.Label3->isVisible(), ui.ProgressBar1->minimum(), ui.ProgressBar1->maximum(), ui.ProgressBar1->value()};
}

bool splashOnScreen()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TForm33*>(w))
            return true;
    return false;
}

// Runs `job` once the message loop runs (start-up itself may process events before).
// The job goes with `owner`: a loop that never ran must not have it run in a later test.
void onceTheLoopRuns(QObject* owner, std::function<void()> job)
{
    auto* timer = new QTimer(owner);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, job = std::move(job)] {
        if (QThread::currentThread()->loopLevel() == 0)
            return;
        timer->deleteLater();
        timer->stop();
        job();
    });
    timer->start();
}

class Startup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(testing_support::installFreshConfig().isEmpty());
        ScriptedDialogs::instance().clear();
    }

    void TearDown() override { unit1_testing::deleteStartupWindows(); }

    QObject loopJobs; // owns the jobs waiting for a message loop

    // A window of the table that only records what it saw.
    StartupWindow probe(std::vector<SplashSeen>& seen)
    {
        return {"probe", [&seen]() -> QWidget* {
                    seen.push_back(seeSplash());
                    return nullptr;
                }};
    }
};

// The windows' creation order, main window first (the main and review windows
// paint their swatches when the options window loads the colours, the
// message box comes fourth).
const QStringList kCreationOrder = {
    QStringLiteral("TForm1"),  QStringLiteral("TForm3"),  QStringLiteral("TForm4"),  QStringLiteral("TForm6"),
    QStringLiteral("TForm7"),  QStringLiteral("TForm8"),  QStringLiteral("TForm9"),  QStringLiteral("TForm10"),
    QStringLiteral("TForm11"), QStringLiteral("TForm13"), QStringLiteral("TForm14"), QStringLiteral("TForm2"),
    QStringLiteral("TForm15"), QStringLiteral("TForm16"), QStringLiteral("TForm17"), QStringLiteral("TForm18"),
    QStringLiteral("TForm20"), QStringLiteral("TForm25"), QStringLiteral("TForm26"), QStringLiteral("TForm27"),
    QStringLiteral("TForm28"), QStringLiteral("TForm29"), QStringLiteral("TForm32"), QStringLiteral("TForm34"),
    QStringLiteral("TForm35"), QStringLiteral("TForm19"), QStringLiteral("TForm36")};

TEST(StartupTable, FollowsTheCreationOrderWithTheMainWindowFirst)
{
    const auto& table = StartupWindows();
    ASSERT_FALSE(table.empty());
    EXPECT_STREQ(table.front().name, "TForm1");
    qsizetype last = -1;
    for (const StartupWindow& w : table) {
        const qsizetype at = kCreationOrder.indexOf(QLatin1String(w.name));
        EXPECT_GE(at, 0) << w.name << " is not a start-up window";
        EXPECT_GT(at, last) << w.name << " is out of order";
        last = at;
    }
}

TEST_F(Startup, SplashShowsTheVersionFromStepTwoAndIsGoneAfterwards)
{
    std::vector<SplashSeen> seen;
    const StartupWindow mainWindow = StartupWindows().front();
    const std::vector<StartupWindow> table = {
        {"TForm1", [&]() -> QWidget* {
             seen.push_back(seeSplash()); // before the main window exists
             return mainWindow.create();
         }},
        probe(seen),
        probe(seen),
    };

    QWidget* main = PrepareStartup(table);

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].step, 1);
    EXPECT_EQ(seen[0].version, QString());
    EXPECT_EQ(seen[0].barMin, 1);
    EXPECT_EQ(seen[0].barMax, 30);
    EXPECT_EQ(seen[1].step, 2);
    EXPECT_EQ(seen[1].version, QStringLiteral("Ver 1.2.0"));
    EXPECT_EQ(seen[1].barValue, 2);
    EXPECT_EQ(seen[2].step, 3);
    EXPECT_EQ(seen[2].version, QStringLiteral("Ver 1.2.0"));
    // The version is the only text the splash changes.
    for (const SplashSeen& s : seen) {
        EXPECT_EQ(s.label2, seen[0].label2);
        EXPECT_EQ(s.label3, seen[0].label3);
        EXPECT_FALSE(s.label3Visible);
    }

    ASSERT_NE(Form1, nullptr);
    EXPECT_EQ(main, Form1);
    EXPECT_EQ(MainForm(), Form1);
    EXPECT_EQ(Form33, nullptr);
    EXPECT_FALSE(splashOnScreen());
    EXPECT_EQ(plat::applicationTitle(), QStringLiteral("Orvinta 64 Bits"));
    // Qt would append a display name set here to every window caption on X11.
    EXPECT_EQ(QApplication::applicationDisplayName(), QApplication::applicationName());
    EXPECT_EQ(ScriptedDialogs::instance().texts(), QStringList());
}

TEST_F(Startup, EveryWindowIsCreatedOnceWithTheMainWindowAsMainForm)
{
    QWidget* main = PrepareStartup(StartupWindows());
    ASSERT_NE(main, nullptr) << ScriptedDialogs::instance().texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(main, Form1);
    EXPECT_EQ(MainForm(), Form1);
    EXPECT_EQ(qobject_cast<TForm33*>(main), nullptr);
    EXPECT_EQ(Form33, nullptr);
    EXPECT_FALSE(splashOnScreen());
    // Nothing is shown until the message loop starts.
    EXPECT_FALSE(Form1->isVisible());
}

TEST_F(Startup, AnExceptionEndsStartUpWithItsMessageAndNoMessageLoop)
{
    bool lateWindowCreated = false;
    const std::vector<StartupWindow> table = {
        StartupWindows().front(),
        {"TFormBroken", []() -> QWidget* { throw std::runtime_error("No se puede crear la ventana"); }},
        {"TFormLate", [&]() -> QWidget* {
             lateWindowCreated = true;
             return nullptr;
         }},
    };
    bool loopRan = false;
    onceTheLoopRuns(&loopJobs, [&] {
        loopRan = true;
        QCoreApplication::quit();
    });

    EXPECT_EQ(RunStartup(table), 0);

    EXPECT_EQ(ScriptedDialogs::instance().texts(), QStringList{QStringLiteral("No se puede crear la ventana")});
    EXPECT_FALSE(lateWindowCreated);
    EXPECT_FALSE(loopRan);
    EXPECT_EQ(Form33, nullptr);
    EXPECT_FALSE(splashOnScreen());
}

TEST_F(Startup, AnythingElseThrownIsShownAsAnEmptyMessage)
{
    const std::vector<StartupWindow> table = {
        {"TFormOdd", []() -> QWidget* { throw 42; }},
    };
    EXPECT_EQ(PrepareStartup(table), nullptr);
    EXPECT_EQ(ScriptedDialogs::instance().texts(), QStringList{QString()});
    EXPECT_EQ(Form33, nullptr);
    EXPECT_FALSE(splashOnScreen());
}

TEST_F(Startup, MessageLoopEndsWhenTheMainWindowClosesWhateverElseIsOpen)
{
    QWidget* main = nullptr;
    QWidget* other = nullptr;
    const std::vector<StartupWindow> table = {
        {"Main", [&]() -> QWidget* { return main = new QWidget; }},
        {"Other", [&]() -> QWidget* { return other = new QWidget; }},
    };
    bool otherStillOpen = false;
    onceTheLoopRuns(&loopJobs, [&] {
        other->show();
        main->close();
        otherStillOpen = other->isVisible();
    });

    EXPECT_EQ(RunStartup(table), 0);

    EXPECT_EQ(MainForm(), main);
    EXPECT_TRUE(otherStillOpen);
    EXPECT_FALSE(main->isVisible());
    delete other;
    delete main;
}

TEST_F(Startup, ARefusedCloseKeepsTheLoopRunning)
{
    // A window that refuses the first close, as a main window may while it asks.
    class Stubborn : public QWidget {
    public:
        int refusals = 1;

    protected:
        void closeEvent(QCloseEvent* e) override
        {
            if (refusals-- > 0)
                e->ignore();
        }
    };
    Stubborn* main = nullptr;
    const std::vector<StartupWindow> table = {{"Main", [&]() -> QWidget* { return main = new Stubborn; }}};
    bool stillRunningAfterRefusal = false;
    onceTheLoopRuns(&loopJobs, [&] {
        main->close(); // refused
        QTimer::singleShot(0, &loopJobs, [&] {
            stillRunningAfterRefusal = main->isVisible();
            main->close(); // accepted
        });
    });

    EXPECT_EQ(RunStartup(table), 0);
    EXPECT_TRUE(stillRunningAfterRefusal);
    delete main;
}

TEST(CarbonStyle, SetsTheDarkPalette)
{
    ASSERT_TRUE(plat::StyleManager::TrySetStyle(QStringLiteral("Carbon")));
    const QPalette p = QApplication::palette();
    EXPECT_EQ(p.color(QPalette::Window), QColor(QStringLiteral("#333333")));
    EXPECT_EQ(p.color(QPalette::Base), QColor(QStringLiteral("#191919")));
    EXPECT_EQ(p.color(QPalette::Text), QColor(Qt::white));
    EXPECT_EQ(p.color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(p.color(QPalette::ButtonText), QColor(Qt::white));
    EXPECT_FALSE(qApp->styleSheet().isEmpty());
    EXPECT_EQ(ScriptedDialogs::instance().texts(), QStringList());
}

} // namespace
