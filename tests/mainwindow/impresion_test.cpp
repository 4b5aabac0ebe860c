// Print preview: one page per photo, the selected photos (or all), the job
// named after the selected photo.
#include "mainwindow/ImpresionFotos.h"
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"
#include "tests/support/file_checks.h"
#include "tests/support/photo_factory.h"
#include "tests/support/print_to_file.h"

#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>

#include <mutex>

using namespace unit1_testing;
using testing_support::ScriptedDialogs;
using testing_support::Shown;

namespace {

int pdfPages(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(f.readAll());
    return int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))));
}

class PrintPages : public ::testing::Test {
protected:
    QString photo(const char* name, QSize size)
    {
        const QString path = dir.filePath(QLatin1String(name));
        testing_support::PhotoRecipe recipe;
        recipe.size = size;
        EXPECT_TRUE(testing_support::makePhoto(path, recipe));
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(PrintPages, OnePagePerPhotoAlsoForOnesThatCannotBeRead)
{
    const QStringList photos = {photo("a.jpg", {640, 480}), photo("b.jpg", {300, 900}),
                                dir.filePath(QStringLiteral("missing.jpg")), photo("c.jpg", {50, 50})};
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    {
        QPdfWriter writer(pdf);
        EXPECT_EQ(ImpresionFotos::PintaPaginas(&writer, photos), 4);
    }
    EXPECT_EQ(pdfPages(pdf), 4);
}

TEST_F(PrintPages, PhotosAreDecodedToFitThePageWithinTheLimit)
{
    const QStringList photos = {photo("a.jpg", {64, 48}), photo("b.jpg", {64, 48}), photo("c.jpg", {64, 48})};
    std::mutex lock;
    QStringList asked;
    QList<QSize> boxes;
    const auto loader = [&](const QString& path, QSize box) {
        std::lock_guard guard(lock);
        asked << path;
        boxes << box;
        return QImage(box, QImage::Format_RGB32);
    };
    QPdfWriter writer(dir.filePath(QStringLiteral("out.pdf")));
    writer.setResolution(1200); // a page far larger than any decode may be
    EXPECT_EQ(ImpresionFotos::PintaPaginas(&writer, photos, loader), 3);
    asked.sort();
    EXPECT_EQ(asked, photos);
    for (const QSize& box : boxes) {
        EXPECT_LE(qMax(box.width(), box.height()), ImpresionFotos::kLadoMaximo);
        EXPECT_GT(box.height(), box.width()); // an upright page
    }
}

TEST_F(PrintPages, NothingToPrintPaintsNothing)
{
    QPdfWriter writer(dir.filePath(QStringLiteral("out.pdf")));
    EXPECT_EQ(ImpresionFotos::PintaPaginas(&writer, {}), 0);
    EXPECT_EQ(ImpresionFotos::PintaPaginas(nullptr, {dir.filePath(QStringLiteral("a.jpg"))}), 0);
}

class PrintPreview : public MainWindowTest {
protected:
    TForm1& windowOn(int count)
    {
        const QString photos = folder(QStringLiteral("fotos"));
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(testing_support::makePhoto(photos + QStringLiteral("/p%1.jpg").arg(i)));
        TForm1& w = makeWindow({photos});
        TForm1TestAccess::FormShow(w);
        finishIndexing();
        EXPECT_EQ(w.gridImageCount(), count);
        return w;
    }

    // Runs the command from `entry`; the preview's page count and job name, or -1 when none was shown.
    std::pair<int, QString> preview(TForm1& w, const char* entry)
    {
        int pages = -1;
        QString job;
        ScriptedDialogs::instance().pushModal([&](QDialog* d) {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(d);
            EXPECT_NE(dialog, nullptr);
            if (!dialog)
                return 0;
            auto* view = dialog->findChild<QPrintPreviewWidget*>();
            view->updatePreview();
            pages = view->pageCount();
            job = dialog->printer()->docName();
            return 0;
        });
        w.findChild<QAction*>(QLatin1String(entry))->trigger();
        return {pages, job};
    }
};

TEST_F(PrintPreview, ShowsTheSelectedPhotosNamedAfterTheSelectedOne)
{
    TForm1& w = windowOn(3);
    w.gridSetSelectedIndex(2);
    TForm1TestAccess::ui(w)->ImageEnFolderMView1->selectImage(0);
    const auto [pages, job] = preview(w, "ToolButton4");
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(job, w.gridFileName(w.gridSelectedIndex()));
    EXPECT_EQ(ScriptedDialogs::instance().shown().front().name, QStringLiteral("PrintPreview"));
}

TEST_F(PrintPreview, WithNothingSelectedEveryPhotoIsPrintedFromTheMenuToo)
{
    TForm1& w = windowOn(3);
    w.gridSetSelectedIndex(-1);
    EXPECT_EQ(preview(w, "Informacindeproyecto1").first, 3);
}

// Print, and OK on the file the print dialog offers: a PDF beside the
// selected photo, under a name no file has (one of the photo's name is there).
TEST_F(PrintPreview, PrintingToTheOfferedFileWritesAPdfBesideTheSelectedPhotoWithoutReplacingAny)
{
    TForm1& w = windowOn(2);
    w.gridSetSelectedIndex(1);
    const QString selected = w.gridFileName(1);
    const QString taken = QFileInfo(selected).absolutePath() + QLatin1Char('/') + QFileInfo(selected).completeBaseName()
        + QStringLiteral(".pdf");
    ASSERT_TRUE(testing_support::writeBytes(taken, "someone's notes"));
    testing_support::PrintedToFile printed;
    ScriptedDialogs::instance().pushModal([&](QDialog* d) {
        printed = testing_support::printToOfferedFile(*qobject_cast<QPrintPreviewDialog*>(d));
        return d->result();
    });
    w.findChild<QAction*>(QStringLiteral("ToolButton4"))->trigger();

    EXPECT_EQ(printed.refusals, QStringList());
    const QString expected = QFileInfo(taken).absolutePath() + QLatin1Char('/') + QFileInfo(selected).completeBaseName()
        + QStringLiteral(" (2).pdf");
    EXPECT_EQ(printed.offered, expected);
    EXPECT_TRUE(printed.printed);
    EXPECT_EQ(pdfPages(expected), 1);
    EXPECT_EQ(testing_support::readBytes(taken), QByteArray("someone's notes"));
}

TEST_F(PrintPreview, AnEmptyGridShowsNoPreview)
{
    TForm1& w = windowOn(0);
    // A preview shown here would be an unscripted dialog, and fail the test.
    w.findChild<QAction*>(QStringLiteral("ToolButton4"))->trigger();
    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());
}

} // namespace
