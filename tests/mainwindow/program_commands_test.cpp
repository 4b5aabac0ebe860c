// The commands of the whole program, every window created as at start-up:
// each registered command is served by exactly one window and starts only
// from the entry of the window that owns it. Most dialogs have a "Button1";
// theirs do their own work and never start the main window's command of that
// name (the review window's print button once opened the colour filter).
#include "mainwindow/Startup.h"
#include "platform/own_children.h"
#include "services/CommandNames.h"
#include "tests/mainwindow/marcas_fixture.h"
#include "tests/mainwindow/startup_windows.h"
#include "tests/mainwindow/unit1_test_access.h"
#include "tools/colourfilter/Form11_FiltrosSeleccion.h"
#include "tools/review/Form3_Orvinta.h"
#include "ui_Form11_FiltrosSeleccion.h"
#include "ui_Form3_Orvinta.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QToolBar>

#include <map>

using namespace unit1_testing;
using testing_support::ScriptedDialogs;
using testing_support::Shown;

namespace {

// Records the windows that come on screen.
class ShownWindows final : public QObject {
public:
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    QStringList names;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            const auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->isWindow() && !qobject_cast<const QMenu*>(widget))
                names << QString::fromLatin1(widget->metaObject()->className());
        }
        return false;
    }
};

// Cuts every connection from `entry` to the window it belongs to (and that
// window's objects): a click on it can then start only what some other
// window bound to it.
void cutFromItsWindow(QObject* entry, QWidget* window)
{
    QObject::disconnect(entry, nullptr, window, nullptr);
    for (QObject* object : window->findChildren<QObject*>())
        QObject::disconnect(entry, nullptr, object, nullptr);
}

class ProgramCommands : public MarkingTest {
protected:
    void TearDown() override
    {
        deleteStartupWindows(true);
        MarkingTest::TearDown();
    }

    // The other windows of the program, in the order of start-up; `creating`
    // names the window being made while it is made.
    void createOtherWindows(QString* creating = nullptr)
    {
        for (const StartupWindow& w : StartupWindows()) {
            if (QLatin1String(w.name) == QLatin1String("TForm1"))
                continue;
            if (creating)
                *creating = QLatin1String(w.name);
            ASSERT_NE(w.create(), nullptr) << w.name;
        }
    }
};

TEST_F(ProgramCommands, EachIsServedByOneWindowAndStartsOnlyFromTheEntryOfItsOwner)
{
    TForm1& w = openShoot({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    std::map<QString, QStringList> owners;
    for (const QString& name : w.Comandos.names())
        owners[name] << QStringLiteral("TForm1");
    QString creating;
    const auto registering =
        QObject::connect(&w.Comandos, &CommandRegistry::added, [&](const QString& name) { owners[name] << creating; });
    createOtherWindows(&creating);
    QObject::disconnect(registering);
    EXPECT_TRUE(TForm1TestAccess::wiringFaults(w).isEmpty())
        << TForm1TestAccess::wiringFaults(w).join(QLatin1Char(' ')).toStdString();
    ASSERT_GT(owners.size(), 30u);

    // From here on every command only records that it ran.
    QStringList ran;
    for (const auto& entry : owners) {
        const QString name = entry.first;
        w.Comandos.addWithFile(name, [&ran, name](const QString&) { ran << name; });
    }

    for (const auto& [name, windows] : owners) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(windows.size(), 1) << "registered by " << windows.join(QLatin1Char(' ')).toStdString();

        const QList<QAction*> actions = plat::ownChildren<QAction>(&w, name);
        const QList<QAbstractButton*> buttons = plat::ownChildren<QAbstractButton>(&w, name);
        if (name.contains(QLatin1Char('.'))) {
            // Between windows: no entry anywhere, run by name.
            EXPECT_TRUE(actions.isEmpty() && buttons.isEmpty());
            ran.clear();
            EXPECT_TRUE(w.Comandos.run(name, path(QStringLiteral("a.jpg"))));
            EXPECT_EQ(ran, QStringList{name});
        } else {
            // The main window's own entries start it, once each (the binding is
            // what counts here: an entry kept off, Photoshop's without
            // Photoshop, is switched on first).
            EXPECT_FALSE(actions.isEmpty() && buttons.isEmpty());
            for (QAction* action : actions) {
                action->setEnabled(true);
                ran.clear();
                action->trigger();
                EXPECT_EQ(ran, QStringList{name}) << "menu entry";
            }
            for (QAbstractButton* button : buttons) {
                ran.clear();
                button->click();
                EXPECT_EQ(ran, QStringList{name}) << "button";
            }
        }

        // Entries of that name in every other window start nothing of the registry.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top == &w || qobject_cast<QMenu*>(top) || qobject_cast<QToolBar*>(top))
                continue;
            const char* const owner = top->metaObject()->className();
            for (QAction* action : plat::ownChildren<QAction>(top, name)) {
                cutFromItsWindow(action, top);
                action->setEnabled(true);
                ran.clear();
                action->trigger();
                EXPECT_EQ(ran, QStringList()) << "menu entry of " << owner;
            }
            for (QAbstractButton* button : plat::ownChildren<QAbstractButton>(top, name)) {
                cutFromItsWindow(button, top);
                button->setEnabled(true);
                ran.clear();
                button->click();
                EXPECT_EQ(ran, QStringList()) << "button of " << owner;
            }
        }
    }
}

TEST_F(ProgramCommands, TheReviewWindowsPrintButtonOpensThePrintPreviewAndNothingElse)
{
    TForm1& w = openShoot({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    createOtherWindows();
    ASSERT_NE(Form3, nullptr);
    ASSERT_NE(Form11, nullptr);
    selectInOrder({0});
    Form3->MuestraNoModal(0);
    ASSERT_TRUE(waitUntil([] { return !Form3->cargando(); }));
    ScriptedDialogs::instance().clear();

    ShownWindows shown;
    ScriptedDialogs::instance().pushModal([](QDialog*) { return int(QDialog::Rejected); });
    Form3->ui->Button1->click();
    QCoreApplication::processEvents();

    ASSERT_EQ(ScriptedDialogs::instance().shown().size(), 1u);
    EXPECT_EQ(ScriptedDialogs::instance().shown().front().kind, Shown::Modal);
    EXPECT_EQ(ScriptedDialogs::instance().shown().front().name, QStringLiteral("PrintPreview"));
    EXPECT_EQ(shown.names, QStringList());
    EXPECT_FALSE(Form11->isVisible());
    EXPECT_TRUE(TForm1TestAccess::ui(w)->ColorBox1->isEnabled());
    Form3->reject();
}

TEST_F(ProgramCommands, TheColourFilterWindowsApplyFiltersWithoutOpeningTheWindowAgain)
{
    TForm1& w = openShoot({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
    createOtherWindows();
    ASSERT_NE(Form11, nullptr);
    ASSERT_TRUE(w.catalogue().setLabel({path(QStringLiteral("b.jpg"))}, QStringLiteral("COLOR2")));
    w.Actualiza_ColorBox();

    plat::ownChild<QAbstractButton>(&w, cmd::kColourFilterButton)->click();
    ASSERT_TRUE(Form11->isVisible());
    EXPECT_EQ(Form11->cuenta(2)->text(), QStringLiteral("1"));
    const QPoint placed = Form11->pos() + QPoint(-20, 30); // where the user moved it
    Form11->move(placed);

    // More labels after the window opened: its counts are those of its opening.
    ASSERT_TRUE(w.catalogue().setLabel({path(QStringLiteral("c.jpg"))}, QStringLiteral("COLOR2")));
    w.Actualiza_ColorBox();
    Form11->casilla(2)->setChecked(true);
    Form11->ui->Button1->click();

    EXPECT_EQ(gridNames(), (QStringList{QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
    EXPECT_TRUE(Form11->isVisible());
    EXPECT_TRUE(Form11->casilla(2)->isChecked());
    EXPECT_EQ(Form11->cuenta(2)->text(), QStringLiteral("1"));
    EXPECT_EQ(Form11->pos(), placed);
    EXPECT_FALSE(TForm1TestAccess::ui(w)->ColorBox1->isEnabled());

    Form11->Button2Click();
    EXPECT_TRUE(TForm1TestAccess::ui(w)->ColorBox1->isEnabled());
}

} // namespace
