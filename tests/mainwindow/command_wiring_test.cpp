// Tool commands: every entry a tool may serve exists, stays disabled until
// its command is registered, and then runs the registered handler. A name
// that names no entry is a fault on record, never a silent no-op.
#include "tests/mainwindow/unit1_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>

using namespace unit1_testing;

namespace {

class CommandWiring : public MainWindowTest {};

TEST_F(CommandWiring, EveryToolCommandNamesAnEntryOfTheWindow)
{
    TForm1& w = makeWindow();
    EXPECT_TRUE(w.wiringFaults().isEmpty()) << w.wiringFaults().join(QLatin1Char(' ')).toStdString();
    for (const QString& name : TForm1::toolCommandNames()) {
        const bool hasAction = !w.findChildren<QAction*>(name).isEmpty();
        const bool hasButton = !w.findChildren<QAbstractButton*>(name).isEmpty();
        EXPECT_TRUE(hasAction || hasButton) << name.toStdString();
    }
}

TEST_F(CommandWiring, UnregisteredEntriesStayDisabledRegisteredOnesRunTheirHandler)
{
    TForm1& w = makeWindow();
    auto* histogram = w.findChild<QAction*>(QStringLiteral("VerHistogramas1"));
    auto* exifButton = w.findChild<QAbstractButton*>(QStringLiteral("Button12"));
    ASSERT_NE(histogram, nullptr);
    ASSERT_NE(exifButton, nullptr);
    EXPECT_FALSE(histogram->isEnabled());
    EXPECT_FALSE(exifButton->isEnabled());

    int histograms = 0;
    int exifs = 0;
    w.Comandos.add(QStringLiteral("VerHistogramas1"), [&] { ++histograms; });
    w.Comandos.add(QStringLiteral("Button12"), [&] { ++exifs; });
    EXPECT_TRUE(histogram->isEnabled());
    EXPECT_TRUE(exifButton->isEnabled());
    histogram->trigger();
    exifButton->click();
    EXPECT_EQ(histograms, 1);
    EXPECT_EQ(exifs, 1);

    // Registering again replaces the handler; the entry does not run both.
    int replaced = 0;
    w.Comandos.add(QStringLiteral("VerHistogramas1"), [&] { ++replaced; });
    histogram->trigger();
    EXPECT_EQ(histograms, 1);
    EXPECT_EQ(replaced, 1);
    EXPECT_TRUE(w.wiringFaults().isEmpty());
}

TEST_F(CommandWiring, ANameWithoutAnEntryIsRecorded)
{
    TForm1& w = makeWindow();
    w.Comandos.add(QStringLiteral("VerHistogramaz1"), [] {});
    EXPECT_EQ(w.wiringFaults(), QStringList{QStringLiteral("VerHistogramaz1")});
    QAction* standIn = w.menuEntry(QStringLiteral("NoSuchEntry1"));
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(w.wiringFaults().size(), 2);
}

} // namespace

namespace {

TEST_F(CommandWiring, EnterAndDoubleClickInTheGridShowTheReviewWindow)
{
    TForm1& w = makeWindow();
    int shown = 0;
    w.Comandos.add(QLatin1String(TForm1::kComandoVision), [&] { ++shown; });
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(w.ui->ImageEnFolderMView1, &enter);
    EXPECT_EQ(shown, 1);
    // Other characters do nothing here.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(w.ui->ImageEnFolderMView1, &letter);
    EXPECT_EQ(shown, 1);
    // Also with nothing selected and nothing under the pointer.
    emit w.ui->ImageEnFolderMView1->imageDoubleClicked(-1);
    EXPECT_EQ(shown, 2);
}

} // namespace
