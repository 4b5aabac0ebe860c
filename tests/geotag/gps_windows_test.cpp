// The apply window and the delete window: every result written whatever its
// state, a photo in use passed over, the progress bar, the GPS marks of the
// result view; the delete command's question, one photo directly, several
// through the delete window (JPEG only, the selection as it was shown), and
// a failure that stops the deletion and leaves the window open.
#include "geotag/deletegps/Form35_BorrarGPS.h"
#include "platform/metadata/gps.h"
#include "platform/write_confinement.h"
#include "services/CommandRegistry.h"
#include "services/StorageTrouble.h"
#include "tests/platform/metadata_support.h"
#include "tests/geotag/gpx_window_fixture.h"
#include "tests/support/photo_factory.h"
#include "tests/support/qt_printers.h"
#include "ui_Form34_AplicarGPX.h"
#include "ui_Form35_BorrarGPS.h"

#include <QFile>
#include <QFileInfo>

using namespace geotag_testing;
using testing_support::ScriptedDialogs;
using testing_support::waitUntil;

namespace {

// The texts of the message boxes shown (not of the modal windows).
QStringList messages()
{
    QStringList out;
    for (const auto& shown : ScriptedDialogs::instance().shown())
        if (shown.kind == testing_support::Shown::MessageBox || shown.kind == testing_support::Shown::Message)
            out << shown.text;
    return out;
}

// Runs a modal window as the user would see it and lets it work until it
// closes itself (or `stop` holds); returns its result code.
std::function<int(QDialog*)> watch(std::function<bool()> stop = {}, bool* leftOpen = nullptr)
{
    return [stop, leftOpen](QDialog* dialog) {
        dialog->open();
        waitUntil([&] { return !dialog->isVisible() || (stop && stop()); });
        if (leftOpen)
            *leftOpen = dialog->isVisible();
        if (dialog->isVisible())
            dialog->reject();
        return dialog->result();
    };
}

class ApplyWindow : public GpxWindowTest {
protected:
    void SetUp() override
    {
        GpxWindowTest::SetUp();
        apply = std::make_unique<TForm34>(host);
        Form34 = apply.get();
    }
    void TearDown() override
    {
        Form34 = nullptr;
        GpxWindowTest::TearDown();
    }
    std::unique_ptr<TForm34> apply;
};

TEST_F(ApplyWindow, WritesEveryResultAndPassesOverAPhotoThatCannotBeWritten)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        ASSERT_TRUE(makeShot(photos + QLatin1Char('/') + QLatin1String(name), QStringLiteral("2018:03:14 10:00:00")));
    const QString locked = photos + QStringLiteral("/b.jpg");
    open(gpx11({{{"-33.8688", "151.2093", "", "2018-03-14T10:00:02Z"}}}));
    ui().ComboBox1->setCurrentIndex(1);
    ASSERT_TRUE(analyse());
    ASSERT_EQ(window->Resultados().size(), 3);
    // A result moved on the map is written as moved.
    ui().ImageEnFolderMView1->setSelectedIndex(2);
    window->PosicionMapa(QStringLiteral("40.41677543"), QStringLiteral("-3.703790212"));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner));
    const QByteArray lockedBefore = testing_support::readBytes(locked);

    int progressSeen = -1;
    ScriptedDialogs::instance().pushModal([&](QDialog* d) {
        const int code = watch()(d);
        progressSeen = apply->ui->ProgressBar1->maximum();
        return code;
    });
    window->Button3Click();
    EXPECT_EQ(progressSeen, 3);
    const auto a = meta::readGps(photos + QStringLiteral("/a.jpg"));
    ASSERT_TRUE(a);
    EXPECT_NEAR(a->latitude, -33.8688, 1e-7);
    EXPECT_NEAR(a->longitude, 151.2093, 1e-7);
    const auto c = meta::readGps(photos + QStringLiteral("/c.jpg"));
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->latitude, 40.4167754, 1e-7);
    EXPECT_NEAR(c->longitude, -3.7037902, 1e-7);
    // Read-only: skipped without a word, byte for byte as it was.
    EXPECT_EQ(testing_support::readBytes(locked), lockedBefore);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    EXPECT_EQ(host.changed, (QStringList{photos + QStringLiteral("/a.jpg"), photos + QStringLiteral("/c.jpg")}));
    EXPECT_EQ(apply->i_timer_aplicar_gpx(), 0);
    // ...but it is not counted as written.
    EXPECT_TRUE(host.logLines.contains(QStringLiteral("GPS escrito: 2, sin escribir: 1")));
    EXPECT_TRUE(host.logLines.contains(QStringLiteral("GPS sin escribir: ") + locked));
}

TEST_F(ApplyWindow, TheStopButtonKeepsWhatIsWritten)
{
    QList<gpx::GpsWrite> writes;
    for (int i = 0; i < 40; ++i) {
        const QString path = photos + QStringLiteral("/p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(makeShot(path, QStringLiteral("2018:03:14 10:00:00")));
        writes.append({path, QStringLiteral("1 2")});
    }
    int written = 0;
    ScriptedDialogs::instance().pushModal([&](QDialog* d) {
        d->open();
        waitUntil([&] { return written >= 1; });
        apply->ui->Button1->click();
        return d->result();
    });
    const gpx::GpsApplySummary summary = apply->Aplicar(writes, [&](int) { ++written; });
    EXPECT_FALSE(apply->isVisible());
    // The photos never reached are not written either.
    EXPECT_EQ(summary.written.size(), written);
    EXPECT_EQ(summary.written.size() + summary.notWritten.size(), writes.size());
    EXPECT_FALSE(apply->Timer1.isActive());
    EXPECT_GE(written, 1);
    int withGps = 0;
    for (const auto& w : writes)
        withGps += meta::hasGps(w.path) ? 1 : 0;
    EXPECT_EQ(withGps, written);
}

// A link in the photos' folder to a photo with a position in another folder:
// the apply run names it (after the Part's plain "ERROR"), leaves that photo
// byte for byte and writes the others, their references as EXIF defines them.
TEST_F(ApplyWindow, APhotoLinkedFromAnotherFolderIsNamedAndTheOthersWritten)
{
    QTemporaryDir elsewhere;
    const QString real = elsewhere.filePath(QStringLiteral("real.jpg"));
    ASSERT_TRUE(makeShot(real, QStringLiteral("2018:03:14 10:00:00")));
    const QByteArray realBefore = testing_support::readBytes(real);
    const QString a = photos + QStringLiteral("/a.jpg");
    const QString link = photos + QStringLiteral("/link.jpg");
    const QString c = photos + QStringLiteral("/c.jpg");
    ASSERT_TRUE(makeShot(a, QStringLiteral("2018:03:14 10:00:00")));
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(makeShot(c, QStringLiteral("2018:03:14 10:00:00")));
    ScriptedDialogs::instance().pushModal(watch());

    const gpx::GpsApplySummary summary = apply->Aplicar(
        {{a, QStringLiteral("-33.8688 151.2093")}, {link, QStringLiteral("1 2")}, {c, QStringLiteral("40.5 -3.5")}});

    EXPECT_EQ(testing_support::readBytes(real), realBefore);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(summary.written, (QStringList{a, c}));
    EXPECT_EQ(summary.notWritten, QStringList{link});
    EXPECT_EQ(messages(), (QStringList{storage_trouble::linkElsewhere(link), QStringLiteral("ERROR")}));
    using metadata_test::ExifStorage;
    EXPECT_EQ(metadata_test::exifStorage(a, QStringLiteral("Exif.GPSInfo.GPSLatitudeRef")),
              (ExifStorage{QStringLiteral("Ascii"), 2, QByteArray("S", 2)}));
    EXPECT_EQ(metadata_test::exifStorage(c, QStringLiteral("Exif.GPSInfo.GPSLongitudeRef")),
              (ExifStorage{QStringLiteral("Ascii"), 2, QByteArray("W", 2)}));
}

// The folder picked in the GPX window is the user's choice as much as the
// folder on screen: its photos take their positions while the main window
// shows another folder, and only while the window has that folder.
TEST_F(ApplyWindow, WritesIntoItsOwnFolderWhileTheMainWindowShowsAnother)
{
    const QString onScreen = dir.filePath(QStringLiteral("en pantalla"));
    ASSERT_TRUE(QDir().mkpath(onScreen));
    plat::InPlaceConfinement mainWindow;
    mainWindow.setFolder(onScreen);
    const QString a = photos + QStringLiteral("/a.jpg");
    ASSERT_TRUE(makeShot(a, QStringLiteral("2018:03:14 10:00:00")));
    open(gpx11({{{"-33.8688", "151.2093", "", "2018-03-14T10:00:02Z"}}}));
    ui().ComboBox1->setCurrentIndex(1);
    ASSERT_TRUE(analyse());
    ASSERT_EQ(window->Resultados().size(), 1);
    ScriptedDialogs::instance().pushModal(watch());

    window->Button3Click();

    const auto written = meta::readGps(a);
    ASSERT_TRUE(written);
    EXPECT_NEAR(written->latitude, -33.8688, 1e-7);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();

    // Closed, the window holds that folder no more.
    window->close();
    const QByteArray before = testing_support::readBytes(a);
    EXPECT_FALSE(meta::writeGps(a, {1.0, 2.0}).ok());
    EXPECT_EQ(testing_support::readBytes(a), before);
}

// A photo whose EXIF block has no room left for a position is named (then
// the plain "ERROR"), left byte for byte, and the next one is written.
TEST_F(ApplyWindow, APhotoWithoutRoomForThePositionIsNamedAndTheOthersWritten)
{
    const QString full = photos + QStringLiteral("/full.jpg");
    const QString other = photos + QStringLiteral("/other.jpg");
    testing_support::PhotoRecipe recipe;
    recipe.capture = testing_support::CaptureRecipe{};
    ASSERT_TRUE(testing_support::makePhotoWithFullExif(full, 60, recipe));
    ASSERT_TRUE(makeShot(other, QStringLiteral("2018:03:14 10:00:00")));
    const QByteArray fullBefore = testing_support::readBytes(full);
    ScriptedDialogs::instance().pushModal(watch());

    const gpx::GpsApplySummary summary =
        apply->Aplicar({{full, QStringLiteral("40.5 -3.5")}, {other, QStringLiteral("40.5 -3.5")}});

    EXPECT_EQ(testing_support::readBytes(full), fullBefore);
    EXPECT_EQ(summary.written, QStringList{other});
    EXPECT_EQ(summary.notWritten, QStringList{full});
    EXPECT_EQ(messages(), (QStringList{Texto(26, "MsgBoxSinSitioExif").arg(full), QStringLiteral("ERROR")}));
    EXPECT_TRUE(meta::hasGps(other));
}

class DeleteGps : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(testing_support::installFreshConfig().isEmpty());
        ScriptedDialogs::instance().clear();
        window = std::make_unique<TForm35>(host);
        Form35 = window.get();
    }
    void TearDown() override
    {
        Form35 = nullptr;
        EXPECT_TRUE(ScriptedDialogs::instance().scriptEmpty());
    }

    QString photoWithGps(const char* name)
    {
        testing_support::PhotoRecipe recipe;
        recipe.capture = testing_support::CaptureRecipe{};
        recipe.gps = meta::GpsPosition{40.4, -3.7};
        if (QString::fromLatin1(name).endsWith(QLatin1String(".png")))
            recipe.format = testing_support::PhotoRecipe::Format::Png;
        const QString path = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(testing_support::makePhoto(path, recipe));
        host.photos << path;
        return path;
    }

    QTemporaryDir dir;
    testing_support::FakeToolHost host;
    std::unique_ptr<TForm35> window;
};

TEST_F(DeleteGps, SeveralPhotosGoThroughTheWindowJpegOnly)
{
    const QString a = photoWithGps("a.jpg");
    const QString b = photoWithGps("b.png");
    const QString c = photoWithGps("c.JPEG");
    const QByteArray bBefore = testing_support::readBytes(b);
    host.selection = {0, 1, 2};
    host.selected = 0;
    ScriptedDialogs::instance().pushButton(QMessageBox::Yes);
    int progress = -1;
    ScriptedDialogs::instance().pushModal([&](QDialog* d) {
        // Changing the selection meanwhile changes nothing.
        host.selection = {1};
        const int code = watch()(d);
        progress = window->ui->ProgressBar1->value();
        return code;
    });
    EXPECT_TRUE(host.commands().run(QStringLiteral("BorrarinformacinGPS1")));
    EXPECT_EQ(messages(), QStringList{Texto(0, "QuestionBox4")});
    EXPECT_FALSE(meta::hasGps(a));
    EXPECT_FALSE(meta::hasGps(c));
    EXPECT_EQ(testing_support::readBytes(b), bBefore);
    EXPECT_EQ(progress, 3);
    EXPECT_EQ(host.changed, (QStringList{a, c}));
}

TEST_F(DeleteGps, AFailureStopsTheRunAndTheWindowStaysOpen)
{
    const QString first = photoWithGps("1.jpg");
    const QString second = photoWithGps("2.jpg");
    const QString third = photoWithGps("3.jpg");
    ASSERT_TRUE(QFile::setPermissions(second, QFileDevice::ReadOwner));
    bool leftOpen = false;
    ScriptedDialogs::instance().pushModal(watch([&] { return !window->Timer1.isActive(); }, &leftOpen));
    window->Borrar({first, second, third});
    EXPECT_TRUE(leftOpen);
    EXPECT_FALSE(meta::hasGps(first));
    EXPECT_TRUE(meta::hasGps(second));
    EXPECT_TRUE(meta::hasGps(third));
    EXPECT_EQ(messages(), (QStringList{Texto(26, "MsgBox1"), Texto(26, "MsgBox4")}));
    EXPECT_EQ(window->i_timer_borrar_gps(), 0);

    // Shown again, it starts with the first photo of its list.
    ASSERT_TRUE(QFile::setPermissions(second, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ScriptedDialogs::instance().pushModal(watch());
    window->Borrar({first, second, third});
    EXPECT_FALSE(meta::hasGps(second));
    EXPECT_FALSE(meta::hasGps(third));
}

// A link to a photo in another folder is left as it is and named, and the
// deletion goes on to the end (it is no failure that stops the run); the one
// photo command names it too.
TEST_F(DeleteGps, ALinkToAnotherFolderIsNamedAndTheDeletionGoesOn)
{
    QTemporaryDir elsewhere;
    testing_support::PhotoRecipe recipe;
    recipe.gps = meta::GpsPosition{40.4, -3.7};
    const QString real = elsewhere.filePath(QStringLiteral("real.jpg"));
    ASSERT_TRUE(testing_support::makePhoto(real, recipe));
    const QByteArray realBefore = testing_support::readBytes(real);
    const QString first = photoWithGps("1.jpg");
    const QString link = dir.filePath(QStringLiteral("link.jpg"));
    ASSERT_TRUE(QFile::link(real, link));
    const QString third = photoWithGps("3.jpg");
    const QString named = storage_trouble::linkElsewhere(link);
    bool leftOpen = true;
    ScriptedDialogs::instance().pushModal(watch({}, &leftOpen));

    window->Borrar({first, link, third});

    EXPECT_FALSE(leftOpen);
    EXPECT_FALSE(meta::hasGps(first));
    EXPECT_FALSE(meta::hasGps(third));
    EXPECT_EQ(testing_support::readBytes(real), realBefore);
    EXPECT_EQ(messages(), QStringList{named});
    EXPECT_EQ(host.changed, (QStringList{first, third}));

    ScriptedDialogs::instance().clear();
    host.photos = {link};
    host.selected = 0;
    ScriptedDialogs::instance().pushButton(QMessageBox::Yes);
    host.commands().run(QStringLiteral("BorrarinformacinGPS1"));
    EXPECT_EQ(testing_support::readBytes(real), realBefore);
    EXPECT_EQ(messages(), (QStringList{Texto(0, "QuestionBox4"), named, Texto(26, "MsgBox4")}));
}

TEST_F(DeleteGps, OnePhotoIsDoneDirectlyAfterTheQuestion)
{
    const QString only = photoWithGps("only.jpg");
    host.selected = 0;
    ScriptedDialogs::instance().pushButton(QMessageBox::No);
    host.commands().run(QStringLiteral("BorrarinformacinGPS1"));
    EXPECT_TRUE(meta::hasGps(only));

    ScriptedDialogs::instance().pushButton(QMessageBox::Yes);
    host.commands().run(QStringLiteral("BorrarinformacinGPS1"));
    EXPECT_FALSE(meta::hasGps(only));
    EXPECT_EQ(messages(), (QStringList{Texto(0, "QuestionBox4"), Texto(0, "QuestionBox4")}));
}

TEST_F(DeleteGps, OnePhotoThatCannotBeRewrittenIsReported)
{
    const QString only = photoWithGps("only.jpg");
    ASSERT_TRUE(QFile::setPermissions(only, QFileDevice::ReadOwner));
    host.selected = 0;
    ScriptedDialogs::instance().pushButton(QMessageBox::Yes);
    host.commands().run(QStringLiteral("BorrarinformacinGPS1"));
    EXPECT_TRUE(meta::hasGps(only));
    EXPECT_EQ(messages(), (QStringList{Texto(0, "QuestionBox4"), Texto(26, "MsgBox1"), Texto(26, "MsgBox4")}));
}

TEST_F(DeleteGps, NothingSelectedDoesNothing)
{
    photoWithGps("a.jpg");
    host.commands().run(QStringLiteral("BorrarinformacinGPS1"));
    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());
}

} // namespace
