// Favourite folders: add, remove, open, drag to reorder, the limit, and the
// system folders' drop-down.
#include "tests/mainwindow/proyectos_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"

#include <QListWidget>
#include <QMenu>
#include <QStandardPaths>

using namespace proyectos_testing;

namespace {

class Favourites : public ProjectTest {
protected:
    struct Row {
        QString orden;
        QString alias;
        QString path;
        bool operator==(const Row&) const = default;
    };

    std::vector<Row> rows()
    {
        std::vector<Row> out;
        sqlite3* db = nullptr;
        sqlite3_open_v2(config().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT orden, carpeta_alias, carpeta_path FROM carpetas_favoritas ORDER BY orden", -1,
                           &st, nullptr);
        auto text = [&](int c) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))); };
        while (st && sqlite3_step(st) == SQLITE_ROW)
            out.push_back({text(0), text(1), text(2)});
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }

    QStringList listed() const
    {
        QStringList out;
        for (int i = 0; i < TForm1TestAccess::ui(*window)->ListBox2->count(); ++i)
            out << TForm1TestAccess::ui(*window)->ListBox2->item(i)->toolTip();
        return out;
    }

    QString addFolder(const QString& name)
    {
        const QString path = folder(name);
        EXPECT_TRUE(window->SetDirectory(path));
        finishIndexing();
        TForm1TestAccess::ToolButton12Click(*window);
        return path;
    }

    // Drags entry `from` and drops it at `point` of the list.
    void drag(int from, QPoint point)
    {
        TForm1TestAccess::ui(*window)->ListBox2->setCurrentRow(from);
        TForm1TestAccess::ListBox2StartDrag(*window);
        TForm1TestAccess::ListBox2DragDrop(*window, point);
    }

    QPoint centreOf(int row) const
    {
        QListWidget* list = TForm1TestAccess::ui(*window)->ListBox2;
        return list->visualItemRect(list->item(row)).center();
    }
};

TEST_F(Favourites, AddOpenAndRemoveAFolderWithAnApostrophe)
{
    TForm1& w = makeWindow();
    const QString obrien = addFolder(QStringLiteral("o'brien's wedding"));
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].path, obrien);
    EXPECT_EQ(rows()[0].orden, QStringLiteral("0"));
    EXPECT_EQ(rows()[0].alias, TForm1TestAccess::ui(w)->Label4->text());
    EXPECT_EQ(listed(), QStringList{obrien});
    EXPECT_EQ(TForm1TestAccess::ui(w)->ListBox2->currentRow(), 0);

    const QString elsewhere = folder(QStringLiteral("elsewhere"));
    ASSERT_TRUE(w.SetDirectory(elsewhere));
    TForm1TestAccess::ui(w)->ToolButton15->trigger(); // open the selected favourite
    EXPECT_EQ(w.Directory(), obrien);

    TForm1TestAccess::ToolButton13Click(w);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(TForm1TestAccess::ui(w)->ListBox2->count(), 0);
    EXPECT_TRUE(dialogs().shown().empty());
}

TEST_F(Favourites, TheSameFolderIsRefusedOnce)
{
    TForm1& w = makeWindow();
    addFolder(QStringLiteral("shoot"));
    TForm1TestAccess::ToolButton12Click(w);
    EXPECT_EQ(shownWithText(TForm1TestAccess::Texto(w, 0, QStringLiteral("MsgBox28"))), 1);
    EXPECT_EQ(rows().size(), 1u);
    // Another folder whose name differs only in letter case is another folder here.
    addFolder(QStringLiteral("SHOOT"));
    EXPECT_EQ(rows().size(), 2u);
}

TEST_F(Favourites, LongFoldersWithTheSameShortLabelStayTwo)
{
    TForm1& w = makeWindow();
    const QString middle(150, QLatin1Char('m'));
    const QString a = folder(QStringLiteral("start-") + middle + QStringLiteral("-a/") + middle + QStringLiteral("/end"));
    const QString b = folder(QStringLiteral("start-") + middle + QStringLiteral("-b/") + middle + QStringLiteral("/end"));
    ASSERT_TRUE(w.SetDirectory(a));
    const QString labelA = TForm1TestAccess::ui(w)->Label4->text();
    ASSERT_TRUE(w.SetDirectory(b));
    ASSERT_EQ(TForm1TestAccess::ui(w)->Label4->text(), labelA) << "the two labels should read the same";

    ASSERT_TRUE(w.SetDirectory(a));
    TForm1TestAccess::ToolButton12Click(w);
    ASSERT_TRUE(w.SetDirectory(b));
    TForm1TestAccess::ToolButton12Click(w);
    EXPECT_TRUE(dialogs().shown().empty());
    EXPECT_EQ(listed(), (QStringList{a, b}));

    // Each entry opens and is removed as its own folder.
    TForm1TestAccess::ui(w)->ListBox2->setCurrentRow(0);
    TForm1TestAccess::ListBox2DblClick(w);
    EXPECT_EQ(w.Directory(), a);
    TForm1TestAccess::ui(w)->ListBox2->setCurrentRow(1);
    TForm1TestAccess::ToolButton13Click(w);
    EXPECT_EQ(listed(), QStringList{a});
}

TEST_F(Favourites, DraggingReordersAndTheOrderIsStored)
{
    TForm1& w = makeWindow();
    const QString a = addFolder(QStringLiteral("a"));
    const QString b = addFolder(QStringLiteral("b"));
    const QString c = addFolder(QStringLiteral("c"));
    const QString d = addFolder(QStringLiteral("d"));
    QListWidget* list = TForm1TestAccess::ui(w)->ListBox2;
    list->resize(200, 300);

    drag(0, centreOf(2)); // a onto c's place
    EXPECT_EQ(listed(), (QStringList{b, c, a, d}));
    EXPECT_EQ(list->currentRow(), 2);

    // Below the last entry: to the end.
    const QRect last = list->visualItemRect(list->item(3));
    drag(0, QPoint(last.center().x(), last.bottom() + 20));
    EXPECT_EQ(listed(), (QStringList{c, a, d, b}));
    EXPECT_EQ(list->currentRow(), 3);

    // Outside the list: nothing.
    drag(0, QPoint(-5, -5));
    EXPECT_EQ(listed(), (QStringList{c, a, d, b}));

    std::vector<QString> stored;
    for (const Row& r : rows())
        stored.push_back(r.path);
    EXPECT_EQ(stored, (std::vector<QString>{c, a, d, b}));
    EXPECT_EQ(rows().back().orden, QStringLiteral("3"));
    EXPECT_TRUE(TForm1TestAccess::Actualiza_Carpetas_Favoritas(w));
    EXPECT_EQ(listed(), (QStringList{c, a, d, b}));
}

TEST_F(Favourites, RemovingTheLastEntryRunsNoReorder)
{
    TForm1& w = makeWindow();
    addFolder(QStringLiteral("only"));
    TForm1TestAccess::ui(w)->Memo1->clear();
    TForm1TestAccess::ToolButton13Click(w);
    EXPECT_FALSE(TForm1TestAccess::ui(w)->Memo1->toPlainText().contains(QStringLiteral("UPDATE Carpetas_Favoritas")));
    EXPECT_TRUE(rows().empty());
    TForm1TestAccess::ToolButton13Click(w); // on an empty list: nothing
    EXPECT_TRUE(dialogs().shown().empty());
}

TEST_F(Favourites, TheListStopsAt499)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(config().toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < 498; ++i) {
        const QByteArray sql = QStringLiteral("INSERT INTO carpetas_favoritas (ORDEN, CARPETA_ALIAS, CARPETA_PATH) VALUES (%1, %2, %3)")
                                   .arg(SqlText(QString::number(i)), SqlText(QStringLiteral("fav %1").arg(i)),
                                        SqlText(QStringLiteral("/nowhere/%1").arg(i)))
                                   .toUtf8();
        ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    TForm1& w = makeWindow();
    ASSERT_EQ(TForm1TestAccess::ui(w)->ListBox2->count(), 498);
    const QString last = addFolder(QStringLiteral("the 499th"));
    EXPECT_EQ(TForm1TestAccess::ui(w)->ListBox2->count(), 499);
    EXPECT_EQ(TForm1TestAccess::ui(w)->ListBox2->currentRow(), 498);
    EXPECT_EQ(rows().back().path, last);
    EXPECT_EQ(rows().back().orden, QStringLiteral("498"));

    addFolder(QStringLiteral("one more"));
    EXPECT_EQ(shownWithText(TForm1TestAccess::Texto(w, 0, QStringLiteral("MsgBox37"))), 1);
    EXPECT_EQ(rows().size(), 499u);
}

TEST_F(Favourites, AFavouriteWhoseFolderIsGoneLeavesTheWindowWhereItIs)
{
    TForm1& w = makeWindow();
    const QString gone = addFolder(QStringLiteral("gone"));
    const QString here = folder(QStringLiteral("here"));
    ASSERT_TRUE(w.SetDirectory(here));
    ASSERT_TRUE(QDir(gone).removeRecursively());
    TForm1TestAccess::ListBox2DblClick(w);
    EXPECT_EQ(w.Directory(), here);
}

TEST_F(Favourites, SystemFoldersOpenUnlessAlreadyShown)
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    ASSERT_TRUE(QDir().mkpath(pictures));
    TForm1& w = windowOnPhotos(QStringLiteral("shoot"), 1);
    auto* entry = TForm1TestAccess::PopupMenu_Fav(w)->findChild<QAction*>(QStringLiteral("WindowsImgenes1"));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    entry->trigger();
    EXPECT_EQ(w.Directory(), QDir::cleanPath(pictures));

    // Already there: no folder change (one would offer to save these marks).
    setUnsaved();
    entry->trigger();
    EXPECT_TRUE(dialogs().shown().empty());

    // A system folder that does not exist: nothing happens.
    QDir(QStandardPaths::writableLocation(QStandardPaths::MusicLocation)).removeRecursively();
    TForm1TestAccess::Msica1Click(w);
    EXPECT_EQ(w.Directory(), QDir::cleanPath(pictures));
}

} // namespace
