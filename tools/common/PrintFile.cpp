#include "tools/common/PrintFile.h"

#include "platform/atomic_file.h"
#include "platform/file_rename.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QStandardPaths>

namespace print_file {
namespace {

bool usableFolder(const QString& folder)
{
    const QFileInfo info(folder);
    return !folder.isEmpty() && info.isDir() && plat::writePermitted(folder);
}

} // namespace

QString proposedPdf(const QString& photoPath)
{
    const QFileInfo photo(photoPath);
    QString base = photo.completeBaseName();
    if (base.isEmpty())
        base = photo.fileName();
    if (base.isEmpty())
        base = QStringLiteral("print");

    QString folder = photoPath.isEmpty() ? QString() : photo.absolutePath();
    if (!usableFolder(folder))
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!usableFolder(folder))
        folder = QDir::homePath();

    const QDir dir(folder);
    QString candidate = dir.filePath(base + QStringLiteral(".pdf"));
    // A link to nothing takes its name too.
    for (int n = 2; plat::nameTaken(candidate) && n < 10000; ++n)
        candidate = dir.filePath(QStringLiteral("%1 (%2).pdf").arg(base).arg(n));
    return candidate;
}

void proposePdf(QPrinter& printer, const QString& photoPath)
{
    // A file name ending in ".pdf" turns the printer into a PDF writer, which
    // the dialog would then offer first; with a printer on the system it goes
    // back to printing there, and the name stays as the dialog's offer.
    printer.setOutputFileName(proposedPdf(photoPath));
    printer.setOutputFormat(QPrinter::NativeFormat);
}

} // namespace print_file
