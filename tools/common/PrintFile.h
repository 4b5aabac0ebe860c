#pragma once
// Where a print to a PDF file goes unless the user says otherwise. Qt's print
// dialog makes its own proposal from the job's name, and a job named after a
// photo's full path gives a file in a folder that does not exist (the path
// put under the home folder). The proposal is made here instead: beside the
// photo, named after it.
#include <QString>

class QPrinter;

namespace print_file {

// The PDF file proposed for a print of `photoPath`: "<name>.pdf" in the
// photo's folder when we may write there (its permission bits say so), else
// in the user's documents folder, else in the home folder. Never the name of
// an existing file or link: "<name> (2).pdf" and so on then.
QString proposedPdf(const QString& photoPath);

// Makes `proposedPdf(photoPath)` the file the print dialog offers. A printer
// installed on the system stays the dialog's first choice: only the file
// offered for "Print to File (PDF)" changes.
void proposePdf(QPrinter& printer, const QString& photoPath);

} // namespace print_file
