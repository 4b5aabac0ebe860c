#pragma once
// The about window: the program's name and version, its change log (the file
// CHANGELOG.txt beside the program), the libraries it is built on and a link
// to the maker's web site. It fades in at every showing.
#include <QDialog>
#include <QString>
#include <QTimer>

#include <memory>

namespace Ui { class TForm7; }

class TForm7 : public QDialog {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);
    ~TForm7() override;

    std::unique_ptr<Ui::TForm7> ui;
    QTimer Timer1; // the fade-in, every 10 ms

    // The fade's value, 0 (transparent) to 255 (opaque); the window's opacity follows it.
    int AlphaBlendValue() const { return alpha_; }
    void SetAlphaBlendValue(int value);

    // FormShow, then the window modally (through the dialogs door).
    int Mostrar();

    // ---- Handlers ----
    void FormCreate();
    // The change log, the version, and the fade from transparent.
    void FormShow();
    // Stops the fade and makes the window transparent for the next showing.
    void FormClose();
    void Timer1Timer();
    void Button1Click();
    void Label6Click();
    // Bound to no control: what the maker's logo once opened.
    void Label1Click();

    // The change log shipped beside the program.
    static QString RutaChangelog();
    // The file FormShow reads (RutaChangelog() unless changed).
    QString Changelog;
    // The libraries the program is built on, with their versions.
    static QString Creditos();

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int alpha_ = 0;
};

extern TForm7* Form7;
