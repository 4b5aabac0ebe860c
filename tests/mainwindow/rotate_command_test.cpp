// Turning the selected photos: JPEG without re-encoding, TIFF through a fresh
// save, RAW, PSD and TIFFs a fresh save would lose part of refused with a
// message; the catalogue's size follows and the folder watching does not take
// the save for an outside change.
#include "platform/metadata/capture.h"
#include "platform/metadata/exif_list.h"
#include "platform/metadata/iptc.h"
#include "platform/metadata/orientation.h"
#include "platform/thumbgrid/thumbnail_grid.h"
#include "services/StorageTrouble.h"
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"
#include "tests/support/photo_factory.h"

#include <QElapsedTimer>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>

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
    EXPECT_EQ(decoded(jpg), before);
}

TEST_F(Rotate, TiffIsTurnedThroughAFreshSave)
{
    const QString tif = add(QStringLiteral("b.tif"), quadrants({40, 20}), "TIFF");
    const QImage before = decoded(tif);
    open();
    select({tif});

    TForm1TestAccess::RotaralaIzquierda1Click(*window);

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
// checks and saving as the menu commands: the catalogue size follows, a
// read-only photo stays as it is and a plain "Error" says so.
TEST_F(Rotate, TheHiddenEntryTurnsThroughTheSameChecks)
{
    const QString jpg = add(QStringLiteral("h.jpg"), quadrants({64, 32}), "JPG");
    const QString locked = add(QStringLiteral("locked.jpg"), quadrants({64, 32}), "JPG");
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QByteArray lockedBytes = bytesOf(locked);
    open();

    select({jpg});
    TForm1TestAccess::ROTA1Click(*window);
    EXPECT_EQ(decoded(jpg).size(), QSize(32, 64));
    EXPECT_EQ(catalogSize(jpg), QString::number(QFileInfo(jpg).size()));
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 0);

    select({locked});
    TForm1TestAccess::ROTA1Click(*window);
    EXPECT_EQ(bytesOf(locked), lockedBytes);
    ASSERT_FALSE(ScriptedDialogs::instance().texts().isEmpty());
    EXPECT_EQ(ScriptedDialogs::instance().texts().last(), QStringLiteral("Error"));
}

TEST_F(Rotate, TheMenuEntriesTurnTheSelection)
{
    const QString jpg = add(QStringLiteral("g.jpg"), quadrants({64, 32}), "JPG");
    open();
    select({jpg});
    ASSERT_TRUE(TForm1TestAccess::ui(*window)->FlipVertical1->isEnabled());
    TForm1TestAccess::ui(*window)->FlipVertical1->trigger();
    EXPECT_EQ(decoded(jpg).size(), QSize(32, 64));
    auto* popupLeft = TForm1TestAccess::PopupMenu1(*window)->findChild<QAction*>(QStringLiteral("RotaralaIzquierda1"));
    ASSERT_NE(popupLeft, nullptr);
    ASSERT_TRUE(popupLeft->isEnabled());
    popupLeft->trigger();
    EXPECT_EQ(decoded(jpg).size(), QSize(64, 32));
}

} // namespace
