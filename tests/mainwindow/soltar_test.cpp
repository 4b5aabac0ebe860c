// Files and folders dropped on the main window: one project opens, one folder
// is shown, one GPX track goes to the GPX window's command, anything else is
// copied into the folder on screen without ever replacing a file, and only
// local regular files are copied.
#include "mainwindow/CopiaSoltados.h"
#include "tests/mainwindow/marcas_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>

#include <sys/stat.h>
#include <sys/types.h>

using namespace unit1_testing;
using testing_support::ScriptedDialogs;
using testing_support::Shown;
using testing_support::waitUntil;

namespace {

class DroppedFiles : public MarkingTest {
protected:
    void SetUp() override
    {
        MarkingTest::SetUp();
        outside = folder(QStringLiteral("card"));
    }

    // A real small photo outside the folder on screen.
    QString outsidePhoto(const QString& name, int padding = 100)
    {
        const QString p = outside + QLatin1Char('/') + name;
        writeFile(p, padding);
        return p;
    }

    static QList<QUrl> urls(const QStringList& paths)
    {
        QList<QUrl> out;
        for (const QString& p : paths)
            out << QUrl::fromLocalFile(p);
        return out;
    }

    // Drops the files and waits until their copies are done.
    void drop(const QStringList& paths)
    {
        TForm1TestAccess::WMDropFiles(*window, urls(paths));
        ASSERT_TRUE(waitUntil([this] { return !TForm1TestAccess::Soltados(*window)->ocupada(); }, 20000));
    }

    QStringList messages(const QString& title) const
    {
        QStringList texts;
        for (const auto& s : ScriptedDialogs::instance().shown())
            if (s.title == title)
                texts << s.text;
        return texts;
    }

    static QByteArray bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString outside;
};

TEST_F(DroppedFiles, OneProjectOpensWhereverItLies)
{
    TForm1& w = openShoot({"a.jpg", "b.jpg"});
    const QString project = outside + QStringLiteral("/boda.QxP"); // any letter case
    ASSERT_TRUE(w.catalogue().copyTo(project));
    const QString other = folder(QStringLiteral("other"));
    ASSERT_TRUE(w.SetDirectory(other));
    finishIndexing();

    drop({project});
    ASSERT_TRUE(
        waitUntil([&] { return TForm1TestAccess::Path_Proyecto(w) == project && !TForm1TestAccess::isIndexing(w); }));
    EXPECT_EQ(w.Directory(), dir);
    EXPECT_EQ(w.gridImageCount(), 2);
    EXPECT_FALSE(QFile::exists(other + QStringLiteral("/boda.QxP")));
}

TEST_F(DroppedFiles, AProjectDroppedWithAnotherFileIsCopiedNotOpened)
{
    TForm1& w = openShoot({"a.jpg"});
    const QString project = outside + QStringLiteral("/boda.qxp");
    ASSERT_TRUE(w.catalogue().copyTo(project));
    const QString photo = outsidePhoto(QStringLiteral("c.jpg"));

    drop({project, photo});
    EXPECT_TRUE(TForm1TestAccess::Path_Proyecto(w).isEmpty());
    EXPECT_EQ(bytes(path(QStringLiteral("boda.qxp"))), bytes(project));
    EXPECT_EQ(bytes(path(QStringLiteral("c.jpg"))), bytes(photo));
    EXPECT_TRUE(memoLines().contains(QStringLiteral("MuLTIPLES:") + path(QStringLiteral("boda.qxp"))));
    EXPECT_TRUE(memoLines().contains(QStringLiteral("MuLTIPLES:") + path(QStringLiteral("c.jpg"))));
}

TEST_F(DroppedFiles, OneFolderBecomesTheFolderOnScreen)
{
    TForm1& w = openShoot({"a.jpg"});
    const QString other = folder(QStringLiteral("otra sesión"));
    makePhotos(other, 3);

    drop({other});
    finishIndexing();
    EXPECT_EQ(w.Directory(), other);
    EXPECT_EQ(w.gridImageCount(), 3);
    EXPECT_TRUE(messages(QStringLiteral("Error")).isEmpty());
}

TEST_F(DroppedFiles, OneGpxTrackGoesToTheGpxWindowAndTheFolderStays)
{
    TForm1& w = openShoot({"a.jpg"});
    QStringList opened;
    w.Comandos.addWithFile(QStringLiteral("gpx.open"), [&](const QString& p) { opened << p; });
    const QString track = outside + QStringLiteral("/ruta.GPX");
    QFile f(track);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<gpx version=\"1.1\"></gpx>");
    f.close();

    drop({track});
    EXPECT_EQ(opened, QStringList{track});
    EXPECT_EQ(w.Directory(), dir);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("ruta.GPX"))));
}

TEST_F(DroppedFiles, SeveralPhotosAreCopiedAndOneAlreadyThereIsSkippedWithAMessage)
{
    TForm1& w = openShoot({"b.jpg"});
    const QByteArray before = bytes(path(QStringLiteral("b.jpg")));
    const QStringList dropped = {outsidePhoto(QStringLiteral("a.jpg"), 10), outsidePhoto(QStringLiteral("b.jpg"), 20),
                                 outsidePhoto(QStringLiteral("c.jpg"), 30)};

    drop(dropped);
    EXPECT_EQ(bytes(path(QStringLiteral("a.jpg"))), bytes(dropped[0]));
    EXPECT_EQ(bytes(path(QStringLiteral("b.jpg"))), before); // never replaced
    EXPECT_EQ(bytes(path(QStringLiteral("c.jpg"))), bytes(dropped[2]));
    EXPECT_EQ(messages(QStringLiteral("Info")),
              QStringList{TForm1TestAccess::Texto(w, 0, QStringLiteral("MsgBox40")).arg(QStringLiteral("b.jpg"))});
    EXPECT_TRUE(messages(QStringLiteral("Info")).value(0).contains(QStringLiteral("\"b.jpg\"")));
    EXPECT_TRUE(messages(QStringLiteral("Error")).isEmpty());

    // The folder watching adds the copies as new photos without marks.
    ASSERT_TRUE(waitUntil([&] { return colorOf(QStringLiteral("a.jpg")) == QLatin1String("NEGRO")
                                       && colorOf(QStringLiteral("c.jpg")) == QLatin1String("NEGRO"); }));
    EXPECT_EQ(starsOf(QStringLiteral("c.jpg")), QStringLiteral("0"));
    ASSERT_TRUE(waitUntil([&] { return w.gridImageCount() == 3; }));
    // No temporary name is left behind.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST_F(DroppedFiles, EverySkippedFileIsNamedInItsOwnMessage)
{
    openShoot({"b.jpg", "Día 2 (copia).JPG"});
    drop({outsidePhoto(QStringLiteral("a.jpg")), outsidePhoto(QStringLiteral("b.jpg")),
          outsidePhoto(QStringLiteral("Día 2 (copia).JPG"))});
    const QStringList shown = messages(QStringLiteral("Info"));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("\"b.jpg\""))) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].contains(QStringLiteral("\"Día 2 (copia).JPG\""))) << shown[1].toStdString();
    EXPECT_FALSE(shown.join(QLatin1Char('\n')).contains(QStringLiteral("a.jpg")));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("a.jpg"))));
}

TEST_F(DroppedFiles, AFolderAmongSeveralItemsEndsTheDropWithTheErrorMessage)
{
    TForm1& w = openShoot({"x.jpg"});
    const QString a = outsidePhoto(QStringLiteral("a.jpg"));
    const QString subfolder = folder(QStringLiteral("card/DCIM"));
    const QString c = outsidePhoto(QStringLiteral("c.jpg"));

    drop({a, subfolder, c});
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("a.jpg")))); // copied before the failure: kept
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("DCIM"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("c.jpg"))));
    EXPECT_EQ(messages(QStringLiteral("Error")),
              QStringList{TForm1TestAccess::Texto(w, 0, QStringLiteral("MsgBox41"))});
    EXPECT_EQ(w.Directory(), dir);
}

TEST_F(DroppedFiles, AFifoIsNeverOpenedForCopyingAndEndsTheDrop)
{
    TForm1& w = openShoot({"x.jpg"});
    const QString fifo = outside + QStringLiteral("/pipe.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString c = outsidePhoto(QStringLiteral("c.jpg"));

    drop({fifo, c}); // a copy that opened the FIFO would wait here for a writer forever
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("pipe.jpg"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("c.jpg"))));
    EXPECT_EQ(messages(QStringLiteral("Error")),
              QStringList{TForm1TestAccess::Texto(w, 0, QStringLiteral("MsgBox41"))});

    ScriptedDialogs::instance().clear();
    drop({fifo}); // alone, it is neither a file to open nor a folder
    EXPECT_EQ(messages(QStringLiteral("Error")),
              QStringList{TForm1TestAccess::Texto(w, 0, QStringLiteral("MsgBox41"))});
    EXPECT_EQ(w.Directory(), dir);
}

TEST_F(DroppedFiles, ADanglingLinkIsNotCopied)
{
    TForm1& w = openShoot({"x.jpg"});
    const QString link = outside + QStringLiteral("/gone.jpg");
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/nowhere.jpg"), link));

    drop({link});
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("gone.jpg"))));
    EXPECT_EQ(messages(QStringLiteral("Error")),
              QStringList{TForm1TestAccess::Texto(w, 0, QStringLiteral("MsgBox41"))});
}

TEST_F(DroppedFiles, RemoteAddressesAreNeitherTakenNorCopied)
{
    TForm1& w = openShoot({"x.jpg"});
    QMimeData mime;
    mime.setUrls({QUrl(QStringLiteral("https://example.org/photo.jpg"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &enter);
    EXPECT_FALSE(enter.isAccepted());

    // A mixed list is refused whole.
    mime.setUrls({QUrl::fromLocalFile(outsidePhoto(QStringLiteral("a.jpg"))), QUrl(QStringLiteral("https://example.org/b.jpg"))});
    QDragEnterEvent mixed(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &mixed);
    EXPECT_FALSE(mixed.isAccepted());

    TForm1TestAccess::WMDropFiles(w, {QUrl(QStringLiteral("https://example.org/photo.jpg"))});
    EXPECT_FALSE(TForm1TestAccess::Soltados(w)->ocupada());
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());
}

TEST_F(DroppedFiles, LocalFilesFromAFileManagerAreTaken)
{
    TForm1& w = openShoot({"x.jpg"});
    QMimeData mime;
    mime.setUrls(urls({outsidePhoto(QStringLiteral("a.jpg"))}));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Over the grid, which takes only its own reordering drags, the window takes them.
    QDragEnterEvent overGrid(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid()->viewport(), &overGrid);
    EXPECT_TRUE(overGrid.isAccepted());
    // Over the favourites, which take only their own entries, too.
    QDragEnterEvent overFavourites(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(TForm1TestAccess::ui(w)->ListBox2->viewport(), &overFavourites);
    EXPECT_TRUE(overFavourites.isAccepted());

    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &dropped);
    EXPECT_TRUE(dropped.isAccepted());
    ASSERT_TRUE(waitUntil(
        [&] { return QFile::exists(path(QStringLiteral("a.jpg"))) && !TForm1TestAccess::Soltados(w)->ocupada(); }));
}

TEST_F(DroppedFiles, WithNoFolderOnScreenNothingIsCopied)
{
    TForm1& w = makeWindow();
    ASSERT_TRUE(w.Directory().isEmpty());
    const QString a = outsidePhoto(QStringLiteral("a.jpg"));
    const QStringList before = QDir::current().entryList(QDir::Files);

    drop({a});
    EXPECT_EQ(messages(QStringLiteral("Info")),
              QStringList{TForm1TestAccess::Texto(w, 1, QStringLiteral("MsgBoxSoltarSinCarpeta"))});
    EXPECT_EQ(QDir::current().entryList(QDir::Files), before);
}

TEST_F(DroppedFiles, PathsLongerThanOldLimitsAreCopied)
{
    openShoot({"x.jpg"});
    QString deep = outside;
    for (int i = 0; i < 4; ++i)
        deep += QLatin1Char('/') + QString(60, QChar(u'd' + i));
    QDir().mkpath(deep);
    const QString name = QString(200, QLatin1Char('n')) + QStringLiteral(".jpg");
    const QString source = deep + QLatin1Char('/') + name;
    writeFile(source, 10);
    ASSERT_GT(source.size(), 260);

    drop({source});
    EXPECT_EQ(bytes(path(name)), bytes(source));
}

TEST_F(DroppedFiles, ASecondDropWaitsForTheFirstAndTheOrderIsKept)
{
    TForm1& w = openShoot({"x.jpg"});
    const QString a = outsidePhoto(QStringLiteral("a.jpg"), 3 << 20);
    const QString b = outsidePhoto(QStringLiteral("b.jpg"));
    TForm1TestAccess::WMDropFiles(w, urls({a}));
    TForm1TestAccess::WMDropFiles(w, urls({b}));
    ASSERT_TRUE(waitUntil([&] { return !TForm1TestAccess::Soltados(w)->ocupada(); }, 20000));
    EXPECT_EQ(bytes(path(QStringLiteral("a.jpg"))), bytes(a));
    EXPECT_EQ(bytes(path(QStringLiteral("b.jpg"))), bytes(b));
}

} // namespace
