// The keys the menus of the main window show: each one, pressed on the widget
// with the focus, runs its entry's command exactly once, with the focus in the
// grid and anywhere else in the window. The grid's pop-up menu is open only
// after a right click, so its keys must work while it is closed.
#include "services/CommandNames.h"
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <functional>
#include <map>

using namespace unit1_testing;
using testing_support::ScriptedDialogs;
using testing_support::Shown;

namespace {

struct MenuKey {
    QAction* entry;
    QString where; // the menu path, for the failure message
};

// Every entry under `actions` that shows a key, hidden ones too, submenus included.
void collectKeys(const QList<QAction*>& actions, const QString& where, QList<MenuKey>& out)
{
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        const QString here = where + QStringLiteral(" > ") + action->text();
        if (!action->shortcut().isEmpty())
            out << MenuKey{action, here};
        if (action->menu())
            collectKeys(action->menu()->actions(), here, out);
    }
}

// How the test sees that an entry's command ran: `before` sets the scene,
// `runs` then tells how many times the command ran since.
struct Effect {
    std::function<void()> before;
    std::function<int()> runs;
};

class MenuKeys : public MainWindowTest {
protected:
    TForm1& shownWindowOnPhotos()
    {
        const QString photos = folder(QStringLiteral("fotos"));
        makePhotos(photos, 3);
        TForm1& w = makeWindow({photos});
        TForm1TestAccess::FormShow(w);
        finishIndexing();
        EXPECT_EQ(w.gridImageCount(), 3);
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }

    int shownOfKind(Shown kind) const
    {
        int n = 0;
        for (const auto& s : ScriptedDialogs::instance().shown())
            if (s.kind == kind)
                ++n;
        return n;
    }

    // A dialog of `kind` that the command asks through the dialogs door, cancelled.
    Effect asksFor(Shown kind)
    {
        auto start = std::make_shared<int>(0);
        return {[this, kind, start] {
                    ScriptedDialogs::instance().pushCancel();
                    *start = shownOfKind(kind);
                },
                [this, kind, start] { return shownOfKind(kind) - *start; }};
    }

    // A panel the command shows or hides (run twice, it would stand as before).
    static Effect toggles(QWidget* panel)
    {
        auto was = std::make_shared<bool>(false);
        return {[panel, was] { *was = panel->isVisible(); },
                [panel, was] { return panel->isVisible() != *was ? 1 : 0; }};
    }

    static Effect selectsAll(TForm1& w)
    {
        return {[&w] { w.gridSetSelectedIndex(0); },
                [&w] { return int(w.gridSelectedSorted().size()) == w.gridImageCount() ? 1 : 0; }};
    }

    // A command a tool window serves: counted in the registry.
    Effect counted(TForm1& w, const QString& name)
    {
        int* count = &runs_[name];
        w.Comandos.add(name, [count] { ++*count; });
        auto start = std::make_shared<int>(0);
        return {[count, start] { *start = *count; }, [count, start] { return *count - *start; }};
    }

    std::map<QString, int> runs_;
};

TEST_F(MenuKeys, EveryKeyAMenuShowsRunsItsCommandOnceWhereverTheFocusIs)
{
    TForm1& w = shownWindowOnPhotos();
    Ui::TForm1* ui = TForm1TestAccess::ui(w);

    QList<MenuKey> keys;
    collectKeys(ui->MainMenu1->actions(), QStringLiteral("menu"), keys);
    collectKeys(TForm1TestAccess::PopupMenu1(w)->actions(), QStringLiteral("grid pop-up"), keys);
    collectKeys(TForm1TestAccess::PopupMenu_Fav(w)->actions(), QStringLiteral("favourites"), keys);

    // The keys of the window's layout, so that the walk is seen to find them.
    std::map<QString, QString> found;
    for (const MenuKey& key : keys)
        found[key.entry->objectName()] = key.entry->shortcut().toString();
    const std::map<QString, QString> layout = {
        {"Abrirproyecto1", "Ctrl+O"},       {"Guardarproyecto1", "Ctrl+S"},     {"Informacindeproyecto1", "Ctrl+P"},
        {"Seleccionartodo1", "Ctrl+A"},     {"Ventanadeinformacin1", "Ctrl+W"}, {"Ventanadearchivos1", "Ctrl+Q"},
        {"VerHistogramas1", "Ctrl+H"},      {"Seleccionartodas1", "Ctrl+A"},
    };
    EXPECT_EQ(found, layout);

    const QStringList toolCommands = TForm1TestAccess::toolCommandNames();
    std::map<QAction*, Effect> effects;
    for (const MenuKey& key : keys) {
        const QString name = key.entry->objectName();
        if (toolCommands.contains(name))
            effects[key.entry] = counted(w, name);
        else if (name == QLatin1String("Abrirproyecto1"))
            effects[key.entry] = asksFor(Shown::OpenFile);
        else if (name == QLatin1String("Guardarproyecto1"))
            effects[key.entry] = asksFor(Shown::SaveFile);
        else if (name == QLatin1String("Seleccionartodo1") || name == QLatin1String("Seleccionartodas1"))
            effects[key.entry] = selectsAll(w);
        else if (name == QLatin1String("Ventanadeinformacin1"))
            effects[key.entry] = toggles(ui->Panel6);
        else if (name == QLatin1String("Ventanadearchivos1"))
            effects[key.entry] = toggles(ui->Panel1);
        else
            ADD_FAILURE() << "no way to see that " << key.where.toStdString() << " ran";
    }

    // Every entry's trigger counted, whichever entry the key reaches.
    std::map<QAction*, int> triggered;
    for (QAction* action : w.findChildren<QAction*>())
        QObject::connect(action, &QAction::triggered, &w, [&triggered, action] { ++triggered[action]; });

    const std::vector<std::pair<const char*, QWidget*>> places = {
        {"the grid", ui->ImageEnFolderMView1},
        {"the folder tree", ui->DirectoryListBox1},
        {"the histogram tabs of the information panel", ui->PageControl2},
        {"the description of the information panel", ui->Memo2},
        {"the title of the information panel", ui->Edit1},
    };
    for (const auto& [placeName, place] : places) {
        for (const MenuKey& key : keys) {
            const auto effect = effects.find(key.entry);
            if (effect == effects.end())
                continue;
            SCOPED_TRACE((key.where + QStringLiteral(" (") + key.entry->shortcut().toString() + QStringLiteral(") in ")
                          + QLatin1String(placeName))
                             .toStdString());
            place->setFocus(Qt::OtherFocusReason);
            ASSERT_TRUE(place->hasFocus() || place->isAncestorOf(QApplication::focusWidget()));
            effect->second.before();
            triggered.clear();

            const QKeyCombination pressed = key.entry->shortcut()[0];
            QTest::keyClick(QApplication::focusWidget(), pressed.key(), pressed.keyboardModifiers());

            EXPECT_EQ(effect->second.runs(), 1);
            // One entry ran, and it shows the key pressed (the grid's "Seleccionar
            // todas" and the menu's "Seleccionar todo" share Ctrl+A and their command).
            EXPECT_EQ(triggered.size(), 1u);
            if (triggered.size() == 1) {
                EXPECT_EQ(triggered.begin()->second, 1);
                EXPECT_EQ(triggered.begin()->first->shortcut(), key.entry->shortcut());
            }
            EXPECT_TRUE(ScriptedDialogs::instance().scriptEmpty());

            // A panel the key hid comes back, so that every place can take the focus again.
            if (effect->second.runs() == 1 && key.entry->isCheckable())
                key.entry->trigger();
        }
    }
    EXPECT_TRUE(TForm1TestAccess::wiringFaults(w).isEmpty());
}

} // namespace
