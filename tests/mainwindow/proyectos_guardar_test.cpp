// Save, Save as and the offer to save: the file written, its unsaved flag and
// version, the caption and the recent list; and saves that fail.
#include "tests/mainwindow/proyectos_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"

#include <QDirIterator>

#include <csignal>
#include <sys/resource.h>

using namespace proyectos_testing;

namespace {

class SaveProject : public ProjectTest {};

TEST_F(SaveProject, SaveWithoutProjectAsksForANameAndAddsTheExtension)
{
    TForm1& w = windowOnPhotos(QStringLiteral("shoot"), 3);
    mark(1, QStringLiteral("COLOR2"), 4, 0);
    const QString chosen = root.path() + QStringLiteral("/shoot");
    dialogs().pushText(chosen);

    EXPECT_TRUE(TForm1TestAccess::Guardar_Proyecto(w, 2)); // Ctrl+S

    const QString saved = chosen + QStringLiteral(".qxp");
    ASSERT_TRUE(QFileInfo(saved).isFile());
    EXPECT_EQ(TForm1TestAccess::Path_Proyecto(w), saved);
    EXPECT_EQ(w.windowTitle(), titulo() + QStringLiteral(" - ") + saved);
    EXPECT_EQ(readCatalog(saved), readCatalog(TForm1TestAccess::catalogPath(w)));
    EXPECT_EQ(valueIn(saved, "SELECT Modificacion FROM InfoIndexado"), QStringLiteral("0"));
    EXPECT_EQ(unsavedFlag(), QStringLiteral("0"));
    EXPECT_EQ(recentCaptions().first(), saved);
}

TEST_F(SaveProject, VersionIsWrittenOnlyWhenAFileIsOverwritten)
{
    TForm1& w = windowOnPhotos(QStringLiteral("shoot"), 2);
    // A catalogue that came from an older project.
    ASSERT_TRUE(w.catalogExec(QStringLiteral("UPDATE InfoPrograma SET Version='110'")));

    const QString fresh = saveAs(root.path() + QStringLiteral("/fresh.qxp"));
    EXPECT_EQ(valueIn(fresh, "SELECT Version FROM InfoPrograma"), QStringLiteral("110"));

    // Save onto the open project: no question, the running version.
    mark(0, QStringLiteral("COLOR5"), 1, 1);
    EXPECT_TRUE(TForm1TestAccess::Guardar_Proyecto(w, 2));
    EXPECT_EQ(valueIn(fresh, "SELECT Version FROM InfoPrograma"), QStringLiteral("120"));
    EXPECT_EQ(valueIn(fresh, "SELECT Color FROM IndiceFicheros WHERE Orden=1"), QStringLiteral("COLOR5"));
    EXPECT_EQ(w.windowTitle(), titulo() + QStringLiteral(" - ") + fresh);

    // Save as onto an existing file asks; Yes overwrites with the running version.
    ASSERT_TRUE(w.catalogExec(QStringLiteral("UPDATE InfoPrograma SET Version='110'")));
    const QString other = root.path() + QStringLiteral("/other.QXP");
    unit1_testing::writeFile(other, 10);
    dialogs().pushText(other);
    dialogs().pushButton(QMessageBox::Yes);
    EXPECT_TRUE(TForm1TestAccess::Guardar_Proyecto(w, 1));
    EXPECT_EQ(shownWithText(TForm1TestAccess::Texto(w, 0, QStringLiteral("QuestionBox2"))), 1);
    EXPECT_EQ(valueIn(other, "SELECT Version FROM InfoPrograma"), QStringLiteral("120"));
    EXPECT_EQ(TForm1TestAccess::Path_Proyecto(w), other);
}

TEST_F(SaveProject, DecliningToOverwriteWritesNothing)
{
    TForm1& w = windowOnPhotos(QStringLiteral("shoot"), 2);
    const QString first = saveAs(root.path() + QStringLiteral("/first.qxp"));
    mark(0, QStringLiteral("COLOR1"), 2, 0);
    const QString captionBefore = w.windowTitle();
    const QString existing = root.path() + QStringLiteral("/keep.qxp");
    unit1_testing::writeFile(existing, 10);

    dialogs().pushText(existing);
    dialogs().pushButton(QMessageBox::No);
    EXPECT_FALSE(TForm1TestAccess::Guardar_Proyecto(w, 1));

    EXPECT_EQ(QFileInfo(existing).size(), 10);
    EXPECT_EQ(TForm1TestAccess::Path_Proyecto(w), first);
    EXPECT_EQ(w.windowTitle(), captionBefore);
    EXPECT_EQ(unsavedFlag(), QStringLiteral("1"));
}

TEST_F(SaveProject, CancelledSaveAsDialogChangesNothing)
{
    TForm1& w = windowOnPhotos(QStringLiteral("shoot"), 1);
    setUnsaved();
    dialogs().pushCancel();
    EXPECT_FALSE(TForm1TestAccess::Guardar_Proyecto(w, 1));
    EXPECT_EQ(unsavedFlag(), QStringLiteral("1"));
    EXPECT_TRUE(TForm1TestAccess::Path_Proyecto(w).isEmpty());
    EXPECT_EQ(recentCaptions().first(), QStringLiteral("N/A"));
}

TEST_F(SaveProject, OfferToSaveYesSavesUnderANewNameAndForgetsTheProject)
{
    TForm1& w = windowOnPhotos(QStringLiteral("shoot"), 2);
    saveAs(root.path() + QStringLiteral("/open.qxp"));
    mark(1, QStringLiteral("COLOR3"), 5, 0);

    const QString chosen = root.path() + QStringLiteral("/offered");
    dialogs().pushButton(QMessageBox::Yes); // save the changes?
    dialogs().pushText(chosen);             // always asks, even with a project open
    EXPECT_TRUE(TForm1TestAccess::Guardar_Proyecto(w, 0));

    const QString saved = chosen + QStringLiteral(".qxp");
    EXPECT_EQ(readCatalog(saved), readCatalog(TForm1TestAccess::catalogPath(w)));
    EXPECT_TRUE(TForm1TestAccess::Path_Proyecto(w).isEmpty());
    EXPECT_EQ(w.windowTitle(), titulo());
    EXPECT_EQ(unsavedFlag(), QStringLiteral("0"));
    EXPECT_EQ(recentCaptions().mid(0, 2), (QStringList{saved, root.path() + QStringLiteral("/open.qxp")}));
}

TEST_F(SaveProject, OfferToSaveNoOrCancelDropsTheChanges)
{
    TForm1& w = windowOnPhotos(QStringLiteral("shoot"), 1);
    setUnsaved();
    dialogs().pushButton(QMessageBox::No);
    EXPECT_FALSE(TForm1TestAccess::Guardar_Proyecto(w, 0));
    EXPECT_EQ(unsavedFlag(), QStringLiteral("0"));

    setUnsaved();
    dialogs().pushButton(QMessageBox::Yes);
    dialogs().pushCancel();
    EXPECT_FALSE(TForm1TestAccess::Guardar_Proyecto(w, 0));
    EXPECT_EQ(unsavedFlag(), QStringLiteral("0"));

    // Nothing unsaved: no question at all (an unscripted one would fail the test).
    EXPECT_FALSE(TForm1TestAccess::Guardar_Proyecto(w, 0));
    EXPECT_TRUE(dialogs().scriptEmpty());
    EXPECT_EQ(recentCaptions().first(), QStringLiteral("N/A"));
}

TEST_F(SaveProject, OfferToSaveDecliningToOverwriteKeepsTheFlag)
{
    TForm1& w = windowOnPhotos(QStringLiteral("shoot"), 1);
    setUnsaved();
    const QString existing = root.path() + QStringLiteral("/there.qxp");
    unit1_testing::writeFile(existing, 3);
    dialogs().pushButton(QMessageBox::Yes);
    dialogs().pushText(existing);
    dialogs().pushButton(QMessageBox::No);
    EXPECT_FALSE(TForm1TestAccess::Guardar_Proyecto(w, 0));
    EXPECT_EQ(unsavedFlag(), QStringLiteral("1"));
    EXPECT_EQ(QFileInfo(existing).size(), 3);
}

TEST_F(SaveProject, FolderChangeOffersToSaveFirst)
{
    TForm1& w = windowOnPhotos(QStringLiteral("shoot"), 2);
    mark(0, QStringLiteral("COLOR4"), 3, 1);
    const QString other = folder(QStringLiteral("other"));
    unit1_testing::makePhotos(other, 1);
    const QString chosen = root.path() + QStringLiteral("/before-leaving.qxp");
    dialogs().pushButton(QMessageBox::Yes);
    dialogs().pushText(chosen);
    ASSERT_TRUE(w.SetDirectory(other));
    finishIndexing();
    EXPECT_EQ(valueIn(chosen, "SELECT Color FROM IndiceFicheros WHERE Orden=1"), QStringLiteral("COLOR4"));
    EXPECT_EQ(w.windowTitle(), titulo());
}

// A save whose copy cannot be made is a failure: the unsaved flag stays set,
// the caption keeps its mark, project path and recent list stay as they were.
struct FailingTarget {
    const char* name;
    QString (*make)(const QString& root);
};

void PrintTo(const FailingTarget& t, std::ostream* os) { *os << t.name; }

class FailedSave : public SaveProject, public ::testing::WithParamInterface<FailingTarget> {};

TEST_P(FailedSave, IsReportedAndChangesNothing)
{
    TForm1& w = windowOnPhotos(QStringLiteral("shoot"), 2);
    mark(0, QStringLiteral("COLOR1"), 1, 0);
    const QString captionBefore = w.windowTitle();
    const QString target = GetParam().make(root.path());
    const bool exists = QFileInfo::exists(target);

    dialogs().pushText(target);
    if (exists)
        dialogs().pushButton(QMessageBox::Yes);
    EXPECT_FALSE(TForm1TestAccess::Guardar_Proyecto(w, 1));

    EXPECT_EQ(shownWithText(TForm1TestAccess::Texto(w, 0, QStringLiteral("MsgBox26"))), 1);
    EXPECT_EQ(unsavedFlag(), QStringLiteral("1"));
    EXPECT_EQ(w.windowTitle(), captionBefore);
    EXPECT_TRUE(TForm1TestAccess::Path_Proyecto(w).isEmpty());
    EXPECT_EQ(recentCaptions().first(), QStringLiteral("N/A"));
    EXPECT_EQ(TForm1TestAccess::catalogQuery(w, QStringLiteral("SELECT Version FROM InfoPrograma")),
              QStringLiteral("120"));
}

INSTANTIATE_TEST_SUITE_P(
    Targets, FailedSave,
    ::testing::Values(FailingTarget{"FolderMissing",
                                    [](const QString& root) { return root + QStringLiteral("/gone/shoot.qxp"); }},
                      FailingTarget{"TargetIsAFolder",
                                    [](const QString& root) {
                                        const QString d = root + QStringLiteral("/shoot.qxp");
                                        QDir().mkpath(d);
                                        return d;
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// Keeps files from growing beyond a size (as a full disk would) while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(SaveProject, DiskFullDuringSaveLeavesTheOldProjectWhole)
{
    TForm1& w = windowOnPhotos(QStringLiteral("shoot"), 3);
    const QString project = saveAs(root.path() + QStringLiteral("/shoot.qxp"));
    const QByteArray before = bytesOf(project);
    ASSERT_GT(before.size(), 0);

    // The catalogue grows well past the old project's size.
    QString rows;
    for (int i = 0; i < 300; ++i)
        rows += QStringLiteral("INSERT INTO IndiceFicheros (Path_Imagen, Size, Color, Orden, Puntos) VALUES (")
            + SqlText(photos + QStringLiteral("/extra-%1-").arg(i) + QString(200, QLatin1Char('x')))
            + QStringLiteral(", '0', 'NEGRO', '9', '0');");
    ASSERT_TRUE(w.catalogExec(rows));
    setUnsaved();
    const qint64 catalogSize = QFileInfo(TForm1TestAccess::catalogPath(w)).size();
    ASSERT_GT(catalogSize, before.size() * 2);
    const QString captionBefore = w.windowTitle();

    bool saved = true;
    {
        FileSizeLimit limit(rlim_t(before.size() + 4096));
        saved = TForm1TestAccess::Guardar_Proyecto(w, 2);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(bytesOf(project), before);
    EXPECT_EQ(shownWithText(TForm1TestAccess::Texto(w, 0, QStringLiteral("MsgBox26"))), 1);
    EXPECT_EQ(unsavedFlag(), QStringLiteral("1"));
    EXPECT_EQ(w.windowTitle(), captionBefore);
    // No half-written file is left beside the project.
    QStringList left = QDir(root.path()).entryList({QStringLiteral("shoot.qxp*")}, QDir::Files);
    EXPECT_EQ(left, QStringList{QStringLiteral("shoot.qxp")});

    // Once there is room again, the same save goes through.
    EXPECT_TRUE(TForm1TestAccess::Guardar_Proyecto(w, 2));
    EXPECT_EQ(QFileInfo(project).size(), catalogSize);
    EXPECT_EQ(w.windowTitle(), titulo() + QStringLiteral(" - ") + project);
}

TEST_F(SaveProject, FailedOfferToSaveIsOfferedAgainUntilTheUserLetsGo)
{
    TForm1& w = windowOnPhotos(QStringLiteral("shoot"), 1);
    setUnsaved();
    const QString good = root.path() + QStringLiteral("/second-try.qxp");
    dialogs().pushButton(QMessageBox::Yes);
    dialogs().pushText(root.path() + QStringLiteral("/gone/first-try.qxp"));
    dialogs().pushButton(QMessageBox::Yes); // asked again after the failure
    dialogs().pushText(good);
    EXPECT_TRUE(TForm1TestAccess::Guardar_Proyecto(w, 0));
    EXPECT_TRUE(QFileInfo(good).isFile());
    EXPECT_EQ(shownWithText(TForm1TestAccess::Texto(w, 0, QStringLiteral("QuestionBox1"))), 2);
    EXPECT_EQ(unsavedFlag(), QStringLiteral("0"));
}

TEST_F(SaveProject, OtherModesDoNothing)
{
    TForm1& w = windowOnPhotos(QStringLiteral("shoot"), 1);
    setUnsaved();
    EXPECT_FALSE(TForm1TestAccess::Guardar_Proyecto(w, 3));
    EXPECT_FALSE(TForm1TestAccess::Guardar_Proyecto(w, -1));
    EXPECT_EQ(unsavedFlag(), QStringLiteral("1"));
    EXPECT_TRUE(dialogs().shown().empty());
}

} // namespace
