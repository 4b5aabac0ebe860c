// The import window and its progress window: the view of a folder with tick
// boxes, counts and totals, the checks before copying, a whole import with
// its end (program, question, the main window's folder), failures, cancel,
// and the program path kept with the main window's settings.
#include "platform/thumbgrid/checkable_thumbnail_grid.h"
#include "services/ProcesosImagen.h"
#include "services/SQLiteTraductor.h"
#include "services/SettingsStore.h"
#include "tests/support/fake_tool_host.h"
#include "tests/support/held_files.h"
#include "tests/support/installed_config.h"
#include "tests/support/photo_factory.h"
#include "tests/support/plain_permissions.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/small_disk.h"
#include "tests/support/wait_until.h"
#include "tools/common/Mensajes.h"
#include "tools/import/Form25_ImportandoImagenes.h"
#include "tools/import/Form32_ImportarFotos2.h"
#include "ui_Form25_ImportandoImagenes.h"
#include "ui_Form32_ImportarFotos2.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include <sys/stat.h>

using testing_support::FakeToolHost;
using testing_support::RecordingLauncher;
using testing_support::ScriptedDialogs;
using testing_support::waitUntil;

namespace {

// Fixture: a fresh configuration, an empty dialog script and launcher record, a card folder, a
// destination folder, and a fake host. The window itself is only made by open().
class Form32Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A non-empty result is required here; every test reads the installed configuration.
        ASSERT_FALSE(testing_support::installFreshConfig().isEmpty());
        ASSERT_TRUE(dir.isValid());
        dialogs().clear();
        RecordingLauncher::instance().started.clear();
        RecordingLauncher::instance().opened.clear();
        // The space in the card folder's name and the apostrophe in the destination's name put
        // these characters into every path the tests pass around.
        card = dir.filePath(QStringLiteral("DCIM 100"));
        dest = dir.filePath(QStringLiteral("Fotos de O'Brien"));
        QDir().mkpath(card);
        QDir().mkpath(dest);
        host = std::make_unique<FakeToolHost>();
    }

    void TearDown() override
    {
        // The window is destroyed first; then every answer a test pushed must have been used up,
        // or the test fails.
        window.reset();
        EXPECT_TRUE(dialogs().scriptEmpty());
    }

    static ScriptedDialogs& dialogs() { return ScriptedDialogs::instance(); }

    // A failed write fails the test, but the path is still returned, so the caller carries on with
    // it.
    QString photo(const QString& name, testing_support::PhotoRecipe recipe = {})
    {
        const QString path = card + QLatin1Char('/') + name;
        EXPECT_TRUE(testing_support::makePhoto(path, recipe));
        return path;
    }

    // Each call replaces any earlier window with a new one, shows it, and points it at the card
    // folder.
    TForm32& open()
    {
        window = std::make_unique<TForm32>(*host);
        window->show();
        EXPECT_TRUE(window->SetDirectory(card));
        return *window;
    }

    // The form's folder view, which holds the rows, ticks and thumbnails.
    plat::CheckableThumbnailGrid& view() { return *window->ui->ImageEnFolderMView1; }

    // Row of a photo in the card folder, found by full path; tests wait for it to be >= 0 before
    // treating the photo as listed.
    int row(const QString& name) { return view().indexOf(card + QLatin1Char('/') + name); }

    // Gathers the rows first and ticks them all in one setChecked call.
    void tick(const QStringList& names)
    {
        QList<int> rows;
        for (const QString& n : names)
            rows << row(n);
        view().setChecked(rows, true);
    }

    // The progress window: shown, run to its end (it closes itself).
    void pushProgress()
    {
        // Stands in for the modal run: shows the progress window, waits up to 60 s for it to hide
        // itself when the copy ends, and hands back its result.
        dialogs().pushModal([](QDialog* d) {
            d->show();
            EXPECT_TRUE(waitUntil([d] { return !d->isVisible(); }, 60000));
            return d->result();
        });
    }

    // Holds the card, the destination and any test program; it is removed together with the
    // fixture.
    QTemporaryDir dir;
    QString card, dest;
    std::unique_ptr<FakeToolHost> host;
    std::unique_ptr<TForm32> window;
};

// Only the three JPEG names are listed, whatever the extension's case; TIFF and PNG are left out.
// Label3 counts listed photos, Label4 ticked ones, Label7 their total size.
TEST_F(Form32Test, ViewListsImportablePhotosOnlyWithCountsAndTotals)
{
    photo(QStringLiteral("a.JPG"));
    photo(QStringLiteral("b.jpeg"));
    photo(QStringLiteral("c.jpg"));
    testing_support::PhotoRecipe tiff;
    tiff.format = testing_support::PhotoRecipe::Format::Tiff;
    photo(QStringLiteral("d.tif"), tiff);
    testing_support::PhotoRecipe png;
    png.format = testing_support::PhotoRecipe::Format::Png;
    photo(QStringLiteral("e.png"), png);
    TForm32& w = open();
    EXPECT_EQ(view().imageCount(), 3);
    EXPECT_EQ(w.ui->Label3->text(), QStringLiteral("3"));
    EXPECT_EQ(w.ui->Label4->text(), QStringLiteral("0"));
    EXPECT_FALSE(w.ui->Button1->isEnabled());
    // With nothing ticked, the import button is disabled and carries the "not available" text.
    EXPECT_EQ(w.ui->Button1->text(), herr::Texto(32, QStringLiteral("Button1_NA")));

    tick({QStringLiteral("a.JPG"), QStringLiteral("b.jpeg"), QStringLiteral("c.jpg")});
    EXPECT_EQ(w.ui->Label4->text(), QStringLiteral("3"));
    // The ticked total is the sum of the file sizes, kept in bytes_totales_checked and shown
    // through Transforma_bytes.
    const qint64 total = QFileInfo(card + QStringLiteral("/a.JPG")).size()
                         + QFileInfo(card + QStringLiteral("/b.jpeg")).size()
                         + QFileInfo(card + QStringLiteral("/c.jpg")).size();
    EXPECT_EQ(w.bytes_totales_checked, total);
    EXPECT_EQ(w.ui->Label7->text(), ProcesosImagen::Transforma_bytes(total).trimmed());
    EXPECT_TRUE(w.ui->Button1->isEnabled());
    // The count sits between the two translated halves of the button text, as " 3  ".
    EXPECT_EQ(w.ui->Button1->text(), herr::Texto(32, QStringLiteral("Button1_Parte1")) + QStringLiteral(" 3  ")
                                         + herr::Texto(32, QStringLiteral("Button1_Parte2")));

    // Unticking everything disables the button and shows zero in Transforma_bytes' form.
    w.Desmarcartodaslasimgenes1Click();
    EXPECT_FALSE(w.ui->Button1->isEnabled());
    EXPECT_EQ(w.ui->Label7->text(), QStringLiteral("0.00 Bytes"));
}

// Menu actions are found by object name: Checkseleccin1 ticks the selected row, N1 ticks all
// three, DesmarcarSeleccin1 unticks the selected row, leaving 2.
TEST_F(Form32Test, MenuTicksTheSelectionAndEverything)
{
    photo(QStringLiteral("a.jpg"));
    photo(QStringLiteral("b.jpg"));
    photo(QStringLiteral("c.jpg"));
    TForm32& w = open();
    view().setSelectedIndex(row(QStringLiteral("b.jpg")));
    w.PopupMenu1->findChild<QAction*>(QStringLiteral("Checkseleccin1"))->trigger();
    EXPECT_EQ(view().checkedFiles(), QStringList{card + QStringLiteral("/b.jpg")});
    w.PopupMenu1->findChild<QAction*>(QStringLiteral("N1"))->trigger();
    EXPECT_EQ(w.ui->Label4->text(), QStringLiteral("3"));
    w.PopupMenu1->findChild<QAction*>(QStringLiteral("DesmarcarSeleccin1"))->trigger();
    EXPECT_EQ(w.ui->Label4->text(), QStringLiteral("2"));
    // Another folder starts with nothing ticked.
    const QString other = dir.filePath(QStringLiteral("otra"));
    QDir().mkpath(other);
    // Changing folder drops every tick; the empty folder lists 0 and ticks 0.
    ASSERT_TRUE(w.SetDirectory(other));
    EXPECT_EQ(w.ui->Label3->text(), QStringLiteral("0"));
    EXPECT_EQ(w.ui->Label4->text(), QStringLiteral("0"));
    // Showing again returns to the root with nothing ticked.
    ASSERT_TRUE(w.SetDirectory(card));
    // Everything is ticked before hiding, so the emptied ticks after showing come from the new
    // showing, which also goes back to "/".
    w.N1Click();
    w.hide();
    w.show();
    EXPECT_EQ(w.Directory(), QStringLiteral("/"));
    EXPECT_EQ(view().checkedCount(), 0);
}

// Switching to details and back keeps the ticks; details show translated columns, one full-width
// row per photo, and a tick box that works.
TEST_F(Form32Test, DetailsAndThumbnailStylesKeepTheTicks)
{
    using Column = plat::CheckableThumbnailGrid::DetailColumn;
    const QString a = photo(QStringLiteral("a.jpg")), b = photo(QStringLiteral("b.jpg"));
    TForm32& w = open();
    tick({QStringLiteral("b.jpg")});
    // Remembered so the cell size can be compared after returning to thumbnails.
    const QSize thumbnail = view().cellRect(0).size();

    w.PopupMenu1->findChild<QAction*>(QStringLiteral("VerDetalles1"))->trigger();
    QHeaderView* header = view().detailHeader();
    ASSERT_TRUE(header);
    // The header may only appear after the switch has been processed, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] { return header->isVisible(); }));
    // The columns, titled in the program's language, and each photo's values in its row.
    QStringList titles;
    for (int c = 0; c < header->count(); ++c)
        titles << header->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{herr::Texto(32, QStringLiteral("Columna_Nombre")),
                                   herr::Texto(32, QStringLiteral("Columna_Tamano")),
                                   herr::Texto(32, QStringLiteral("Columna_Modificado")),
                                   herr::Texto(32, QStringLiteral("Columna_Creado"))}));
    // The default locale, whose short format the Modified column must match.
    const QLocale locale;
    for (const QString& path : {a, b}) {
        const int r = view().indexOf(path);
        const QFileInfo info(path);
        EXPECT_EQ(view().detailText(r, Column::Name), info.fileName());
        EXPECT_EQ(view().detailText(r, Column::Size), ProcesosImagen::Transforma_bytes(info.size()).trimmed());
        EXPECT_EQ(view().detailText(r, Column::Modified), locale.toString(info.lastModified(), QLocale::ShortFormat));
        // Creation time is only checked as not empty; its exact text is not compared.
        EXPECT_FALSE(view().detailText(r, Column::Created).isEmpty());
    }
    // One row per photo, one under the other, as wide as the view.
    const QRect first = view().cellRect(0), second = view().cellRect(1);
    EXPECT_EQ(first.height(), plat::CheckableThumbnailGrid::kDetailRowHeight);
    // QRect::bottom() is top + height - 1, so +1 means the second row starts right under the first
    // with no gap.
    EXPECT_EQ(second.top(), first.bottom() + 1);
    EXPECT_GE(first.width(), view().viewport()->width());
    // The tick survived, and the row's box ticks.
    EXPECT_EQ(view().checkedFiles(), QStringList{b});
    // The press lands at the centre of a's tick box, in viewport coordinates, as a mouse click
    // would.
    const QPoint box = view().tickBoxRect(view().indexOf(a)).center();
    QMouseEvent press(QEvent::MouseButtonPress, box, view().viewport()->mapToGlobal(box), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, so the checks right after already see a ticked.
    QCoreApplication::sendEvent(view().viewport(), &press);
    EXPECT_EQ(view().checkedFiles(), (QStringList{a, b}));
    EXPECT_EQ(w.ui->Label4->text(), QStringLiteral("2"));

    // A column can be hidden from the menu.
    w.PopupMenu1->findChild<QAction*>(QStringLiteral("ColumnaTamano1"))->trigger();
    // A header section's index is the column enum's value.
    EXPECT_TRUE(header->isSectionHidden(int(Column::Size)));

    w.PopupMenu1->findChild<QAction*>(QStringLiteral("VerMiniaturas1"))->trigger();
    EXPECT_FALSE(header->isVisible());
    EXPECT_EQ(view().cellRect(0).size(), thumbnail);
    // The pictures come back at the thumbnails' size.
    EXPECT_TRUE(waitUntil([&] { return view().isThumbnailReady(0) && view().isThumbnailReady(1); }));
    // A picture wider than a detail row shows that real thumbnails were made again, not the small
    // icons used in the rows.
    EXPECT_GT(view().thumbnail(0).width(), plat::CheckableThumbnailGrid::kDetailRowHeight);
    EXPECT_EQ(view().checkedFiles(), (QStringList{a, b}));
    // The two view entries act as a checked pair: one on, the other off.
    EXPECT_TRUE(w.PopupMenu1->findChild<QAction*>(QStringLiteral("VerMiniaturas1"))->isChecked());
    EXPECT_FALSE(w.PopupMenu1->findChild<QAction*>(QStringLiteral("VerDetalles1"))->isChecked());
}

// The times under each photo are written as the program's language writes
// dates and times ("13/12/26 10:00" in Spanish, never "13 Dec 2026").
TEST_F(Form32Test, TheTimesUnderEachPhotoAreInTheProgramsLanguage)
{
    using Column = plat::CheckableThumbnailGrid::DetailColumn;
    const QString a = photo(QStringLiteral("a.jpg"));
    QFile file(a);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // A fixed modification time, so the expected text for each locale is known in advance.
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 12, 13), QTime(10, 0)), QFileDevice::FileModificationTime));
    file.close();
    const struct {
        int language; // the row of `idiomas`
        QString modified;
    } languages[] = {{0, QLocale(QLocale::Spanish, QLocale::Spain).toString(QDateTime(QDate(2026, 12, 13), QTime(10, 0)), QLocale::ShortFormat)},
                     {1, QLocale(QLocale::English, QLocale::UnitedStates).toString(QDateTime(QDate(2026, 12, 13), QTime(10, 0)), QLocale::ShortFormat)}};
    for (const auto& l : languages) {
        SCOPED_TRACE(l.modified.toStdString());
        // The table pairs language row 0 with the Spanish locale and row 1 with English.
        ASSERT_TRUE(SettingsStore().setActiveLanguage(l.language));
        // Texts are translated again after the switch, before the window for that language is
        // built.
        SQLiteTraductor::SQLiteTraductor_Traduce_Todo();
        // A new window on each pass, so it is built in the language just chosen.
        open();
        // The listing may come later than SetDirectory, so the test waits for the row.
        ASSERT_TRUE(waitUntil([&] { return row(QStringLiteral("a.jpg")) >= 0; }));
        EXPECT_EQ(view().detailText(row(QStringLiteral("a.jpg")), Column::Modified), l.modified);
    }
}

// Two ticked photos need s1 + s2 bytes. One byte less brings MsgBox1 and no copy; exactly s1 + s2
// lets the import run.
TEST_F(Form32Test, OneByteTooLittleFreeSpaceRefusesEqualIsEnough)
{
    const QString a = photo(QStringLiteral("a.jpg")), b = photo(QStringLiteral("b.jpg"));
    TForm32& w = open();
    tick({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    const qint64 needed = QFileInfo(a).size() + QFileInfo(b).size();
    QString asked;
    // The window's free-space hook is replaced: it records the path it is asked about and returns
    // a chosen amount.
    w.LeeEspacioLibre = [&](const QString& path) -> std::optional<qint64> {
        asked = path;
        return needed - 1;
    };
    // Answers the folder question with the destination.
    dialogs().pushText(dest);
    w.Button1Click();
    // Free space is asked for the destination with a trailing slash.
    EXPECT_EQ(asked, dest + QLatin1Char('/'));
    EXPECT_EQ(dialogs().texts().last(), herr::Texto(32, QStringLiteral("MsgBox1")));
    // Hidden files are listed too, so not even a temporary file may be left after the refusal.
    EXPECT_TRUE(QDir(dest).entryList(QDir::Files | QDir::Hidden).isEmpty());

    w.LeeEspacioLibre = [&](const QString&) -> std::optional<qint64> { return needed; };
    dialogs().pushText(dest);
    pushProgress();
    dialogs().pushButton(QMessageBox::No); // do not open the folder
    w.Button1Click();
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/a.jpg")));
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/b.jpg")));
}

// Unknown free space brings MsgBox2. Choosing the photos' own folder as destination brings MsgBox3
// naming the photo, and even with a move chosen the photo stays put.
TEST_F(Form32Test, UnreadableFreeSpaceAndTheSameFolderAreRefused)
{
    const QString a = photo(QStringLiteral("a.jpg"));
    TForm32& w = open();
    w.ui->CheckBox1->setChecked(true); // a move
    tick({QStringLiteral("a.jpg")});
    w.LeeEspacioLibre = [](const QString&) -> std::optional<qint64> { return std::nullopt; };
    dialogs().pushText(dest);
    w.Button1Click();
    EXPECT_EQ(dialogs().texts().last(), herr::Texto(32, QStringLiteral("MsgBox2")));

    w.LeeEspacioLibre = {};
    dialogs().pushText(card); // the folder the photos are in
    w.Button1Click();
    EXPECT_TRUE(dialogs().texts().last().startsWith(herr::Texto(32, QStringLiteral("MsgBox3"))));
    EXPECT_TRUE(dialogs().texts().last().contains(QStringLiteral("a.jpg")));
    EXPECT_TRUE(QFileInfo::exists(a));
}

// A move with a program to start and the destination to open at the end. The program is chosen
// through Button2, which only becomes usable once CheckBox3 is on.
TEST_F(Form32Test, MoveWithEverythingAtTheEnd)
{
    const QString a = photo(QStringLiteral("a.jpg")), b = photo(QStringLiteral("b.jpg"));
    photo(QStringLiteral("c.jpg"));
    const QByteArray aBytes = testing_support::readBytes(a);
    TForm32& w = open();
    w.ui->CheckBox1->setChecked(true);
    w.ui->CheckBox2->setChecked(true);
    w.ui->CheckBox3->setChecked(true);
    // setChecked does not call the click handler, so CheckBox3Click is called by hand to enable
    // Button2.
    w.CheckBox3Click();
    EXPECT_TRUE(w.ui->Button2->isEnabled());
    const QString program = dir.filePath(QStringLiteral("sync it.sh"));
    ASSERT_TRUE(testing_support::writeBytes(program, "#!/bin/sh\nexit 0\n"));
    // Mode 0755 makes the script executable, so it can be started at the end.
    ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), 0755), 0);
    dialogs().pushText(program);
    w.Button2Click();
    // The field shows only the file name, while RutaPrograma keeps the full path.
    EXPECT_EQ(w.ui->Edit1->text(), QStringLiteral("sync it.sh"));
    EXPECT_EQ(w.RutaPrograma(), program);

    tick({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    dialogs().pushText(dest);
    pushProgress();
    dialogs().pushButton(QMessageBox::Yes); // open the destination
    w.Button1Click();

    // The copy must be byte for byte the card's file; then the sources must be gone, as a move
    // requires.
    EXPECT_EQ(testing_support::readBytes(dest + QStringLiteral("/a.jpg")), aBytes);
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/b.jpg")));
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(b));
    // The progress window that ran: destination with a trailing slash, source folder, and bar at 2
    // for two photos.
    TForm25& progress = w.Progreso();
    EXPECT_EQ(progress.ui->Label2->text(), dest + QLatin1Char('/'));
    EXPECT_EQ(progress.ui->Label1->text(), card);
    EXPECT_EQ(progress.ui->ProgressBar1->value(), 2);
    // The program is started with no arguments and no shell; then the folder opens.
    auto& launcher = RecordingLauncher::instance();
    // Exactly one start: the chosen program with no arguments, not waited for.
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0].program, program);
    EXPECT_TRUE(launcher.started[0].arguments.isEmpty());
    EXPECT_FALSE(launcher.started[0].waited);
    ASSERT_EQ(launcher.opened.size(), 1u);
    // The destination opens as a local-file URL with its trailing slash, and the host is told the
    // folder without it.
    EXPECT_EQ(launcher.opened[0], QUrl::fromLocalFile(dest + QLatin1Char('/')));
    EXPECT_EQ(host->openedFolders, QStringList{dest});
    // The moved photos left the view and the counts.
    ASSERT_TRUE(waitUntil([&] { return view().imageCount() == 1; }));
    EXPECT_EQ(w.ui->Label3->text(), QStringLiteral("1"));
}

// The destination already holds IMG_0001 with other bytes and IMG_0002 equal to the card's. The
// move renames the first to "IMG_0001 (2).JPG", counts the second as already there, and removes
// both sources.
TEST_F(Form32Test, TheEndMessageSaysHowManyPhotosTookANewNameOrWereThereAlready)
{
    const QString a = photo(QStringLiteral("IMG_0001.JPG")), b = photo(QStringLiteral("IMG_0002.JPG"));
    ASSERT_TRUE(testing_support::writeBytes(dest + QStringLiteral("/IMG_0001.JPG"), "another card's photo"));
    ASSERT_TRUE(testing_support::writeBytes(dest + QStringLiteral("/IMG_0002.JPG"), testing_support::readBytes(b)));
    TForm32& w = open();
    w.ui->CheckBox1->setChecked(true); // a move
    tick({QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0002.JPG")});
    dialogs().pushText(dest);
    pushProgress();
    dialogs().pushButton(QMessageBox::No);
    w.Button1Click();
    EXPECT_EQ(dialogs().texts().last(),
              herr::Texto(25, QStringLiteral("Resumen_Renombradas")).arg(1) + QLatin1Char('\n')
                  + herr::Texto(25, QStringLiteral("Resumen_YaEstaban")).arg(1) + QStringLiteral("\n\n")
                  + herr::Texto(25, QStringLiteral("QuestionBox1")));
    EXPECT_EQ(testing_support::readBytes(dest + QStringLiteral("/IMG_0001.JPG")), QByteArray("another card's photo"));
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/IMG_0001 (2).JPG")));
    // A photo equal to the one already there gets no second copy under a new name.
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/IMG_0002 (2).JPG")));
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(b));

    // Nothing renamed, nothing there already: the question alone.
    const QString c = photo(QStringLiteral("IMG_0003.JPG"));
    ASSERT_TRUE(waitUntil([&] { return row(QStringLiteral("IMG_0003.JPG")) >= 0; }));
    tick({QStringLiteral("IMG_0003.JPG")});
    dialogs().pushText(dest);
    pushProgress();
    dialogs().pushButton(QMessageBox::No);
    w.Button1Click();
    // With zero renamed and zero already there, the message is the question alone.
    EXPECT_EQ(dialogs().texts().last(), herr::Texto(25, QStringLiteral("QuestionBox1")));
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/IMG_0003.JPG")));
}

// a.jpg is made read-only before a move of a and b. The import must copy a, leave it on the card,
// stop before b, name a and its folder with the read-only cause, and write a log line.
TEST_F(Form32Test, ReadOnlySourceInAMoveIsReportedAndTheNextImportStartsAgain)
{
    const QString a = photo(QStringLiteral("a.jpg")), b = photo(QStringLiteral("b.jpg"));
    ASSERT_EQ(::chmod(QFile::encodeName(a).constData(), 0444), 0);
    TForm32& w = open();
    w.ui->CheckBox1->setChecked(true);
    tick({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    dialogs().pushText(dest);
    pushProgress();
    w.Button1Click();
    // The photo left behind is named, and why.
    EXPECT_EQ(dialogs().texts().last(), herr::Texto(25, QStringLiteral("MsgBox3")) + QStringLiteral("\n\n")
                                            + herr::Texto(25, QStringLiteral("Causa_OrigenSoloLectura"))
                                                  .arg(QStringLiteral("a.jpg"), QDir::toNativeSeparators(card)));
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/a.jpg")));
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/b.jpg")));
    EXPECT_FALSE(host->logLines.isEmpty());

    // The next import starts with the first file again.
    ASSERT_EQ(::chmod(QFile::encodeName(a).constData(), 0644), 0);
    dialogs().pushText(dest);
    pushProgress();
    dialogs().pushButton(QMessageBox::No);
    w.Button1Click();
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/b.jpg")));
}

// A destination that fills up while the photos are copied: the message says
// so first, then which photo did not fit and that the destination folder,
// named, is full, in the user's language, and what became of the photos
// before it; nothing half-written is left there.
class FullDestination : public Form32Test, public ::testing::WithParamInterface<int> {};

// Runs in language 0 and 1. A destination that fills up mid-import must name b.jpg and the full
// folder, keep a's renamed copy, and leave no half of b behind.
TEST_P(FullDestination, StopNamesThePhotoAndTheFullFolder)
{
    ASSERT_TRUE(SettingsStore().setActiveLanguage(GetParam()).ok());
    photo(QStringLiteral("a.jpg"));
    testing_support::PhotoRecipe large;
    large.pixels = QImage(400, 400, QImage::Format_RGB32);
    // A pattern that changes from pixel to pixel, so the saved file stays above 64 KiB, as
    // asserted next.
    for (int y = 0; y < large.pixels.height(); ++y)
        for (int x = 0; x < large.pixels.width(); ++x)
            large.pixels.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) % 256));
    const QString b = photo(QStringLiteral("b.jpg"), large);
    ASSERT_GT(QFileInfo(b).size(), 64 * 1024);
    TForm32& w = open();
    tick({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    // A 1 MiB disk mounted over the destination; where it cannot be mounted, the test is skipped
    // with the reason.
    testing_support::SmallDisk disk(dest, 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    // Another card's a.jpg: this one's takes a free name.
    ASSERT_TRUE(testing_support::writeBytes(dest + QStringLiteral("/a.jpg"), "another card's photo"));
    dialogs().pushText(dest);
    // Runs as the progress window opens, after the window's free-space check has passed.
    dialogs().pushModal([&](QDialog* d) {
        // After the free-space check something else took the room: a.jpg still fits, b.jpg does not.
        EXPECT_TRUE(disk.fill(32 * 1024));
        d->show();
        EXPECT_TRUE(waitUntil([d] { return !d->isVisible(); }, 60000));
        return d->result();
    });
    w.Button1Click();

    // The message starts with MsgBox1, names "b.jpg" in quotes and never a.jpg, names the
    // destination, says in the chosen language that it is full, and ends with the renamed count of
    // 1.
    const QString shown = dialogs().texts().last();
    EXPECT_TRUE(shown.startsWith(herr::Texto(25, QStringLiteral("MsgBox1")))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("\"b.jpg\""))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("a.jpg"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(dest))) << shown.toStdString();
    const QString full = GetParam() == 0 ? QStringLiteral("está llena") : QStringLiteral("is full");
    EXPECT_TRUE(shown.contains(full)) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(herr::Texto(25, QStringLiteral("Resumen_Renombradas")).arg(1))) << shown.toStdString();
    // Only the renamed copy, the other card's a.jpg and "filler" remain; no partial b.jpg.
    EXPECT_EQ(QDir(dest).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("a (2).jpg"), QStringLiteral("a.jpg"), QStringLiteral("filler")}));
    EXPECT_FALSE(host->logLines.isEmpty());
}

// Parameter 0 runs in Spanish and 1 in English, named so in the test list.
INSTANTIATE_TEST_SUITE_P(SpanishAndEnglish, FullDestination, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 0 ? "Spanish" : "English");
                         });

// Other troubles that stop an import, each made while the copy starts.
struct Stop {
    // The case's name, used in the test list and by PrintTo.
    const char* name;
    // Makes the trouble for `photo` (the first ticked) on its way from `card`
    // to `dest`; what keeps it going stays in *keep until the import ends.
    std::function<void(const QString& photo, const QString& card, const QString& dest, std::shared_ptr<void>* keep)>
        make;
    const char* cause;  // the key of the cause's text
    bool inSource;      // the folder named is the source's, else the destination's
    int error;          // the system's error number the text gives as its %3; 0 for no %3
};

void PrintTo(const Stop& s, std::ostream* os) { *os << s.name; }

class ImportStops : public Form32Test, public ::testing::WithParamInterface<Stop> {};

// Each trouble is made in the modal handler, once the checks have passed and the copy starts. The
// import must stop at a.jpg with MsgBox1 and the cause, and nothing may reach the destination.
TEST_P(ImportStops, NameThePhotoAndTheCause)
{
    const Stop& stop = GetParam();
    const QString a = photo(QStringLiteral("a.jpg"));
    photo(QStringLiteral("b.jpg"));
    TForm32& w = open();
    tick({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    std::shared_ptr<void> keep;
    dialogs().pushText(dest);
    dialogs().pushModal([&](QDialog* d) {
        stop.make(a, card, dest, &keep);
        // After a fatal assertion in make the window is not shown, so the wait below returns at
        // once.
        if (!HasFatalFailure())
            d->show();
        EXPECT_TRUE(waitUntil([d] { return !d->isVisible(); }, 60000));
        return d->result();
    });
    w.Button1Click();
    // A case that skipped, such as when no small disk can be mounted, ends here.
    if (IsSkipped())
        return;
    // Drops whatever make kept alive before the destination is examined.
    keep.reset();

    const QString folder = QDir::toNativeSeparators(stop.inSource ? card : dest);
    const QString pattern = herr::Texto(25, QLatin1String(stop.cause));
    // With an error number, the system's words for it fill the third placeholder; with 0, only the
    // name and folder are filled.
    const QString cause = stop.error ? pattern.arg(QStringLiteral("a.jpg"), folder,
                                                   QString::fromLocal8Bit(std::strerror(stop.error)))
                                     : pattern.arg(QStringLiteral("a.jpg"), folder);
    EXPECT_EQ(dialogs().texts().last(), herr::Texto(25, QStringLiteral("MsgBox1")) + QStringLiteral("\n\n") + cause);
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/a.jpg")));
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/b.jpg")));
}

// A move that stops at a photo it cannot copy says the photos before it were
// moved (they are no longer on the card), in the user's language.
class StoppedMove : public Form32Test, public ::testing::WithParamInterface<int> {};

// b is deleted once the move has started. a must be moved, and the message must start with
// MsgBox1_Mover, say the earlier photos were moved (not copied), and name "b.jpg".
TEST_P(StoppedMove, SaysTheEarlierPhotosWereMoved)
{
    ASSERT_TRUE(SettingsStore().setActiveLanguage(GetParam()).ok());
    const QString a = photo(QStringLiteral("a.jpg"));
    const QString b = photo(QStringLiteral("b.jpg"));
    TForm32& w = open();
    w.ui->CheckBox1->setChecked(true); // a move
    tick({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    dialogs().pushText(dest);
    dialogs().pushModal([&](QDialog* d) {
        EXPECT_TRUE(QFile::remove(b)); // gone from the card once the import has started
        d->show();
        EXPECT_TRUE(waitUntil([d] { return !d->isVisible(); }, 60000));
        return d->result();
    });
    w.Button1Click();

    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/a.jpg")));
    const QString shown = dialogs().texts().last();
    EXPECT_TRUE(shown.startsWith(herr::Texto(25, QStringLiteral("MsgBox1_Mover")))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(GetParam() == 0 ? QStringLiteral("se han movido") : QStringLiteral("have been moved")))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains(GetParam() == 0 ? QStringLiteral("copiadas") : QStringLiteral("are copied")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("\"b.jpg\""))) << shown.toStdString();
}

INSTANTIATE_TEST_SUITE_P(SpanishAndEnglish, StoppedMove, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 0 ? "Spanish" : "English");
                         });

// Root reads and writes past file modes unless it gives that up.
std::shared_ptr<void> plainPermissions()
{
    auto plain = std::make_shared<testing_support::PlainPermissions>();
    // An inactive guard fails the test, because root would still read and write past the modes the
    // case sets.
    EXPECT_TRUE(plain->active());
    return plain;
}

// Five troubles: three in the source and two in the destination.
const Stop kStops[] = {
    {"UnreadablePhoto",
     [](const QString& photo, const QString&, const QString&, std::shared_ptr<void>* keep) {
         // Mode 0 leaves the photo unreadable; the expected message quotes EACCES.
         ASSERT_EQ(::chmod(QFile::encodeName(photo).constData(), 0), 0);
         *keep = plainPermissions();
     },
     "Causa_OrigenIlegible", true, EACCES},
    {"PhotoGoneFromTheCard",
     [](const QString& photo, const QString&, const QString&, std::shared_ptr<void>*) {
         ASSERT_TRUE(QFile::remove(photo));
     },
     "Causa_OrigenNoEsta", true, 0},
    {"PhotoIsALinkToAPipe",
     [](const QString& photo, const QString&, const QString& dest, std::shared_ptr<void>*) {
         // The pipe is made in the destination's parent, the temporary folder, and the photo is
         // replaced by a link to it, so the source is not a plain file.
         const QString pipe = dest + QStringLiteral("/../pipe");
         ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
         ASSERT_TRUE(QFile::remove(photo));
         ASSERT_TRUE(QFile::link(pipe, photo));
     },
     "Causa_OrigenNoEsArchivo", true, 0},
    {"DestinationWithoutWritePermission",
     [](const QString&, const QString&, const QString& dest, std::shared_ptr<void>* keep) {
         // Mode 0555 removes write permission from the destination; the kept guard makes this hold
         // even for root.
         ASSERT_EQ(::chmod(QFile::encodeName(dest).constData(), 0555), 0);
         *keep = plainPermissions();
     },
     "Causa_DestinoSinPermiso", false, 0},
    {"DestinationOnAReadOnlyDisk",
     [](const QString&, const QString&, const QString& dest, std::shared_ptr<void>* keep) {
         // A 256 KiB disk over the destination is made read-only and kept in *keep, so it stays
         // mounted until the import ends.
         auto disk = std::make_shared<testing_support::SmallDisk>(dest, 256 * 1024);
         if (!disk->mounted())
             GTEST_SKIP() << disk->why().toStdString();
         ASSERT_TRUE(disk->makeReadOnly());
         *keep = disk;
     },
     "Causa_DestinoSoloLectura", false, 0},
};

// A stop the system gave no error number for is told in the user's
// language, never by the program's own English log line.
TEST(ImportCause, AStopWithoutTheSystemsWordsIsToldInTheUsersLanguage)
{
    // TForm25::Causa, given error 0, must build the cause from the translated key, the file name
    // and the folder without a trailing slash, and never show the result's reason text.
    ASSERT_FALSE(testing_support::installFreshConfig().isEmpty());
    import::ImportPlan plan;
    plan.destination = QStringLiteral("/media/dest/");
    // A single item, so failedIndex 0 points at x.jpg.
    plan.items << import::ImportItem{QStringLiteral("/media/card/x.jpg"), QStringLiteral("/media/dest/x.jpg"), 0};
    const struct {
        import::Trouble trouble;
        const char* key;
        const char* folder;
    } cases[] = {
        {import::Trouble::SourceUnreadable, "Causa_OrigenNoEsArchivo", "/media/card"},
        {import::Trouble::SourceNotDeleted, "Causa_OrigenCambiadaTrasCopia", "/media/card"},
        {import::Trouble::DestinationFault, "Causa_DestinoFalloSinCausa", "/media/dest"},
    };
    for (int language : {0, 1}) {
        ASSERT_TRUE(SettingsStore().setActiveLanguage(language).ok());
        for (const auto& c : cases) {
            import::ImportResult result;
            result.end = import::ImportEnd::CopyFailed;
            result.failedIndex = 0;
            result.trouble = c.trouble;
            result.error = 0;
            // The log's line, which must not appear in the shown text.
            result.reason = QStringLiteral("the log's own line");
            const QString shown = TForm25::Causa(result, plan);
            EXPECT_EQ(shown, herr::Texto(25, QLatin1String(c.key)).arg(QStringLiteral("x.jpg"), QLatin1String(c.folder)))
                << c.key << " in language " << language;
            EXPECT_FALSE(shown.contains(result.reason)) << shown.toStdString();
        }
        // With the system's number, its words are given.
        import::ImportResult result;
        result.end = import::ImportEnd::CopyFailed;
        result.failedIndex = 0;
        result.trouble = import::Trouble::SourceUnreadable;
        result.error = EIO;
        // With EIO set, the system's words for it must appear in the cause.
        EXPECT_TRUE(TForm25::Causa(result, plan).contains(QString::fromLocal8Bit(std::strerror(EIO))));
    }
}

INSTANTIATE_TEST_SUITE_P(Causes, ImportStops, ::testing::ValuesIn(kStops),
                         [](const ::testing::TestParamInfo<Stop>& info) { return std::string(info.param.name); });

// A 64 MiB photo and a small one are moved, stopped once with the stop button and once by closing
// the window; neither photo may leave the card and nothing may reach the destination.
TEST_F(Form32Test, CancelAndClosingTheProgressWindowStopTheCopy)
{
    // Large enough that the copy has many chunks to stop between.
    const QString big = card + QStringLiteral("/BIG.CR2");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 64 chunks of 1 MiB: 64 << 20 bytes, the size checked afterwards.
        QByteArray chunk(1 << 20, 'r');
        for (int i = 0; i < 64; ++i)
            f.write(chunk);
    }
    const QString small = photo(QStringLiteral("z.jpg"));
    TForm32& w = open();
    w.ui->CheckBox1->setChecked(true); // a move: the sources go once their copies are checked
    // Ticks every listed photo.
    w.N1Click();
    for (bool byClosing : {false, true}) {
        SCOPED_TRACE(byClosing ? "closing the window" : "its stop button");
        dialogs().pushText(dest);
        dialogs().pushModal([&, byClosing](QDialog* d) {
            auto* progress = static_cast<TForm25*>(d);
            // The copy cannot open a photo until it has been told to stop.
            testing_support::HeldFiles held;
            // Retries until both files are held, so the copy is stuck before opening either.
            EXPECT_TRUE(waitUntil([&] { return held.hold({big, small}); }));
            d->show();
            // Right after showing, the copy is reported as running.
            EXPECT_TRUE(progress->CopiaEnMarcha());
            if (byClosing)
                d->close();
            else
                progress->Button1Click();
            EXPECT_TRUE(d->isVisible()); // the window stays until the copy has stopped
            held.release();
            EXPECT_TRUE(waitUntil([d] { return !d->isVisible(); }, 60000));
            // Once the window has hidden itself, the copy is no longer running.
            EXPECT_FALSE(progress->CopiaEnMarcha());
            return d->result();
        });
        w.Button1Click();
        const auto& r = w.Progreso().Resultado();
        // A cancelled end with 0 photos done.
        EXPECT_EQ(r.end, import::ImportEnd::Cancelled);
        EXPECT_EQ(r.done, 0);
        // A move says moved, not copied.
        EXPECT_EQ(dialogs().texts().last(), herr::Texto(25, QStringLiteral("MsgBox2_Mover")));
        // Both photos still on the card, whole; nothing, not even half a copy, in the destination.
        EXPECT_EQ(QFileInfo(big).size(), 64 << 20);
        EXPECT_TRUE(QFileInfo::exists(small));
        EXPECT_EQ(QDir(dest).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
}

// Building the window registers exactly one loader and one saver with the host. The loader fills
// the field from "path_form32_exe", the saver writes the path back, and an empty path leaves the
// stored value untouched.
TEST_F(Form32Test, ProgramPathTravelsWithTheMainWindowsSettings)
{
    window = std::make_unique<TForm32>(*host);
    ASSERT_EQ(host->settingsLoaders.size(), 1u);
    ASSERT_EQ(host->settingsSavers.size(), 1u);
    ASSERT_TRUE(host->settings().setText(QStringLiteral("path_form32_exe"), QStringLiteral("/opt/sync/it's.sh")));
    host->settingsLoaders[0]();
    // The field shows only the file name; the apostrophe comes through unchanged.
    EXPECT_EQ(window->ui->Edit1->text(), QStringLiteral("it's.sh"));
    EXPECT_EQ(window->RutaPrograma(), QStringLiteral("/opt/sync/it's.sh"));
    window->PonRutaPrograma(QStringLiteral("/usr/bin/rapid-photo"));
    EXPECT_TRUE(host->settingsSavers[0]().ok());
    EXPECT_EQ(host->settings().text(QStringLiteral("path_form32_exe"), QString()), QStringLiteral("/usr/bin/rapid-photo"));
    // An empty field keeps what is stored.
    window->PonRutaPrograma(QString());
    EXPECT_TRUE(host->settingsSavers[0]().ok());
    EXPECT_EQ(host->settings().text(QStringLiteral("path_form32_exe"), QString()), QStringLiteral("/usr/bin/rapid-photo"));
}

// The ToolButton1 command must open the window modally, maximised, under the name "Form32".
TEST_F(Form32Test, CommandShowsTheWindowMaximised)
{
    window = std::make_unique<TForm32>(*host);
    ASSERT_TRUE(host->commands().contains(QStringLiteral("ToolButton1")));
    dialogs().pushModal([](QDialog* d) {
        EXPECT_TRUE(d->windowState() & Qt::WindowMaximized);
        // The handler's answer stands in for the dialog's result.
        return 0;
    });
    host->commands().run(QStringLiteral("ToolButton1"));
    ASSERT_EQ(dialogs().shown().size(), 1u);
    EXPECT_EQ(dialogs().shown()[0].name, QStringLiteral("Form32"));
}

} // namespace
