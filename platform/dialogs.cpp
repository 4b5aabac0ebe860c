#include "platform/dialogs.h"

#include "platform/replaceable.h"
#include "platform/window_placement.h"

#include <QApplication>
#include <QCoreApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>

#include <cstdio>

namespace plat {
namespace {

QMessageBox::Icon toQt(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// A box over a window that stays on top of the others would open behind it:
// it stays on top too (its parent makes it that window's transient).
void keepAbove(QMessageBox& box, const QWidget* parent)
{
    if (parent && parent->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

class QtDialogs final : public DialogHandler {
public:
    void showMessage(const QString& text) override
    {
        QWidget* parent = QApplication::activeWindow();
        QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok, parent);
        keepAbove(box, parent);
        box.exec();
    }
    QMessageBox::StandardButton messageBox(QWidget* parent, const QString& title, const QString& text, MessageIcon icon,
                                           QMessageBox::StandardButtons buttons) override
    {
        QMessageBox box(toQt(icon), title, text, buttons, parent);
        keepAbove(box, parent);
        return static_cast<QMessageBox::StandardButton>(box.exec());
    }
    void notice(QWidget* parent, const QString& title, const QString& text, MessageIcon icon) override
    {
        auto* box = new QMessageBox(toQt(icon), title, text, QMessageBox::Ok, parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        keepAbove(*box, parent);
        box->show();
    }
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter);
    }
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override
    {
        // The program asks its own question before replacing a file.
        return QFileDialog::getSaveFileName(parent, caption, dir, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    }
    QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir) override
    {
        return QFileDialog::getExistingDirectory(parent, caption, dir);
    }
    std::optional<QColor> color(QWidget* parent, const QColor& initial, const QString& caption) override
    {
        QColor c = QColorDialog::getColor(initial, parent, caption);
        return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
    }
    std::optional<QFont> font(QWidget* parent, const QFont& initial, const QString& caption) override
    {
        bool ok = false;
        QFont f = QFontDialog::getFont(&ok, initial, parent, caption);
        return ok ? std::optional<QFont>(f) : std::nullopt;
    }
    int execModal(QDialog* dialog) override
    {
        // Windows laid out for a large screen still fit on a small one.
        limitWindowSize(dialog);
        return dialog->exec();
    }
};

class PrintingDialogs final : public DialogHandler {
public:
    void showMessage(const QString& text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    void notice(QWidget*, const QString&, const QString& text, MessageIcon) override { showMessage(text); }
    QMessageBox::StandardButton messageBox(QWidget*, const QString&, const QString& text, MessageIcon,
                                           QMessageBox::StandardButtons buttons) override
    {
        showMessage(text);
        return buttons.testFlag(QMessageBox::No) ? QMessageBox::No
             : buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel
                                                     : QMessageBox::Ok;
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return {}; }
    std::optional<QColor> color(QWidget*, const QColor&, const QString&) override { return std::nullopt; }
    std::optional<QFont> font(QWidget*, const QFont&, const QString&) override { return std::nullopt; }
    int execModal(QDialog* dialog) override
    {
        showMessage(dialog->property(kDialogTextProperty).toString());
        return QDialog::Rejected;
    }
};

using Door = Replaceable<DialogHandler, QtDialogs>;

} // namespace

namespace {
QString& titleSlot()
{
    static QString title;
    return title;
}
} // namespace

void setApplicationTitle(const QString& title) { titleSlot() = title; }

QString applicationTitle()
{
    return titleSlot().isEmpty() ? QCoreApplication::applicationName() : titleSlot();
}

DialogHandler& dialogs() { return Door::get(); }

std::unique_ptr<DialogHandler> makePrintingDialogs() { return std::make_unique<PrintingDialogs>(); }

void setDialogHandler(std::unique_ptr<DialogHandler> handler) { Door::set(std::move(handler)); }

} // namespace plat
