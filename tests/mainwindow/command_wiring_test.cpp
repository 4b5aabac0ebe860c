// Tool commands: every entry a tool may serve exists, stays disabled until
// its command is registered, and then runs the registered handler. A name
// that names no entry is a fault on record, never a silent no-op.
#include "platform/own_children.h"
#include "services/CommandNames.h"
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

using namespace unit1_testing;

namespace {

class CommandWiring : public MainWindowTest {};

TEST_F(CommandWiring, EveryToolCommandNamesAnEntryOfTheWindow)
{
    TForm1& w = makeWindow();
    EXPECT_TRUE(TForm1TestAccess::wiringFaults(w).isEmpty())
        << TForm1TestAccess::wiringFaults(w).join(QLatin1Char(' ')).toStdString();
    for (const QString& name : TForm1TestAccess::toolCommandNames()) {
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
    EXPECT_TRUE(TForm1TestAccess::wiringFaults(w).isEmpty());
}

// A dialog made with the main window as parent names its controls as it
// likes; an entry of it that bears a command's name starts nothing, whether
// the dialog was made before the command was registered or after.
TEST_F(CommandWiring, AnotherWindowsEntryOfTheSameNameStartsNothing)
{
    TForm1& w = makeWindow();
    const auto dialogWithEntriesNamedLikeCommands = [&w] {
        auto* dialog = new QDialog(&w);
        for (const QString& name : TForm1TestAccess::toolCommandNames()) {
            auto* button = new QPushButton(name, dialog);
            button->setObjectName(name);
            auto* action = new QAction(name, dialog);
            action->setObjectName(name);
        }
        return dialog;
    };
    QDialog* before = dialogWithEntriesNamedLikeCommands();
    QStringList ran;
    for (const QString& name : TForm1TestAccess::toolCommandNames())
        w.Comandos.add(name, [&ran, name] { ran << name; });
    QDialog* after = dialogWithEntriesNamedLikeCommands();

    for (const QString& name : TForm1TestAccess::toolCommandNames()) {
        SCOPED_TRACE(name.toStdString());
        for (QDialog* dialog : {before, after}) {
            ran.clear();
            dialog->findChild<QPushButton*>(name)->click();
            dialog->findChild<QAction*>(name)->trigger();
            EXPECT_EQ(ran, QStringList());
        }
        // The main window's own entry of that name still starts it (switched
        // on first: Photoshop's is kept off where Photoshop is missing).
        ran.clear();
        if (QAction* own = plat::ownChild<QAction>(&w, name)) {
            own->setEnabled(true);
            own->trigger();
        } else {
            plat::ownChild<QAbstractButton>(&w, name)->click();
        }
        EXPECT_EQ(ran, QStringList{name});
    }
    EXPECT_TRUE(TForm1TestAccess::wiringFaults(w).isEmpty())
        << TForm1TestAccess::wiringFaults(w).join(QLatin1Char(' ')).toStdString();
}

TEST_F(CommandWiring, ANameWithoutAnEntryIsRecorded)
{
    TForm1& w = makeWindow();
    w.Comandos.add(QStringLiteral("VerHistogramaz1"), [] {});
    EXPECT_EQ(TForm1TestAccess::wiringFaults(w), QStringList{QStringLiteral("VerHistogramaz1")});
    QAction* standIn = TForm1TestAccess::menuEntry(w, QStringLiteral("NoSuchEntry1"));
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(TForm1TestAccess::wiringFaults(w).size(), 2);
}

} // namespace

namespace {

TEST_F(CommandWiring, EnterAndDoubleClickInTheGridShowTheReviewWindow)
{
    TForm1& w = makeWindow();
    int shown = 0;
    w.Comandos.add(QString(cmd::kReviewShow), [&] { ++shown; });
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(TForm1TestAccess::ui(w)->ImageEnFolderMView1, &enter);
    EXPECT_EQ(shown, 1);
    // Other characters do nothing here.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(TForm1TestAccess::ui(w)->ImageEnFolderMView1, &letter);
    EXPECT_EQ(shown, 1);
    // Also with nothing selected and nothing under the pointer.
    emit TForm1TestAccess::ui(w)->ImageEnFolderMView1->imageDoubleClicked(-1);
    EXPECT_EQ(shown, 2);
}

} // namespace
