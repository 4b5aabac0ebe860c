// The program on a small screen: 1024 x 600, as small laptops and docked
// tablets have. No window of the program asks for more room than such a
// screen leaves beside a panel; and, on that screen itself (the ctest
// mainwindow_small_screen gives the offscreen platform one), the main window
// opens maximised with its status strip on the screen, the IPTC editor's
// fixed heights give way, and the windows laid out for a large screen are cut
// to it when they open.
#include "mainwindow/Startup.h"
#include "mainwindow/Unit1.h"
#include "platform/window_placement.h"
#include "services/SQLiteControl.h"
#include "services/SettingsStore.h"
#include "services/SqlQuote.h"
#include "services/ToolHost.h"
#include "tests/mainwindow/startup_windows.h"
#include "tests/mainwindow/unit1_test_access.h"
#include "tests/support/installed_config.h"
#include "tests/support/scripted_dialogs.h"
#include "tools/iptc/Form4_EdicionMetadatos.h"
#include "ui_Form4_EdicionMetadatos.h"
#include "ui_Unit1.h"

#include <QApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QSize kSmallScreen(1024, 600);
// What the desktop keeps for itself: a panel along one edge, and the title
// bar and borders a window manager puts around each window.
constexpr int kPanel = 32;
const QSize kFrame(8, 30);

// The most a window's contents may ask for.
QSize room() { return kSmallScreen - QSize(0, kPanel) - kFrame; }

bool onTheSmallScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->availableGeometry().size() == kSmallScreen;
}

// The least a window can be made: its own minimum, and what its layout needs.
QSize leastSize(QWidget* window)
{
    if (QLayout* layout = window->layout())
        layout->activate();
    return window->minimumSize().expandedTo(window->minimumSizeHint());
}

class SmallScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(testing_support::installFreshConfig().isEmpty());
        testing_support::ScriptedDialogs::instance().clear();
        ASSERT_NE(PrepareStartup(StartupWindows()), nullptr);
    }

    void TearDown() override { unit1_testing::deleteStartupWindows(); }
};

// On the small screen itself; elsewhere skipped.
class SmallScreenItself : public SmallScreen {
protected:
    void SetUp() override
    {
        if (!onTheSmallScreen())
            GTEST_SKIP() << "needs a 1024x600 screen (ctest mainwindow_small_screen)";
        SmallScreen::SetUp();
    }

    static QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

// A table over every window the program makes: the windows whose minimum
// does not fit, with what they ask for.
TEST_F(SmallScreen, NoWindowAsksForMoreThanTheScreenLeaves)
{
    QStringList tooLarge;
    int looked = 0;
    for (const StartupWindow& w : StartupWindows()) {
        QWidget* window = w.current();
        ASSERT_NE(window, nullptr) << w.name;
        ++looked;
        const QSize least = leastSize(window);
        if (least.width() > room().width() || least.height() > room().height())
            tooLarge << QStringLiteral("%1 %2x%3").arg(QLatin1String(w.name)).arg(least.width()).arg(least.height());
    }
    EXPECT_EQ(looked, int(StartupWindows().size()));
    EXPECT_TRUE(tooLarge.isEmpty()) << "room " << room().width() << "x" << room().height() << ": "
                                    << tooLarge.join(QStringLiteral(", ")).toStdString();
}

TEST_F(SmallScreenItself, TheMainWindowOpensMaximisedWithItsStatusStripOnTheScreen)
{
    // After the first run, in an empty folder: nothing to ask, nothing to index.
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const QString config = SettingsStore::defaultPath();
    ASSERT_TRUE(SQLiteControl::SQLite_Exec(config, QStringLiteral("UPDATE configuracion SET primera_ejecucion='1', ultimo_directorio=")
                                                       + SqlText(empty.path())));
    TForm1& main = *Form1;

    main.show();
    QApplication::processEvents();

    EXPECT_TRUE(main.isMaximized());
    const QRect area = screenArea();
    EXPECT_TRUE(area.contains(main.frameGeometry())) << ::testing::PrintToString(main.frameGeometry());
    // A window manager never makes a window smaller than its minimum (this
    // platform does): maximised, the window fills the screen only when its
    // minimum fits there.
    const QSize frame = main.frameGeometry().size() - main.size();
    EXPECT_LE(main.minimumHeight() + frame.height(), area.height());
    EXPECT_LE(main.minimumWidth() + frame.width(), area.width());
    // The strip at the bottom (counts, tip, size slider, sort buttons) is on the screen.
    const QWidget* strip = TForm1TestAccess::ui(main)->Panel4;
    ASSERT_TRUE(strip->isVisible());
    const QRect onScreen(strip->mapToGlobal(QPoint(0, 0)), strip->size());
    EXPECT_TRUE(area.contains(onScreen)) << ::testing::PrintToString(onScreen);
    EXPECT_TRUE(testing_support::ScriptedDialogs::instance().texts().isEmpty());
}

// The editor of the selected photos is 640 high, of one photo 435: on the
// small screen the window is cut to the screen and its fields and strip scroll.
TEST_F(SmallScreenItself, TheIptcEditorFitsAndEveryPartCanBeScrolledIntoView)
{
    TForm4& editor = *Form4;
    editor.ui->Label2->setText(QStringLiteral("0"));

    editor.show();
    QApplication::processEvents();

    const QRect area = screenArea();
    EXPECT_LE(editor.frameGeometry().height(), area.height());
    EXPECT_LE(editor.frameGeometry().width(), area.width());
    EXPECT_EQ(editor.width(), 720);
    for (QWidget* part : {static_cast<QWidget*>(editor.ui->Button1), static_cast<QWidget*>(editor.ui->Button2),
                          static_cast<QWidget*>(editor.ui->ImageEnMView1), static_cast<QWidget*>(editor.ui->Edit1)}) {
        editor.ui->Panel1Scroll->ensureWidgetVisible(part, 0, 0);
        const QRect shown(part->mapTo(&editor, QPoint(0, 0)), part->size());
        EXPECT_TRUE(editor.rect().contains(shown)) << part->objectName().toStdString() << " "
                                                   << ::testing::PrintToString(shown);
    }
    editor.hide();
}

// Windows laid out for a large screen, as every modal window opens: cut to
// the screen, none left larger than it.
TEST_F(SmallScreenItself, EveryWindowOpenedAtItsOwnSizeIsCutToTheScreen)
{
    const QRect area = screenArea();
    QStringList tooLarge;
    for (const StartupWindow& w : StartupWindows()) {
        QWidget* window = w.current();
        // As when it opens: laid out, cut, and held at its minimum.
        leastSize(window);
        plat::limitWindowSize(window);
        window->resize(window->size().expandedTo(leastSize(window)));
        if (window->width() > area.width() || window->height() > area.height())
            tooLarge << QStringLiteral("%1 %2x%3").arg(QLatin1String(w.name)).arg(window->width()).arg(window->height());
    }
    EXPECT_TRUE(tooLarge.isEmpty()) << tooLarge.join(QStringLiteral(", ")).toStdString();
}

} // namespace
