// The recent projects list: newest first, five at most, a listed project
// keeps its place, the whole shift in one transaction.
#include "tests/mainwindow/proyectos_fixture.h"

using namespace proyectos_testing;

namespace {

class RecentProjects : public ProjectTest {
protected:
    QStringList table()
    {
        QStringList out;
        sqlite3* db = nullptr;
        sqlite3_open_v2(config().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT id, path FROM ultimos_proyectos ORDER BY id", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            out << QStringLiteral("%1=%2").arg(sqlite3_column_int(st, 0)).arg(QString::fromUtf8(
                       reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }
};

TEST_F(RecentProjects, NewestFirstKnownPathsStayAndTheSixthPushesTheOldestOut)
{
    TForm1& w = makeWindow();
    w.Add_Menu_Recientes(QStringLiteral("/p/A.qxp"));
    w.Add_Menu_Recientes(QStringLiteral("/p/B.qxp"));
    w.Add_Menu_Recientes(QStringLiteral("/p/C.qxp"));
    EXPECT_EQ(recentCaptions(), (QStringList{"/p/C.qxp", "/p/B.qxp", "/p/A.qxp", "N/A", "N/A"}));

    // Listed already: no move, no duplicate; letter case makes another path.
    w.Add_Menu_Recientes(QStringLiteral("/p/A.qxp"));
    w.Add_Menu_Recientes(QStringLiteral("/p/C.qxp"));
    EXPECT_EQ(recentCaptions(), (QStringList{"/p/C.qxp", "/p/B.qxp", "/p/A.qxp", "N/A", "N/A"}));
    w.Add_Menu_Recientes(QStringLiteral("/p/a.qxp"));
    EXPECT_EQ(recentCaptions(), (QStringList{"/p/a.qxp", "/p/C.qxp", "/p/B.qxp", "/p/A.qxp", "N/A"}));

    w.Add_Menu_Recientes(QStringLiteral("/p/it's.qxp"));
    w.Add_Menu_Recientes(QStringLiteral("/p/F & G.qxp"));
    EXPECT_EQ(table(), (QStringList{"1=/p/F & G.qxp", "2=/p/it's.qxp", "3=/p/a.qxp", "4=/p/C.qxp", "5=/p/B.qxp"}));
    EXPECT_EQ(w.ui->Proyecto11->text(), QStringLiteral("/p/F && G.qxp")); // shown with its "&"
    EXPECT_EQ(w.ui->NA1->text(), QStringLiteral("/p/it's.qxp"));
    EXPECT_TRUE(dialogs().shown().empty());
}

TEST_F(RecentProjects, AFailedShiftLeavesTheListAsItWas)
{
    TForm1& w = makeWindow();
    for (const char* p : {"/p/1.qxp", "/p/2.qxp", "/p/3.qxp", "/p/4.qxp", "/p/5.qxp"})
        w.Add_Menu_Recientes(QLatin1String(p));
    const QStringList before = table();
    // The third update of the shift fails half-way.
    ASSERT_TRUE(SQLiteControl::SQLite_Exec(
        config(), QStringLiteral("CREATE TRIGGER stop_third BEFORE UPDATE ON ultimos_proyectos WHEN NEW.id = 3 "
                                 "BEGIN SELECT RAISE(ABORT, 'no'); END")));

    w.Add_Menu_Recientes(QStringLiteral("/p/6.qxp"));

    EXPECT_EQ(table(), before);
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 1);
    EXPECT_EQ(recentCaptions().first(), QStringLiteral("/p/5.qxp"));
}

TEST_F(RecentProjects, AnEntryOpensItsProjectAndAMissingOneSaysSo)
{
    TForm1& w = windowOnPhotos(QStringLiteral("shoot"), 2);
    const QString project = saveAs(root.path() + QStringLiteral("/shoot.qxp"));
    const QString other = folder(QStringLiteral("other"));
    ASSERT_TRUE(w.SetDirectory(other));
    w.Add_Menu_Recientes(root.path() + QStringLiteral("/deleted.qxp"));
    EXPECT_EQ(recentCaptions().mid(0, 2), (QStringList{root.path() + QStringLiteral("/deleted.qxp"), project}));

    w.ui->NA1->trigger(); // entry 2
    EXPECT_EQ(w.Directory(), photos);
    EXPECT_EQ(w.Path_Proyecto, project);

    w.ui->Proyecto11->trigger(); // entry 1: its file is gone
    w.ui->NA4->trigger();        // entry 5: "N/A"
    EXPECT_EQ(shownWithText(w.Texto(1, QStringLiteral("MsgBoxNoExisteProyecto"))), 2);
    EXPECT_EQ(w.Path_Proyecto, project);
    EXPECT_EQ(recentCaptions().first(), root.path() + QStringLiteral("/deleted.qxp")); // stays listed
}

TEST_F(RecentProjects, SaveOpenSaveGivesNewestFirst)
{
    TForm1& w = windowOnPhotos(QStringLiteral("shoot"), 1);
    const QString a = saveAs(root.path() + QStringLiteral("/A.qxp"));
    const QString b = saveAs(root.path() + QStringLiteral("/B.qxp"));
    ASSERT_TRUE(w.Abrir_Proyecto(false, a));
    const QString c = saveAs(root.path() + QStringLiteral("/C.qxp"));
    EXPECT_EQ(recentCaptions(), (QStringList{c, b, a, "N/A", "N/A"}));
    EXPECT_TRUE(w.Guardar_Proyecto(2));
    EXPECT_EQ(recentCaptions(), (QStringList{c, b, a, "N/A", "N/A"}));
}

} // namespace
