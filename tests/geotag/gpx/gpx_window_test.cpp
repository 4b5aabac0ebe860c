// The GPX window: loading a track (tabs, counts, root attributes, the map's
// centre, points left out), a failed reload, the photo list, the start
// button, a whole analysis and its states, cancel, a folder change under
// way, the map click, the room the map takes, closing, and its commands.
#include "geotag/gpx/GpxTime.h"
#include "platform/thumbgrid/thumbnail_grid.h"
#include "services/CommandRegistry.h"
#include "services/SettingsStore.h"
#include "tests/geotag/gpx_window_fixture.h"
#include "tests/support/odd_files.h"
#include "tests/support/qt_printers.h"
#include "tests/support/tree_clicks.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>

#include <array>
#include <functional>

using namespace geotag_testing;
using testing_support::ScriptedDialogs;
using testing_support::waitUntil;

namespace {

const QList<QList<Pt>> kTwoTracks = {
    {{"40.1", "-3.1", "650.5", "2018-03-14T09:00:00Z"},
     {"40.2", "-3.2", "651", "2018-03-14T09:00:30Z"},
     {"40.3", "-3.3", "", "2018-03-14T09:01:00Z"}},
    {{"41.1", "-4.1", "700", "2018-03-14T10:00:00Z"}, {"41.2", "-4.2", "701.9", "2018-03-14T10:00:20Z"}},
};

class GpxWindow : public GpxWindowTest {
protected:
    // An analysis of one photo against a track long enough to be still under
    // way when the test acts.
    void startALongAnalysis()
    {
        QList<Pt> many;
        for (int i = 0; i < 60000; ++i)
            many.append({QStringLiteral("40.5"), QStringLiteral("-3.5"), QStringLiteral("600"),
                         QStringLiteral("2018-03-14T10:00:00Z")});
        ASSERT_TRUE(makeShot(photos + QStringLiteral("/a.jpg"), QStringLiteral("2018:03:14 10:00:00")));
        open(gpx11({many}));
        window->Button1Click();
        ASSERT_TRUE(window->Analizando());
    }
};

TEST_F(GpxWindow, LoadsEveryTrackInOrderAndCentresOnTheLastPoint)
{
    open(gpx11(kTwoTracks));
    EXPECT_EQ(ui().PageControl1->tabText(0), QStringLiteral("WayPoints ( 5 )"));
    EXPECT_EQ(ui().PageControl1->tabText(1), QStringLiteral("Tracks ( 2 )"));
    EXPECT_EQ(ui().Label6->text(), QStringLiteral("5"));
    EXPECT_EQ(window->n_waypoints, 5);
    EXPECT_EQ(ui().DBGrid2->model()->rowCount(), 5);
    EXPECT_EQ(ui().DBGrid2->model()->index(3, 0).data().toString(), QStringLiteral("41.1"));
    EXPECT_EQ(ui().DBGrid3->model()->rowCount(), 2);
    EXPECT_EQ(ui().Label9->text(), QStringLiteral("41.2"));
    EXPECT_EQ(ui().Label11->text(), QStringLiteral("-4.2"));
    // Only the root's version and creator: the other three stay empty.
    EXPECT_EQ(ui().Edit1->text(), QStringLiteral("1.1"));
    EXPECT_EQ(ui().Edit2->text(), QStringLiteral("Test"));
    EXPECT_EQ(ui().Edit4->text(), QStringLiteral("http://www.topografix.com/GPX/1/1"));
    EXPECT_TRUE(ui().Edit3->text().isEmpty());
    EXPECT_TRUE(ui().Edit5->text().isEmpty());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("GPX (GPS Exchange Format) - ") + track);
    EXPECT_EQ(ui().ComboBox1->currentIndex(), 2); // "+1 Hora"
    EXPECT_EQ(ui().ComboBox2->currentIndex(), 0); // "5 segundos"
    EXPECT_FALSE(ui().PageControl1->isTabVisible(3));
}

TEST_F(GpxWindow, AnEmptyTrackLeavesNothingToAnalyse)
{
    ASSERT_TRUE(makeShot(photos + QStringLiteral("/a.jpg"), QStringLiteral("2018:03:14 10:00:00")));
    open(gpx11({{}}));
    EXPECT_EQ(ui().PageControl1->tabText(0), QStringLiteral("WayPoints ( 0 )"));
    EXPECT_EQ(ui().Label6->text(), QStringLiteral("0"));
    EXPECT_FALSE(ui().Button1->isEnabled());
    EXPECT_TRUE(ui().Label9->text().isEmpty());
    window->Button1Click();
    EXPECT_EQ(ScriptedDialogs::instance().texts(),
              QStringList{QStringLiteral("Es necesario que el GPX tenga waypoints y elegir las imágenes para analizar")});
}

TEST_F(GpxWindow, AFileThatIsNoGpxIsReportedAndCountsStayZero)
{
    open("this is not XML at all");
    ASSERT_EQ(ScriptedDialogs::instance().texts().size(), 1);
    EXPECT_TRUE(ScriptedDialogs::instance().texts()[0].startsWith(Texto(27, "MsgBoxGPXIlegible")));
    EXPECT_EQ(ui().Label6->text(), QStringLiteral("0"));
    EXPECT_FALSE(ui().Button1->isEnabled());
}

// The message says why in the user's language, whatever the track is: not
// XML, a link to a pipe, a file of many gigabytes.
TEST_F(GpxWindow, AnUnreadableTrackIsExplainedInTheUsersLanguage)
{
    struct Case {
        const char* what;
        std::function<bool(const QString&)> make;
        QString cause;
    };
    const Case cases[] = {
        {"not XML", [](const QString& p) { return writeFile(p, "<gpx>\n<trk>\n<trkseg><trkpt lat="); },
         Texto(27, "Causa_GPXXml").arg(3)},
        {"link to a pipe", [](const QString& p) { return testing_support::makeOddFile(p, testing_support::OddFile::LinkToPipe); },
         Texto(27, "Causa_GPXNoEsFichero")},
        {"huge", [](const QString& p) { return testing_support::makeOddFile(p, testing_support::OddFile::HugeSparse); },
         Texto(27, "Causa_GPXEnorme")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir own;
        const QString path = own.filePath(QStringLiteral("track.gpx"));
        ASSERT_TRUE(c.make(path));
        ScriptedDialogs::instance().pushText(path);
        window->AbrirficheroGPX1->trigger();
        ASSERT_TRUE(settled());
        ASSERT_FALSE(ScriptedDialogs::instance().texts().isEmpty());
        EXPECT_EQ(ScriptedDialogs::instance().texts().last(), Texto(27, "MsgBoxGPXIlegible") + QStringLiteral("\n\n") + c.cause);
    }
}

TEST_F(GpxWindow, PointsWithoutAPositionAreLeftOutAndSaidSo)
{
    open(gpx11({{{"40.1", "-3.1", "", "2018-03-14T09:00:00Z"},
                 {"NaN", "-3.2", "", "2018-03-14T09:00:10Z"},
                 {"40,3", "-3,3", "", "2018-03-14T09:00:20Z"},
                 {"40.4", "-3.4", "", "2018-03-14T09:00:30Z"}}}));
    EXPECT_EQ(ui().Label6->text(), QStringLiteral("2"));
    EXPECT_EQ(ui().PageControl1->tabText(0), QStringLiteral("WayPoints ( 2 )"));
    EXPECT_EQ(ui().Label9->text(), QStringLiteral("40.4"));
    EXPECT_EQ(ScriptedDialogs::instance().texts(),
              QStringList{Texto(27, "MsgBoxPuntosRechazados").arg(QStringLiteral("2"), QStringLiteral("NaN -3.2"))});
}

TEST_F(GpxWindow, AFailedReloadLeavesNothingOfThePreviousTrack)
{
    ASSERT_TRUE(makeShot(photos + QStringLiteral("/a.jpg"), QStringLiteral("2018:03:14 10:00:00")));
    open(gpx11(kTwoTracks));
    ui().ComboBox1->setCurrentIndex(1);
    ASSERT_TRUE(analyse());
    ASSERT_TRUE(ui().Button3->isEnabled());
    ASSERT_EQ(ui().Label6->text(), QStringLiteral("5"));

    // The point list's "Abrir fichero GPX" on a file that is no GPX.
    const QString broken = dir.filePath(QStringLiteral("broken.gpx"));
    ASSERT_TRUE(writeFile(broken, "<gpx><trk><trkseg><trkpt lat="));
    ScriptedDialogs::instance().pushText(broken);
    window->AbrirficheroGPX1->trigger();
    ASSERT_TRUE(settled());
    ASSERT_EQ(ScriptedDialogs::instance().shown().back().kind, testing_support::Shown::MessageBox);
    EXPECT_TRUE(ScriptedDialogs::instance().texts().last().startsWith(Texto(27, "MsgBoxGPXIlegible")));
    EXPECT_EQ(ui().Label6->text(), QStringLiteral("0"));
    EXPECT_EQ(window->n_waypoints, 0);
    EXPECT_EQ(ui().PageControl1->tabText(0), QStringLiteral("WayPoints"));
    EXPECT_EQ(ui().PageControl1->tabText(1), QStringLiteral("Tracks"));
    EXPECT_TRUE(ui().Edit1->text().isEmpty());
    EXPECT_EQ(ui().DBGrid2->model()->rowCount(), 0);
    EXPECT_FALSE(ui().Button3->isEnabled());
    EXPECT_FALSE(ui().Button1->isEnabled());
    EXPECT_TRUE(window->Resultados().isEmpty());
    EXPECT_EQ(ui().ImageEnFolderMView1->imageCount(), 0);
    // The photo list is the folder's, not the track's: it stays.
    EXPECT_EQ(ui().Label7->text(), QStringLiteral("1"));
}

TEST_F(GpxWindow, TheMapTakesTheRoomOfALargerWindow)
{
    open(gpx11(kTwoTracks));
    const auto sizes = [&] {
        return std::array<int, 4>{ui().WebBrowser1->width(), ui().WebBrowser1->height(), ui().TrackBar2->height(),
                                  ui().Panel8->height()};
    };
    window->resize(1000, 700);
    ASSERT_TRUE(waitUntil([&] { return window->size() == QSize(1000, 700); }));
    QCoreApplication::processEvents();
    const auto small = sizes();
    window->resize(1600, 1100);
    ASSERT_TRUE(waitUntil([&] { return window->size() == QSize(1600, 1100); }));
    QCoreApplication::processEvents();
    const auto large = sizes();
    // Nearly all of the 400 more pixels go to the map, and the zoom bar runs along it.
    EXPECT_GT(large[0], small[0]);
    EXPECT_GE(large[1] - small[1], 380);
    EXPECT_GE(large[2] - small[2], 380);
    EXPECT_GE(large[2], large[1] - 40);
    // The centre and the map types keep their height.
    EXPECT_EQ(large[3], small[3]);
}

TEST_F(GpxWindow, PhotoListAndStartButton)
{
    ASSERT_TRUE(makeShot(photos + QStringLiteral("/a.jpg"), QStringLiteral("2018:03:14 10:00:00")));
    ASSERT_TRUE(makeShot(photos + QStringLiteral("/B.JPG"), QStringLiteral("2018:03:15 00:00:00")));
    ASSERT_TRUE(makePlainJpeg(photos + QStringLiteral("/c.jpeg")));
    open(gpx11(kTwoTracks));
    ASSERT_EQ(ui().ListView1->topLevelItemCount(), 3);
    EXPECT_EQ(ui().ListView1->topLevelItem(0)->text(1), QStringLiteral("14/03/2018 10:00:00"));
    EXPECT_EQ(ui().ListView1->topLevelItem(1)->text(0), QStringLiteral("B.JPG"));
    EXPECT_EQ(ui().ListView1->topLevelItem(1)->text(1), QStringLiteral("15/03/2018 00:00:00"));
    EXPECT_EQ(ui().ListView1->topLevelItem(2)->text(1), QStringLiteral("00/00/0000 00:00:00"));
    EXPECT_EQ(ui().Label7->text(), QStringLiteral("3"));
    EXPECT_EQ(ui().Button1->text(), Texto(27, "Button1_parte1") + QStringLiteral(" 3 ") + Texto(27, "Button1_parte2")
                                        + QStringLiteral(" 5 WayPoints"));
    EXPECT_TRUE(ui().Button1->isEnabled());
}

TEST_F(GpxWindow, AnAnalysisShowsEachMatchWithItsStateAndPosition)
{
    ASSERT_TRUE(makeShot(photos + QStringLiteral("/a.jpg"), QStringLiteral("2018:03:14 10:00:00"))); // exact
    ASSERT_TRUE(makeShot(photos + QStringLiteral("/b.jpg"), QStringLiteral("2018:03:14 10:00:17"))); // 3 s off
    ASSERT_TRUE(makeShot(photos + QStringLiteral("/c.jpg"), QStringLiteral("2018:03:14 12:00:00"))); // none
    ASSERT_TRUE(makePlainJpeg(photos + QStringLiteral("/d.jpg")));                                   // no time
    open(gpx11(kTwoTracks));
    ui().ComboBox1->setCurrentIndex(1); // "Original"
    ASSERT_TRUE(analyse());

    const auto& results = window->Resultados();
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].path, photos + QStringLiteral("/a.jpg"));
    EXPECT_EQ(results[0].estado, gpx::MatchState::Exacta);
    EXPECT_EQ(results[0].textoInferior(), QStringLiteral("41.1 -4.1"));
    EXPECT_EQ(results[1].estado, gpx::MatchState::Aproximada);
    EXPECT_EQ(results[1].textoInferior(), QStringLiteral("41.2 -4.2"));
    EXPECT_EQ(ui().ImageEnFolderMView1->imageCount(), 2);
    EXPECT_EQ(ui().ImageEnFolderMView1->fileName(1), photos + QStringLiteral("/b.jpg"));
    // Under each thumbnail its position and which photo it is.
    EXPECT_EQ(ui().ImageEnFolderMView1->captionText(0), QStringLiteral("41.1 -4.1"));
    EXPECT_EQ(ui().ImageEnFolderMView1->infoText(0), QStringLiteral("a.jpg"));
    EXPECT_EQ(ui().ImageEnFolderMView1->infoText(1), QStringLiteral("b.jpg"));
    EXPECT_EQ(window->TextoEstado(results[0].estado), Texto(27, "Estado_EXACTA"));

    EXPECT_EQ(ui().Label10->text(), QLatin1Char(' ') + Texto(27, "Label10") + QStringLiteral(": 2"));
    EXPECT_TRUE(ui().PageControl1->isTabVisible(3));
    EXPECT_FALSE(ui().Chart1->isHidden());
    EXPECT_EQ(ui().Chart1->count(), 5);
    EXPECT_TRUE(ui().Button3->isEnabled());
    EXPECT_TRUE(ui().Button4->isHidden());
    EXPECT_FALSE(ui().Button1->isHidden());
    EXPECT_TRUE(host.logLines.contains(QStringLiteral("LATLON: 41.1 -4.1")));
    EXPECT_TRUE(host.logLines.contains(QStringLiteral("GPX - Escribiendo Bloque de Datos SqLite3 Final...")));
}

TEST_F(GpxWindow, PlusOneHourMatchesThePhotoAnHourLater)
{
    ASSERT_TRUE(makeShot(photos + QStringLiteral("/a.jpg"), QStringLiteral("2018:03:14 11:00:20")));
    open(gpx11(kTwoTracks));
    ASSERT_EQ(ui().ComboBox1->currentIndex(), 2);
    ASSERT_TRUE(analyse());
    ASSERT_EQ(window->Resultados().size(), 1);
    EXPECT_EQ(window->Resultados()[0].textoInferior(), QStringLiteral("41.2 -4.2"));
}

TEST_F(GpxWindow, CancelKeepsTheResultsAndSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(startALongAnalysis());
    window->Button4Click();
    EXPECT_FALSE(window->Analizando());
    EXPECT_EQ(ScriptedDialogs::instance().texts(), QStringList{Texto(27, "MsgBox1")});
    EXPECT_EQ(ui().Label10->text(), QLatin1Char(' ') + Texto(27, "Label10") + QStringLiteral(": 0"));
    EXPECT_FALSE(ui().Button3->isEnabled());
    EXPECT_FALSE(ui().Chart1->isHidden());
    EXPECT_FALSE(ui().Button1->isHidden());
}

TEST_F(GpxWindow, AFolderChangeDuringTheRunKeepsTheResultsOnTheirFiles)
{
    const QString other = dir.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other));
    ASSERT_TRUE(makeShot(photos + QStringLiteral("/a.jpg"), QStringLiteral("2018:03:14 10:00:00")));
    ASSERT_TRUE(makeShot(other + QStringLiteral("/a.jpg"), QStringLiteral("2018:03:14 10:00:20")));
    open(gpx11(kTwoTracks));
    ui().ComboBox1->setCurrentIndex(1);
    window->Button1Click();
    ASSERT_TRUE(window->SetDirectorio(other));
    ASSERT_TRUE(waitUntil([&] { return !window->Analizando() && !window->Escaneando(); }));
    ASSERT_EQ(window->Resultados().size(), 1);
    EXPECT_EQ(window->Resultados()[0].path, photos + QStringLiteral("/a.jpg"));
    EXPECT_EQ(window->Resultados()[0].textoInferior(), QStringLiteral("41.1 -4.1"));
    EXPECT_EQ(ui().Label7->text(), QStringLiteral("1"));
    EXPECT_EQ(window->Fotos().front().path, other + QStringLiteral("/a.jpg"));
}

TEST_F(GpxWindow, AMapClickMovesTheSelectedResult)
{
    ASSERT_TRUE(makeShot(photos + QStringLiteral("/a.jpg"), QStringLiteral("2018:03:14 10:00:00")));
    open(gpx11(kTwoTracks));
    ui().ComboBox1->setCurrentIndex(1);
    ASSERT_TRUE(analyse());
    ASSERT_EQ(window->Resultados().size(), 1);

    // With nothing selected only the centre labels follow the click.
    window->PosicionMapa(QStringLiteral("10.5"), QStringLiteral("20.5"));
    EXPECT_EQ(ui().Label9->text(), QStringLiteral("10.5"));
    EXPECT_EQ(window->Resultados()[0].estado, gpx::MatchState::Exacta);

    ui().ImageEnFolderMView1->setSelectedIndex(0);
    ASSERT_TRUE(waitUntil([&] { return ui().Label9->text() == QLatin1String("41.1"); }));
    window->PosicionMapa(QStringLiteral("40.41677543"), QStringLiteral("-3.703790212"));
    EXPECT_EQ(window->Resultados()[0].estado, gpx::MatchState::Modificada);
    EXPECT_EQ(window->Resultados()[0].textoInferior(), QStringLiteral("40.4167754 -3.7037902"));
    EXPECT_EQ(ui().Label9->text(), QStringLiteral("40.4167754"));
    EXPECT_EQ(ui().Label11->text(), QStringLiteral("-3.7037902"));
    // Empty inputs are no click.
    window->PosicionMapa(QString(), QStringLiteral("1"));
    EXPECT_EQ(ui().Label9->text(), QStringLiteral("40.4167754"));
}

TEST_F(GpxWindow, ThumbnailSizesFollowTheSizeBar)
{
    ui().TrackBar1->setValue(3);
    EXPECT_EQ(ui().ImageEnFolderMView1->thumbnailSize(), QSize(300, 300));
    ui().TrackBar1->setValue(1);
    EXPECT_EQ(ui().ImageEnFolderMView1->thumbnailSize(), QSize(130, 130));
}

TEST_F(GpxWindow, ClosingStopsAndEmptiesAndShowingStartsAgain)
{
    ASSERT_TRUE(makeShot(photos + QStringLiteral("/a.jpg"), QStringLiteral("2018:03:14 10:00:00")));
    open(gpx11(kTwoTracks));
    ui().ComboBox1->setCurrentIndex(0);
    ui().ComboBox2->setCurrentIndex(3);
    window->close();
    EXPECT_EQ(ui().Label6->text(), QStringLiteral("0"));
    EXPECT_EQ(ui().Label7->text(), QStringLiteral("0"));
    EXPECT_EQ(ui().PageControl1->tabText(0), QStringLiteral("WayPoints"));
    EXPECT_TRUE(ui().Edit1->text().isEmpty());
    EXPECT_TRUE(ui().Label12->text().isEmpty());
    EXPECT_FALSE(window->Escaneando());

    open(gpx11(kTwoTracks));
    EXPECT_EQ(ui().ComboBox1->currentIndex(), 2);
    EXPECT_EQ(ui().ComboBox2->currentIndex(), 0);
    EXPECT_EQ(ui().Label7->text(), QStringLiteral("1"));
    EXPECT_EQ(ui().Label6->text(), QStringLiteral("5"));
}

TEST_F(GpxWindow, CommandsOpenTheWindowOnAFile)
{
    ASSERT_TRUE(writeFile(track, gpx11(kTwoTracks)));
    ScriptedDialogs::instance().pushText(QString()); // the user cancels the dialog
    EXPECT_TRUE(host.commands().run(QStringLiteral("ImportarficheroGPX1")));
    EXPECT_FALSE(window->isVisible());

    ScriptedDialogs::instance().pushText(track);
    EXPECT_TRUE(host.commands().run(QStringLiteral("ImportarficheroGPX1")));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(ui().Label12->text(), track);
    ASSERT_TRUE(settled());
    EXPECT_EQ(ui().Label6->text(), QStringLiteral("5"));

    // A dropped file while the window is open: it starts again on that file.
    const QString second = dir.filePath(QStringLiteral("second.gpx"));
    ASSERT_TRUE(writeFile(second, gpx10({{{"1", "2", "", "2018-03-14T10:00:00Z"}}})));
    EXPECT_TRUE(host.commands().run(QStringLiteral("gpx.open"), second));
    ASSERT_TRUE(settled());
    EXPECT_EQ(ui().Label12->text(), second);
    EXPECT_EQ(ui().Label6->text(), QStringLiteral("1"));
}

} // namespace

namespace {

// On a small screen (1024 x 600) the whole window stays in reach through an
// analysis: it neither widens nor asks for more width than the screen has,
// so the time correction and the map types stay on the screen.
TEST_F(GpxWindow, AnAnalysisLeavesTheWindowAsWideAsItWas)
{
    // The screen less what a window manager takes around a window.
    const QSize room = QSize(1024, 600) - QSize(2, 25);
    ASSERT_TRUE(makeShot(photos + QStringLiteral("/a.jpg"), QStringLiteral("2018:03:14 10:00:00")));
    ASSERT_TRUE(makeShot(photos + QStringLiteral("/b.jpg"), QStringLiteral("2018:03:14 10:00:20")));
    open(gpx11(kTwoTracks));
    window->resize(room);
    ASSERT_TRUE(waitUntil([&] { return window->size() == room; }));
    ui().ComboBox1->setCurrentIndex(1);
    const int leastBefore = window->minimumSizeHint().width();
    int widest = 0;
    // Every size the window takes on the way, not only the last.
    struct Sizes : QObject {
        int* widest;
        explicit Sizes(int* w) : widest(w) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Resize)
                *widest = std::max(*widest, static_cast<QWidget*>(watched)->width());
            return false;
        }
    } sizes(&widest);
    window->installEventFilter(&sizes);
    ASSERT_TRUE(analyse());
    ASSERT_EQ(window->Resultados().size(), 2);
    QCoreApplication::processEvents();
    window->removeEventFilter(&sizes);
    EXPECT_LE(widest, room.width());
    EXPECT_EQ(window->size(), room);
    // What the analysis shows (the count of results above all, whose words
    // are longer in some languages) never asks for more width.
    EXPECT_EQ(window->minimumSizeHint().width(), leastBefore);
    ui().Label10->setText(QStringLiteral(" Fotografías a las que se ha encontrado una posición en el track: 2"));
    EXPECT_EQ(window->minimumSizeHint().width(), leastBefore);
    EXPECT_LE(window->minimumWidth(), room.width());
}

} // namespace

namespace {

// Non-modal beside the main window, yet tied to it as every tool window is:
// the window system keeps it above the main window when that is clicked.
TEST_F(GpxWindow, OpensTiedToTheMainWindow)
{
    open(gpx11(kTwoTracks));
    ASSERT_NE(window->windowHandle(), nullptr);
    ASSERT_NE(host.window.windowHandle(), nullptr);
    EXPECT_EQ(window->windowHandle()->transientParent(), host.window.windowHandle());
    // A plain top-level window would not be kept above the window it is tied to.
    EXPECT_EQ(window->windowType(), Qt::Dialog);
    EXPECT_FALSE(window->isModal());
}

// A folder clicked in the window's tree stays under the pointer.
TEST_F(GpxWindow, AFolderClickedInTheTreeStaysUnderThePointer)
{
    QStringList many;
    for (int i = 0; i < 40; ++i) {
        many << photos + QStringLiteral("/f%1").arg(i, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(QDir().mkpath(many.last()));
    }
    open(gpx11(kTwoTracks));
    window->resize(1000, 700);
    QTreeView* tree = ui().DirectoryListBox1;
    auto* model = static_cast<QFileSystemModel*>(tree->model());
    tree->expand(model->index(photos));
    const auto rowOf = [model](const QString& f) { return model->index(f); };
    const QString picked = testing_support::clickFolderLowInTree(tree, rowOf, many);
    ASSERT_FALSE(picked.isEmpty()) << "no folder in the lower part of the tree";
    ASSERT_EQ(window->Directorio(), picked);
    ASSERT_TRUE(settled());
    // Another program changes a folder above it (the tree reads it again).
    ASSERT_TRUE(testing_support::makeFolderAndWaitUntilRead(model, dir.filePath(QStringLiteral("made by another program"))));
    EXPECT_TRUE(testing_support::folderStillLowInTree(tree, rowOf, picked));
}

// The photo list's column titles follow the language, also while the window is open.
TEST_F(GpxWindow, ThePhotoListsColumnTitlesFollowTheLanguage)
{
    open(gpx11(kTwoTracks));
    const auto titles = [&] {
        return QStringList{ui().ListView1->headerItem()->text(0), ui().ListView1->headerItem()->text(1)};
    };
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Imagen"), QStringLiteral("Creación")}));

    ASSERT_TRUE(SettingsStore().setActiveLanguage(1)); // English
    SQLiteTraductor::SQLiteTraductor_Traduce_Todo();
    QCoreApplication::processEvents();
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Image"), QStringLiteral("Created")}));
    EXPECT_TRUE(ui().Button1->text().startsWith(QStringLiteral("Analyse "))) << ui().Button1->text().toStdString();
}

// The count an analysis left on screen follows a change of language too,
// instead of staying in the language it was made in.
TEST_F(GpxWindow, TheCountOfAnAnalysisFollowsTheLanguage)
{
    ASSERT_TRUE(makeShot(photos + QStringLiteral("/a.jpg"), QStringLiteral("2018:03:14 10:00:00")));
    open(gpx11(kTwoTracks));
    ui().ComboBox1->setCurrentIndex(1); // "Original"
    ASSERT_TRUE(analyse());
    ASSERT_EQ(ui().Label10->text(), QStringLiteral(" Imágenes geolocalizadas: 1"));

    ASSERT_TRUE(SettingsStore().setActiveLanguage(1)); // English
    SQLiteTraductor::SQLiteTraductor_Traduce_Todo();
    QCoreApplication::processEvents();
    EXPECT_EQ(ui().Label10->text(), QStringLiteral(" Geotagged photos: 1"));
}

// The step of a running analysis follows a change of language at once.
TEST_F(GpxWindow, TheStepOfARunningAnalysisFollowsTheLanguage)
{
    ASSERT_NO_FATAL_FAILURE(startALongAnalysis());
    ASSERT_EQ(ui().Label8->text(), QStringLiteral("Indexando los puntos del track ..."));

    ASSERT_TRUE(SettingsStore().setActiveLanguage(1)); // English
    SQLiteTraductor::SQLiteTraductor_Traduce_Todo();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange); // no step of the run meanwhile
    ASSERT_TRUE(window->Analizando());
    EXPECT_EQ(ui().Label8->text(), QStringLiteral("Indexing the track points ..."));
    window->Button4Click();
}

} // namespace
