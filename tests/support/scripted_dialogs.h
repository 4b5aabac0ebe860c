#pragma once
// Test doubles for the dialog, sound and launcher doors: they record what the
// program showed, played and started, and answer from a script.
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "platform/sound.h"
#include "tests/support/qt_printers.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <functional>
#include <vector>

namespace testing_support {

enum class Shown { Message, MessageBox, Notice, OpenFile, SaveFile, Folder, Color, Font, Modal };

struct ShownDialog {
    Shown kind;
    QString title;
    QString text;
    QString name;             // object name of a modal window
    QPointer<QWidget> parent; // the window a message box or notice was shown over
};

// One scripted answer. For a modal window, onModal may work the window (click
// its buttons) and return its result code; otherwise `code` is returned.
struct Answer {
    int code = 0;
    QString text;
    QColor color;
    QFont font;
    std::function<int(QDialog*)> onModal;
    // Runs when a message box or an open-file dialog takes this answer,
    // before it is given (the test changes what the program finds next: lets
    // go of a lock, frees room, lets work end while the dialog is open).
    std::function<void()> onShown = {};
};

class ScriptedDialogs final : public plat::DialogHandler {
public:
    // The shared instance installed by the test main.
    static ScriptedDialogs& instance();

    void push(Answer answer) { script_.push_back(std::move(answer)); }
    void pushButton(QMessageBox::StandardButton b) { push(Answer{int(b), {}, {}, {}, {}}); }
    void pushText(const QString& t) { push(Answer{0, t, {}, {}, {}}); }
    void pushModal(std::function<int(QDialog*)> f) { push(Answer{0, {}, {}, {}, std::move(f)}); }
    void pushCancel() { push(Answer{}); }

    const std::vector<ShownDialog>& shown() const { return shown_; }
    // The texts of everything shown, in order.
    QStringList texts() const;
    bool scriptEmpty() const { return script_.empty(); }
    void clear()
    {
        shown_.clear();
        script_.clear();
    }

    void showMessage(const QString& text) override;
    QMessageBox::StandardButton messageBox(QWidget* parent, const QString& title, const QString& text,
                                           plat::MessageIcon, QMessageBox::StandardButtons buttons) override;
    // Recorded only: a notice waits for nobody.
    void notice(QWidget* parent, const QString& title, const QString& text, plat::MessageIcon) override;
    QString openFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter) override;
    QString existingDirectory(QWidget*, const QString& caption, const QString& dir) override;
    std::optional<QColor> color(QWidget*, const QColor& initial, const QString& caption) override;
    std::optional<QFont> font(QWidget*, const QFont& initial, const QString& caption) override;
    int execModal(QDialog* dialog) override;

private:
    // The next answer, or nothing (and a test failure) when the script ran out.
    std::optional<Answer> next(const QString& what);

    std::deque<Answer> script_;
    std::vector<ShownDialog> shown_;
};

class RecordingSound final : public plat::SoundPlayer {
public:
    static RecordingSound& instance();
    void play(const QString& wavFile) override { played.push_back(wavFile); }
    QStringList played;
};

class RecordingLauncher final : public plat::Launcher {
public:
    static RecordingLauncher& instance();
    struct Start {
        QString program;
        QStringList arguments;
        bool waited;
    };
    bool startDetached(const QString& program, const QStringList& arguments, const QString&) override
    {
        started.push_back({program, arguments, false});
        return result;
    }
    bool runAndWait(const QString& program, const QStringList& arguments, int) override
    {
        started.push_back({program, arguments, true});
        return result;
    }
    bool openUrl(const QUrl& url) override
    {
        opened.push_back(url);
        return result;
    }
    std::vector<Start> started;
    std::vector<QUrl> opened;
    bool result = true;
};

// Installs the three doubles (the test main does this for every test).
void installDoubles();

} // namespace testing_support
