// Where a print to a PDF file goes unless the user says otherwise: beside the
// photo under its name, never over a file or link of that name, and
// elsewhere when the photo's folder may not be written.
#include "tests/support/file_checks.h"
#include "tests/support/qt_printers.h"
#include "tools/common/PrintFile.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

class ProposedPdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath(QStringLiteral("O'Brien boda"));
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    QString in(const QString& name) const { return folder + QLatin1Char('/') + name; }

    QTemporaryDir dir;
    QString folder;
};

TEST_F(ProposedPdf, BesideThePhotoNamedAfterIt)
{
    EXPECT_EQ(print_file::proposedPdf(in(QStringLiteral("boda 2024.05.jpg"))), in(QStringLiteral("boda 2024.05.pdf")));
}

TEST_F(ProposedPdf, NeverTheNameOfAFileOrALinkThatIsThere)
{
    ASSERT_TRUE(testing_support::writeBytes(in(QStringLiteral("a.pdf")), "x"));
    ASSERT_TRUE(QFile::link(in(QStringLiteral("nowhere")), in(QStringLiteral("a (2).pdf")))); // a link to nothing
    EXPECT_EQ(print_file::proposedPdf(in(QStringLiteral("a.jpg"))), in(QStringLiteral("a (3).pdf")));
}

TEST_F(ProposedPdf, AFolderThatMayNotBeWrittenGivesTheDocumentsFolderOrHome)
{
    // Its bits say no, also to root, who could write there all the same.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    const QString proposed = print_file::proposedPdf(in(QStringLiteral("a.jpg")));
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_NE(QFileInfo(proposed).absolutePath(), folder);
    EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("a.pdf"));
    EXPECT_TRUE(QFileInfo(QFileInfo(proposed).absolutePath()).isDir()) << proposed.toStdString();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString where = QFileInfo(proposed).absolutePath();
    EXPECT_TRUE(where == documents || where == QDir::homePath()) << proposed.toStdString();
}

// The printer keeps its kind: a PDF file only when no printer is installed,
// and either way Qt's print dialog offers the proposed file, picked (its
// entry, the last of the list) only when there is no printer to pick.
TEST_F(ProposedPdf, ThePrintDialogOffersTheFileAndKeepsThePrinter)
{
    QPrinter printer;
    print_file::proposePdf(printer, in(QStringLiteral("a.jpg")));
    const bool printers = !QPrinterInfo::availablePrinters().isEmpty();
    EXPECT_EQ(printer.outputFormat(), printers ? QPrinter::NativeFormat : QPrinter::PdfFormat);

    QPrintDialog dialog(&printer);
    dialog.show(); // not run: what it offers is read, then it goes
    const auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    const auto* list = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    ASSERT_NE(file, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(file->text(), in(QStringLiteral("a.pdf")));
    EXPECT_EQ(list->currentIndex() == list->count() - 1, !printers) << list->currentText().toStdString();
    dialog.reject();
}

} // namespace
