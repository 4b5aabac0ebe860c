// A project whose photos moved: the relocation window checks the new folder,
// asks when photos are missing, rewrites every path and the project opens again.
#include "tests/mainwindow/proyectos_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"
#include "tests/support/wait_until.h"
#include "ui_Form14_Aplicando.h"

#include <csignal>
#include <sys/resource.h>

using namespace proyectos_testing;
using testing_support::waitUntil;

namespace {

class Relocation : public ProjectTest {
protected:
    // A saved project of `count` marked photos; the window then shows another folder.
    QString savedShoot(int count)
    {
        windowOnPhotos(QStringLiteral("shoot"), count);
        for (int i = 0; i < count; ++i)
            mark(i, QStringLiteral("COLOR%1").arg(i % 7 + 1), i % 6, count - 1 - i);
        const QString project = saveAs(root.path() + QStringLiteral("/shoot.qxp"));
        other = folder(QStringLiteral("other"));
        unit1_testing::makePhotos(other, 1);
        EXPECT_TRUE(window->SetDirectory(other));
        finishIndexing();
        makeRelocationWindow();
        return project;
    }

    // Moves the photos with these numbers to `to` and removes the old folder.
    void movePhotos(const QString& to, const QList<int>& which)
    {
        QDir().mkpath(to);
        for (int i : which)
            ASSERT_TRUE(QFile::rename(photo(i), to + QStringLiteral("/p%1.jpg").arg(i, 4, 10, QLatin1Char('0'))));
        ASSERT_TRUE(QDir(photos).removeRecursively());
    }

    QStringList projectPaths(const QString& project) const
    {
        QStringList out;
        for (const CatalogRow& row : readCatalog(project))
            out << row.path;
        return out;
    }

    QList<Qt::CheckState> lineStates() const
    {
        QList<Qt::CheckState> out;
        for (int i = 0; i < Form14->ui->CheckListBox1->count(); ++i) {
            const QListWidgetItem* line = Form14->ui->CheckListBox1->item(i);
            EXPECT_FALSE(line->flags() & Qt::ItemIsEnabled);
            out << line->checkState();
        }
        return out;
    }

    QString other;
};

TEST_F(Relocation, AllPhotosFoundRewritesEveryPathAndOpensTheProject)
{
    const QString project = savedShoot(4);
    const std::vector<CatalogRow> before = readCatalog(project);
    const QString moved = root.path() + QStringLiteral("/moved at 5 o'clock");
    movePhotos(moved, {0, 1, 2, 3});

    dialogs().pushText(moved); // the folder dialog
    runModalForReal();         // no question: every photo is there
    EXPECT_TRUE(TForm1TestAccess::Abrir_Proyecto(*window, false, project));

    EXPECT_EQ(shownWithText(TForm1TestAccess::Texto(*window, 1, QStringLiteral("MsgBox29"))), 1);
    const std::vector<CatalogRow> after = readCatalog(project);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].path, moved + QStringLiteral("/") + QFileInfo(before[i].path).fileName());
        EXPECT_EQ(after[i].color, before[i].color);
        EXPECT_EQ(after[i].stars, before[i].stars);
        EXPECT_EQ(after[i].order, before[i].order);
    }
    EXPECT_EQ(lineStates(), QList<Qt::CheckState>(4, Qt::PartiallyChecked));
    EXPECT_EQ(Form14->Ficheros_Existentes, 4);
    // The window showed the folder named and the project it rewrote.
    EXPECT_EQ(Form14->ui->Label2->text(), moved);
    EXPECT_EQ(Form14->ui->Label3->text(), project);
    EXPECT_FALSE(Form14->isVisible());
    EXPECT_FALSE(Form14->Ocupado());

    EXPECT_EQ(window->Directory(), moved);
    EXPECT_EQ(window->gridImageCount(), 4);
    EXPECT_EQ(TForm1TestAccess::Path_Proyecto(*window), project);
    EXPECT_EQ(TForm1TestAccess::Marcas(*window).get(moved + QStringLiteral("/p0002.jpg")).color,
              QStringLiteral("COLOR3"));
    EXPECT_EQ(recentCaptions().first(), project);
    EXPECT_EQ(recentCaptions().at(1), QStringLiteral("N/A")); // the nested opening added it once
}

TEST_F(Relocation, MissingPhotosAskFirstAndYesRewritesThemAll)
{
    const QString project = savedShoot(5);
    const QString moved = root.path() + QStringLiteral("/moved");
    movePhotos(moved, {0, 2, 4});

    dialogs().pushText(moved);
    runModalForReal();
    dialogs().pushButton(QMessageBox::Yes); // apply although two are missing
    EXPECT_TRUE(TForm1TestAccess::Abrir_Proyecto(*window, false, project));

    EXPECT_EQ(shownWithText(TForm1TestAccess::Texto(*window, 14, QStringLiteral("QuestionBox1"))), 1);
    EXPECT_EQ(lineStates(), (QList<Qt::CheckState>{Qt::PartiallyChecked, Qt::Checked, Qt::PartiallyChecked,
                                                   Qt::Checked, Qt::PartiallyChecked}));
    for (const QString& path : projectPaths(project))
        EXPECT_TRUE(path.startsWith(moved + QLatin1Char('/'))) << path.toStdString();
    EXPECT_EQ(window->gridImageCount(), 3);
}

TEST_F(Relocation, MissingPhotosAndNoLeavesTheProjectAsItWas)
{
    const QString project = savedShoot(3);
    const QByteArray projectBefore = bytesOf(project);
    const QByteArray catalogueBefore = bytesOf(TForm1TestAccess::catalogPath(*window));
    const QString moved = root.path() + QStringLiteral("/moved");
    movePhotos(moved, {1});

    dialogs().pushText(moved);
    runModalForReal();
    dialogs().pushButton(QMessageBox::No); // do not apply
    dialogs().pushCancel();                // asked for a folder again: give up
    EXPECT_FALSE(TForm1TestAccess::Abrir_Proyecto(*window, false, project));

    EXPECT_EQ(bytesOf(project), projectBefore);
    // The window stays on its folder with its own catalogue.
    EXPECT_EQ(window->Directory(), other);
    EXPECT_EQ(bytesOf(TForm1TestAccess::catalogPath(*window)), catalogueBefore);
    EXPECT_FALSE(Load_QXP);
    EXPECT_EQ(shownWithText(TForm1TestAccess::Texto(*window, 1, QStringLiteral("MsgBox29"))), 2);
}

TEST_F(Relocation, CancelledFolderDialogChangesNothing)
{
    const QString project = savedShoot(2);
    const QByteArray catalogueBefore = bytesOf(TForm1TestAccess::catalogPath(*window));
    movePhotos(root.path() + QStringLiteral("/moved"), {0, 1});
    dialogs().pushCancel();
    EXPECT_FALSE(TForm1TestAccess::Abrir_Proyecto(*window, false, project));
    EXPECT_EQ(window->Directory(), other);
    EXPECT_EQ(bytesOf(TForm1TestAccess::catalogPath(*window)), catalogueBefore);
    EXPECT_TRUE(TForm1TestAccess::Path_Proyecto(*window).isEmpty());
}

TEST_F(Relocation, RowsWithGapsInTheirIdsAreAllRewritten)
{
    windowOnPhotos(QStringLiteral("shoot"), 5);
    // Deleted photos leave gaps; a high Id lies beyond the row count.
    ASSERT_TRUE(window->catalogExec(QStringLiteral("DELETE FROM IndiceFicheros WHERE Id IN ('2', '4')")));
    ASSERT_TRUE(window->catalogExec(QStringLiteral("UPDATE IndiceFicheros SET Id='40' WHERE Id='5'")));
    const QString project = saveAs(root.path() + QStringLiteral("/gaps.qxp"));
    other = folder(QStringLiteral("other"));
    ASSERT_TRUE(window->SetDirectory(other));
    makeRelocationWindow();
    const QString moved = root.path() + QStringLiteral("/moved");
    movePhotos(moved, {0, 2, 4});

    dialogs().pushText(moved);
    runModalForReal();
    EXPECT_TRUE(TForm1TestAccess::Abrir_Proyecto(*window, false, project));

    EXPECT_EQ(projectPaths(project), (QStringList{moved + QStringLiteral("/p0000.jpg"), moved + QStringLiteral("/p0002.jpg"),
                                                  moved + QStringLiteral("/p0004.jpg")}));
    EXPECT_EQ(Form14->ui->CheckListBox1->count(), 3);
    EXPECT_EQ(window->gridImageCount(), 3);
}

TEST_F(Relocation, WindowCannotBeClosedWhileAPassRuns)
{
    const QString project = savedShoot(3);
    const QString moved = root.path() + QStringLiteral("/moved");
    movePhotos(moved, {0, 1, 2});
    TForm14& f = *Form14;
    f.ui->Label2->setText(moved);
    f.ui->Label3->setText(project);
    f.Timer4.start();
    f.show();
    ASSERT_TRUE(f.Ocupado());
    f.close();
    f.reject(); // Escape
    EXPECT_TRUE(f.isVisible());
    ASSERT_TRUE(waitUntil([&] { return !f.isVisible(); }));
    EXPECT_FALSE(f.Ocupado());
    EXPECT_FALSE(f.Timer2.isActive());
    EXPECT_FALSE(f.Timer4.isActive());
    for (const QString& path : projectPaths(project))
        EXPECT_TRUE(path.startsWith(moved + QLatin1Char('/')));

    // Shown again (the photos gone once more), it starts from an empty list.
    ASSERT_TRUE(QDir(moved).removeRecursively());
    f.ui->Label2->setText(root.path());
    f.Timer4.start();
    dialogs().pushButton(QMessageBox::No);
    f.show();
    ASSERT_TRUE(waitUntil([&] { return !f.isVisible(); }));
    EXPECT_EQ(f.ui->CheckListBox1->count(), 3);
    EXPECT_EQ(f.Ficheros_Existentes, 0);
}

TEST_F(Relocation, ProjectThatCannotBeRewrittenIsLeftWhole)
{
    const QString project = savedShoot(40);
    const QByteArray before = bytesOf(project);
    const QString moved = root.path() + QStringLiteral("/moved");
    QList<int> all;
    for (int i = 0; i < 40; ++i)
        all << i;
    movePhotos(moved, all);
    TForm14& f = *Form14;
    f.ui->Label2->setText(moved);
    f.ui->Label3->setText(project);

    // No room to write a new copy of the project (as on a full disk).
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = rlim_t(before.size() / 2);
    setrlimit(RLIMIT_FSIZE, &limited);
    f.Timer4.start();
    f.show();
    const bool closed = waitUntil([&] { return !f.isVisible(); });
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    ASSERT_TRUE(closed);

    EXPECT_EQ(bytesOf(project), before);
    EXPECT_EQ(shownWithText(TForm1TestAccess::Texto(*window, 14, QStringLiteral("MsgBox1"))), 1);
    EXPECT_EQ(QDir(root.path()).entryList({QStringLiteral("shoot.qxp*")}, QDir::Files), QStringList{QStringLiteral("shoot.qxp")});
    EXPECT_FALSE(f.Ocupado());
}

} // namespace
