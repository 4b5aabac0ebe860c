#pragma once
// A main window with a folder of photos on screen and marks given to them,
// plus readers for project files and the recent list.
#include "mainwindow/projects/Form14_Aplicando.h"
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"

#include <QFileInfo>

namespace proyectos_testing {

using testing_support::ScriptedDialogs;
using unit1_testing::CatalogRow;
using unit1_testing::readCatalog;

inline ScriptedDialogs& dialogs() { return ScriptedDialogs::instance(); }

inline QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A single value from any database file, read-only ("" for no row).
inline QString valueIn(const QString& database, const char* sql)
{
    sqlite3* db = nullptr;
    QString out = QStringLiteral("<no database>");
    if (sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        out = QStringLiteral("<error>");
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            out.clear();
            if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
                out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

class ProjectTest : public unit1_testing::MainWindowTest {
protected:
    void TearDown() override
    {
        delete Form14;
        Form14 = nullptr;
        MainWindowTest::TearDown();
    }

    static const QString& titulo()
    {
        static const QString t = QStringLiteral("Orvinta 64 Bits - Beta");
        return t;
    }

    // A window showing `count` photos of a new folder `name`, indexed.
    TForm1& windowOnPhotos(const QString& name, int count)
    {
        photos = folder(name);
        unit1_testing::makePhotos(photos, count);
        TForm1& w = makeWindow();
        EXPECT_TRUE(w.SetDirectory(photos));
        finishIndexing();
        return w;
    }

    QString photo(int i) const { return photos + QStringLiteral("/p%1.jpg").arg(i, 4, 10, QLatin1Char('0')); }

    // Gives a photo a label, stars and a grid place, as the marking commands
    // do, and sets the unsaved flag.
    void mark(int i, const QString& color, int stars, int order)
    {
        ASSERT_TRUE(window->catalogExec(QStringLiteral("UPDATE IndiceFicheros SET Color=") + SqlText(color)
                                        + QStringLiteral(", Puntos=") + SqlText(QString::number(stars))
                                        + QStringLiteral(", Orden=") + SqlText(QString::number(order))
                                        + QStringLiteral(" WHERE Path_Imagen=") + SqlText(photo(i))));
        setUnsaved();
    }

    void setUnsaved()
    {
        ASSERT_TRUE(window->catalogExec(QStringLiteral("UPDATE InfoIndexado SET Modificacion='1'")));
        window->setWindowTitle(titulo() + QStringLiteral(" - ") + TForm1TestAccess::Path_Proyecto(*window)
                               + QStringLiteral(" *"));
    }

    QString unsavedFlag()
    {
        return TForm1TestAccess::catalogQuery(*window, QStringLiteral("SELECT Modificacion FROM InfoIndexado"));
    }

    // Saves the window's catalogue as `name` through Save as.
    QString saveAs(const QString& name)
    {
        dialogs().pushText(name);
        EXPECT_TRUE(TForm1TestAccess::Guardar_Proyecto(*window, 1));
        return TForm1TestAccess::Path_Proyecto(*window);
    }

    QStringList recentCaptions() const
    {
        const Ui::TForm1* ui = TForm1TestAccess::ui(*window);
        return {ui->Proyecto11->text(), ui->NA1->text(), ui->NA2->text(), ui->NA3->text(), ui->NA4->text()};
    }

    // Messages of the program's message box shown with this text.
    int shownWithText(const QString& text) const
    {
        int n = 0;
        for (const auto& s : dialogs().shown())
            if (s.text == text)
                ++n;
        return n;
    }

    // The relocation window, as start-up creates it.
    void makeRelocationWindow() { Form14 = new TForm14; }

    // A scripted modal answer that really runs the window until it closes itself.
    static void runModalForReal()
    {
        dialogs().pushModal([](QDialog* d) { return d->exec(); });
    }

    QString photos;
};

} // namespace proyectos_testing
