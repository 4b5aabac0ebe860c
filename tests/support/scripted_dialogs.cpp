#include "tests/support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace testing_support {
namespace {

// The doors own their handlers; these forwarders let tests keep one shared instance.
class DialogForwarder final : public plat::DialogHandler {
public:
    ScriptedDialogs& d = ScriptedDialogs::instance();
    void showMessage(const QString& t) override { d.showMessage(t); }
    QMessageBox::StandardButton messageBox(QWidget* p, const QString& ti, const QString& t, plat::MessageIcon i,
                                           QMessageBox::StandardButtons b) override
    {
        return d.messageBox(p, ti, t, i, b);
    }
    void notice(QWidget* p, const QString& ti, const QString& t, plat::MessageIcon i) override { d.notice(p, ti, t, i); }
    QString openFileName(QWidget* p, const QString& c, const QString& dir, const QString& f) override
    {
        return d.openFileName(p, c, dir, f);
    }
    QString saveFileName(QWidget* p, const QString& c, const QString& dir, const QString& f) override
    {
        return d.saveFileName(p, c, dir, f);
    }
    QString existingDirectory(QWidget* p, const QString& c, const QString& dir) override
    {
        return d.existingDirectory(p, c, dir);
    }
    std::optional<QColor> color(QWidget* p, const QColor& i, const QString& c) override { return d.color(p, i, c); }
    std::optional<QFont> font(QWidget* p, const QFont& i, const QString& c) override { return d.font(p, i, c); }
    int execModal(QDialog* dialog) override { return d.execModal(dialog); }
};

class SoundForwarder final : public plat::SoundPlayer {
public:
    void play(const QString& f) override { RecordingSound::instance().play(f); }
};

class LauncherForwarder final : public plat::Launcher {
public:
    RecordingLauncher& l = RecordingLauncher::instance();
    bool startDetached(const QString& p, const QStringList& a, const QString& w) override
    {
        return l.startDetached(p, a, w);
    }
    bool runAndWait(const QString& p, const QStringList& a, int t) override { return l.runAndWait(p, a, t); }
    bool openUrl(const QUrl& u) override { return l.openUrl(u); }
};

} // namespace

ScriptedDialogs& ScriptedDialogs::instance()
{
    static ScriptedDialogs d;
    return d;
}

RecordingSound& RecordingSound::instance()
{
    static RecordingSound s;
    return s;
}

RecordingLauncher& RecordingLauncher::instance()
{
    static RecordingLauncher l;
    return l;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const auto& s : shown_)
        out << s.text;
    return out;
}

std::optional<Answer> ScriptedDialogs::next(const QString& what)
{
    if (script_.empty()) {
        ADD_FAILURE() << "Unscripted dialog: " << what.toStdString();
        return std::nullopt;
    }
    Answer a = std::move(script_.front());
    script_.pop_front();
    return a;
}

void ScriptedDialogs::showMessage(const QString& text) { shown_.push_back({Shown::Message, {}, text, {}, {}}); }

QMessageBox::StandardButton ScriptedDialogs::messageBox(QWidget* parent, const QString& title, const QString& text,
                                                        plat::MessageIcon, QMessageBox::StandardButtons buttons)
{
    shown_.push_back({Shown::MessageBox, title, text, {}, parent});
    if (buttons == QMessageBox::Ok || buttons == QMessageBox::NoButton)
        return QMessageBox::Ok;
    auto a = next(QStringLiteral("message box: ") + text);
    if (a && a->onShown)
        a->onShown();
    return a ? static_cast<QMessageBox::StandardButton>(a->code) : QMessageBox::Cancel;
}

void ScriptedDialogs::notice(QWidget* parent, const QString& title, const QString& text, plat::MessageIcon)
{
    shown_.push_back({Shown::Notice, title, text, {}, parent});
}

QString ScriptedDialogs::openFileName(QWidget*, const QString& caption, const QString&, const QString&)
{
    shown_.push_back({Shown::OpenFile, caption, {}, {}, {}});
    auto a = next(QStringLiteral("open file: ") + caption);
    if (a && a->onShown)
        a->onShown();
    return a ? a->text : QString();
}

QString ScriptedDialogs::saveFileName(QWidget*, const QString& caption, const QString&, const QString&)
{
    shown_.push_back({Shown::SaveFile, caption, {}, {}, {}});
    auto a = next(QStringLiteral("save file: ") + caption);
    return a ? a->text : QString();
}

QString ScriptedDialogs::existingDirectory(QWidget*, const QString& caption, const QString&)
{
    shown_.push_back({Shown::Folder, caption, {}, {}, {}});
    auto a = next(QStringLiteral("folder: ") + caption);
    return a ? a->text : QString();
}

std::optional<QColor> ScriptedDialogs::color(QWidget*, const QColor&, const QString& caption)
{
    shown_.push_back({Shown::Color, caption, {}, {}, {}});
    auto a = next(QStringLiteral("colour: ") + caption);
    return a && a->color.isValid() ? std::optional<QColor>(a->color) : std::nullopt;
}

std::optional<QFont> ScriptedDialogs::font(QWidget*, const QFont&, const QString& caption)
{
    shown_.push_back({Shown::Font, caption, {}, {}, {}});
    auto a = next(QStringLiteral("font: ") + caption);
    return a && !a->font.family().isEmpty() ? std::optional<QFont>(a->font) : std::nullopt;
}

int ScriptedDialogs::execModal(QDialog* dialog)
{
    shown_.push_back({Shown::Modal, dialog->windowTitle(), dialog->property(plat::kDialogTextProperty).toString(),
                      dialog->objectName(), {}});
    if (script_.empty() && dialog->property(plat::kInformationalProperty).toBool())
        return QDialog::Accepted;
    auto a = next(QStringLiteral("modal window ") + dialog->objectName() + QStringLiteral(": ")
                  + dialog->property(plat::kDialogTextProperty).toString());
    if (!a)
        return QDialog::Rejected;
    return a->onModal ? a->onModal(dialog) : a->code;
}

void installDoubles()
{
    plat::setDialogHandler(std::make_unique<DialogForwarder>());
    plat::setSoundPlayer(std::make_unique<SoundForwarder>());
    plat::setLauncher(std::make_unique<LauncherForwarder>());
}

} // namespace testing_support
