// The export window as a user meets it: the lists and names, the options,
// the checks and their messages, the overwrite question asked once, the
// status lines, the end with its question, Cancel, and a running export that
// nothing on screen can change.
#include "services/CommandRegistry.h"
#include "services/SQLiteTraductor.h"
#include "tests/support/fake_tool_host.h"
#include "tests/support/installed_config.h"
#include "tests/support/photo_factory.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/wait_until.h"
#include "tools/export/Form13_ExportarImagenes.h"
#include "ui_Form13_ExportarImagenes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::PhotoRecipe;
using testing_support::ScriptedDialogs;

namespace {

class Form13Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(testing_support::installFreshConfig().isEmpty());
        ScriptedDialogs::instance().clear();
        testing_support::RecordingLauncher::instance().opened.clear();
        ASSERT_TRUE(QDir().mkpath(src()));
        ASSERT_TRUE(QDir().mkpath(dst()));
        host = std::make_unique<testing_support::FakeToolHost>();
        host->folder = src();
        form = std::make_unique<TForm13>(*host);
    }
    void TearDown() override
    {
        form.reset();
        EXPECT_TRUE(ScriptedDialogs::instance().scriptEmpty());
    }
    QString src() const { return dir.filePath(QStringLiteral("fotos")); }
    QString dst() const { return dir.filePath(QStringLiteral("web")); }
    QString photo(const QString& name, const PhotoRecipe& recipe = {})
    {
        const QString path = src() + QLatin1Char('/') + name;
        EXPECT_TRUE(testing_support::makePhoto(path, recipe));
        host->photos << path;
        return path;
    }
    QStringList outputs() const
    {
        QStringList names = QDir(dst()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }
    void showWith(const QList<int>& selection)
    {
        host->selection = selection;
        form->show();
    }
    void exportTo(const QString& folder) { form->ui->Edit2->setText(folder + QLatin1Char('/')); }
    void waitIdle()
    {
        ASSERT_TRUE(testing_support::waitUntil([this] { return !form->isExporting(); }, 30000));
    }
    QList<std::pair<QString, QString>> messages() const
    {
        QList<std::pair<QString, QString>> out;
        for (const auto& s : ScriptedDialogs::instance().shown())
            if (s.kind == testing_support::Shown::MessageBox)
                out.append({s.title, s.text});
        return out;
    }
    static QString text(const char* key) { return SQLiteTraductor::SQLiteTraductor_GetText(13, QLatin1String(key)); }
    static std::pair<QString, QString> error(const char* key) { return {QStringLiteral("Error"), text(key)}; }
    static std::pair<QString, QString> orvinta(const char* key) { return {QStringLiteral("Orvinta"), text(key)}; }

    QTemporaryDir dir;
    std::unique_ptr<testing_support::FakeToolHost> host;
    std::unique_ptr<TForm13> form;
};

QStringList items(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

TEST_F(Form13Test, TheListsFollowTheSelectedPhotosInGridOrderAndThePattern)
{
    photo("IMG_0001.JPG");
    photo("b.b.jpg");
    photo("x.nef.tif");
    // Selected last to first: the numbers follow the grid's order all the same.
    showWith({2, 0, 1});

    EXPECT_EQ(items(form->ui->ListBox1), (QStringList{"IMG_0001.JPG", "b.b.jpg", "x.nef.tif"}));
    EXPECT_EQ(form->ui->Label5->text(), QStringLiteral("3"));
    EXPECT_EQ(items(form->ui->ListBox2), (QStringList{"IMG_0001.JPG", "b.b.jpg", "x.nef.tif"}));
    form->ui->Edit1->setText(QStringLiteral("Boda_%d"));
    EXPECT_EQ(items(form->ui->ListBox2), (QStringList{"Boda_1.JPG", "Boda_2.jpg", "Boda_3.tif"}));
    EXPECT_EQ(form->sources().first(), src() + QStringLiteral("/IMG_0001.JPG"));
    EXPECT_TRUE(form->ui->Edit2->text().isEmpty());
}

TEST_F(Form13Test, TheOptionsEnableTheirFields)
{
    photo("a.jpg");
    showWith({0});
    EXPECT_FALSE(form->ui->Edit5->isEnabled());
    form->ui->CheckBox1->click();
    EXPECT_TRUE(form->ui->Edit5->isEnabled());
    EXPECT_TRUE(form->ui->TrackBar1->isEnabled());
    form->ui->Edit5->setText(QStringLiteral("800"));
    form->ui->CheckBox1->click();
    EXPECT_FALSE(form->ui->TrackBar1->isEnabled());
    EXPECT_TRUE(form->ui->Edit5->text().isEmpty());

    form->ui->TrackBar1->setValue(75);
    EXPECT_EQ(form->ui->Label10->text(), QStringLiteral("(75%)"));

    EXPECT_FALSE(form->ui->Edit3->isEnabled());
    form->ui->CheckBox2->click();
    EXPECT_TRUE(form->ui->Edit3->isEnabled());
    EXPECT_TRUE(form->ui->ComboBox1->isEnabled());
    form->ui->ComboBox1->setCurrentIndex(1);
    emit form->ui->ComboBox1->activated(1);
    EXPECT_EQ(form->ui->Edit3->text(), QStringLiteral("96"));
}

TEST_F(Form13Test, BrowsingPutsTheFolderWithItsSlash)
{
    photo("a.jpg");
    showWith({0});
    ScriptedDialogs::instance().pushText(dst());
    form->ui->Button2->click();
    EXPECT_EQ(form->ui->Edit2->text(), dst() + QLatin1Char('/'));
    ScriptedDialogs::instance().pushCancel();
    form->ui->Button2->click();
    EXPECT_EQ(form->ui->Edit2->text(), dst() + QLatin1Char('/'));
}

struct CheckCase {
    const char* name;
    QString pattern, destination;
    bool resize;
    QString side;
    bool dpi;
    QString dpiText;
    const char* message;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class Form13Checks : public Form13Test, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(Form13Checks, AFailedCheckShowsItsMessageAndStartsNothing)
{
    const CheckCase& c = GetParam();
    photo("a.jpg");
    showWith({0});
    form->ui->Edit1->setText(c.pattern);
    form->ui->Edit2->setText(c.destination == "DST" ? dst() + "/" : c.destination == "SRC" ? src() + "/" : c.destination);
    if (c.resize)
        form->ui->CheckBox1->click();
    form->ui->Edit5->setText(c.side);
    if (c.dpi)
        form->ui->CheckBox2->click();
    form->ui->Edit3->setText(c.dpiText);

    form->ui->Button1->click();

    EXPECT_EQ(messages(), (QList<std::pair<QString, QString>>{error(c.message)}));
    EXPECT_FALSE(form->isExporting());
    EXPECT_TRUE(form->ui->Button1->isVisible());
    EXPECT_TRUE(outputs().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Form13Checks,
    ::testing::Values(CheckCase{"short pattern", "x", "DST", false, "", false, "300", "MsgBox1"},
                      CheckCase{"empty side", "%s", "DST", true, "", false, "300", "MsgBox7"},
                      CheckCase{"letter side", "%s", "DST", true, "8a", false, "300", "MsgBox10"},
                      CheckCase{"blank side", "%s", "DST", true, "80 0", false, "300", "MsgBox10"},
                      CheckCase{"side two", "%s", "DST", true, "2", false, "300", "MsgBox11"},
                      CheckCase{"empty dpi", "%s", "DST", false, "", true, "", "MsgBox9"},
                      CheckCase{"letter dpi", "%s", "DST", false, "", true, "3O0", "MsgBox10"},
                      CheckCase{"dpi beyond jfif", "%s", "DST", false, "", true, "70000", "MsgBox10"},
                      CheckCase{"short destination", "%s", "/a", false, "", false, "300", "MsgBox2"},
                      CheckCase{"name with a slash", "sub/%s", "DST", false, "", false, "300", "MsgBox12"},
                      CheckCase{"over the originals", "%s", "SRC", false, "", false, "300", "MsgBox13"}),
    [](const ::testing::TestParamInfo<CheckCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// Exporting "2.jpg, 1.jpg" with "%d" into their own folder: 1.jpg is a source.
TEST_F(Form13Test, AChainThroughTheSourcesIsRefused)
{
    const QString two = photo("2.jpg");
    const QString one = photo("1.jpg");
    const QByteArray twoBefore = testing_support::readBytes(two);
    showWith({0, 1});
    form->ui->Edit1->setText(QStringLiteral("%d"));
    exportTo(src());
    form->ui->Button1->click();
    EXPECT_EQ(messages(), (QList<std::pair<QString, QString>>{error("MsgBox13")}));
    EXPECT_EQ(testing_support::readBytes(two), twoBefore);
}

// Without %d or %s every photo gets one name: only the last would remain.
TEST_F(Form13Test, APatternThatGivesPhotosOneNameIsRefusedBeforeAnythingIsWritten)
{
    photo("a.jpg");
    photo("b.jpg");
    photo("c.tif");
    showWith({0, 1, 2});
    form->ui->Edit1->setText(QStringLiteral("boda"));
    exportTo(dst());
    EXPECT_EQ(items(form->ui->ListBox2), (QStringList{"boda.jpg", "boda.jpg", "boda.tif"}));

    form->ui->Button1->click();

    EXPECT_EQ(messages(), (QList<std::pair<QString, QString>>{error("MsgBox14")}));
    EXPECT_FALSE(form->isExporting());
    EXPECT_TRUE(outputs().isEmpty());
}

// Links of the outputs' names: asked about like any file there, then
// replaced; the photo one points to stays, and nothing appears outside.
TEST_F(Form13Test, LinksInTheDestinationAreReplacedAndNeverWrittenThrough)
{
    const QString a = photo("a.jpg");
    const QString b = photo("b.jpg");
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString theirs = elsewhere + "/IMG_0001.jpg";
    ASSERT_TRUE(testing_support::writeBytes(theirs, "a photo of somebody else"));
    ASSERT_TRUE(QFile::link(theirs, dst() + "/exp_1_a.jpg"));
    ASSERT_TRUE(QFile::link(elsewhere + "/ghost.jpg", dst() + "/exp_2_b.jpg"));
    showWith({0, 1});
    form->ui->Edit1->setText(QStringLiteral("exp_%d_%s"));
    exportTo(dst());
    ScriptedDialogs::instance().pushButton(QMessageBox::Yes); // replace what is there
    ScriptedDialogs::instance().pushButton(QMessageBox::No);  // do not open the folder

    form->ui->Button1->click();
    waitIdle();

    EXPECT_EQ(messages(), (QList<std::pair<QString, QString>>{orvinta("QuestionBox1"), orvinta("MsgBox4")}));
    EXPECT_EQ(testing_support::readBytes(theirs), "a photo of somebody else");
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("IMG_0001.jpg")});
    EXPECT_FALSE(QFileInfo(dst() + "/exp_1_a.jpg").isSymLink());
    EXPECT_FALSE(QFileInfo(dst() + "/exp_2_b.jpg").isSymLink());
    EXPECT_EQ(testing_support::readBytes(dst() + "/exp_1_a.jpg"), testing_support::readBytes(a));
    EXPECT_EQ(testing_support::readBytes(dst() + "/exp_2_b.jpg"), testing_support::readBytes(b));
}

TEST_F(Form13Test, TheOverwriteQuestionIsAskedOnceAndNoLeavesTheWindowIdle)
{
    photo("a.jpg");
    photo("b.jpg");
    photo("c.jpg");
    ASSERT_TRUE(testing_support::writeBytes(dst() + "/a.jpg", "old a"));
    ASSERT_TRUE(testing_support::writeBytes(dst() + "/c.jpg", "old c"));
    showWith({0, 1, 2});
    exportTo(dst());
    ScriptedDialogs::instance().pushButton(QMessageBox::No);

    form->ui->Button1->click();

    EXPECT_EQ(messages(), (QList<std::pair<QString, QString>>{orvinta("QuestionBox1")}));
    EXPECT_FALSE(form->isExporting());
    EXPECT_EQ(outputs(), (QStringList{"a.jpg", "c.jpg"}));
    EXPECT_EQ(testing_support::readBytes(dst() + "/a.jpg"), "old a");
}

TEST_F(Form13Test, AnExportRunsToItsEndWithStatusLinesAndItsQuestion)
{
    PhotoRecipe big;
    big.size = QSize(400, 300);
    const QString a = photo("a.JPG", big);
    PhotoRecipe tiff;
    tiff.format = PhotoRecipe::Format::Tiff;
    const QString b = photo("b.tif", tiff);
    ASSERT_TRUE(testing_support::writeBytes(dst() + "/web_2.tif", "old"));
    showWith({0, 1});
    form->ui->Edit1->setText(QStringLiteral("web_%d"));
    exportTo(dst());
    form->ui->CheckBox1->click();
    form->ui->Edit5->setText(QStringLiteral("200"));
    ScriptedDialogs::instance().pushButton(QMessageBox::Yes); // replace web_2.tif
    ScriptedDialogs::instance().pushButton(QMessageBox::Yes); // open the folder

    QStringList statuses;
    form->ui->Button1->click();
    ASSERT_NE(form->job(), nullptr);
    QObject::connect(form->job(), &export_images::ExportJob::itemDone, form.get(),
                     [&] { statuses << form->ui->StatusBar1->currentMessage(); });
    EXPECT_FALSE(form->ui->Button1->isVisible());
    EXPECT_TRUE(form->ui->Button3->isVisible());
    EXPECT_FALSE(form->ui->Edit1->isEnabled());
    EXPECT_FALSE(form->ui->Edit5->isEnabled());
    waitIdle();

    EXPECT_EQ(statuses, (QStringList{"R -> " + a, "C -> " + b}));
    EXPECT_EQ(form->ui->StatusBar1->currentMessage(), QStringLiteral("* Ok"));
    EXPECT_EQ(QImage(dst() + "/web_1.JPG").size(), QSize(200, 150));
    EXPECT_EQ(testing_support::readBytes(dst() + "/web_2.tif"), testing_support::readBytes(b));
    EXPECT_EQ(messages(), (QList<std::pair<QString, QString>>{orvinta("QuestionBox1"), orvinta("MsgBox4")}));
    ASSERT_EQ(testing_support::RecordingLauncher::instance().opened.size(), 1u);
    EXPECT_EQ(testing_support::RecordingLauncher::instance().opened[0], QUrl::fromLocalFile(dst() + "/"));
    EXPECT_TRUE(form->ui->Button1->isVisible());
    EXPECT_FALSE(form->ui->ProgressBar1->isVisible());
    EXPECT_TRUE(form->ui->Edit5->isEnabled());
}

TEST_F(Form13Test, CancelAfterThreeOfTenKeepsThreeAndTheNextExportStartsAgain)
{
    PhotoRecipe big;
    big.size = QSize(600, 400);
    for (int i = 0; i < 10; ++i)
        photo(QStringLiteral("p%1.jpg").arg(i), big);
    showWith({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    exportTo(dst());
    form->ui->CheckBox1->click();
    form->ui->Edit5->setText(QStringLiteral("300"));
    form->ui->Button1->click();
    QObject::connect(form->job(), &export_images::ExportJob::itemDone, form.get(), [this](int index) {
        if (index == 2)
            form->Button3Click();
    });
    ASSERT_TRUE(testing_support::waitUntil([this] { return form->job() == nullptr; }));
    QCoreApplication::processEvents(); // the cancelled job goes away, discarding what it made ahead
    ASSERT_TRUE(testing_support::waitUntil([this] { return outputs().size() == 3; }, 10000));

    EXPECT_EQ(outputs(), (QStringList{"p0.jpg", "p1.jpg", "p2.jpg"}));
    EXPECT_EQ(form->ui->StatusBar1->currentMessage(), QStringLiteral("* Cancel"));
    EXPECT_EQ(messages(), (QList<std::pair<QString, QString>>{orvinta("MsgBox5")}));
    EXPECT_TRUE(form->ui->Button1->isVisible());

    // Again: from the first entry, asking about the three that exist now.
    ScriptedDialogs::instance().clear();
    ScriptedDialogs::instance().pushButton(QMessageBox::Yes);
    ScriptedDialogs::instance().pushButton(QMessageBox::No);
    form->ui->Button1->click();
    waitIdle();
    EXPECT_EQ(outputs().size(), 10);
    EXPECT_EQ(messages(), (QList<std::pair<QString, QString>>{orvinta("QuestionBox1"), orvinta("MsgBox4")}));
}

TEST_F(Form13Test, AFailureShowsItsMessageAndTheEnd)
{
    const QString a = photo("a.jpg");
    const QString b = photo("b.jpg");
    showWith({0, 1});
    exportTo(dst());
    QFile::remove(b); // gone after the window was shown
    ScriptedDialogs::instance().pushButton(QMessageBox::No);
    form->ui->Button1->click();
    waitIdle();
    // The photo is named, with why.
    const std::pair<QString, QString> gone{QStringLiteral("Error"),
                                           text("MsgBox3") + QStringLiteral("\n\n") + text("Causa_NoEsta").arg("b.jpg")};
    EXPECT_EQ(messages(), (QList<std::pair<QString, QString>>{gone, orvinta("MsgBox4")}));
    EXPECT_EQ(outputs(), QStringList{"a.jpg"});
    EXPECT_EQ(form->ui->StatusBar1->currentMessage(), QStringLiteral("* Ok"));

    // A side no JPEG holds: an encoding failure.
    ScriptedDialogs::instance().clear();
    form->ui->CheckBox1->click();
    form->ui->Edit5->setText(QStringLiteral("99999999999"));
    ScriptedDialogs::instance().pushButton(QMessageBox::Yes); // a.jpg exists
    ScriptedDialogs::instance().pushButton(QMessageBox::No);
    form->ui->Button1->click();
    waitIdle();
    EXPECT_EQ(messages(), (QList<std::pair<QString, QString>>{orvinta("QuestionBox1"), error("MsgBox8"), orvinta("MsgBox4")}));
}

// The sources and the destination are fixed when the export starts.
TEST_F(Form13Test, ARunningExportIsNotChangedByTheWindowOrTheMainWindow)
{
    PhotoRecipe big;
    big.size = QSize(800, 600);
    for (int i = 0; i < 8; ++i)
        photo(QStringLiteral("p%1.jpg").arg(i), big);
    showWith({0, 1, 2, 3, 4, 5, 6, 7});
    exportTo(dst());
    form->ui->CheckBox1->click();
    form->ui->Edit5->setText(QStringLiteral("400"));
    ScriptedDialogs::instance().pushButton(QMessageBox::No);

    form->ui->Button1->click();
    // Closing and showing the window again, another folder in the main window.
    form->done(0);
    host->folder = dir.filePath(QStringLiteral("otra"));
    host->selection = {0};
    form->show();
    EXPECT_EQ(form->ui->ListBox1->count(), 8);
    EXPECT_EQ(form->ui->Edit2->text(), dst() + "/");
    waitIdle();

    EXPECT_EQ(outputs().size(), 8);
    EXPECT_EQ(messages().last(), orvinta("MsgBox4"));
}

TEST_F(Form13Test, TheExportCommandsNeedAPhotoInTheGrid)
{
    ASSERT_TRUE(host->commands().contains(QStringLiteral("ToolButton10")));
    ASSERT_TRUE(host->commands().contains(QStringLiteral("Exportarimagenes1")));
    host->commands().run(QStringLiteral("ToolButton10"));
    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());
    photo("a.jpg");
    ScriptedDialogs::instance().pushModal([](QDialog* d) { return d->result(); });
    host->commands().run(QStringLiteral("Exportarimagenes1"));
    ASSERT_EQ(ScriptedDialogs::instance().shown().size(), 1u);
    EXPECT_EQ(ScriptedDialogs::instance().shown()[0].name, QStringLiteral("Form13"));
}

} // namespace

#include "tests/support/odd_files.h"

namespace {

// A damaged photo resized: its copy is written and the end names it; then a
// pipe under a photo's name, last: the export stops there and names it, with
// why, and the damaged photo before it is named too.
TEST_F(Form13Test, DamagedAndUnreadablePhotosAreNamed)
{
    const QString cut = src() + QStringLiteral("/cortada.jpg");
    ASSERT_TRUE(testing_support::makeOddFile(cut, testing_support::OddFile::CutShort));
    host->photos << cut;
    photo("b.jpg");
    showWith({0, 1});
    exportTo(dst());
    form->ui->CheckBox1->click();
    form->ui->Edit5->setText(QStringLiteral("100"));
    ScriptedDialogs::instance().pushButton(QMessageBox::No);
    form->ui->Button1->click();
    waitIdle();
    const QString damaged = text("MsgBoxDanadas") + QStringLiteral("\ncortada.jpg\n\n");
    EXPECT_EQ(messages(), (QList<std::pair<QString, QString>>{{QStringLiteral("Orvinta"), damaged + text("MsgBox4")}}));
    EXPECT_EQ(outputs(), (QStringList{"b.jpg", "cortada.jpg"}));

    // Told once: the next export without damaged photos says nothing of it.
    ScriptedDialogs::instance().clear();
    QDir(dst()).removeRecursively();
    QDir().mkpath(dst());
    const QString pipe = src() + QStringLiteral("/tuberia.jpg");
    ASSERT_TRUE(testing_support::makeOddFile(pipe, testing_support::OddFile::LinkToPipe));
    host->photos << pipe;
    form->done(0);
    showWith({0, 1, 2});
    exportTo(dst());
    ScriptedDialogs::instance().pushButton(QMessageBox::No);
    form->ui->Button1->click();
    waitIdle();
    const QString stopped = text("MsgBox8") + QStringLiteral("\n\n") + text("Causa_NoEsFichero").arg("tuberia.jpg");
    EXPECT_EQ(messages(), (QList<std::pair<QString, QString>>{{QStringLiteral("Error"), damaged + stopped},
                                                               orvinta("MsgBox4")}));
    EXPECT_EQ(outputs(), (QStringList{"b.jpg", "cortada.jpg"}));
    EXPECT_TRUE(QFileInfo(pipe).isSymLink());
}

} // namespace
