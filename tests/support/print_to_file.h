#pragma once
// Printing from a print preview as a user prints to a file: Print, the PDF
// file entry of Qt's print dialog, and OK on the file the dialog offers.
#include <QString>
#include <QStringList>

class QPrintPreviewDialog;

namespace testing_support {

struct PrintedToFile {
    QString offered;      // the file the print dialog offered
    QStringList refusals; // what the print dialog said instead of printing ("cannot write ...")
    bool printed = false; // the print dialog was accepted and the preview printed
};

// Works a preview that the dialog door was asked to show (it is not shown:
// Qt's print dialog it opens is, and is worked from a timer).
PrintedToFile printToOfferedFile(QPrintPreviewDialog& preview);

} // namespace testing_support
