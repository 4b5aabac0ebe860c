// The image editor: what it loads and when, the on-screen adjustments that
// never touch the photo or its file, black and white with undo, the crop
// tool's locked ratio, and a closed window that loads nothing.
#include "tests/support/fake_tool_host.h"
#include "tests/support/installed_config.h"
#include "tests/support/odd_files.h"
#include "tests/support/photo_factory.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/wait_until.h"
#include "tools/editor/EditorAdjustments.h"
#include "tools/editor/EditorView.h"
#include "tools/editor/Form8_Editor.h"
#include "tools/editor/NavigatorView.h"
#include "tools/editor/RulerBar.h"
#include "ui_Form8_Editor.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <gtest/gtest.h>

using testing_support::FakeToolHost;
using testing_support::ScriptedDialogs;
using testing_support::waitUntil;

namespace {

class Form8Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(testing_support::installFreshConfig().isEmpty());
        ASSERT_TRUE(dir.isValid());
        ScriptedDialogs::instance().clear();
        host = std::make_unique<FakeToolHost>();
    }

    QString photo(const QString& name, testing_support::PhotoRecipe recipe = {})
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(testing_support::makePhoto(path, recipe));
        host->photos << path;
        host->selected = int(host->photos.size()) - 1;
        return path;
    }

    // Shows the window and runs its delayed load at once.
    TForm8& openLoaded()
    {
        if (!window)
            window = std::make_unique<TForm8>(*host);
        window->show();
        EXPECT_TRUE(window->Timer1.isActive());
        window->Timer1Timer();
        EXPECT_TRUE(waitUntil([&] { return !window->Cargando() && !window->ui->ImageEnView1->isEmpty(); }));
        return *window;
    }

    EditorView& view() { return *window->ui->ImageEnView1; }

    QTemporaryDir dir;
    std::unique_ptr<FakeToolHost> host;
    std::unique_ptr<TForm8> window;
};

TEST_F(Form8Test, LoadsTheSelectedPhotoUprightAboutASecondAfterShowing)
{
    testing_support::PhotoRecipe recipe;
    recipe.size = QSize(160, 120);
    recipe.orientation = 6;
    photo(QStringLiteral("turned.jpg"), recipe);
    window = std::make_unique<TForm8>(*host);
    EXPECT_EQ(window->Timer1.interval(), 1000);
    window->show();
    EXPECT_TRUE(window->Timer1.isActive());
    ASSERT_TRUE(waitUntil([&] { return !view().isEmpty(); }, 5000));
    EXPECT_FALSE(window->Timer1.isActive());
    EXPECT_EQ(view().image().size(), QSize(120, 160));
    EXPECT_EQ(window->ui->Navigator->boundView(), &view());
    // Millimetres on the rulers, the free ratio on the crop tool.
    EXPECT_EQ(window->ui->RulerTop->units(), RulerBar::Units::Millimetres);
    EXPECT_EQ(view().lockedRatio(), -1);
}

TEST_F(Form8Test, StatusShowsTheFileThenTheZoomTruncated)
{
    photo(QStringLiteral("a.jpg"));
    window = std::make_unique<TForm8>(*host);
    window->show();
    window->Timer1Timer();
    EXPECT_EQ(window->ui->StatusBar1->currentMessage(), QStringLiteral("a.jpg - JPEG Bitmap"));
    ASSERT_TRUE(waitUntil([&] { return !view().isEmpty(); }));
    view().setZoom(0.339);
    EXPECT_EQ(window->ui->StatusBar1->currentMessage(), QStringLiteral("Zoom: 33%"));
}

TEST_F(Form8Test, ClosingStopsTheTimerAndNothingLoadsIntoTheClosedWindow)
{
    photo(QStringLiteral("a.jpg"));
    window = std::make_unique<TForm8>(*host);
    window->show();
    window->close();
    EXPECT_FALSE(window->Timer1.isActive());
    QElapsedTimer waited;
    waited.start();
    waitUntil([&] { return waited.elapsed() > 1300; });
    EXPECT_TRUE(view().isEmpty());

    // Closed while the photo is being read: it is not shown either.
    window->show();
    window->Timer1Timer();
    window->close();
    ASSERT_TRUE(waitUntil([&] { return !window->Cargando(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(view().isEmpty());
}

TEST_F(Form8Test, AdjustmentsChangeWhatIsShownNeverThePhotoOrItsFile)
{
    testing_support::PhotoRecipe recipe;
    recipe.size = QSize(120, 80);
    recipe.colour = QColor(100, 120, 140);
    recipe.capture = testing_support::CaptureRecipe{};
    const QString path = photo(QStringLiteral("a.jpg"), recipe);
    const QByteArray bytes = testing_support::readBytes(path);
    const QDateTime modified = QFileInfo(path).lastModified();
    TForm8& w = openLoaded();
    const QImage loaded = view().image();

    w.ui->TrackBar1->setValue(40);
    w.ui->TrackBar6->setValue(100);
    EXPECT_EQ(w.ui->TrackBar2->value(), 100);
    EXPECT_EQ(w.ui->TrackBar3->value(), 100);
    EXPECT_EQ(w.ui->TrackBar4->value(), 100);
    w.ui->TrackBar3->setValue(-30);
    EXPECT_EQ(w.Ajustes().contrast, 40);
    EXPECT_EQ(w.Ajustes().offset, (std::array<int, 3>{100, -30, 100}));
    EXPECT_EQ(view().image(), loaded); // display only

    // What is painted does change.
    view().resize(240, 160);
    const QImage painted = view().grab().toImage();
    const QRgb c = painted.pixel(painted.width() / 2, painted.height() / 2);
    // Contrast 40 steepens by 1.8 about the middle, then the offsets: 100 -> 178, 120 -> 84, 140 -> 249.
    EXPECT_NEAR(qRed(c), 178, 6);
    EXPECT_NEAR(qGreen(c), 84, 6);
    EXPECT_NEAR(qBlue(c), 249, 6);

    w.Button2Click(); // black and white
    const QImage grey = view().image();
    EXPECT_EQ(qRed(grey.pixel(5, 5)), qGreen(grey.pixel(5, 5)));
    EXPECT_EQ(w.PasosDeshacer(), 1);
    w.Button3Click(); // undo
    EXPECT_EQ(view().image(), loaded);
    w.Button3Click(); // nothing more to undo
    EXPECT_EQ(view().image(), loaded);
    w.Button4Click();
    view().setCropRect(QRectF(10, 10, 40, 30));
    emit view().cropRequested(QRect(10, 10, 40, 30));
    EXPECT_EQ(view().image().size(), QSize(40, 30));
    w.close();

    EXPECT_EQ(testing_support::readBytes(path), bytes);
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
    EXPECT_TRUE(view().isEmpty());
}

TEST_F(Form8Test, ReopeningShowsThePhotoWithoutEarlierEdits)
{
    photo(QStringLiteral("a.jpg"));
    TForm8& w = openLoaded();
    const QImage loaded = view().image();
    w.Button2Click();
    w.close();
    openLoaded();
    EXPECT_EQ(view().image(), loaded);
    EXPECT_EQ(w.PasosDeshacer(), 0);
}

TEST_F(Form8Test, RatioChosenAfterLoadingCountsFromTheNextShowing)
{
    photo(QStringLiteral("a.jpg"));
    TForm8& w = openLoaded();
    w.ui->RadioButton3->setChecked(true);
    EXPECT_EQ(view().lockedRatio(), -1);
    w.close();
    openLoaded();
    EXPECT_DOUBLE_EQ(view().lockedRatio(), 1.77);
    w.ui->RadioButton2->setChecked(true);
    w.close();
    openLoaded();
    EXPECT_DOUBLE_EQ(view().lockedRatio(), 4.0 / 3.0);
}

TEST_F(Form8Test, LockedRatioShapesTheCropFrame)
{
    testing_support::PhotoRecipe recipe;
    recipe.size = QSize(400, 300);
    photo(QStringLiteral("a.jpg"), recipe);
    TForm8& w = openLoaded();
    w.Button4Click();
    EXPECT_EQ(view().interaction(), EditorView::Interaction::Crop);
    view().setLockedRatio(16.0 / 9.0);
    view().resize(400, 300);
    view().fitToWindow();
    const QPointF from = view().imageToWidget(QPointF(20, 20));
    const QPointF to = view().imageToWidget(QPointF(180, 60));
    QMouseEvent press(QEvent::MouseButtonPress, from, view().mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&view(), &press);
    QMouseEvent move(QEvent::MouseMove, to, view().mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view(), &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, view().mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&view(), &release);
    const QRectF frame = view().cropRect();
    ASSERT_FALSE(frame.isEmpty());
    EXPECT_NEAR(frame.width() / frame.height(), 16.0 / 9.0, 0.02);
    EXPECT_NEAR(frame.width(), 160, 2);
}

TEST_F(Form8Test, UnknownFormatIsNotLoaded)
{
    const QString odd = dir.filePath(QStringLiteral("notes.xyz"));
    ASSERT_TRUE(testing_support::writeBytes(odd, "not a picture at all"));
    host->photos << odd;
    host->selected = 0;
    window = std::make_unique<TForm8>(*host);
    window->show();
    window->Timer1Timer();
    EXPECT_FALSE(window->Cargando());
    QCoreApplication::processEvents();
    EXPECT_TRUE(view().isEmpty());
}

TEST_F(Form8Test, CommandNeedsASelectedPhoto)
{
    window = std::make_unique<TForm8>(*host);
    ASSERT_TRUE(host->commands().contains(QStringLiteral("Editar2")));
    host->commands().run(QStringLiteral("Editar2"));
    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());
    photo(QStringLiteral("a.jpg"));
    ScriptedDialogs::instance().pushModal([](QDialog* d) {
        EXPECT_TRUE(d->windowState() & Qt::WindowMaximized);
        return 0;
    });
    host->commands().run(QStringLiteral("Editar2"));
    ASSERT_EQ(ScriptedDialogs::instance().shown().size(), 1u);
    EXPECT_EQ(ScriptedDialogs::instance().shown()[0].name, QStringLiteral("Form8"));
}

TEST(EditorAdjustments, ContrastAndOffsetsPerChannel)
{
    EXPECT_EQ(editor::adjustedLevel(128, 50, 0), 128);
    EXPECT_EQ(editor::adjustedLevel(200, 50, 0), 255);
    EXPECT_EQ(editor::adjustedLevel(200, -50, 0), 128); // flat grey
    EXPECT_EQ(editor::adjustedLevel(10, 0, -255), 0);
    EXPECT_EQ(editor::adjustedLevel(10, 0, 100), 110);
    QImage pixels(2, 1, QImage::Format_RGB32);
    pixels.setPixel(0, 0, qRgb(10, 20, 30));
    pixels.setPixel(1, 0, qRgb(250, 128, 0));
    editor::Adjustments a;
    a.offset = {5, -10, 20};
    editor::applyAdjustments(pixels, a);
    EXPECT_EQ(pixels.pixel(0, 0), qRgb(15, 10, 50));
    EXPECT_EQ(pixels.pixel(1, 0), qRgb(255, 118, 20));
}

TEST(EditorRuler, UnitsFollowThePhotoResolution)
{
    RulerBar ruler;
    ruler.setDotsPerInch(254);
    ruler.setUnits(RulerBar::Units::Millimetres);
    EXPECT_DOUBLE_EQ(ruler.pixelsPerUnit(), 10.0);
    ruler.setUnits(RulerBar::Units::Centimetres);
    EXPECT_DOUBLE_EQ(ruler.pixelsPerUnit(), 100.0);
    ruler.setUnits(RulerBar::Units::Inches);
    EXPECT_DOUBLE_EQ(ruler.pixelsPerUnit(), 254.0);
    ruler.setUnits(RulerBar::Units::Pixels);
    EXPECT_DOUBLE_EQ(ruler.pixelsPerUnit(), 1.0);
}

} // namespace

namespace {

// A file under a photo's name that is no readable photo (huge, a pipe, empty,
// damaged) loads nothing: the window answers, shows no picture, and nothing
// in the folder is written.
TEST_F(Form8Test, AnOddFileLoadsNothingAndTheWindowAnswers)
{
    testing_support::PhotoRecipe recipe;
    recipe.size = QSize(96, 64);
    const QByteArray good = testing_support::photoBytes(recipe);
    for (const testing_support::OddFileCase& c : testing_support::oddFileCases()) {
        if (testing_support::decodesDamaged(c.kind))
            continue; // pictures with a damaged part show what they hold
        for (const char* name : {"x.jpg", "x.psd", "x.nef", "x.tif"}) {
            SCOPED_TRACE(std::string(c.what) + " as " + name);
            QTemporaryDir folder;
            const QString path = folder.filePath(QLatin1String(name));
            if (c.kind == testing_support::OddFile::HugeFrame && QLatin1String(name) != QLatin1String("x.jpg"))
                continue;
            ASSERT_TRUE(makeOddFile(path, c.kind, good));
            const QStringList before = testing_support::folderEntries(folder.path());
            host->photos = {path};
            host->selected = 0;
            window = std::make_unique<TForm8>(*host);
            window->show();
            window->Timer1Timer();
            ASSERT_TRUE(waitUntil([&] { return !window->Cargando(); }));
            QCoreApplication::processEvents();
            EXPECT_TRUE(view().isEmpty());
            window->close();
            window.reset();
            EXPECT_EQ(testing_support::folderEntries(folder.path()), before);
        }
    }
}

} // namespace
