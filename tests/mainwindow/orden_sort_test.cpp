// The five sorts with their direction toggles, the order rewrite (also under
// a filter) and the reorder drag.
#include "tests/mainwindow/marcas_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"

#include <QDateTime>
#include <QApplication>
#include <QDrag>
#include <QSet>
#include <QMenu>
#include <QTimer>

#include <functional>

using namespace unit1_testing;

namespace {

// A drag is a QDrag the grid makes as a child when the drag starts; Qt frees
// it once the exchange with the receiver is over, which may be after the
// mouse move (another program reads the files only after the drop).
struct DragSeen : QObject {
    QSet<QObject*> added;
    bool gone = false;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::ChildAdded)
            added.insert(static_cast<QChildEvent*>(e)->child());
        else if (e->type() == QEvent::ChildRemoved && added.contains(static_cast<QChildEvent*>(e)->child()))
            gone = true;
        return false;
    }
    bool seenOn(QObject* grid) const
    {
        const auto drags = grid->findChildren<QDrag*>(Qt::FindDirectChildrenOnly);
        return gone || std::any_of(drags.cbegin(), drags.cend(), [this](QDrag* d) { return added.contains(d); });
    }
};

// Where the platform runs a real drag loop, Escape cancels it from inside.
void cancelDragFromInside(QObject* scope)
{
    QTimer::singleShot(0, scope, [] {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        if (QWidget* target = QApplication::focusWidget())
            QCoreApplication::sendEvent(target, &esc);
    });
}

class GridOrder : public MarkingTest {};

TEST_F(GridOrder, SortTogglesFlipPerKeyAndTheCatalogueFollowsTheGrid)
{
    // Sizes grow a.jpg, b.tif, c.nef; edit dates c, a, b from oldest.
    TForm1& w = openShoot({QStringLiteral("a.jpg"), QStringLiteral("b.tif"), QStringLiteral("c.nef")});
    const QDateTime base = QDateTime::currentDateTime().addDays(-3);
    const struct {
        const char* name;
        int hours;
    } dates[] = {{"c.nef", 0}, {"a.jpg", 1}, {"b.tif", 2}};
    for (const auto& d : dates) {
        QFile f(path(QLatin1String(d.name)));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(base.addSecs(3600 * d.hours), QFileDevice::FileModificationTime));
    }
    // The grid reads dates when items are (re)read.
    for (int i = 0; i < w.gridImageCount(); ++i)
        w.gridUpdateImage(i);

    using Step = void (*)(TForm1&);
    const struct {
        Step command;
        const char* what;
        QStringList expected;
    } steps[] = {
        {&TForm1TestAccess::Ordenar1Click, "name, first: ascending", {"a.jpg", "b.tif", "c.nef"}},
        {&TForm1TestAccess::Ordenarportamaodeimagen1Click, "size, first: ascending", {"a.jpg", "b.tif", "c.nef"}},
        {&TForm1TestAccess::Ordenar1Click, "name after size: descending", {"c.nef", "b.tif", "a.jpg"}},
        {&TForm1TestAccess::Ordenar1Click, "name, third: ascending", {"a.jpg", "b.tif", "c.nef"}},
        {&TForm1TestAccess::Ordenarportipodeimagen1Click, "type, first: descending", {"b.tif", "c.nef", "a.jpg"}},
        {&TForm1TestAccess::Ordenarportipodeimagen1Click, "type, second: ascending", {"a.jpg", "c.nef", "b.tif"}},
        {&TForm1TestAccess::Ordenarportamaodeimagen1Click, "size, second: descending", {"c.nef", "b.tif", "a.jpg"}},
        {&TForm1TestAccess::Ordenarporfechadeedicion, "edit date, first: ascending", {"c.nef", "a.jpg", "b.tif"}},
        {&TForm1TestAccess::Ordenarporfechadeedicion, "edit date, second: descending", {"b.tif", "a.jpg", "c.nef"}},
    };
    for (const auto& s : steps) {
        s.command(w);
        EXPECT_EQ(gridNames(), s.expected) << s.what;
        EXPECT_EQ(catalogNamesByOrder(), s.expected) << s.what;
    }
    EXPECT_TRUE(Orden_Nombre_Imagen);
    EXPECT_FALSE(Orden_Tipo_Imagen);
    EXPECT_FALSE(Orden_Size_Imagen);
    EXPECT_FALSE(Orden_Edicion_Imagen);
    EXPECT_FALSE(Orden_Creacion_Imagen);
    TForm1TestAccess::Ordenarporfechadecreacin1Click(w);
    EXPECT_TRUE(Orden_Creacion_Imagen);
    EXPECT_EQ(unsavedFlag(), QStringLiteral("1"));
    EXPECT_EQ(w.windowTitle(), markedCaption());
}

TEST_F(GridOrder, SortCommandsAreReachable)
{
    // b.jpg 1 byte and edited last, a.tif 2 bytes.
    TForm1& w = openShoot({QStringLiteral("b.jpg"), QStringLiteral("a.tif")});
    const QDateTime base = QDateTime::currentDateTime().addDays(-3);
    for (const auto& [name, hours] : {std::pair{"a.tif", 0}, std::pair{"b.jpg", 1}}) {
        QFile f(path(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(base.addSecs(3600 * hours), QFileDevice::FileModificationTime));
    }
    for (int i = 0; i < w.gridImageCount(); ++i)
        w.gridUpdateImage(i);

    TForm1TestAccess::ui(w)->Button6->click(); // by name
    EXPECT_EQ(gridNames(), (QStringList{"a.tif", "b.jpg"}));
    TForm1TestAccess::ui(w)->Ordenar1->trigger(); // by name again
    EXPECT_EQ(gridNames(), (QStringList{"b.jpg", "a.tif"}));
    TForm1TestAccess::PopupMenu1(w)->findChild<QAction*>(QStringLiteral("Ordenarpornombre2"))->trigger();
    EXPECT_EQ(gridNames(), (QStringList{"a.tif", "b.jpg"}));
    TForm1TestAccess::PopupMenu1(w)->findChild<QAction*>(QStringLiteral("Ordenarpornombre2"))->trigger();
    EXPECT_EQ(gridNames(), (QStringList{"b.jpg", "a.tif"}));

    // Each button runs its own sort once: its toggle flips and the grid (and
    // with it the catalogue) takes that sort's first direction. Creation
    // dates cannot be set, so that sort is only seen by its toggle.
    const struct {
        QPushButton* button;
        const bool& toggle;
        QStringList expected; // empty: any order
    } buttons[] = {
        {TForm1TestAccess::ui(w)->Button7, Orden_Tipo_Imagen, {"a.tif", "b.jpg"}},  // type, descending
        {TForm1TestAccess::ui(w)->Button8, Orden_Size_Imagen, {"b.jpg", "a.tif"}},  // size, ascending
        {TForm1TestAccess::ui(w)->Button10, Orden_Edicion_Imagen, {"a.tif", "b.jpg"}}, // edit date, ascending
        {TForm1TestAccess::ui(w)->Button9, Orden_Creacion_Imagen, {}},               // creation date
    };
    for (const auto& b : buttons) {
        const std::string name = b.button->objectName().toStdString();
        ASSERT_TRUE(b.button->isEnabled()) << name;
        EXPECT_FALSE(b.toggle) << name;
        b.button->click();
        EXPECT_TRUE(b.toggle) << name;
        if (!b.expected.isEmpty()) {
            EXPECT_EQ(gridNames(), b.expected) << name;
        }
        EXPECT_EQ(catalogNamesByOrder(), gridNames()) << name;
    }
}

TEST_F(GridOrder, OnePhotoSortsWithoutTouchingTheCatalogue)
{
    TForm1& w = openShoot({QStringLiteral("a.jpg")});
    const QString caption = w.windowTitle();
    TForm1TestAccess::Ordenar1Click(w);
    EXPECT_EQ(unsavedFlag(), QStringLiteral("0"));
    EXPECT_EQ(w.windowTitle(), caption);
    EXPECT_TRUE(Orden_Nombre_Imagen); // the toggle flips all the same
}

// Reordering while a filter shows only some photos: the hidden ones keep
// their places, the shown ones are reordered among the places they held.
struct FilteredReorder {
    const char* name;
    std::function<void(TForm1&)> reorder;
    QStringList shownAfter;   // the filtered grid
    QStringList catalogAfter; // every photo by Orden
};

void PrintTo(const FilteredReorder& f, std::ostream* os) { *os << f.name; }

class GridOrderFiltered : public MarkingTest, public ::testing::WithParamInterface<FilteredReorder> {};

TEST_P(GridOrderFiltered, HiddenPhotosKeepTheirPlacesAndShownOnesTakeTheShownPlaces)
{
    const QStringList names = {"p0.jpg", "p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg"};
    TForm1& w = openShoot(names);
    selectInOrder({1, 3, 4});
    TForm1TestAccess::Set_BDD_Color(w, QStringLiteral("COLOR4"));
    ASSERT_TRUE(w.Init_Conversion(true, false, QStringLiteral("COLOR4")));
    ASSERT_EQ(gridNames(), (QStringList{"p1.jpg", "p3.jpg", "p4.jpg"}));

    GetParam().reorder(w);

    EXPECT_EQ(gridNames(), GetParam().shownAfter);
    // Distinct places 0..5 (checked by the helper); p0, p2 and p5 where they were.
    EXPECT_EQ(catalogNamesByOrder(), GetParam().catalogAfter);
    EXPECT_EQ(unsavedFlag(), QStringLiteral("1"));
    // Showing everything again gives that order.
    ASSERT_TRUE(w.Init_Conversion(false, false, QStringLiteral("NEGRO")));
    EXPECT_EQ(gridNames(), GetParam().catalogAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Reorders, GridOrderFiltered,
    ::testing::Values(
        FilteredReorder{"SortByNameDescending",
                        [](TForm1& w) {
                            TForm1TestAccess::Ordenar1Click(w); // ascending: as shown
                            TForm1TestAccess::Ordenar1Click(w); // descending
                        },
                        {"p4.jpg", "p3.jpg", "p1.jpg"},
                        {"p0.jpg", "p4.jpg", "p2.jpg", "p3.jpg", "p1.jpg", "p5.jpg"}},
        FilteredReorder{"AltDragOfTheLastOntoTheFirst",
                        [](TForm1& w) { TForm1TestAccess::ImageEnFolderMView1EndDrag(w, 2, 0); },
                        {"p4.jpg", "p1.jpg", "p3.jpg"},
                        {"p0.jpg", "p4.jpg", "p2.jpg", "p1.jpg", "p3.jpg", "p5.jpg"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridOrder, DroppingTheThirdPhotoOnTheFirstCellMakesItFirst)
{
    TForm1& w = openShoot({"a.jpg", "b.jpg", "c'c.jpg", "d.jpg"});
    TForm1TestAccess::ImageEnFolderMView1EndDrag(w, 2, 0);
    EXPECT_EQ(gridNames(), (QStringList{"c'c.jpg", "a.jpg", "b.jpg", "d.jpg"}));
    EXPECT_EQ(catalogNamesByOrder(), gridNames());
    EXPECT_EQ(w.gridSelectedIndex(), 0);
    EXPECT_EQ(idx_origen, 2);
    EXPECT_EQ(idx_destino, 0);
    EXPECT_EQ(unsavedFlag(), QStringLiteral("1"));
    EXPECT_EQ(w.windowTitle(), markedCaption());
    // The statement went to the debug memo, keys quoted.
    const QStringList statements = memoLinesStarting(QStringLiteral("UPDATE IndiceFicheros SET Orden"));
    ASSERT_EQ(statements.size(), 1);
    EXPECT_EQ(statements[0],
              QStringLiteral("UPDATE IndiceFicheros SET Orden = v.column2 FROM (VALUES ('%1', '0'), ('%2', '1'), ('%3', "
                             "'2'), ('%4', '3')) AS v WHERE Path_Imagen = v.column1")
                  .arg(path("c''c.jpg"), path("a.jpg"), path("b.jpg"), path("d.jpg")));
}

TEST_F(GridOrder, DropsThatGoNowhereMoveNothing)
{
    TForm1& w = openShoot({"a.jpg", "b.jpg", "c.jpg"});
    const QString caption = w.windowTitle();
    const struct {
        int from;
        int to;
        const char* what;
    } drops[] = {{-1, 0, "no source"}, {1, -1, "no target"}, {7, 0, "source gone"}, {1, 1, "dropped on itself"}};
    for (const auto& d : drops) {
        TForm1TestAccess::ImageEnFolderMView1EndDrag(w, d.from, d.to);
        EXPECT_EQ(gridNames(), (QStringList{"a.jpg", "b.jpg", "c.jpg"})) << d.what;
    }
    EXPECT_EQ(unsavedFlag(), QStringLiteral("0"));
    EXPECT_EQ(w.windowTitle(), caption);
}

TEST_F(GridOrder, PressingAMouseButtonRemembersTheCellUnderIt)
{
    openShoot({"a.jpg", "b.jpg", "c.jpg"});
    grid()->resize(1200, 900);
    const QPoint inSecond = grid()->cellRect(1).center();
    QMouseEvent press(QEvent::MouseButtonPress, inSecond, grid()->viewport()->mapToGlobal(inSecond), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid()->viewport(), &press);
    EXPECT_EQ(idx_origen, 1);
}

} // namespace

namespace {

class GridDrag : public MarkingTest {
protected:
    void mouseAt(QEvent::Type type, int row, Qt::MouseButtons buttons, QPoint offset = {},
                 Qt::KeyboardModifiers modifiers = Qt::AltModifier)
    {
        const QPoint at = grid()->cellRect(row).center() + offset;
        const Qt::MouseButton button = buttons == Qt::NoButton ? Qt::LeftButton : Qt::MouseButton(int(buttons));
        QMouseEvent e(type, at, grid()->viewport()->mapToGlobal(at), button, buttons, modifiers);
        QCoreApplication::sendEvent(grid()->viewport(), &e);
    }
};

TEST_F(GridDrag, OnlyALeftButtonMoveWithAltOrCtrlDrags)
{
    openShoot({"a.jpg", "b.jpg", "c.jpg"});
    grid()->resize(1200, 900);
    grid()->doItemsLayout();
    const struct {
        Qt::MouseButton button;
        Qt::KeyboardModifiers keys;
        bool drags;
    } moves[] = {
        {Qt::LeftButton, Qt::AltModifier, true},     // reorder
        {Qt::LeftButton, Qt::ControlModifier, true}, // the files, out of the window
        {Qt::LeftButton, Qt::NoModifier, false},
        {Qt::RightButton, Qt::AltModifier, false},
        {Qt::RightButton, Qt::ControlModifier, false},
    };
    for (const auto& m : moves) {
        DragSeen dragSeen;
        grid()->installEventFilter(&dragSeen);
        QObject scope;
        cancelDragFromInside(&scope);
        mouseAt(QEvent::MouseButtonPress, 1, m.button, {}, m.keys);
        mouseAt(QEvent::MouseMove, 1, m.button, QPoint(40, 0), m.keys);
        mouseAt(QEvent::MouseButtonRelease, 1, Qt::NoButton, QPoint(40, 0), m.keys);
        grid()->removeEventFilter(&dragSeen);
        EXPECT_EQ(dragSeen.seenOn(grid()), m.drags) << m.button << " " << m.keys.toInt();
        EXPECT_EQ(gridNames(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    }
}

TEST_F(GridDrag, AnAltDragThatIsNotDroppedOnTheGridMovesNothing)
{
    TForm1& w = openShoot({"a.jpg", "b.jpg", "c.jpg"});
    grid()->resize(1200, 900);
    grid()->doItemsLayout(); // the window is not shown: lay the cells out now
    DragSeen dragSeen;
    grid()->installEventFilter(&dragSeen);
    QObject scope;
    cancelDragFromInside(&scope);

    mouseAt(QEvent::MouseButtonPress, 2, Qt::LeftButton);
    mouseAt(QEvent::MouseMove, 2, Qt::LeftButton, QPoint(40, 0));
    mouseAt(QEvent::MouseButtonRelease, 2, Qt::NoButton, QPoint(40, 0));

    EXPECT_TRUE(dragSeen.seenOn(grid()));
    EXPECT_EQ(idx_origen, 2);
    EXPECT_EQ(gridNames(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(unsavedFlag(), QStringLiteral("0"));
    EXPECT_EQ(w.windowTitle(), TForm1TestAccess::Titulo_Ventana(w));
}

} // namespace
