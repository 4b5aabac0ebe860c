// The watermark window and its output options: which photos it lists, the
// preview, the checks before a batch, the batch's progress and end messages,
// and a batch that the preview cannot change once it runs.
#include "platform/metadata/orientation.h"
#include "platform/thread_pools.h"
#include "tests/support/fake_tool_host.h"
#include "tests/support/held_files.h"
#include "tests/support/installed_config.h"
#include "tests/support/photo_factory.h"
#include "tests/support/rewrite_moments.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/wait_until.h"
#include "tests/tools/watermark/taken_names.h"
#include "tools/common/Mensajes.h"
#include "tools/common/PhotoView.h"
#include "tools/watermark/Form17_MarcaDeAgua.h"
#include "tools/watermark/Form18_MarcaDeAguaOpciones.h"
#include "ui_Form17_MarcaDeAgua.h"
#include "ui_Form18_MarcaDeAguaOpciones.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

using testing_support::FakeToolHost;
using testing_support::ScriptedDialogs;
using testing_support::waitUntil;
using watermark::OutputMode;
using namespace watermark_testing;

namespace {

class Form17Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(testing_support::installFreshConfig().isEmpty());
        ASSERT_TRUE(dir.isValid());
        dialogs().clear();
        folder = dir.filePath(QStringLiteral("boda"));
        QDir().mkpath(folder);
        host = std::make_unique<FakeToolHost>();
        host->folder = folder;
        QImage png(40, 20, QImage::Format_ARGB32);
        png.fill(QColor(255, 0, 0));
        pngPath = dir.filePath(QStringLiteral("firma.png"));
        ASSERT_TRUE(png.save(pngPath, "PNG"));
    }

    void TearDown() override
    {
        window.reset();
        EXPECT_TRUE(dialogs().scriptEmpty());
    }

    static ScriptedDialogs& dialogs() { return ScriptedDialogs::instance(); }

    QString photo(const QString& name, QSize size = QSize(200, 150))
    {
        const QString path = folder + QLatin1Char('/') + name;
        testing_support::PhotoRecipe recipe;
        recipe.size = size;
        recipe.colour = QColor(128, 128, 128);
        EXPECT_TRUE(testing_support::makePhoto(path, recipe));
        return path;
    }

    // The grid shows these photos and all of them are selected.
    void select(const QStringList& paths)
    {
        host->photos = paths;
        host->selection.clear();
        for (int i = 0; i < paths.size(); ++i)
            host->selection << i;
        host->selected = paths.isEmpty() ? -1 : 0;
    }

    TForm17& open()
    {
        window = std::make_unique<TForm17>(*host);
        window->show();
        return *window;
    }

    void usePicture(TForm17& w)
    {
        w.ui->PageControl1->setCurrentIndex(1);
        dialogs().pushText(pngPath);
        w.Button13Click();
    }

    // The options window: pick a choice, press Accept, and return how it closed.
    void pushOptions(std::function<void(TForm18&)> choose)
    {
        dialogs().pushModal([choose](QDialog* d) {
            auto* f = static_cast<TForm18*>(d);
            f->show();
            choose(*f);
            f->Button1Click();
            const int result = f->isVisible() ? -1 : f->result();
            f->hide();
            return result;
        });
    }

    bool batchDone() const { return !window->LoteEnMarcha(); }

    // The picture in the upper left, applied in `mode` (into `out` for
    // another folder; over the originals after the question, answered yes);
    // true once the batch has ended.
    bool runPictureBatch(TForm17& w, OutputMode mode, const QString& out = {})
    {
        usePicture(w);
        w.PosicionClick(QStringLiteral("UL"));
        pushOptions([&](TForm18& f) {
            (mode == OutputMode::OtherFolder ? f.ui->RadioButton1
             : mode == OutputMode::Prefix    ? f.ui->RadioButton2
                                             : f.ui->RadioButton3)
                ->setChecked(true);
            if (mode == OutputMode::OtherFolder)
                f.ui->Edit2->setText(out);
        });
        if (mode == OutputMode::Overwrite)
            dialogs().pushButton(QMessageBox::Yes);
        w.Button14Click();
        return waitUntil([&] { return batchDone(); }, 60000);
    }

    static bool redAt(const QString& file, QPoint p)
    {
        const QRgb c = QImage(file).pixel(p);
        return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
    }

    QTemporaryDir dir;
    QString folder;
    QString pngPath;
    std::unique_ptr<FakeToolHost> host;
    std::unique_ptr<TForm17> window;
};

TEST_F(Form17Test, ListsOnlyTheSelectedJpegsInGridOrderAndPreviewsTheFirst)
{
    QStringList grid;
    grid << photo(QStringLiteral("a.nef")) << photo(QStringLiteral("b.JPG")) << photo(QStringLiteral("c.cr2"))
         << photo(QStringLiteral("d.jpeg")) << photo(QStringLiteral("e.raf"));
    select(grid);
    TForm17& w = open();
    ASSERT_EQ(w.ui->FileListBox1->count(), 2);
    EXPECT_EQ(w.ui->FileListBox1->item(0)->text(), QStringLiteral("b.JPG"));
    EXPECT_EQ(w.ui->FileListBox1->item(1)->text(), QStringLiteral("d.jpeg"));
    EXPECT_EQ(w.ui->ProgressBar2->maximum(), 2);
    EXPECT_EQ(w.imagen, grid[1]);
    ASSERT_TRUE(waitUntil([&] { return w.PreviewReady(); }));
    EXPECT_EQ(w.ui->ImageEnView1->image().size(), QSize(200, 150));
    // The default text watermark in the centre changes the preview there.
    const QRgb centre = w.ui->ImageEnView1->image().pixel(100, 75);
    EXPECT_NE(centre, qRgb(128, 128, 128));
    // Picking the second entry previews it.
    w.ui->FileListBox1->setCurrentRow(1);
    w.FileListBox1Click();
    EXPECT_EQ(w.imagen, grid[3]);
    EXPECT_TRUE(dialogs().shown().empty());
}

TEST_F(Form17Test, NoJpegAmongTheSelectionSaysSoAndDrawsNothing)
{
    select({photo(QStringLiteral("a.nef"))});
    TForm17& w = open();
    EXPECT_EQ(w.ui->FileListBox1->count(), 0);
    ASSERT_EQ(dialogs().shown().size(), 1u);
    EXPECT_EQ(dialogs().shown()[0].title, QStringLiteral("Info"));
    EXPECT_EQ(dialogs().shown()[0].text, herr::Texto(17, QStringLiteral("MsgBox1")));
    EXPECT_TRUE(w.ui->ImageEnView1->isEmpty());
}

TEST_F(Form17Test, PicturePageWithoutAPngAsksForOneOnPreviewAndApply)
{
    select({photo(QStringLiteral("a.jpg"))});
    TForm17& w = open();
    w.ui->PageControl1->setCurrentIndex(1);
    EXPECT_TRUE(w.ui->TrackBar2->isEnabled());
    w.Button1Click();
    w.Button14Click();
    ASSERT_EQ(dialogs().shown().size(), 2u);
    for (const auto& s : dialogs().shown())
        EXPECT_EQ(s.text, herr::Texto(0, QStringLiteral("MsgBox32")));
    w.ui->PageControl1->setCurrentIndex(0);
    EXPECT_FALSE(w.ui->TrackBar2->isEnabled());
}

TEST_F(Form17Test, PrefixBatchWritesBesideEachPhotoAndSaysItIsDone)
{
    const QString a = photo(QStringLiteral("a.jpg")), b = photo(QStringLiteral("b.jpg"));
    select({a, b});
    TForm17& w = open();
    usePicture(w);
    w.PosicionClick(QStringLiteral("UL"));
    pushOptions([](TForm18& f) { f.ui->RadioButton2->setChecked(true); });
    w.Button14Click();
    EXPECT_TRUE(w.ui->Button14->isHidden());
    EXPECT_FALSE(w.ui->Button15->isHidden());
    ASSERT_TRUE(waitUntil([&] { return batchDone(); }, 60000));
    EXPECT_FALSE(w.ui->Button14->isHidden());
    EXPECT_TRUE(w.ui->Button15->isHidden());
    EXPECT_TRUE(redAt(folder + QStringLiteral("/WM_a.jpg"), QPoint(25, 20)));
    EXPECT_TRUE(redAt(folder + QStringLiteral("/WM_b.jpg"), QPoint(25, 20)));
    EXPECT_EQ(w.ui->Memo1->toPlainText().split(QLatin1Char('\n')).size(), 2);
    EXPECT_EQ(dialogs().texts().last(), herr::Texto(0, QStringLiteral("MsgBox31")));
    EXPECT_TRUE(host->changed.isEmpty()); // new files: the folder watching brings them in
}

// The batch moves the list along the photos it finishes; afterwards the
// preview and "Previsualizar" show the photo the list shows, and picking
// another entry (by mouse or keys) previews that one.
TEST_F(Form17Test, AfterABatchTheListAndThePreviewShowTheSamePhoto)
{
    // Sizes tell the photos apart on the preview; the small first one is
    // likely finished first, so the list ends elsewhere.
    const QList<QSize> sizes = {QSize(40, 30), QSize(600, 400), QSize(640, 480)};
    const QStringList photos = {photo(QStringLiteral("a.jpg"), sizes[0]), photo(QStringLiteral("b.jpg"), sizes[1]),
                                photo(QStringLiteral("c.jpg"), sizes[2])};
    select(photos);
    TForm17& w = open();
    ASSERT_TRUE(waitUntil([&] { return w.PreviewReady(); }));
    pushOptions([](TForm18& f) { f.ui->RadioButton2->setChecked(true); });
    w.Button14Click();
    ASSERT_TRUE(waitUntil([&] { return batchDone(); }, 60000));
    ASSERT_EQ(w.UltimoLote().written, 3);

    const auto previewMatchesList = [&] {
        const int row = w.ui->FileListBox1->currentRow();
        ASSERT_GE(row, 0);
        EXPECT_EQ(w.imagen, photos[row]);
        ASSERT_TRUE(waitUntil([&] { return w.PreviewReady(); }));
        EXPECT_EQ(w.ui->ImageEnView1->image().size(), sizes[row]);
    };
    previewMatchesList();
    w.Button1Click(); // "Previsualizar"
    previewMatchesList();
    w.ui->FileListBox1->setCurrentRow((w.ui->FileListBox1->currentRow() + 1) % 3); // the Down key
    previewMatchesList();
    EXPECT_EQ(dialogs().texts().last(), herr::Texto(0, QStringLiteral("MsgBox31")));
}

// Every name is looked at before anything is written, and the refusal names
// the files that are there.
TEST_F(Form17Test, OtherFolderChecksEveryNameBeforeWriting)
{
    const QString a = photo(QStringLiteral("a.jpg")), b = photo(QStringLiteral("b.jpg"));
    select({a, b});
    const QString out = dir.filePath(QStringLiteral("salida"));
    QDir().mkpath(out);
    TForm17& w = open();
    usePicture(w);
    const auto accept = [&] {
        pushOptions([&](TForm18& f) {
            f.ui->RadioButton1->setChecked(true);
            f.ui->Edit2->setText(out + QLatin1Char('/'));
        });
        w.Button14Click();
    };
    const QString refused = herr::Texto(18, QStringLiteral("MsgBox2")) + QStringLiteral("\n\n");

    // Nothing typed: the options window stays open.
    pushOptions([](TForm18& f) { f.ui->RadioButton1->setChecked(true); });
    w.Button14Click();
    EXPECT_EQ(dialogs().texts().last(), herr::Texto(18, QStringLiteral("MsgBox1")));
    EXPECT_FALSE(w.LoteEnMarcha());

    // The first name is there, then only a later one, then both.
    ASSERT_TRUE(QFile::copy(a, out + QStringLiteral("/a.jpg")));
    accept();
    EXPECT_EQ(dialogs().shown().back().title, QStringLiteral("Error"));
    EXPECT_EQ(dialogs().texts().last(), refused + QStringLiteral("a.jpg"));
    ASSERT_TRUE(QFile::remove(out + QStringLiteral("/a.jpg")));
    ASSERT_TRUE(testing_support::writeBytes(out + QStringLiteral("/b.jpg"), "the user's own b.jpg"));
    accept();
    EXPECT_EQ(dialogs().texts().last(), refused + QStringLiteral("b.jpg"));
    ASSERT_TRUE(QFile::copy(a, out + QStringLiteral("/a.jpg")));
    accept();
    EXPECT_EQ(dialogs().texts().last(), refused + QStringLiteral("a.jpg\nb.jpg"));
    EXPECT_FALSE(w.LoteEnMarcha());
    EXPECT_EQ(testing_support::readBytes(out + QStringLiteral("/b.jpg")), "the user's own b.jpg");
    EXPECT_EQ(testing_support::readBytes(out + QStringLiteral("/a.jpg")), testing_support::readBytes(a));

    // Free names: the batch runs.
    ASSERT_TRUE(QFile::remove(out + QStringLiteral("/a.jpg")));
    ASSERT_TRUE(QFile::remove(out + QStringLiteral("/b.jpg")));
    accept();
    ASSERT_TRUE(waitUntil([&] { return batchDone(); }, 60000));
    EXPECT_EQ(w.UltimoLote().written, 2);
    EXPECT_TRUE(redAt(out + QStringLiteral("/b.jpg"), QPoint(100, 75))); // the picture in the centre
    EXPECT_EQ(dialogs().texts().last(), herr::Texto(0, QStringLiteral("MsgBox31")));
}

class Form17TakenNames : public Form17Test, public ::testing::WithParamInterface<TakenNameCase> {};

// In each output mode, with something already under the name of the second
// photo's result: nothing there changes, and the user is told which file it
// is. Over the originals the second photo is the occupant itself: a photo of
// the folder is replaced (the mode's purpose, after its question), a link to
// a photo in another folder or to nothing is skipped and named at the end.
TEST_P(Form17TakenNames, NothingThereChangesAndTheUserIsToldWhich)
{
    const auto [mode, occupant] = GetParam();
    Elsewhere elsewhere;
    ASSERT_TRUE(elsewhere.make(dir.path()));
    const auto occupy = [&](const QString& name) { return elsewhere.occupy(name, occupant); };
    const QString out = dir.filePath(QStringLiteral("salida"));
    QDir().mkpath(out);

    const QString a = photo(QStringLiteral("a.jpg"));
    const QString secondName = secondPhotoName(occupant);
    const QString second = folder + QLatin1Char('/') + secondName;
    QString taken;
    if (mode == OutputMode::Overwrite) {
        taken = second;
        if (occupant == Occupant::File) {
            photo(secondName);
        } else {
            ASSERT_TRUE(occupy(second));
        }
    } else {
        photo(secondName);
        taken = (mode == OutputMode::OtherFolder ? out : folder) + QLatin1Char('/')
                + (mode == OutputMode::Prefix ? QStringLiteral("WM_") : QString()) + secondName;
        ASSERT_TRUE(occupy(taken));
    }
    select({a, second});
    const testing_support::NameContent before = testing_support::nameContent(taken);
    const QStringList folderBefore = testing_support::folderEntries(folder);
    const QStringList outBefore = testing_support::folderEntries(out);

    TForm17& w = open();
    ASSERT_TRUE(runPictureBatch(w, mode, out));
    EXPECT_EQ(testing_support::readBytes(elsewhere.kept), elsewhere.keptBytes);
    EXPECT_EQ(testing_support::folderEntries(elsewhere.folder), QStringList{QStringLiteral("kept.jpg")});
    ASSERT_FALSE(dialogs().shown().empty());
    const QString told = dialogs().texts().last();

    if (mode != OutputMode::Overwrite) {
        // Refused before anything is written, naming the file that is there.
        const QString key = mode == OutputMode::OtherFolder ? QStringLiteral("MsgBox2") : QStringLiteral("MsgBox4");
        EXPECT_EQ(dialogs().shown().back().title, QStringLiteral("Error"));
        EXPECT_EQ(told, herr::Texto(18, key) + QStringLiteral("\n\n") + QFileInfo(taken).fileName());
        EXPECT_EQ(testing_support::nameContent(taken), before);
        EXPECT_EQ(testing_support::folderEntries(folder), folderBefore);
        EXPECT_EQ(testing_support::folderEntries(out), outBefore);
        return;
    }
    EXPECT_TRUE(redAt(a, QPoint(25, 20)));
    if (occupant == Occupant::File) {
        EXPECT_TRUE(redAt(second, QPoint(25, 20)));
        EXPECT_EQ(told, herr::Texto(0, QStringLiteral("MsgBox31")));
        return;
    }
    EXPECT_EQ(testing_support::nameContent(taken), before);
    EXPECT_EQ(w.UltimoLote().written, 1);
    EXPECT_EQ(dialogs().shown().back().title, QStringLiteral("Error"));
    EXPECT_TRUE(told.startsWith(herr::Texto(17, QStringLiteral("MsgBox2")).arg(1).arg(2))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("\n") + secondName + QStringLiteral(": "))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("a.jpg: "))) << told.toStdString();
    EXPECT_EQ(host->changed, QStringList{a});
}

INSTANTIATE_TEST_SUITE_P(EveryModeAndOccupant, Form17TakenNames, ::testing::ValuesIn(everyModeAndOccupant()),
                         caseName);

TEST_F(Form17Test, OverwriteAsksFirstAndTellsWhichPhotosFailed)
{
    const QString a = photo(QStringLiteral("a.jpg")), b = photo(QStringLiteral("b.jpg"));
    ASSERT_EQ(::chmod(QFile::encodeName(b).constData(), 0444), 0);
    const QByteArray bBefore = testing_support::readBytes(b);
    select({a, b});
    TForm17& w = open();
    usePicture(w);

    // No: nothing starts and the options window stays.
    pushOptions([](TForm18& f) { f.ui->RadioButton3->setChecked(true); });
    dialogs().pushButton(QMessageBox::No);
    w.Button14Click();
    EXPECT_FALSE(w.LoteEnMarcha());

    pushOptions([](TForm18& f) { f.ui->RadioButton3->setChecked(true); });
    dialogs().pushButton(QMessageBox::Yes);
    w.Button14Click();
    ASSERT_TRUE(waitUntil([&] { return batchDone(); }, 60000));
    EXPECT_EQ(w.UltimoLote().written, 1);
    EXPECT_EQ(w.UltimoLote().failed, 1);
    EXPECT_EQ(testing_support::readBytes(b), bBefore);
    // Written in place: the main window was told, and its folder watching was kept out of it.
    EXPECT_EQ(host->changed, QStringList{a});
    EXPECT_EQ(host->ignoredWrites, (QStringList{a, b}));
    EXPECT_EQ(host->activeIgnores, 0);
    // The end says what failed, never "done".
    EXPECT_EQ(dialogs().shown().back().title, QStringLiteral("Error"));
    EXPECT_TRUE(dialogs().texts().last().contains(QStringLiteral("b.jpg")));
    EXPECT_FALSE(dialogs().texts().contains(herr::Texto(0, QStringLiteral("MsgBox31"))));
    EXPECT_FALSE(host->logLines.isEmpty());
}

// Another program saves a photo while the batch writes over it: its save
// stays, and the end names the photo with why, in the user's language.
TEST_F(Form17Test, OverwriteKeepsAnotherProgramsSaveAndNamesThePhoto)
{
    const QString a = photo(QStringLiteral("a.jpg"));
    QByteArray theirs = testing_support::readBytes(a);
    theirs[theirs.size() - 3] = char(theirs[theirs.size() - 3] ^ 0x55);
    select({a});
    TForm17& w = open();
    usePicture(w);
    const testing_support::AtFirstRewriteCommit during(
        [&](const QString&) { ASSERT_TRUE(testing_support::anotherProgramSaves(a, theirs)); });

    pushOptions([](TForm18& f) { f.ui->RadioButton3->setChecked(true); });
    dialogs().pushButton(QMessageBox::Yes);
    w.Button14Click();
    ASSERT_TRUE(waitUntil([&] { return batchDone(); }, 60000));

    EXPECT_TRUE(during.ran());
    EXPECT_EQ(w.UltimoLote().failed, 1);
    EXPECT_EQ(testing_support::readBytes(a), theirs);
    EXPECT_TRUE(host->changed.isEmpty());
    EXPECT_EQ(dialogs().shown().back().title, QStringLiteral("Error"));
    EXPECT_TRUE(dialogs().texts().last().contains(QStringLiteral("a.jpg: ") + herr::Texto(17, QStringLiteral("Fallo_Cambiada"))))
        << dialogs().texts().last().toStdString();
}

TEST_F(Form17Test, ChangingTheWatermarkDuringABatchDoesNotChangeTheBatch)
{
    QStringList photos;
    for (int i = 0; i < 8; ++i)
        photos << photo(QStringLiteral("p%1.jpg").arg(i), QSize(900, 600));
    select(photos);
    const QString out = dir.filePath(QStringLiteral("salida"));
    QDir().mkpath(out);
    TForm17& w = open();
    usePicture(w);
    w.PosicionClick(QStringLiteral("UL"));
    pushOptions([&](TForm18& f) {
        f.ui->RadioButton1->setChecked(true);
        f.ui->Edit2->setText(out);
    });
    w.Button14Click();
    ASSERT_TRUE(w.LoteEnMarcha());
    // The preview moves on while the batch runs.
    w.PosicionClick(QStringLiteral("DR"));
    w.ui->TrackBar1->setValue(0);
    ASSERT_TRUE(waitUntil([&] { return batchDone(); }, 60000));
    ASSERT_EQ(w.UltimoLote().written, 8);
    for (int i = 0; i < 8; ++i) {
        const QString result = out + QStringLiteral("/p%1.jpg").arg(i);
        EXPECT_TRUE(redAt(result, QPoint(25, 25))) << i;
        EXPECT_FALSE(redAt(result, QPoint(900 - 30, 600 - 25))) << i;
    }
}

TEST_F(Form17Test, ClosingDuringABatchCancelsIt)
{
    QStringList photos;
    for (int i = 0; i < 40; ++i)
        photos << photo(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')), QSize(1200, 800));
    select(photos);
    const QString out = dir.filePath(QStringLiteral("salida"));
    QDir().mkpath(out);
    TForm17& w = open();
    usePicture(w);
    ASSERT_TRUE(waitUntil([&] { return w.PreviewReady(); }));
    // No photo can be read until the window is closing: the batch is surely
    // under way then, and the photos it has started are the only ones it may finish.
    testing_support::HeldFiles held;
    ASSERT_TRUE(waitUntil([&] { return held.hold(photos); }));
    pushOptions([&](TForm18& f) {
        f.ui->RadioButton1->setChecked(true);
        f.ui->Edit2->setText(out);
    });
    w.Button14Click();
    ASSERT_TRUE(w.LoteEnMarcha());
    QTimer::singleShot(0, &w, [&held] { held.release(); }); // runs while the close waits for the batch
    w.close();

    EXPECT_FALSE(w.LoteEnMarcha());
    const auto& s = w.UltimoLote();
    EXPECT_TRUE(s.cancelled);
    EXPECT_EQ(s.failed, 0);
    EXPECT_LE(s.written, plat::decodePool().maxThreadCount()); // one photo at most per worker
    EXPECT_EQ(dialogs().texts().last(), herr::Texto(0, QStringLiteral("MsgBox30")));
    EXPECT_FALSE(dialogs().texts().contains(herr::Texto(0, QStringLiteral("MsgBox31"))));
    // What was written is whole, and nothing else is in the folder.
    QStringList names;
    for (const QString& target : s.writtenTargets) {
        EXPECT_EQ(QImage(target).size(), QSize(1200, 800)) << target.toStdString();
        names << QFileInfo(target).fileName();
    }
    names.sort();
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), names);
}

TEST_F(Form17Test, StyleBitsColourAndShownValuesFollowTheControls)
{
    select({photo(QStringLiteral("a.jpg"))});
    TForm17& w = open();
    w.ui->CheckBox1->setChecked(true);
    w.CheckBox1Click();
    w.ui->CheckBox3->setChecked(true);
    w.CheckBox3Click();
    EXPECT_EQ(w.Estilo_Fuente, 5);
    dialogs().push(testing_support::Answer{0, {}, QColor(10, 200, 30), {}, {}});
    w.Button3Click();
    EXPECT_EQ(w.MyColor, QColor(10, 200, 30));
    const auto s = w.Ajustes();
    EXPECT_TRUE(s.bold);
    EXPECT_FALSE(s.italic);
    EXPECT_TRUE(s.underline);
    EXPECT_EQ(s.colour, QColor(10, 200, 30));
    w.ui->TrackBar1->setValue(100);
    EXPECT_EQ(w.ui->Label7->text(), QStringLiteral("100"));
    w.ui->Edit2->setText(QString());
    EXPECT_EQ(w.Ajustes().margin, 20); // an empty margin counts as the default

    // A new showing: the colour, angle and radius start again, the style stays,
    // and the controls show the values that are used.
    w.ui->PageControl1->setCurrentIndex(1);
    w.ui->TrackBar2->setValue(45);
    w.ui->ComboBox3->setCurrentText(QStringLiteral("25"));
    EXPECT_EQ(w.Angulo, 45);
    EXPECT_EQ(w.radio_sombra, 25);
    w.hide();
    w.show();
    EXPECT_EQ(w.MyColor, QColor(255, 255, 0));
    EXPECT_EQ(w.Angulo, 0);
    EXPECT_EQ(w.ui->TrackBar2->value(), 0);
    EXPECT_EQ(w.radio_sombra, 10);
    EXPECT_EQ(w.ui->ComboBox3->currentText(), QStringLiteral("10"));
    EXPECT_EQ(w.Estilo_Fuente, 5);
}

TEST_F(Form17Test, CommandsShowTheWindowOnlyWhenTheGridHoldsPhotos)
{
    window = std::make_unique<TForm17>(*host);
    ASSERT_TRUE(host->commands().contains(QStringLiteral("ToolButton11")));
    ASSERT_TRUE(host->commands().contains(QStringLiteral("Marcadeagua1")));
    host->commands().run(QStringLiteral("ToolButton11")); // empty grid: nothing
    EXPECT_TRUE(dialogs().shown().empty());
    select({photo(QStringLiteral("a.jpg"))});
    dialogs().pushModal([](QDialog* d) {
        EXPECT_TRUE(d->windowState() & Qt::WindowMaximized);
        return 0;
    });
    host->commands().run(QStringLiteral("Marcadeagua1"));
    ASSERT_EQ(dialogs().shown().size(), 1u);
    EXPECT_EQ(dialogs().shown()[0].name, QStringLiteral("Form17"));
}

} // namespace

#include "services/SettingsStore.h"
#include "tests/support/odd_files.h"

namespace {

class Form17OverTheOriginals : public Form17Test, public ::testing::WithParamInterface<int> {};

// Over the originals, damaged photos and photos holding more than their
// picture stay byte for byte; the end names each with why in the user's
// language (no English reason of the code), and never says every photo was done.
TEST_P(Form17OverTheOriginals, DamagedAndManyPicturePhotosStayWholeAndAreNamed)
{
    ASSERT_TRUE(SettingsStore().setActiveLanguage(GetParam()).ok());
    const bool spanish = GetParam() == 0;
    const QString cut = folder + QStringLiteral("/cortada.jpg");
    ASSERT_TRUE(testing_support::makeOddFile(cut, testing_support::OddFile::CutShort));
    const QString corrupt = folder + QStringLiteral("/corrupta.jpg");
    ASSERT_TRUE(testing_support::makeOddFile(corrupt, testing_support::OddFile::CorruptScan));
    testing_support::PhotoRecipe withPreviews;
    withPreviews.size = QSize(200, 150);
    withPreviews.mpfPreviews = {QSize(40, 30)};
    const QString mpf = folder + QStringLiteral("/mpf.jpg");
    ASSERT_TRUE(testing_support::makePhoto(mpf, withPreviews));
    const QString motion = folder + QStringLiteral("/PXL_0001.MP.jpg");
    ASSERT_TRUE(testing_support::writeBytes(motion, testing_support::withVideoAfter(testing_support::photoBytes({}))));
    const QString good = photo(QStringLiteral("buena.jpg"));
    const QStringList odd = {cut, corrupt, mpf, motion};
    QList<QByteArray> before;
    for (const QString& path : odd)
        before << testing_support::readBytes(path);
    select(odd + QStringList{good});

    TForm17& w = open();
    ASSERT_TRUE(runPictureBatch(w, OutputMode::Overwrite));

    for (int i = 0; i < odd.size(); ++i)
        EXPECT_EQ(testing_support::readBytes(odd[i]), before[i]) << odd[i].toStdString();
    EXPECT_TRUE(redAt(good, QPoint(25, 20)));
    EXPECT_EQ(host->changed, QStringList{good});

    EXPECT_FALSE(dialogs().texts().contains(herr::Texto(0, QStringLiteral("MsgBox31"))));
    EXPECT_EQ(dialogs().shown().back().title, QStringLiteral("Error"));
    const QString told = dialogs().texts().last();
    const QString expected = herr::Texto(17, QStringLiteral("MsgBox2")).arg(4).arg(5) + QStringLiteral("\n\n")
                             + QStringList{QStringLiteral("cortada.jpg: ") + herr::Texto(17, QStringLiteral("Fallo_Danada")),
                                           QStringLiteral("corrupta.jpg: ") + herr::Texto(17, QStringLiteral("Fallo_Danada")),
                                           QStringLiteral("mpf.jpg: ") + herr::Texto(17, QStringLiteral("Fallo_VistasMpf")),
                                           QStringLiteral("PXL_0001.MP.jpg: ")
                                               + herr::Texto(17, QStringLiteral("Fallo_DatosDetras"))}
                                   .join(QLatin1Char('\n'));
    EXPECT_EQ(told, expected);
    // The user's language, not the code's English.
    EXPECT_TRUE(told.contains(spanish ? QStringLiteral("dañada") : QStringLiteral("damaged"))) << told.toStdString();
    EXPECT_TRUE(told.contains(spanish ? QStringLiteral("vídeo") : QStringLiteral("video"))) << told.toStdString();
    if (spanish) {
        EXPECT_FALSE(told.contains(QStringLiteral("damaged"))) << told.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(SpanishAndEnglish, Form17OverTheOriginals, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 0 ? "Spanish" : "English");
                         });

// A pipe and a huge sparse file in the list: the preview says it cannot read
// the pipe and shows the next photo, and the batch over the originals
// refuses them by name and changes nothing of them.
TEST_F(Form17Test, APipeAndAHugeFileInTheListNeitherStopTheWindowNorChange)
{
    const QString pipe = folder + QStringLiteral("/tuberia.jpg");
    ASSERT_TRUE(testing_support::makeOddFile(pipe, testing_support::OddFile::LinkToPipe));
    const QString huge = folder + QStringLiteral("/enorme.jpg");
    ASSERT_TRUE(testing_support::makeOddFile(huge, testing_support::OddFile::HugeSparse));
    const QString good = photo(QStringLiteral("buena.jpg"));
    select({pipe, huge, good});
    TForm17& w = open();
    EXPECT_EQ(w.imagen, pipe);
    // The view says why it shows nothing.
    ASSERT_TRUE(waitUntil([&] { return !w.ui->ImageEnView1->message().isEmpty(); }));
    EXPECT_EQ(w.ui->ImageEnView1->message(), herr::Texto(17, QStringLiteral("Vista_Ilegible")));
    EXPECT_TRUE(w.ui->ImageEnView1->isEmpty());
    w.ui->FileListBox1->setCurrentRow(2);
    ASSERT_TRUE(waitUntil([&] { return w.PreviewReady(); }));
    EXPECT_EQ(w.ui->ImageEnView1->image().size(), QSize(200, 150));

    ASSERT_TRUE(runPictureBatch(w, OutputMode::Overwrite));
    EXPECT_TRUE(QFileInfo(pipe).isSymLink());
    EXPECT_EQ(QFileInfo(huge).size(), 30LL << 30);
    EXPECT_TRUE(redAt(good, QPoint(25, 20)));
    const QString told = dialogs().texts().last();
    EXPECT_TRUE(told.contains(QStringLiteral("tuberia.jpg: ") + herr::Texto(17, QStringLiteral("Fallo_NoEsFichero"))))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("enorme.jpg: ") + herr::Texto(17, QStringLiteral("Fallo_FicheroEnorme"))))
        << told.toStdString();
}

} // namespace

#include <QStandardPaths>

namespace {

// Over the originals, a photo whose metadata the watermarked photo could not
// carry whole, and a file holding no JPEG picture, stay byte for byte; the
// end names each with why in the user's language.
TEST_P(Form17OverTheOriginals, PhotosWhoseMetadataCannotBeCarriedOrNoJpegAreNamed)
{
    ASSERT_TRUE(SettingsStore().setActiveLanguage(GetParam()).ok());
    const bool spanish = GetParam() == 0;
    testing_support::PhotoRecipe withExif;
    withExif.size = QSize(200, 150);
    withExif.capture.emplace();
    const QString broken = folder + QStringLiteral("/exif_rota.jpg");
    ASSERT_TRUE(testing_support::writeBytes(
        broken, testing_support::damagedExifJpeg(testing_support::ExifDamage::BadSubIfdOffsets, withExif)));
    const QString png = folder + QStringLiteral("/dibujo.jpg");
    QImage drawing(30, 20, QImage::Format_RGB32);
    drawing.fill(Qt::green);
    ASSERT_TRUE(drawing.save(png, "PNG"));
    const QString good = photo(QStringLiteral("buena.jpg"));
    const QByteArray brokenBytes = testing_support::readBytes(broken), pngBytes = testing_support::readBytes(png);
    select({broken, png, good});

    TForm17& w = open();
    usePicture(w);
    w.PosicionClick(QStringLiteral("UL"));
    pushOptions([](TForm18& f) { f.ui->RadioButton3->setChecked(true); });
    dialogs().pushButton(QMessageBox::Yes);
    w.Button14Click();
    ASSERT_TRUE(waitUntil([&] { return batchDone(); }, 60000));

    EXPECT_EQ(testing_support::readBytes(broken), brokenBytes);
    EXPECT_EQ(testing_support::readBytes(png), pngBytes);
    EXPECT_TRUE(redAt(good, QPoint(25, 20)));
    EXPECT_EQ(host->changed, QStringList{good});
    EXPECT_EQ(dialogs().shown().back().title, QStringLiteral("Error"));
    const QString told = dialogs().texts().last();
    const QString expected =
        herr::Texto(17, QStringLiteral("MsgBox2")).arg(2).arg(3) + QStringLiteral("\n\n")
        + QStringList{QStringLiteral("exif_rota.jpg: ") + herr::Texto(17, QStringLiteral("Fallo_Metadatos")),
                      QStringLiteral("dibujo.jpg: ") + herr::Texto(17, QStringLiteral("Fallo_Ilegible"))}
              .join(QLatin1Char('\n'));
    EXPECT_EQ(told, expected);
    EXPECT_TRUE(told.contains(spanish ? QStringLiteral("metadatos") : QStringLiteral("metadata"))) << told.toStdString();
    if (spanish) {
        EXPECT_FALSE(told.contains(QStringLiteral("metadata"))) << told.toStdString();
    }
}

// The hidden save button writes the preview to the desktop as a new file:
// a file or a link of that name there stays as it is, and the user is told.
TEST_F(Form17Test, SavingThePreviewNeverReplacesWhatHasItsName)
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    ASSERT_TRUE(QDir().mkpath(desktop));
    const QString saved = desktop + QStringLiteral("/Orvinta marca de agua.jpg");
    select({photo(QStringLiteral("a.jpg"))});
    TForm17& w = open();
    ASSERT_TRUE(waitUntil([&] { return w.PreviewReady(); }));

    // Nothing there: the preview is saved.
    w.Button2Click();
    const QImage first(saved);
    EXPECT_EQ(first.size(), QSize(200, 150));
    EXPECT_TRUE(dialogs().shown().empty());

    // A file of the user's has the name now: it stays, and the message names it.
    ASSERT_TRUE(QFile::remove(saved));
    ASSERT_TRUE(testing_support::writeBytes(saved, QByteArray("the user's own notes")));
    w.Button2Click();
    EXPECT_EQ(testing_support::readBytes(saved), QByteArray("the user's own notes"));
    ASSERT_EQ(dialogs().shown().size(), 1u);
    EXPECT_EQ(dialogs().texts().last(), herr::Texto(17, QStringLiteral("Guardar_NombreOcupado"))
                                            .arg(QDir::toNativeSeparators(saved)));

    // A link there is neither followed nor replaced.
    ASSERT_TRUE(QFile::remove(saved));
    const QString elsewhere = dir.filePath(QStringLiteral("kept.txt"));
    ASSERT_TRUE(testing_support::writeBytes(elsewhere, QByteArray("kept")));
    ASSERT_TRUE(QFile::link(elsewhere, saved));
    w.Button2Click();
    EXPECT_EQ(QFileInfo(saved).symLinkTarget(), elsewhere);
    EXPECT_EQ(testing_support::readBytes(elsewhere), QByteArray("kept"));
    EXPECT_EQ(dialogs().shown().size(), 2u);
    // Nothing half-written is left beside it.
    for (const QString& entry : testing_support::folderEntries(desktop))
        EXPECT_FALSE(entry.contains(QStringLiteral("orvpart"))) << entry.toStdString();
}

} // namespace
