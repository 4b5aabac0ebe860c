#pragma once
// The one door through which the program shows anything modal: plain messages,
// message boxes, file/folder/colour/font pickers and its own modal windows.
// Tests install a scripted handler; the real one uses Qt's dialogs.
#include <QColor>
#include <QDialog>
#include <QFont>
#include <QMessageBox>
#include <QString>

#include <memory>
#include <optional>

namespace plat {

enum class MessageIcon { None, Information, Warning, Error, Question };

class DialogHandler {
public:
    virtual ~DialogHandler() = default;

    // A plain message with an OK button, titled with the application's name.
    virtual void showMessage(const QString& text) = 0;
    // A system message box; returns the button that closed it. Over a window
    // that stays on top of others, the box stays on top of it.
    virtual QMessageBox::StandardButton messageBox(QWidget* parent, const QString& title, const QString& text,
                                                   MessageIcon icon, QMessageBox::StandardButtons buttons) = 0;
    // A message with an OK button that does not wait for it: shown over
    // `parent` (on top of it as messageBox) while the program goes on.
    virtual void notice(QWidget* parent, const QString& title, const QString& text, MessageIcon icon) = 0;
    // Pickers answer an empty text / nullopt when the user cancels.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir) = 0;
    virtual std::optional<QColor> color(QWidget* parent, const QColor& initial, const QString& caption) = 0;
    virtual std::optional<QFont> font(QWidget* parent, const QFont& initial, const QString& caption) = 0;
    // Runs one of the program's windows modally and returns its result code.
    virtual int execModal(QDialog* dialog) = 0;
};

// The program's title, shown on plain messages. Kept apart from Qt's
// application display name, which X11 window managers would get appended to
// every window caption.
void setApplicationTitle(const QString& title);
QString applicationTitle();

// The handler in use (the Qt one unless a test installed another).
DialogHandler& dialogs();
// Installs a handler; passing nullptr restores the Qt one.
void setDialogHandler(std::unique_ptr<DialogHandler> handler);

// For runs nobody watches (benches, child processes of tests): every message
// is written to stderr as "message: <text>" and every question is declined.
std::unique_ptr<DialogHandler> makePrintingDialogs();

// Set on a dialog whose only button is OK: a scripted run may close it without an answer.
inline constexpr const char* kInformationalProperty = "plat_informational";
// Optional text a dialog exposes to scripted runs (what it says to the user).
inline constexpr const char* kDialogTextProperty = "plat_text";

// ShowMessage of the original toolkit: a plain OK message.
inline void ShowMessage(const QString& text) { dialogs().showMessage(text); }

} // namespace plat
