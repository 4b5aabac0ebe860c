// The IPTC editor as a user meets it: the strip of the grid's JPEG photos,
// the one-file mode, Aplicar on the photo the fields show, apply-to-all with
// its question, its failures and its end, closing while it works, the field
// counters, and the commands that open it.
#include "tests/tools/iptc/form4_fixture.h"

#include "platform/metadata/iptc.h"
#include "services/CommandRegistry.h"
#include "services/StorageTrouble.h"
#include "tests/support/rewrite_moments.h"
#include "tests/tools/iptc/other_programs_iptc.h"
#include "tools/iptc/IptcFields.h"
#include "ui_Form6_MsgBox.h"

#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QListWidget>

using namespace form4_testing;
using namespace iptc_testing;
using iptc_editor::FieldTexts;

namespace {

TEST_F(Form4Test, TheStripHoldsTheSelectedJpegPhotosInGridOrder)
{
    const QString a = photo("a.jpg", titled("A"));
    PhotoRecipe tiff;
    tiff.format = PhotoRecipe::Format::Tiff;
    photo("b.tif", tiff);
    const QString c = photo("c.jpg", titled("C"));
    photo("d.tif", tiff);
    const QString e = photo("e.JPEG", titled("E"));
    host->selection = {4, 1, 0, 3, 2}; // selected in another order

    showGrid();

    EXPECT_EQ(form->stripFiles(), (QStringList{a, c, e}));
    // The last photo put into the strip is the one shown.
    EXPECT_EQ(form->fileShown(), e);
    EXPECT_EQ(form->ui->Edit1->text(), QStringLiteral("E"));
    EXPECT_EQ(form->height(), 640);
    EXPECT_TRUE(form->ui->Button2->isVisible());
    EXPECT_TRUE(form->ui->ImageEnMView1->isVisible());
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(Form4Test, ExactlyOneJpegHidesApplyToAll)
{
    photo("a.jpg");
    PhotoRecipe png;
    png.format = PhotoRecipe::Format::Png;
    photo("b.png", png);
    host->selection = {0, 1};
    showGrid();
    EXPECT_EQ(form->stripFiles().size(), 1);
    EXPECT_FALSE(form->ui->Button2->isVisible());
}

TEST_F(Form4Test, WithoutAJpegTheStripStaysEmptyAndSaysSoOnce)
{
    PhotoRecipe tiff;
    tiff.format = PhotoRecipe::Format::Tiff;
    photo("a.tif", tiff);
    host->selection = {0};
    showGrid();
    EXPECT_TRUE(form->stripFiles().isEmpty());
    EXPECT_EQ(messages(), (QList<std::pair<QString, QString>>{{QStringLiteral("Error"), text("MsgBox1")}}));
    EXPECT_TRUE(form->fieldTexts() == FieldTexts{});
    EXPECT_FALSE(form->ui->Button1->isEnabled());
    EXPECT_FALSE(form->ui->Button2->isEnabled());
}

TEST_F(Form4Test, OneFileModeShowsThatPhotoWithoutTheStripAndResetsOnClose)
{
    const QString path = photo("solo.jpg", titled("Solo"));
    bool checked = false;
    ScriptedDialogs::instance().pushModal([&](QDialog* d) {
        d->show();
        EXPECT_EQ(d->height(), 435);
        EXPECT_FALSE(form->ui->ImageEnMView1->isVisible());
        EXPECT_FALSE(form->ui->Button2->isVisible());
        EXPECT_EQ(form->fileShown(), path);
        EXPECT_EQ(form->ui->Edit1->text(), QStringLiteral("Solo"));
        checked = true;
        d->done(0);
        return 0;
    });

    EXPECT_TRUE(host->commands().run(QStringLiteral("iptc.editFile"), path));

    EXPECT_TRUE(checked);
    EXPECT_EQ(form->ui->Label2->text(), QStringLiteral("0"));
    // The next showing from the tool bar is in grid mode again.
    host->selection = {0};
    showGrid();
    EXPECT_EQ(form->height(), 640);
}

TEST_F(Form4Test, AplicarWritesThePhotoTheFieldsShowWhileTheWatchingLooksAway)
{
    const QString a = photo("a.jpg", titled("A"));
    const QString b = photo("b.jpg", titled("B"));
    host->selection = {0, 1};
    showGrid();
    // The user picks the first photo: its texts are loaded and it is the one written.
    form->ui->ImageEnMView1->setCurrentRow(0);
    form->ImageEnMView1ImageSelect();
    ASSERT_EQ(form->fileShown(), a);
    form->setFieldText(iptc_editor::Title, QStringLiteral("Nuevo título"));
    form->setFieldText(iptc_editor::Keywords, QStringLiteral("boda, iglesia, Madrid"));

    form->ui->Button1->click();
    EXPECT_TRUE(form->isWriting());
    EXPECT_EQ(host->activeIgnores, 1);
    waitWritten();

    EXPECT_EQ(host->activeIgnores, 0);
    EXPECT_EQ(host->ignoredWrites, QStringList{a});
    EXPECT_EQ(host->changed, QStringList{a});
    EXPECT_EQ(meta::readIptcDataset(a, meta::iptc::ObjectName), QStringList{QStringLiteral("Nuevo título")});
    EXPECT_EQ(meta::readIptcDataset(a, meta::iptc::Keywords), QStringList{QStringLiteral("boda, iglesia, Madrid")});
    EXPECT_EQ(meta::readIptcDataset(b, meta::iptc::ObjectName), QStringList{QStringLiteral("B")});
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(Form4Test, AReadOnlyPhotoIsRefusedWithItsMessageAndStaysAsItWas)
{
    const QString path = photo("a.jpg", titled("A"));
    host->selection = {0};
    showGrid();
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray before = testing_support::readBytes(path);
    form->setFieldText(iptc_editor::Title, QStringLiteral("No"));

    form->ui->Button1->click();
    waitWritten();

    EXPECT_EQ(testing_support::readBytes(path), before);
    EXPECT_TRUE(host->changed.isEmpty());
    EXPECT_EQ(messages(), (QList<std::pair<QString, QString>>{{QStringLiteral("Error"), text("MsgBox2")}}));
    EXPECT_EQ(host->activeIgnores, 0);
}

// Another program saves the photo while Aplicar writes it: its save stays,
// and the user is told the photo was changed meanwhile and kept as that
// program left it, in the user's language.
TEST_F(Form4Test, APhotoAnotherProgramSavesWhileItIsWrittenIsKeptAsThatProgramLeftIt)
{
    const QString path = photo("a.jpg", titled("A"));
    host->selection = {0};
    showGrid();
    QByteArray theirs = testing_support::readBytes(path);
    theirs[theirs.size() - 3] = char(theirs[theirs.size() - 3] ^ 0x55);
    form->setFieldText(iptc_editor::Title, QStringLiteral("Nuevo"));
    const testing_support::AtFirstRewriteCommit during(
        [&](const QString&) { ASSERT_TRUE(testing_support::anotherProgramSaves(path, theirs)); });

    form->ui->Button1->click();
    waitWritten();

    EXPECT_TRUE(during.ran());
    EXPECT_EQ(testing_support::readBytes(path), theirs);
    EXPECT_TRUE(host->changed.isEmpty());
    EXPECT_EQ(messages(), (QList<std::pair<QString, QString>>{{QStringLiteral("Error"), text("MsgBoxCambiada").arg("a.jpg")}}));
}

// A photo whose XMP packet is nearly full: the longest caption and keywords
// fit their fields, but not the packet's segment.
PhotoRecipe almostFullXmp()
{
    PhotoRecipe recipe;
    recipe.xmp = {{QStringLiteral("Xmp.dc.description"), QStringLiteral("lang=x-default corto")},
                  {QStringLiteral("Xmp.dc.subject"), QStringLiteral("uno")},
                  {QStringLiteral("Xmp.dc.source"), QString(62500, QLatin1Char('x'))}};
    return recipe;
}

// The photo is named and stays as it was.
TEST_F(Form4Test, APhotoWhoseXmpWouldOutgrowItsSegmentIsNamed)
{
    const QString path = photo("casi lleno.jpg", almostFullXmp());
    host->selection = {0};
    showGrid();
    const QByteArray before = testing_support::readBytes(path);
    form->setFieldText(iptc_editor::Caption, QString(2000, QLatin1Char('d')));
    form->setFieldText(iptc_editor::Keywords, QString(1600, QLatin1Char('k')));

    form->ui->Button1->click();
    waitWritten();

    EXPECT_EQ(testing_support::readBytes(path), before);
    EXPECT_TRUE(host->changed.isEmpty());
    const QString named = text("MsgBoxTooBig").arg(QStringLiteral("casi lleno.jpg"));
    EXPECT_TRUE(named.contains(QStringLiteral("casi lleno.jpg")));
    EXPECT_EQ(messages(), (QList<std::pair<QString, QString>>{{QStringLiteral("Error"), named}}));
}

TEST_F(Form4Test, ApplyToAllNamesAPhotoWhoseXmpWouldOutgrowItsSegment)
{
    const QString full = photo("casi lleno.jpg", almostFullXmp());
    const QString other = photo("b.jpg", titled("B"));
    host->selection = {0, 1};
    showGrid();
    const QByteArray before = testing_support::readBytes(full);
    form->setFieldText(iptc_editor::Caption, QString(2000, QLatin1Char('d')));
    form->setFieldText(iptc_editor::Keywords, QString(1600, QLatin1Char('k')));
    ScriptedDialogs::instance().pushButton(QMessageBox::Yes);

    form->ui->Button2->click();
    waitWritten();

    EXPECT_EQ(testing_support::readBytes(full), before);
    EXPECT_EQ(meta::readIptcDataset(other, meta::iptc::Caption), QStringList{QString(2000, QLatin1Char('d'))});
    const QString end = text("MsgBoxParcial").arg(1).arg(2) + QStringLiteral("\n\n")
                        + text("MsgBoxTooBig").arg(QStringLiteral("casi lleno.jpg"));
    EXPECT_EQ(messages(), (QList<std::pair<QString, QString>>{{QStringLiteral("Orvinta"), text("QuestionBox1")},
                                                               {QStringLiteral("Error"), end}}));
}

TEST_F(Form4Test, ApplyToAllAsksFirstAndNoLeavesEveryPhoto)
{
    const QString a = photo("a.jpg", titled("A"));
    const QString b = photo("b.jpg", titled("B"));
    host->selection = {0, 1};
    showGrid();
    form->setFieldText(iptc_editor::Title, QStringLiteral("Todas"));
    ScriptedDialogs::instance().pushButton(QMessageBox::No);

    form->ui->Button2->click();

    EXPECT_FALSE(form->isApplyingToAll());
    EXPECT_EQ(meta::readIptcDataset(a, meta::iptc::ObjectName), QStringList{QStringLiteral("A")});
    EXPECT_EQ(meta::readIptcDataset(b, meta::iptc::ObjectName), QStringList{QStringLiteral("B")});
    EXPECT_EQ(messages(), (QList<std::pair<QString, QString>>{{QStringLiteral("Orvinta"), text("QuestionBox1")}}));
}

// A failure stops nothing; one message at the end names the photo left, and
// never says every photo was written.
TEST_F(Form4Test, ApplyToAllWritesEveryPhotoAndGoesOnAfterAFailure)
{
    const QString a = photo("a.jpg", titled("A"));
    const QString b = photo("b.jpg", titled("B"));
    const QString c = photo("c.jpg", titled("C"));
    host->selection = {0, 1, 2};
    showGrid();
    ASSERT_TRUE(QFile::setPermissions(b, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray bBefore = testing_support::readBytes(b);
    form->setFieldText(iptc_editor::City, QStringLiteral("Toledo"));
    form->setFieldText(iptc_editor::Title, QString());
    ScriptedDialogs::instance().pushButton(QMessageBox::Yes);

    form->ui->Button2->click();
    EXPECT_TRUE(form->ui->ProgressBar2->isVisible());
    EXPECT_EQ(form->ui->ProgressBar2->maximum(), 3);
    waitWritten();

    for (const QString& path : {a, c}) {
        EXPECT_EQ(meta::readIptcDataset(path, meta::iptc::City), QStringList{QStringLiteral("Toledo")});
        EXPECT_TRUE(meta::readIptcDataset(path, meta::iptc::ObjectName).isEmpty()); // the empty field removed it
    }
    EXPECT_EQ(testing_support::readBytes(b), bBefore);
    QStringList changed = host->changed;
    changed.sort();
    EXPECT_EQ(changed, (QStringList{a, c}));
    EXPECT_EQ(host->activeIgnores, 0);
    const QString end = text("MsgBoxParcial").arg(2).arg(3) + QStringLiteral("\n\n") + text("MsgBoxSoloLectura").arg("b.jpg");
    EXPECT_EQ(messages(), (QList<std::pair<QString, QString>>{{QStringLiteral("Orvinta"), text("QuestionBox1")},
                                                               {QStringLiteral("Error"), end}}));
    EXPECT_FALSE(form->ui->ProgressBar2->isVisible());
    EXPECT_EQ(form->i_timer4, 0);
}

TEST_F(Form4Test, ClosingWhileApplyingToAllEndsTheLoopWithItsMessage)
{
    QStringList paths;
    for (int i = 0; i < 12; ++i)
        paths << photo(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')), titled(QStringLiteral("old")));
    for (int i = 0; i < 12; ++i)
        host->selection << i;
    showGrid();
    form->setFieldText(iptc_editor::Title, QStringLiteral("new"));
    ScriptedDialogs::instance().pushButton(QMessageBox::Yes);
    form->ui->Button2->click();
    ASSERT_TRUE(form->isWriting());

    form->done(0);
    waitWritten();

    int written = 0;
    for (const QString& path : paths)
        written += meta::readIptcDataset(path, meta::iptc::ObjectName) == QStringList{QStringLiteral("new")};
    // Only the photos under way when the window closed; the end says how
    // many, not that every photo was written.
    EXPECT_GE(written, 1);
    EXPECT_LE(written, iptc_editor::IptcBatch::kAtOnce);
    const QString end = text("MsgBoxParcial").arg(written).arg(12) + QLatin1Char(' ') + text("MsgBoxParcialCerrada");
    EXPECT_EQ(messages().last(), (std::pair<QString, QString>{QStringLiteral("Orvinta"), end}));
    EXPECT_EQ(host->activeIgnores, 0);
}

TEST_F(Form4Test, ClosingStopsFillingTheStrip)
{
    for (int i = 0; i < 40; ++i)
        photo(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    for (int i = 0; i < 40; ++i)
        host->selection << i;
    form->show();
    ASSERT_TRUE(testing_support::waitUntil([this] { return form->stripFiles().size() >= 3; }));

    form->done(0);

    EXPECT_FALSE(form->isFilling());
    EXPECT_TRUE(form->stripFiles().isEmpty());
    const int requests = int(host->thumbnailRequests.size());
    testing_support::waitUntil([] { return false; }, 300); // late thumbnails have time to arrive
    EXPECT_TRUE(form->stripFiles().isEmpty());
    EXPECT_EQ(host->thumbnailRequests.size(), requests);
    EXPECT_EQ(form->ui->Label2->text(), QStringLiteral("0"));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(Form4Test, PickingAnotherPhotoWithTheKeyboardLoadsItsTexts)
{
    photo("a.jpg", titled("A"));
    photo("b.jpg", titled("B"));
    host->selection = {0, 1};
    showGrid();
    ASSERT_EQ(form->ui->Edit1->text(), QStringLiteral("B"));
    form->setFieldText(iptc_editor::Title, QStringLiteral("not applied"));

    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QCoreApplication::sendEvent(form->ui->ImageEnMView1, &left);

    EXPECT_EQ(form->fileShown(), form->stripFiles().first());
    EXPECT_EQ(form->ui->Edit1->text(), QStringLiteral("A")); // edits not applied are dropped
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(Form4Test, TheStripTakesTheCamerasPreviewOrElseTheGridsThumbnail)
{
    PhotoRecipe withPreview;
    withPreview.capture.emplace();
    withPreview.exifThumbnail = true;
    const QString a = photo("a.jpg", withPreview);
    const QString b = photo("b.jpg");
    host->selection = {0, 1};
    showGrid();
    ASSERT_TRUE(testing_support::waitUntil([this] { return form->thumbnailsPending() == 0; }));
    EXPECT_EQ(host->thumbnailRequests, QStringList{b});
    for (int row = 0; row < 2; ++row)
        EXPECT_FALSE(form->ui->ImageEnMView1->item(row)->icon().isNull());
}

TEST_F(Form4Test, TextsTooLongForAPhotoAreRefusedBeforeAnyPhotoIsTouched)
{
    const QString a = photo("a.jpg");
    const QString b = photo("b.jpg");
    host->selection = {0, 1};
    showGrid();
    const QByteArray aBefore = testing_support::readBytes(a);
    const QByteArray bBefore = testing_support::readBytes(b);
    // Only a text read from a photo can be this long; no dataset holds it in UTF-8.
    form->setFieldText(iptc_editor::Caption, QString(20000, QChar(0x20AC)));

    form->ui->Button1->click();
    ScriptedDialogs::instance().pushButton(QMessageBox::Yes);
    form->ui->Button2->click();

    EXPECT_FALSE(form->isWriting());
    EXPECT_EQ(testing_support::readBytes(a), aBefore);
    EXPECT_EQ(testing_support::readBytes(b), bBefore);
    EXPECT_EQ(messages(), (QList<std::pair<QString, QString>>{{QStringLiteral("Error"), text("MsgBox4")},
                                                               {QStringLiteral("Orvinta"), text("QuestionBox1")},
                                                               {QStringLiteral("Error"), text("MsgBox4")}}));
}

TEST_F(Form4Test, CountersFollowTheFocusedField)
{
    PhotoRecipe recipe;
    recipe.iptc = {{meta::iptc::Caption, {QString(2500, QLatin1Char('c'))}}};
    photo("a.jpg", recipe);
    host->selection = {0};
    showGrid();
    // A longer text read from the photo is shown whole.
    EXPECT_EQ(form->ui->Memo1->toPlainText().size(), 2500);

    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(form->ui->Edit1, &in);
    EXPECT_EQ(form->ui->StatusBar1->currentMessage(), QStringLiteral("0 / 64"));
    form->ui->Edit1->setText(QStringLiteral("Boda"));
    EXPECT_EQ(form->ui->StatusBar1->currentMessage(), QStringLiteral("4 / 64"));
    EXPECT_EQ(form->ui->ProgressBar1->maximum(), 64);
    EXPECT_EQ(form->ui->ProgressBar1->value(), 4);
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(form->ui->Edit1, &out);
    EXPECT_EQ(form->ui->StatusBar1->currentMessage(), QString());
    EXPECT_EQ(form->ui->ProgressBar1->value(), 0);

    form->Memo1Enter();
    EXPECT_EQ(form->ui->StatusBar1->currentMessage(), QStringLiteral("2500 / 2000"));
    // Changes above the limit leave the counter alone until the text fits.
    form->ui->Memo1->setPlainText(QString(2400, QLatin1Char('c')));
    EXPECT_EQ(form->ui->StatusBar1->currentMessage(), QStringLiteral("2500 / 2000"));
    form->ui->Memo1->setPlainText(QString(1999, QLatin1Char('c')));
    EXPECT_EQ(form->ui->StatusBar1->currentMessage(), QStringLiteral("1999 / 2000"));
}

TEST_F(Form4Test, TheToolCommandsOpenTheEditorOnlyWithPhotosInTheGrid)
{
    ASSERT_TRUE(host->commands().contains(QStringLiteral("ToolButton8")));
    ASSERT_TRUE(host->commands().contains(QStringLiteral("Editarmetadatos1")));
    host->commands().run(QStringLiteral("ToolButton8"));
    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());

    photo("a.jpg");
    host->selection = {0};
    for (const char* name : {"ToolButton8", "Editarmetadatos1"}) {
        ScriptedDialogs::instance().pushModal([](QDialog* d) { return d->result(); });
        host->commands().run(QLatin1String(name));
    }
    ASSERT_EQ(ScriptedDialogs::instance().shown().size(), 2u);
    EXPECT_EQ(ScriptedDialogs::instance().shown()[0].name, QStringLiteral("Form4"));
    EXPECT_EQ(form->ui->Label2->text(), QStringLiteral("0"));
}

// With the program's own message box, the question is answered by its buttons.
TEST_F(Form4Test, TheQuestionGoesThroughTheProgramsMessageBox)
{
    TForm6 box;
    Form6 = &box;
    const QString a = photo("a.jpg", titled("A"));
    const QString b = photo("b.jpg", titled("B"));
    host->selection = {0, 1};
    showGrid();
    form->setFieldText(iptc_editor::Title, QStringLiteral("Sí"));
    ScriptedDialogs::instance().pushModal([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Orvinta"));
        static_cast<TForm6*>(d)->ui->Button2->click(); // Yes
        return d->result();
    });

    form->ui->Button2->click();
    waitWritten();
    Form6 = nullptr;

    EXPECT_EQ(meta::readIptcDataset(a, meta::iptc::ObjectName), QStringList{QStringLiteral("Sí")});
    EXPECT_EQ(meta::readIptcDataset(b, meta::iptc::ObjectName), QStringList{QStringLiteral("Sí")});
}

// The keywords another program wrote as three datasets stay three datasets
// when only the title is changed; typed keywords are one dataset.
TEST_F(Form4Test, AplicarChangesOnlyTheFieldsTheUserTypedIn)
{
    const QString path = photo("a.jpg", otherProgramsIptc());
    host->selection = {0};
    showGrid();
    ASSERT_EQ(form->ui->Memo3->toPlainText(), QStringLiteral("Eva, Gallery, Framkalla jul06 mamma"));
    ASSERT_EQ(form->ui->Edit5->text(), QStringLiteral("Ana, Luis"));

    form->setFieldText(iptc_editor::Title, QStringLiteral("Nuevo"));
    form->ui->Button1->click();
    waitWritten();

    EXPECT_EQ(record2(path), (QList<Dataset>{{"Iptc.Application2.Keywords", "Eva"},
                                             {"Iptc.Application2.ObjectName", "Nuevo"},
                                             {"Iptc.Application2.Keywords", "Gallery"},
                                             {"Iptc.Application2.Byline", "Ana"},
                                             {"Iptc.Application2.Keywords", "Framkalla jul06 mamma"},
                                             {"Iptc.Application2.Byline", "Luis"}}));

    // Now the keywords are typed in: one dataset with the whole text.
    form->ui->Memo3->setPlainText(QStringLiteral("Eva, Gallery, boda"));
    form->ui->Button1->click();
    waitWritten();

    EXPECT_EQ(record2(path), (QList<Dataset>{{"Iptc.Application2.Keywords", "Eva, Gallery, boda"},
                                             {"Iptc.Application2.ObjectName", "Nuevo"},
                                             {"Iptc.Application2.Byline", "Ana"},
                                             {"Iptc.Application2.Byline", "Luis"}}));
    EXPECT_TRUE(messages().isEmpty());
}

// A text saved and then changed again (back to empty, or back to what the
// photo first held) is written the second time too: after Aplicar the fields
// count as loaded with what was saved.
TEST_F(Form4Test, ASecondAplicarWritesWhatChangedSinceTheFirst)
{
    const QString path = photo("a.jpg");
    host->selection = {0};
    showGrid();
    ASSERT_TRUE(meta::readIptcDataset(path, meta::iptc::ObjectName).isEmpty());

    form->setFieldText(iptc_editor::Title, QStringLiteral("Oops"));
    form->ui->Button1->click();
    waitWritten();
    ASSERT_EQ(meta::readIptcDataset(path, meta::iptc::ObjectName), QStringList{QStringLiteral("Oops")});

    form->setFieldText(iptc_editor::Title, QString());
    form->ui->Button1->click();
    waitWritten();
    EXPECT_TRUE(meta::readIptcDataset(path, meta::iptc::ObjectName).isEmpty());
    EXPECT_TRUE(messages().isEmpty());
}

// Apply-to-all: the photo shown keeps the datasets of the fields left alone;
// the other photos get those datasets as they are, and the typed title.
TEST_F(Form4Test, ApplyToAllCarriesUntouchedFieldsDatasetByDataset)
{
    const QString a = photo("a.jpg", titled("A"));
    const QString b = photo("b.jpg", otherProgramsIptc());
    host->selection = {0, 1};
    showGrid();
    ASSERT_EQ(form->fileShown(), b);
    const QList<Dataset> bBefore = record2(b);
    form->setFieldText(iptc_editor::Title, QStringLiteral("Todas"));
    ScriptedDialogs::instance().pushButton(QMessageBox::Yes);

    form->ui->Button2->click();
    waitWritten();

    QList<Dataset> bExpected = bBefore;
    bExpected[1].second = "Todas";
    EXPECT_EQ(record2(b), bExpected);
    EXPECT_EQ(meta::readIptcDataset(a, meta::iptc::Keywords),
              (QStringList{QStringLiteral("Eva"), QStringLiteral("Gallery"), QStringLiteral("Framkalla jul06 mamma")}));
    EXPECT_EQ(meta::readIptcDataset(a, meta::iptc::ByLine), (QStringList{QStringLiteral("Ana"), QStringLiteral("Luis")}));
    EXPECT_EQ(meta::readIptcDataset(a, meta::iptc::ObjectName), QStringList{QStringLiteral("Todas")});
}

// A photo of the folder that is a link to a photo in another folder is never
// written through: Aplicar and apply-to-all leave that photo byte for byte,
// name the link, and apply-to-all goes on with the others.
TEST_F(Form4Test, APhotoLinkedFromAnotherFolderIsLeftAsItIsAndNamed)
{
    QTemporaryDir elsewhere;
    const QString real = elsewhere.filePath(QStringLiteral("real.jpg"));
    ASSERT_TRUE(testing_support::makePhoto(real, titled("Fuera")));
    const QByteArray realBefore = testing_support::readBytes(real);
    const QString a = photo("a.jpg", titled("A"));
    const QString link = dir.filePath(QStringLiteral("link.jpg"));
    ASSERT_TRUE(QFile::link(real, link));
    host->photos << link;
    const QString c = photo("c.jpg", titled("C"));
    host->selection = {0, 1, 2};
    showGrid();
    const std::pair<QString, QString> named{QStringLiteral("Error"), storage_trouble::linkElsewhere(link)};
    ASSERT_TRUE(named.second.contains(QStringLiteral("link.jpg")));
    ASSERT_TRUE(named.second.contains(real));

    // Aplicar on the link, picked in the strip.
    form->ui->ImageEnMView1->setCurrentRow(1);
    ASSERT_EQ(form->fileShown(), link);
    form->setFieldText(iptc_editor::Title, QStringLiteral("Nuevo"));
    form->ui->Button1->click();
    waitWritten();
    EXPECT_EQ(testing_support::readBytes(real), realBefore);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(messages(), (QList<std::pair<QString, QString>>{named}));

    ScriptedDialogs::instance().clear();
    ScriptedDialogs::instance().pushButton(QMessageBox::Yes);
    form->ui->Button2->click();
    waitWritten();
    EXPECT_EQ(testing_support::readBytes(real), realBefore);
    for (const QString& path : {a, c})
        EXPECT_EQ(meta::readIptcDataset(path, meta::iptc::ObjectName), QStringList{QStringLiteral("Nuevo")});
    const QString end = text("MsgBoxParcial").arg(2).arg(3) + QStringLiteral("\n\n") + named.second;
    EXPECT_EQ(messages(), (QList<std::pair<QString, QString>>{{QStringLiteral("Orvinta"), text("QuestionBox1")},
                                                               {QStringLiteral("Error"), end}}));
    QStringList changed = host->changed;
    changed.sort();
    EXPECT_EQ(changed, (QStringList{a, c}));
}

// An empty file is said to be empty or no readable JPEG, by name; a
// read-only photo still gets the read-only message.
TEST_F(Form4Test, AnEmptyFileAndAReadOnlyPhotoEachGetTheirOwnMessage)
{
    const QString locked = photo("a.jpg", titled("A"));
    const QString empty = dir.filePath(QStringLiteral("empty.jpg"));
    ASSERT_TRUE(testing_support::writeBytes(empty, QByteArray()));
    host->photos << empty;
    const QString c = photo("c.jpg", titled("C"));
    host->selection = {0, 1, 2};
    showGrid();
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    form->setFieldText(iptc_editor::Title, QStringLiteral("Todas"));
    ScriptedDialogs::instance().pushButton(QMessageBox::Yes);

    form->ui->Button2->click();
    waitWritten();

    const QString emptyText = text("MsgBoxNoJpeg").arg(QStringLiteral("empty.jpg"));
    EXPECT_NE(emptyText, text("MsgBox2"));
    EXPECT_TRUE(emptyText.contains(QStringLiteral("empty.jpg")));
    // One end message, the photos left in strip order.
    const QString end = text("MsgBoxParcial").arg(1).arg(3) + QStringLiteral("\n\n")
                        + text("MsgBoxSoloLectura").arg("a.jpg") + QLatin1Char('\n') + emptyText;
    EXPECT_EQ(messages(), (QList<std::pair<QString, QString>>{{QStringLiteral("Orvinta"), text("QuestionBox1")},
                                                               {QStringLiteral("Error"), end}}));
    EXPECT_EQ(testing_support::readBytes(empty), QByteArray());
    EXPECT_EQ(meta::readIptcDataset(c, meta::iptc::ObjectName), QStringList{QStringLiteral("Todas")});
}

} // namespace
