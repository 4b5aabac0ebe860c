// The recent projects list: newest first, five at most, a listed project
// keeps its place, the whole shift in one transaction.
#include "tests/mainwindow/proyectos_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"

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
    TForm1TestAccess::Add_Menu_Recientes(w, QStringLiteral("/p/A.qxp"));
    TForm1TestAccess::Add_Menu_Recientes(w, QStringLiteral("/p/B.qxp"));
    TForm1TestAccess::Add_Menu_Recientes(w, QStringLiteral("/p/C.qxp"));
    EXPECT_EQ(recentCaptions(), (QStringList{"/p/C.qxp", "/p/B.qxp", "/p/A.qxp", "N/A", "N/A"}));

    // Listed already: no move, no duplicate; letter case makes another path.
    TForm1TestAccess::Add_Menu_Recientes(w, QStringLiteral("/p/A.qxp"));
    TForm1TestAccess::Add_Menu_Recientes(w, QStringLiteral("/p/C.qxp"));
    EXPECT_EQ(recentCaptions(), (QStringList{"/p/C.qxp", "/p/B.qxp", "/p/A.qxp", "N/A", "N/A"}));
    TForm1TestAccess::Add_Menu_Recientes(w, QStringLiteral("/p/a.qxp"));
    EXPECT_EQ(recentCaptions(), (QStringList{"/p/a.qxp", "/p/C.qxp", "/p/B.qxp", "/p/A.qxp", "N/A"}));

    TForm1TestAccess::Add_Menu_Recientes(w, QStringLiteral("/p/it's.qxp"));
    TForm1TestAccess::Add_Menu_Recientes(w, QStringLiteral("/p/F & G.qxp"));
    EXPECT_EQ(table(), (QStringList{"1=/p/F & G.qxp", "2=/p/it's.qxp", "3=/p/a.qxp", "4=/p/C.qxp", "5=/p/B.qxp"}));
    EXPECT_EQ(TForm1TestAccess::ui(w)->Proyecto11->text(), QStringLiteral("/p/F && G.qxp")); // shown with its "&"
    EXPECT_EQ(TForm1TestAccess::ui(w)->NA1->text(), QStringLiteral("/p/it's.qxp"));
    EXPECT_TRUE(dialogs().shown().empty());
}

TEST_F(RecentProjects, AFailedShiftLeavesTheListAsItWas)
{
    TForm1& w = makeWindow();
    for (const char* p : {"/p/1.qxp", "/p/2.qxp", "/p/3.qxp", "/p/4.qxp", "/p/5.qxp"})
        TForm1TestAccess::Add_Menu_Recientes(w, QLatin1String(p));
    const QStringList before = table();
    // The third update of the shift fails half-way.
    ASSERT_TRUE(SQLiteControl::SQLite_Exec(
        config(), QStringLiteral("CREATE TRIGGER stop_third BEFORE UPDATE ON ultimos_proyectos WHEN NEW.id = 3 "
                                 "BEGIN SELECT RAISE(ABORT, 'no'); END")));

    TForm1TestAccess::Add_Menu_Recientes(w, QStringLiteral("/p/6.qxp"));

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
    TForm1TestAccess::Add_Menu_Recientes(w, root.path() + QStringLiteral("/deleted.qxp"));
    EXPECT_EQ(recentCaptions().mid(0, 2), (QStringList{root.path() + QStringLiteral("/deleted.qxp"), project}));

    TForm1TestAccess::ui(w)->NA1->trigger(); // entry 2
    EXPECT_EQ(w.Directory(), photos);
    EXPECT_EQ(TForm1TestAccess::Path_Proyecto(w), project);

    TForm1TestAccess::ui(w)->Proyecto11->trigger(); // entry 1: its file is gone
    TForm1TestAccess::ui(w)->NA4->trigger();        // entry 5: "N/A"
    EXPECT_EQ(shownWithText(TForm1TestAccess::Texto(w, 1, QStringLiteral("MsgBoxNoExisteProyecto"))), 2);
    EXPECT_EQ(TForm1TestAccess::Path_Proyecto(w), project);
    EXPECT_EQ(recentCaptions().first(), root.path() + QStringLiteral("/deleted.qxp")); // stays listed
}

TEST_F(RecentProjects, SaveOpenSaveGivesNewestFirst)
{
    TForm1& w = windowOnPhotos(QStringLiteral("shoot"), 1);
    const QString a = saveAs(root.path() + QStringLiteral("/A.qxp"));
    const QString b = saveAs(root.path() + QStringLiteral("/B.qxp"));
    ASSERT_TRUE(TForm1TestAccess::Abrir_Proyecto(w, false, a));
    const QString c = saveAs(root.path() + QStringLiteral("/C.qxp"));
    EXPECT_EQ(recentCaptions(), (QStringList{c, b, a, "N/A", "N/A"}));
    EXPECT_TRUE(TForm1TestAccess::Guardar_Proyecto(w, 2));
    EXPECT_EQ(recentCaptions(), (QStringList{c, b, a, "N/A", "N/A"}));
}

} // namespace
