#pragma once
// The program's own message box: a title, a text, a picture and either one
// acknowledge button or Yes/No. One instance, Form6, serves the whole program.
#include <QDialog>

#include <memory>

namespace Ui { class TForm6; }

class TForm6 : public QDialog {
    Q_OBJECT
public:
    // Kinds of message; any other value is shown as Informacion.
    enum Kind { Informacion = 0, Pregunta = 1, Busqueda = 2, Error = 3, Brujula = 4 };

    explicit TForm6(QWidget* owner = nullptr);
    ~TForm6() override;

    // Shows the message modally and returns when it is closed. A question (kind 1)
    // leaves its answer in Respuesta; other kinds leave Respuesta as it was.
    // Called while a message box is already on screen (a timer firing under the
    // modal loop), the call waits until that box has been closed and then shows
    // its own message: boxes never stack and no message is lost.
    void MsgBox(const QString& title, const QString& text, int kind);

    // The answer of the last question: true only when its Yes button was pressed.
    bool Respuesta = false;

    std::unique_ptr<Ui::TForm6> ui;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    // Hides pictures and buttons so that the next call starts from a bare window.
    void FormClose();
    // Grows the text area and the window so that the whole text can be read.
    void FitText();
    void showAndWait(const QString& title, const QString& text, int kind);
    void leaveScreen();

    bool answer_ = false;   // this instance's answer to the question it shows now
    bool inModal_ = false;  // this instance's modal call has not returned yet
    bool onScreen_ = false; // this instance counts as the box on screen
};

extern TForm6* Form6;
