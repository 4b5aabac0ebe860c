#include "tests/support/print_to_file.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace testing_support {

PrintedToFile printToOfferedFile(QPrintPreviewDialog& preview)
{
    PrintedToFile out;
    const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    QAction* print = nullptr;
    for (QAction* action : preview.findChildren<QAction*>())
        if (action->text() == printText)
            print = action;
    if (!print) {
        ADD_FAILURE() << "the preview has no Print";
        return out;
    }

    // Qt's dialogs run their own loops: they are worked from here.
    const QDeadlineTimer deadline(20000);
    bool refused = false;
    QTimer worker;
    worker.setInterval(20);
    QObject::connect(&worker, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            out.refusals << box->text();
            refused = true;
            box->done(QMessageBox::No); // never "overwrite"
            return;
        }
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        if (!dialog)
            return;
        if (refused || deadline.hasExpired()) {
            dialog->reject();
            return;
        }
        // The file entry, not a printer the machine may have.
        if (auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers")))
            printers->setCurrentIndex(printers->count() - 1);
        if (auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
            out.offered = file->text();
        // Clicked from the event loop, not from here: a message the dialog
        // shows then runs a loop of its own, in which this timer must fire.
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        if (buttons && buttons->button(QDialogButtonBox::Ok))
            QMetaObject::invokeMethod(buttons->button(QDialogButtonBox::Ok), &QPushButton::click, Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
    });
    worker.start();
    print->trigger();
    worker.stop();
    out.printed = preview.result() == QDialog::Accepted;
    return out;
}

} // namespace testing_support
