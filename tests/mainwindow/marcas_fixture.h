#pragma once
// A main window showing an indexed folder of named photos, with helpers to
// select in a given order, press keys in the grid, click the tool strip's
// pictures and read one photo's row back.
#include "tests/mainwindow/unit1_fixture.h"

#include "platform/thumbgrid/thumbnail_grid.h"
#include "tests/mainwindow/unit1_test_access.h"
#include "tests/support/wait_until.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace unit1_testing {

using testing_support::waitUntil;

class MarkingTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        idx_origen = idx_destino = 0;
        Orden_Nombre_Imagen = Orden_Tipo_Imagen = Orden_Size_Imagen = false;
        Orden_Creacion_Imagen = Orden_Edicion_Imagen = false;
    }

    // The folder "shoot" with these files (file i holds i + 1 bytes), indexed.
    TForm1& openShoot(const QStringList& names)
    {
        dir = folder(QStringLiteral("shoot"));
        for (int i = 0; i < names.size(); ++i)
            writeFile(path(names[i]), (i + 1) * 1000); // sizes grow in name order
        TForm1& w = makeWindow();
        EXPECT_TRUE(w.SetDirectory(dir));
        finishIndexing();
        return w;
    }

    QString path(const QString& name) const { return dir + QLatin1Char('/') + name; }
    plat::ThumbnailGrid* grid() const { return TForm1TestAccess::ui(*window)->ImageEnFolderMView1; }

    QString column(const QString& name, const char* col) const
    {
        return SQLiteControl::SQLite_Query(TForm1TestAccess::catalogPath(*window),
                                           QStringLiteral("SELECT ") + QLatin1String(col)
                                               + QStringLiteral(" FROM IndiceFicheros WHERE Path_Imagen = ")
                                               + SqlText(path(name)));
    }
    QString colorOf(const QString& name) const { return column(name, "Color"); }
    QString starsOf(const QString& name) const { return column(name, "Puntos"); }
    QString orderOf(const QString& name) const { return column(name, "Orden"); }
    QString unsavedFlag() const
    {
        return SQLiteControl::SQLite_Query(TForm1TestAccess::catalogPath(*window),
                                           QStringLiteral("SELECT Modificacion FROM InfoIndexado"));
    }
    QString markedCaption() const { return TForm1TestAccess::Titulo_Ventana(*window) + QStringLiteral(" -  *"); }

    // Names shown by the grid, in grid order.
    QStringList gridNames() const
    {
        QStringList names;
        for (const QString& p : TForm1TestAccess::gridFiles(*window))
            names << QFileInfo(p).fileName();
        return names;
    }
    // Catalogue paths in Orden order, as names; Orden values must be 0..n-1.
    QStringList catalogNamesByOrder() const
    {
        QStringList names;
        auto rows = readCatalog(TForm1TestAccess::catalogPath(*window));
        std::sort(rows.begin(), rows.end(), [](const CatalogRow& a, const CatalogRow& b) { return a.order < b.order; });
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].order, qint64(i)) << rows[i].path.toStdString();
            names << QFileInfo(rows[i].path).fileName();
        }
        return names;
    }

    // Selects these grid rows, clicked in this order.
    void selectInOrder(const QList<int>& rows)
    {
        grid()->deselectAll();
        for (int r : rows)
            grid()->selectImage(r);
    }

    void pressKey(int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(grid(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(grid(), &release);
    }

    static void mouse(QWidget* target, QEvent::Type type)
    {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    }
    static void click(QWidget* target)
    {
        mouse(target, QEvent::MouseButtonPress);
        mouse(target, QEvent::MouseButtonRelease);
    }
    // What the system delivers for a double-click: press, release, double-click, release.
    static void doubleClick(QWidget* target)
    {
        click(target);
        mouse(target, QEvent::MouseButtonDblClick);
        mouse(target, QEvent::MouseButtonRelease);
    }

    // Memo lines that start with `head`.
    QStringList memoLinesStarting(const QString& head) const
    {
        QStringList out;
        for (const QString& line : memoLines())
            if (line.startsWith(head))
                out << line;
        return out;
    }

    QString dir;
};

} // namespace unit1_testing
