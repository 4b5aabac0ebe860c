// Turning the selected photos: JPEG without re-encoding, TIFF through a fresh
// save, RAW, PSD and TIFFs a fresh save would lose part of refused with a
// message; the catalogue's size follows and the folder watching does not take
// the save for an outside change.
#include "platform/jpeg_codec.h"
#include "platform/metadata/capture.h"
#include "platform/metadata/exif_list.h"
#include "platform/metadata/gps.h"
#include "platform/metadata/iptc.h"
#include "platform/metadata/orientation.h"
#include "platform/thumbgrid/thumbnail_grid.h"
#include "services/StorageTrouble.h"
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"
#include "tests/support/odd_files.h"
#include "tests/support/photo_factory.h"
#include "tests/support/rewrite_moments.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <new>
#include <optional>
#include <stdexcept>

using namespace unit1_testing;
using testing_support::ScriptedDialogs;

namespace {

// A picture whose four quadrants differ, so that a turn is visible in its pixels.
QImage quadrants(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    const int w = size.width(), h = size.height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, x < w / 2 ? (y < h / 2 ? Qt::red : Qt::green) : (y < h / 2 ? Qt::blue : Qt::yellow));
    return image;
}

int largestDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            largest = std::max({largest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                std::abs(p.blue() - q.blue())});
        }
    return largest;
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QImage decoded(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

// Makes `target` with ImageMagick's convert (for TIFFs Qt cannot write);
// false when convert is missing or failed.
bool convertTo(const QString& target, const QStringList& arguments)
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty())
        return false;
    QProcess process;
    process.start(convert, arguments + QStringList{target});
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
           && QFileInfo::exists(target);
}

class Rotate : public MainWindowTest {
protected:
    void open()
    {
        TForm1& w = makeWindow();
        ASSERT_TRUE(w.SetDirectory(dir));
        finishIndexing();
        // Colour and stars, to see that a turn leaves them alone.
        ASSERT_TRUE(w.catalogExec(QStringLiteral("UPDATE IndiceFicheros SET Color='COLOR3', Puntos='2'")));
    }

    QString add(const QString& name, const QImage& image, const char* format)
    {
        const QString path = dir + QLatin1Char('/') + name;
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    QString addBytes(const QString& name, const QByteArray& data)
    {
        const QString path = dir + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }

    void select(const QStringList& paths)
    {
        auto* grid = TForm1TestAccess::ui(*window)->ImageEnFolderMView1;
        grid->deselectAll();
        for (const QString& p : paths)
            grid->selectImage(window->gridIndexOf(p));
    }

    QString catalogSize(const QString& path)
    {
        return TForm1TestAccess::catalogQuery(
            *window, QStringLiteral("SELECT Size FROM IndiceFicheros WHERE Path_Imagen=") + SqlText(path));
    }

    QString marks(const QString& path)
    {
        return TForm1TestAccess::catalogQuery(
            *window,
            QStringLiteral("SELECT Color || ':' || Puntos FROM IndiceFicheros WHERE Path_Imagen=") + SqlText(path));
    }

    // Runs the event loop until every turn asked for is done and told.
    void waitForTurns()
    {
        ASSERT_TRUE(testing_support::waitUntil([this] { return !TForm1TestAccess::Giros(*window)->ocupada(); }, 60000))
            << "the turns did not end";
    }

    // Lets the watcher deliver whatever it saw (a rename is paired within 200 ms).
    void settle()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 400)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    QString dir = folder(QStringLiteral("shoot"));
};

TEST_F(Rotate, JpegTurnsWithoutReencodingAndTheCatalogueSizeFollows)
{
    const QString jpg = add(QStringLiteral("a.jpg"), quadrants({64, 32}), "JPG");
    const QImage before = decoded(jpg);
    open();
    int outside = 0;
    QObject::connect(&TForm1TestAccess::carpeta(*window), &FolderService::batchApplied,
                     [&](const FolderBatch& batch) { outside += int(batch.events.size()); });
    select({jpg});

    TForm1TestAccess::RotaralaDerecha1Click(*window);
    waitForTurns();
    settle();

    const QImage after = decoded(jpg);
    ASSERT_EQ(after.size(), QSize(32, 64));
    // Turned the right way (colour upsampling may differ by a unit at edges).
    EXPECT_LE(largestDifference(after, before.transformed(QTransform().rotate(90))), 6);
    EXPECT_EQ(catalogSize(jpg), QString::number(QFileInfo(jpg).size()));
    EXPECT_EQ(marks(jpg), QStringLiteral("COLOR3:2"));
    EXPECT_EQ(outside, 0);
    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());

    // Lossless: turning back gives the very same picture, not a re-encoded copy.
    TForm1TestAccess::RotaralaIzquierda1Click(*window);
    waitForTurns();
    EXPECT_EQ(decoded(jpg), before);
}

TEST_F(Rotate, TiffIsTurnedThroughAFreshSave)
{
    const QString tif = add(QStringLiteral("b.tif"), quadrants({40, 20}), "TIFF");
    const QImage before = decoded(tif);
    open();
    select({tif});

    TForm1TestAccess::RotaralaIzquierda1Click(*window);
    waitForTurns();

    EXPECT_EQ(decoded(tif), before.transformed(QTransform().rotate(-90)));
    EXPECT_EQ(catalogSize(tif), QString::number(QFileInfo(tif).size()));
    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());
    // Nothing is left beside it.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 1);
}

TEST_F(Rotate, TiffKeepsItsMetadataMarkedUpright)
{
    const QString tif = dir + QStringLiteral("/m.tif");
    testing_support::PhotoRecipe recipe;
    recipe.format = testing_support::PhotoRecipe::Format::Tiff;
    recipe.pixels = quadrants({40, 20});
    recipe.orientation = 1;
    recipe.exif = {{QStringLiteral("Exif.Image.Artist"), QStringLiteral("Ana O'Neill")}};
    recipe.iptc = {{meta::iptc::Caption, {QStringLiteral("Boda en Toledo")}}};
    ASSERT_TRUE(testing_support::makePhoto(tif, recipe));
    const QImage before = decoded(tif);
    open();
    select({tif});

    TForm1TestAccess::RotaralaDerecha1Click(*window);
    waitForTurns();

    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());
    EXPECT_EQ(decoded(tif), before.transformed(QTransform().rotate(90)));
    const auto exif = meta::readExifList(tif);
    ASSERT_TRUE(exif.has_value());
    const auto artist = std::find_if(exif->begin(), exif->end(),
                                     [](const meta::ExifEntry& e) { return e.key == QLatin1String("Exif.Image.Artist"); });
    ASSERT_NE(artist, exif->end());
    EXPECT_EQ(artist->value, QStringLiteral("Ana O'Neill"));
    EXPECT_EQ(meta::readOrientation(tif), 1);
    EXPECT_EQ(meta::readIptcDataset(tif, meta::iptc::Caption), QStringList{QStringLiteral("Boda en Toledo")});
    const auto capture = meta::readCapture(tif);
    ASSERT_TRUE(capture.has_value());
    EXPECT_EQ(capture->imageSize, QSize(20, 40));
}

TEST_F(Rotate, RawAndPsdAreRefusedWithAMessageAndLeftAlone)
{
    const QString nef = addBytes(QStringLiteral("c.nef"), QByteArray(300, 'n'));
    const QString psd = addBytes(QStringLiteral("d.psd"), QByteArray("8BPS") + QByteArray(300, 'p'));
    const QString jpg = add(QStringLiteral("e.jpg"), quadrants({32, 32}), "JPG");
    const QByteArray nefBytes = bytesOf(nef), psdBytes = bytesOf(psd), jpgBytes = bytesOf(jpg);
    open();
    select({nef, psd, jpg});

    TForm1TestAccess::RotaralaDerecha1Click(*window);
    waitForTurns();

    EXPECT_EQ(bytesOf(nef), nefBytes);
    EXPECT_EQ(bytesOf(psd), psdBytes);
    EXPECT_NE(bytesOf(jpg), jpgBytes); // the others still turn
    const auto& shown = ScriptedDialogs::instance().shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("Orvinta"));
    EXPECT_TRUE(shown[0].text.startsWith(TForm1TestAccess::Texto(*window, 0, QStringLiteral("MsgBoxRotar1"))));
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("c.nef")));
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("d.psd")));
    EXPECT_FALSE(shown[0].text.contains(QStringLiteral("e.jpg")));
}

TEST_F(Rotate, TiffsAFreshSaveWouldLosePartOfAreRefusedAndLeftAlone)
{
    struct Case {
        const char* name;
        QStringList arguments;
    };
    const Case cases[] = {
        // Only the first page would come back.
        {"pages.tif", {QStringLiteral("-size"), QStringLiteral("40x20"), QStringLiteral("xc:red"), QStringLiteral("xc:blue")}},
        // Decoded to RGB: the inks would be gone.
        {"cmyk.tif",
         {QStringLiteral("-size"), QStringLiteral("40x20"), QStringLiteral("gradient:red-blue"), QStringLiteral("-colorspace"),
          QStringLiteral("CMYK"), QStringLiteral("-depth"), QStringLiteral("8")}},
    };
    QStringList made;
    for (const Case& c : cases)
        if (convertTo(dir + QLatin1Char('/') + QLatin1String(c.name), c.arguments))
            made.append(dir + QLatin1Char('/') + QLatin1String(c.name));
    if (made.size() != qsizetype(std::size(cases)))
        GTEST_SKIP() << "ImageMagick's convert is needed to make these TIFFs";
    ASSERT_EQ(QImageReader(made[0]).imageCount(), 2);
    const QString jpg = add(QStringLiteral("turns.jpg"), quadrants({32, 32}), "JPG");
    QList<QByteArray> before;
    for (const QString& path : std::as_const(made))
        before.append(bytesOf(path));
    open();
    select(made + QStringList{jpg});

    TForm1TestAccess::RotaralaDerecha1Click(*window);
    waitForTurns();

    for (int i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(made[i].toStdString());
        EXPECT_EQ(bytesOf(made[i]), before[i]);
    }
    EXPECT_EQ(decoded(jpg).size(), QSize(32, 32));
    const auto& shown = ScriptedDialogs::instance().shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("Orvinta"));
    EXPECT_TRUE(shown[0].text.startsWith(TForm1TestAccess::Texto(*window, 0, QStringLiteral("MsgBoxRotar1"))));
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("pages.tif")));
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("cmyk.tif")));
    EXPECT_FALSE(shown[0].text.contains(QStringLiteral("turns.jpg")));
}

TEST_F(Rotate, SixteenBitTiffKeepsItsDepth)
{
    // Values an 8-bit save could not hold.
    QImage deep(40, 20, QImage::Format_RGBX64);
    for (int y = 0; y < deep.height(); ++y)
        for (int x = 0; x < deep.width(); ++x)
            deep.setPixelColor(x, y, QColor::fromRgba64(quint16(x * 1601 + 3), quint16(y * 3203 + 5), 0x1234));
    const QString tif = dir + QStringLiteral("/deep.tif");
    ASSERT_TRUE(QImageWriter(tif, "tiff").write(deep));
    open();
    select({tif});

    TForm1TestAccess::RotaralaDerecha1Click(*window);
    waitForTurns();

    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());
    const QImage after = QImageReader(tif).read();
    EXPECT_EQ(after.format(), QImage::Format_RGBX64);
    EXPECT_EQ(after, deep.transformed(QTransform().rotate(90)));
}

TEST_F(Rotate, AFileThatCannotBeTurnedIsReportedAndKept)
{
    const QString fake = addBytes(QStringLiteral("f.jpg"), QByteArray("not a picture at all"));
    open();
    const QString sizeBefore = catalogSize(fake);
    select({fake});
    // The information panel says it cannot read the photo; the rotation's own message follows.
    ScriptedDialogs::instance().clear();

    TForm1TestAccess::RotaralaDerecha1Click(*window);
    waitForTurns();

    EXPECT_EQ(bytesOf(fake), QByteArray("not a picture at all"));
    EXPECT_EQ(catalogSize(fake), sizeBefore);
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 1);
    EXPECT_TRUE(ScriptedDialogs::instance().texts().last().contains(QStringLiteral("f.jpg")));
}

TEST_F(Rotate, AReadOnlyPhotoIsLeftAloneEvenForRoot)
{
    const QString locked = add(QStringLiteral("locked.jpg"), quadrants({32, 32}), "JPG");
    const QString tif = add(QStringLiteral("locked.tif"), quadrants({40, 20}), "TIFF");
    const QString free = add(QStringLiteral("free.jpg"), quadrants({64, 32}), "JPG");
    for (const QString& path : {locked, tif})
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QByteArray lockedBytes = bytesOf(locked), tifBytes = bytesOf(tif);
    open();
    select({locked, tif, free});

    TForm1TestAccess::RotaralaDerecha1Click(*window);
    waitForTurns();

    EXPECT_EQ(bytesOf(locked), lockedBytes);
    EXPECT_EQ(bytesOf(tif), tifBytes);
    EXPECT_EQ(decoded(free).size(), QSize(32, 64)); // the others still turn
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 1);
    const QString text = ScriptedDialogs::instance().texts().last();
    EXPECT_TRUE(text.startsWith(TForm1TestAccess::Texto(*window, 0, QStringLiteral("MsgBoxRotar2"))));
    EXPECT_TRUE(text.contains(QStringLiteral("locked.jpg")));
    EXPECT_TRUE(text.contains(QStringLiteral("locked.tif")));
    EXPECT_FALSE(text.contains(QStringLiteral("free.jpg")));
}

// A link in the folder on screen to a photo in another folder: the photo
// there is no part of this shoot and is never changed; the message names the link.
TEST_F(Rotate, APhotoBehindALinkToAnotherFolderIsLeftAloneAndNamed)
{
    const QString elsewhere = folder(QStringLiteral("elsewhere"));
    const QString realJpg = elsewhere + QStringLiteral("/real.jpg");
    const QString realTif = elsewhere + QStringLiteral("/real.tif");
    ASSERT_TRUE(quadrants({64, 32}).save(realJpg, "JPG"));
    ASSERT_TRUE(quadrants({40, 20}).save(realTif, "TIFF"));
    const QString linkJpg = dir + QStringLiteral("/link.jpg");
    const QString linkTif = dir + QStringLiteral("/link.tif");
    ASSERT_TRUE(QFile::link(realJpg, linkJpg));
    ASSERT_TRUE(QFile::link(realTif, linkTif));
    const QString free = add(QStringLiteral("free.jpg"), quadrants({64, 32}), "JPG");
    const QByteArray jpgBytes = bytesOf(realJpg), tifBytes = bytesOf(realTif);
    open();
    select({linkJpg, linkTif, free});

    TForm1TestAccess::RotaralaDerecha1Click(*window);
    waitForTurns();

    EXPECT_EQ(bytesOf(realJpg), jpgBytes);
    EXPECT_EQ(bytesOf(realTif), tifBytes);
    EXPECT_EQ(QFileInfo(linkJpg).symLinkTarget(), realJpg);
    EXPECT_EQ(QFileInfo(linkTif).symLinkTarget(), realTif);
    EXPECT_EQ(decoded(free).size(), QSize(32, 64)); // the others still turn
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 1);
    const QString text = ScriptedDialogs::instance().texts().last();
    EXPECT_TRUE(text.startsWith(TForm1TestAccess::Texto(*window, 0, QStringLiteral("MsgBoxRotar2"))));
    // Each link is told in the user's language, with where it points.
    EXPECT_TRUE(text.contains(storage_trouble::linkElsewhere(linkJpg))) << text.toStdString();
    EXPECT_TRUE(text.contains(storage_trouble::linkElsewhere(linkTif))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("free.jpg")));
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden), (QStringList{"real.jpg", "real.tif"}));
}

// A motion photo (its video after the picture): a turn would lose the video,
// so the photo stays byte-identical and the message names it, in the user's language.
TEST_F(Rotate, AMotionPhotoIsLeftAloneAndNamed)
{
    const QString motion = add(QStringLiteral("PXL_0001.MP.jpg"), quadrants({64, 32}), "JPG");
    const QByteArray motionBytes = bytesOf(motion) + QByteArray("\0\0\0\x18" "ftypmp42", 12) + QByteArray(2000, 'v');
    addBytes(QStringLiteral("PXL_0001.MP.jpg"), motionBytes);
    const QString free = add(QStringLiteral("free.jpg"), quadrants({64, 32}), "JPG");
    open();
    select({motion, free});

    TForm1TestAccess::RotaralaDerecha1Click(*window);
    waitForTurns();

    EXPECT_EQ(bytesOf(motion), motionBytes);
    EXPECT_EQ(decoded(free).size(), QSize(32, 64));
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 1);
    const QString text = ScriptedDialogs::instance().texts().last();
    EXPECT_TRUE(text.contains(
        TForm1TestAccess::Texto(*window, 0, QStringLiteral("MsgBoxRotarDatosDetras")).arg(QStringLiteral("PXL_0001.MP.jpg"))))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("free.jpg")));
}

// The hidden entry turns the selected JPEG a quarter right through the same
// checks and saving as the menu commands: the catalogue size follows, and a
// photo it leaves as it is is named in a plain message, with why, in the
// user's language.
TEST_F(Rotate, TheHiddenEntryTurnsThroughTheSameChecksAndNamesWhatItLeaves)
{
    const QString jpg = add(QStringLiteral("h.jpg"), quadrants({64, 32}), "JPG");
    const QString locked = add(QStringLiteral("locked.jpg"), quadrants({64, 32}), "JPG");
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QString tif = add(QStringLiteral("t.tif"), quadrants({40, 20}), "TIFF");
    open();

    select({jpg});
    TForm1TestAccess::ROTA1Click(*window);
    waitForTurns();
    EXPECT_EQ(decoded(jpg).size(), QSize(32, 64));
    EXPECT_EQ(catalogSize(jpg), QString::number(QFileInfo(jpg).size()));
    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());

    const struct {
        QString path;
        const char* key;
    } left[] = {{locked, "MsgBoxRotarSoloLectura"}, {tif, "MsgBoxRotarNoJpeg"}};
    for (const auto& c : left) {
        SCOPED_TRACE(c.key);
        const QByteArray before = bytesOf(c.path);
        ScriptedDialogs::instance().clear();
        select({c.path});
        TForm1TestAccess::ROTA1Click(*window);
        waitForTurns();
        EXPECT_EQ(bytesOf(c.path), before);
        ASSERT_EQ(ScriptedDialogs::instance().texts().size(), 1);
        EXPECT_EQ(ScriptedDialogs::instance().texts().last(),
                  TForm1TestAccess::Texto(*window, 0, QStringLiteral("MsgBoxRotar2")) + QStringLiteral("\n\n")
                      + TForm1TestAccess::Texto(*window, 0, QLatin1String(c.key)).arg(QFileInfo(c.path).fileName()));
    }
}

TEST_F(Rotate, TheMenuEntriesTurnTheSelection)
{
    const QString jpg = add(QStringLiteral("g.jpg"), quadrants({64, 32}), "JPG");
    open();
    select({jpg});
    ASSERT_TRUE(TForm1TestAccess::ui(*window)->FlipVertical1->isEnabled());
    TForm1TestAccess::ui(*window)->FlipVertical1->trigger();
    waitForTurns();
    EXPECT_EQ(decoded(jpg).size(), QSize(32, 64));
    auto* popupLeft = TForm1TestAccess::PopupMenu1(*window)->findChild<QAction*>(QStringLiteral("RotaralaIzquierda1"));
    ASSERT_NE(popupLeft, nullptr);
    ASSERT_TRUE(popupLeft->isEnabled());
    popupLeft->trigger();
    waitForTurns();
    EXPECT_EQ(decoded(jpg).size(), QSize(64, 32));
}

// A camera-like file whose video lies where no index entry lists it: between
// the photo and the preview its MPF index lists, or inside a preview's listed
// size past the preview's end. A turn would drop the video: both are left
// byte-identical and named, the others still turn.
TEST_F(Rotate, AVideoBesideThePreviewsAnIndexListsIsNotLost)
{
    const QByteArray video = QByteArray("\0\0\0\x18" "ftypmp42", 12) + QByteArray(5000, 'v');
    testing_support::PhotoRecipe between;
    between.pixels = quadrants({64, 32});
    between.capture.emplace();
    between.mpfPreviews = {QSize(32, 16)};
    between.mpfUnlistedBeforePreviews = video;
    testing_support::PhotoRecipe inside = between;
    inside.mpfUnlistedBeforePreviews.clear();
    inside.mpfListedAfterEachPreview = video;
    const QString first = dir + QStringLiteral("/MVIMG_0001.jpg");
    const QString second = dir + QStringLiteral("/MVIMG_0002.jpg");
    ASSERT_TRUE(testing_support::makePhoto(first, between));
    ASSERT_TRUE(testing_support::makePhoto(second, inside));
    const QByteArray firstBytes = bytesOf(first), secondBytes = bytesOf(second);
    ASSERT_TRUE(firstBytes.contains(video) && secondBytes.contains(video));
    const QString free = add(QStringLiteral("free.jpg"), quadrants({64, 32}), "JPG");
    open();
    select({first, second, free});
    ScriptedDialogs::instance().clear();

    TForm1TestAccess::RotaralaDerecha1Click(*window);
    waitForTurns();

    EXPECT_EQ(bytesOf(first), firstBytes);
    EXPECT_EQ(bytesOf(second), secondBytes);
    EXPECT_EQ(decoded(free).size(), QSize(32, 64));
    ASSERT_EQ(ScriptedDialogs::instance().shown().size(), 1u);
    const QString text = ScriptedDialogs::instance().texts().last();
    for (const char* name : {"MVIMG_0001.jpg", "MVIMG_0002.jpg"})
        EXPECT_TRUE(text.contains(
            TForm1TestAccess::Texto(*window, 0, QStringLiteral("MsgBoxRotarDatosDetras")).arg(QLatin1String(name))))
            << text.toStdString();
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 3) << "nothing left beside them";
}

// A link within the folder and the photo it leads to, both selected: one
// photo, turned once (not back to where it was, nor twice), and both names
// show it turned.
TEST_F(Rotate, APhotoSelectedUnderTwoNamesIsTurnedOnce)
{
    const QString photo = add(QStringLiteral("a.jpg"), quadrants({64, 32}), "JPG");
    const QString link = dir + QStringLiteral("/b.jpg");
    ASSERT_TRUE(QFile::link(photo, link));
    const QImage before = decoded(photo);
    open();
    select({photo, link});

    TForm1TestAccess::RotaralaDerecha1Click(*window);
    waitForTurns();

    EXPECT_EQ(decoded(photo).size(), QSize(32, 64));
    EXPECT_LE(largestDifference(decoded(photo), before.transformed(QTransform().rotate(90))), 6);
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), photo);
    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());
    EXPECT_EQ(catalogSize(photo), QString::number(QFileInfo(photo).size()));
    EXPECT_EQ(catalogSize(link), QString::number(QFileInfo(link).size()));
}

// A selection is turned off the interface thread: the command returns at
// once, the window's event loop runs while the photos are turned, each photo
// is told in grid order as it is done (catalogue size, thumbnail), a progress
// bar shows meanwhile, and one message at the end names the photo left alone.
TEST_F(Rotate, ASelectionTurnsWhileTheWindowAnswersAndEndsWithOneMessage)
{
    QStringList photos;
    for (int i = 0; i < 12; ++i)
        photos.append(add(QStringLiteral("IMG_%1.jpg").arg(i, 2, 10, QLatin1Char('0')), quadrants({640, 480}), "JPG"));
    ASSERT_TRUE(QFile::setPermissions(photos[5], QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QByteArray lockedBytes = bytesOf(photos[5]);
    open();
    ScriptedDialogs::instance().clear();
    select(photos);

    GiroFotos& giros = *TForm1TestAccess::Giros(*window);
    int beats = 0;
    QTimer heartbeat;
    heartbeat.setInterval(0);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++beats; });
    QStringList told;
    std::vector<int> beatsWhenTold;
    QStringList sizesWhenTold;
    const auto windowsOwn = giros.hecha;
    giros.hecha = [&](const GiroFotos::Foto& foto) {
        windowsOwn(foto);
        told.append(foto.path);
        beatsWhenTold.push_back(beats);
        sizesWhenTold.append(catalogSize(foto.path));
    };
    heartbeat.start();

    TForm1TestAccess::RotaralaDerecha1Click(*window);
    EXPECT_TRUE(told.isEmpty()) << "the command waits for no photo";
    EXPECT_TRUE(giros.ocupada());
    EXPECT_TRUE(TForm1TestAccess::ui(*window)->ProgressBarGiro->isVisibleTo(window.get()));
    waitForTurns();

    EXPECT_EQ(told, photos);
    ASSERT_EQ(beatsWhenTold.size(), 12u);
    EXPECT_GT(beatsWhenTold.back(), beatsWhenTold.front()) << "the event loop ran between the photos";
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(photos[i].toStdString());
        EXPECT_EQ(decoded(photos[i]).size(), i == 5 ? QSize(640, 480) : QSize(480, 640));
        // The size was in the catalogue as soon as the photo was told.
        EXPECT_EQ(sizesWhenTold[i], QString::number(QFileInfo(photos[i]).size()));
    }
    EXPECT_EQ(bytesOf(photos[5]), lockedBytes);
    ASSERT_EQ(ScriptedDialogs::instance().shown().size(), 1u);
    EXPECT_EQ(ScriptedDialogs::instance().shown()[0].title, QStringLiteral("Error"));
    EXPECT_TRUE(ScriptedDialogs::instance().texts()[0].contains(
        TForm1TestAccess::Texto(*window, 0, QStringLiteral("MsgBoxRotarSoloLectura")).arg(QStringLiteral("IMG_05.jpg"))));
    EXPECT_FALSE(TForm1TestAccess::ui(*window)->ProgressBarGiro->isVisibleTo(window.get()));
}

// Asked again while a turn runs, a turn waits for it: the photo ends half a
// turn round, not a quarter. Meanwhile the photos it turns are neither
// deleted nor renamed under it (the user is told to wait); once it is done
// they may be.
TEST_F(Rotate, PhotosBeingTurnedWaitForTheTurnBeforeAnythingElse)
{
    const QString jpg = add(QStringLiteral("a.jpg"), quadrants({64, 32}), "JPG");
    const QImage before = decoded(jpg);
    open();
    ScriptedDialogs::instance().clear();
    select({jpg});

    TForm1TestAccess::RotaralaDerecha1Click(*window);
    TForm1TestAccess::RotaralaDerecha1Click(*window);
    TForm1TestAccess::Borrarimagenfsica1Click(*window);
    TForm1TestAccess::menuEntry(*window, QStringLiteral("Renombrarimagenfsica1"))->trigger();
    waitForTurns();

    EXPECT_LE(largestDifference(decoded(jpg), before.transformed(QTransform().rotate(180))), 6);
    const QString wait = TForm1TestAccess::Texto(*window, 0, QStringLiteral("MsgBoxRotarEnCurso"));
    EXPECT_EQ(ScriptedDialogs::instance().texts(), (QStringList{wait, wait})) << "no question, no rename window";
    EXPECT_EQ(window->gridIndexOf(jpg), 0);

    ScriptedDialogs::instance().clear();
    ScriptedDialogs::instance().pushButton(QMessageBox::Yes);
    TForm1TestAccess::Borrarimagenfsica1Click(*window);
    EXPECT_FALSE(QFileInfo::exists(jpg));
}

// Closing the window while photos are turned stops between photos: the one
// being turned is finished, the rest are not started, and every photo is
// whole, turned or as it was; nothing half-written is left in the folder.
TEST_F(Rotate, ClosingWhileTurningLeavesEveryPhotoWhole)
{
    QStringList photos;
    QList<QByteArray> before;
    for (int i = 0; i < 8; ++i) {
        photos.append(add(QStringLiteral("IMG_%1.jpg").arg(i), quadrants({800, 600}), "JPG"));
        before.append(bytesOf(photos.last()));
    }
    open();
    select(photos);

    TForm1TestAccess::RotaralaDerecha1Click(*window);
    TForm1TestAccess::FormClose(*window);

    EXPECT_FALSE(TForm1TestAccess::Giros(*window)->ocupada());
    // The first was being turned when the window closed; no other had started.
    EXPECT_EQ(QImage::fromData(bytesOf(photos[0]), "JPG").size(), QSize(600, 800));
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(bytesOf(photos[i]), before[i]) << photos[i].toStdString();
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 8);
}

// Every reason a photo is left as it is reaches the user in the user's
// language, never in the libraries' English.
TEST_F(Rotate, ReasonsAreToldInTheUsersLanguage)
{
    const QByteArray small = [] {
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        quadrants({64, 32}).save(&b, "JPG");
        return b.data();
    }();
    // A frame claiming 40000 x 40000 pixels over a few kilobytes of data.
    const QByteArray huge = testing_support::withClaimedSize(small, QSize(40000, 40000));
    const QString big = addBytes(QStringLiteral("huge.jpg"), huge);
    const QString cut = addBytes(QStringLiteral("cut.jpg"), small.left(small.size() / 2));
    const QString locked = add(QStringLiteral("locked.jpg"), quadrants({64, 32}), "JPG");
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QByteArray bigBytes = bytesOf(big), cutBytes = bytesOf(cut);
    open();

    const struct {
        int language;
        QStringList lines;
    } languages[] = {
        {0,
         {QStringLiteral("huge.jpg es demasiado grande para girarla"), QStringLiteral("cut.jpg está dañada"),
          QStringLiteral("locked.jpg (solo lectura)")}},
        {1,
         {QStringLiteral("huge.jpg is too large to be turned"), QStringLiteral("cut.jpg is damaged"),
          QStringLiteral("locked.jpg (read-only)")}},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language);
        ASSERT_TRUE(window->settings().setActiveLanguage(l.language));
        select({big, cut, locked});
        ScriptedDialogs::instance().clear();
        TForm1TestAccess::RotaralaDerecha1Click(*window);
        waitForTurns();

        ASSERT_EQ(ScriptedDialogs::instance().shown().size(), 1u);
        const QString text = ScriptedDialogs::instance().texts()[0];
        for (const QString& line : l.lines)
            EXPECT_TRUE(text.contains(line)) << text.toStdString();
        if (l.language == 0) {
            for (const char* english : {"read-only", "JPEG", "transform", "pixels", "decode"})
                EXPECT_FALSE(text.contains(QLatin1String(english), Qt::CaseInsensitive)) << text.toStdString();
        }
        EXPECT_EQ(bytesOf(big), bigBytes);
        EXPECT_EQ(bytesOf(cut), cutBytes);
    }
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 3) << "nothing written beside them";
}

// A GPS save started while a photo is being turned (from the turn's own
// save): it waits for the turn, then writes into the turned photo. Both
// report success and the photo ends turned and with its position, its
// picture whole; the JPEG's lossless turn and a TIFF's fresh save alike.
TEST_F(Rotate, AGpsSaveMadeDuringATurnIsKeptInTheTurnedPhoto)
{
    const meta::GpsPosition madrid{40.4168, -3.7038};
    struct Case {
        const char* name;
        const char* format;
    };
    const Case cases[] = {{"a.jpg", "JPG"}, {"b.tif", "TIFF"}};
    for (const Case& c : cases)
        add(QLatin1String(c.name), quadrants({64, 32}), c.format);
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString photo = dir + QLatin1Char('/') + QLatin1String(c.name);
        const QImage before = decoded(photo);
        ScriptedDialogs::instance().clear();
        select({photo});
        std::optional<testing_support::SecondWriter> gps;
        {
            const testing_support::AtFirstRewriteCommit during([&](const QString&) {
                gps.emplace(photo, [&] { return meta::writeGps(photo, madrid).ok(); });
            });
            TForm1TestAccess::RotaralaDerecha1Click(*window);
            waitForTurns();
            ASSERT_TRUE(during.ran());
        }
        ASSERT_TRUE(gps.has_value());
        EXPECT_TRUE(gps->succeeded());
        EXPECT_TRUE(ScriptedDialogs::instance().shown().empty()) << "the turn was not refused";
        // Turned (colour upsampling may differ by a unit at a JPEG's edges).
        EXPECT_LE(largestDifference(decoded(photo), before.transformed(QTransform().rotate(90))), 6);
        if (QLatin1String(c.format) == QLatin1String("JPG")) {
            EXPECT_TRUE(plat::jpegDecodesCleanly(bytesOf(photo)));
        }
        const std::optional<meta::GpsPosition> read = meta::readGps(photo);
        ASSERT_TRUE(read.has_value()) << "the GPS save was lost";
        EXPECT_NEAR(read->latitude, madrid.latitude, 1e-6);
        EXPECT_NEAR(read->longitude, madrid.longitude, 1e-6);
    }
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 2) << "nothing left beside them";
}

// Another program saves a photo while it is being turned: its version
// stays, and the end message names the photo, with why, in the user's language.
TEST_F(Rotate, AnotherProgramsSaveDuringATurnIsKeptAndNamed)
{
    const QString jpg = add(QStringLiteral("a.jpg"), quadrants({64, 32}), "JPG");
    const QString tif = add(QStringLiteral("b.tif"), quadrants({40, 20}), "TIFF");
    open();
    for (const QString& photo : {jpg, tif}) {
        SCOPED_TRACE(photo.toStdString());
        QByteArray theirs = bytesOf(photo);
        theirs[theirs.size() - 3] = char(theirs[theirs.size() - 3] ^ 0x55);
        ScriptedDialogs::instance().clear();
        select({photo});
        {
            const testing_support::AtFirstRewriteCommit during(
                [&](const QString&) { ASSERT_TRUE(testing_support::anotherProgramSaves(photo, theirs)); });
            TForm1TestAccess::RotaralaDerecha1Click(*window);
            waitForTurns();
            EXPECT_TRUE(during.ran());
        }
        EXPECT_EQ(bytesOf(photo), theirs);
        ASSERT_EQ(ScriptedDialogs::instance().shown().size(), 1u);
        EXPECT_EQ(ScriptedDialogs::instance().shown()[0].title, QStringLiteral("Error"));
        EXPECT_TRUE(ScriptedDialogs::instance().texts()[0].contains(
            TForm1TestAccess::Texto(*window, 0, QStringLiteral("MsgBoxRotarCambiada")).arg(QFileInfo(photo).fileName())))
            << ScriptedDialogs::instance().texts()[0].toStdString();
    }
}

// The folder on screen changes (another folder, or a project) while photos
// wait for their turn: they were asked for, so they are turned all the same,
// and the end message names what it left by the whole path, as the folder
// on screen may hold a photo of that name too (left alone).
TEST_F(Rotate, ChangingFolderWhileTurningFinishesTheTurnsAskedFor)
{
    QStringList photos;
    for (int i = 0; i < 6; ++i)
        photos.append(add(QStringLiteral("IMG_%1.jpg").arg(i), quadrants({800, 600}), "JPG"));
    const QString locked = add(QStringLiteral("IMG_9.jpg"), quadrants({800, 600}), "JPG");
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QByteArray lockedBytes = bytesOf(locked);
    const QString other = folder(QStringLiteral("otra"));
    const QString namesake = other + QStringLiteral("/IMG_9.jpg");
    ASSERT_TRUE(quadrants({64, 32}).save(namesake, "JPG"));
    const QByteArray namesakeBytes = bytesOf(namesake);
    open();
    ScriptedDialogs::instance().clear();
    select(photos + QStringList{locked});

    TForm1TestAccess::RotaralaDerecha1Click(*window);
    ASSERT_TRUE(TForm1TestAccess::Giros(*window)->ocupada());
    ASSERT_TRUE(window->SetDirectory(other));
    finishIndexing();
    waitForTurns();

    for (const QString& photo : std::as_const(photos))
        EXPECT_EQ(QImage::fromData(bytesOf(photo), "JPG").size(), QSize(600, 800)) << photo.toStdString();
    EXPECT_EQ(bytesOf(locked), lockedBytes);
    EXPECT_EQ(bytesOf(namesake), namesakeBytes);
    ASSERT_EQ(shownWithTitle(QStringLiteral("Error")), 1);
    const QString text = ScriptedDialogs::instance().texts().last();
    EXPECT_TRUE(text.contains(TForm1TestAccess::Texto(*window, 0, QStringLiteral("MsgBoxRotarSoloLectura"))
                                  .arg(QDir::toNativeSeparators(locked))))
        << text.toStdString();
    EXPECT_FALSE(text.contains(TForm1TestAccess::Texto(*window, 0, QStringLiteral("MsgBoxRotarNoGuardada")).arg(QString())))
        << text.toStdString();
}

// Whatever a turn throws (no memory for a large picture, above all) is that
// photo's failure, told in the user's language: the photo is as it was, the
// others are turned, and the program goes on.
TEST_F(Rotate, AnExceptionInATurnIsThatPhotosFailure)
{
    const QString memory = add(QStringLiteral("memoria.jpg"), quadrants({64, 32}), "JPG");
    const QString error = add(QStringLiteral("error.jpg"), quadrants({64, 32}), "JPG");
    const QString fine = add(QStringLiteral("bien.jpg"), quadrants({64, 32}), "JPG");
    const QByteArray memoryBytes = bytesOf(memory), errorBytes = bytesOf(error);
    open();
    ScriptedDialogs::instance().clear();
    TForm1TestAccess::Giros(*window)->trabajo = [&](const QString& path, int turns, bool soloJpeg) {
        if (path == memory)
            throw std::bad_alloc();
        if (path == error)
            throw std::runtime_error("internal failure");
        return GiroFotos::gira(path, turns, soloJpeg);
    };
    select({memory, error, fine});

    TForm1TestAccess::RotaralaDerecha1Click(*window);
    waitForTurns();

    EXPECT_EQ(bytesOf(memory), memoryBytes);
    EXPECT_EQ(bytesOf(error), errorBytes);
    EXPECT_EQ(decoded(fine).size(), QSize(32, 64));
    ASSERT_EQ(shownWithTitle(QStringLiteral("Error")), 1);
    const QString text = ScriptedDialogs::instance().texts().last();
    EXPECT_TRUE(text.contains(TForm1TestAccess::Texto(*window, 0, QStringLiteral("MsgBoxRotarMemoria")).arg(QStringLiteral("memoria.jpg"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(TForm1TestAccess::Texto(*window, 0, QStringLiteral("MsgBoxRotarNoGuardada")).arg(QStringLiteral("error.jpg"))))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("internal failure"))) << "the library's words are for the log";
    EXPECT_FALSE(text.contains(QStringLiteral("bien.jpg")));
}

} // namespace
