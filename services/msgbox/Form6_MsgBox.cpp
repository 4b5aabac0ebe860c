#include "services/msgbox/Form6_MsgBox.h"

#include "platform/dialogs.h"
#include "platform/sound.h"
#include "services/SQLiteTraductor.h"
#include "ui_Form6_MsgBox.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QScreen>

#include <algorithm>

TForm6* Form6 = nullptr;

namespace {

// Message boxes on screen, over every instance (never more than one).
int boxesOnScreen = 0;

// The layout's text area and the window height that goes with it.
constexpr int kTextWidth = 289;
constexpr int kTextHeight = 33;
constexpr int kWindowHeight = 114;

QString soundOf(int kind)
{
    switch (kind) {
    case TForm6::Busqueda:
    case TForm6::Brujula: return {};
    case TForm6::Error: return QStringLiteral(":/sounds/100.wav");
    default: return QStringLiteral(":/sounds/200.wav");
    }
}

} // namespace

TForm6::TForm6(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TForm6>())
{
    ui->setupUi(this);
    setFixedSize(size());
    // Only the buttons take the focus, so Enter presses the first one shown.
    ui->Label1Area->setFocusPolicy(Qt::NoFocus);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm6::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm6::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm6::Button3Click);
    // Waiting calls may go on as soon as the box has left the screen.
    connect(this, &QDialog::finished, this, &TForm6::leaveScreen);
    FormClose();
}

TForm6::~TForm6() { leaveScreen(); }

void TForm6::MsgBox(const QString& title, const QString& text, int kind)
{
    if (kind < Informacion || kind > Brujula)
        kind = Informacion;

    // One box at a time: a call made while a box is open (from a timer, say)
    // waits here, with the event loop running, until the user has closed it.
    while (boxesOnScreen > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    if (inModal_) {
        // Our own modal call is still unwinding below this one, and a dialog cannot
        // run a second modal loop meanwhile: a stand-in window shows this message.
        TForm6 standIn(parentWidget());
        standIn.MsgBox(title, text, kind);
        if (kind == Pregunta)
            Respuesta = standIn.Respuesta;
        return;
    }
    showAndWait(title, text, kind);
}

void TForm6::showAndWait(const QString& title, const QString& text, int kind)
{
    setWindowTitle(title);
    ui->Label1->setText(text);
    ui->Button1->setText(SQLiteTraductor::SQLiteTraductor_GetText(6, "Button1"));

    QLabel* const pictures[] = {ui->Image1_Informacion, ui->Image2_Question, ui->Image3_Busqueda,
                                ui->Image4_Bomba, ui->Image5_Brujula};
    pictures[kind]->show();
    QPushButton* first = ui->Button1;
    if (kind == Pregunta) {
        ui->Button2->setText(SQLiteTraductor::SQLiteTraductor_GetText(6, "Button2"));
        ui->Button3->setText(QStringLiteral("No"));
        Respuesta = false;
        answer_ = false;
        ui->Button2->show();
        ui->Button3->show();
        first = ui->Button2;
    } else {
        ui->Button1->show();
    }
    FitText();
    first->setFocus(Qt::OtherFocusReason);

    const QString sound = soundOf(kind);
    if (!sound.isEmpty())
        plat::sounds().play(sound);

    setProperty(plat::kDialogTextProperty, text);
    setProperty(plat::kInformationalProperty, kind != Pregunta);
    inModal_ = true;
    onScreen_ = true;
    ++boxesOnScreen;
    plat::dialogs().execModal(this);
    leaveScreen();
    inModal_ = false;
    FormClose();
    // A question asked by a stand-in while this box was closing wrote Respuesta
    // too; the caller of this box must read its own answer.
    if (kind == Pregunta)
        Respuesta = answer_;
}

void TForm6::leaveScreen()
{
    if (onScreen_) {
        onScreen_ = false;
        --boxesOnScreen;
    }
}

void TForm6::FitText()
{
    const int needed = ui->Label1->heightForWidth(kTextWidth);
    int limit = 400;
    if (const QScreen* s = screen())
        limit = s->availableGeometry().height() * 2 / 3 - (kWindowHeight - kTextHeight);
    // Beyond the limit the text area scrolls instead of growing.
    const int area = std::clamp(needed, kTextHeight, std::max(kTextHeight, limit));
    const int extra = area - kTextHeight;
    ui->Label1Area->resize(kTextWidth, area);
    for (QPushButton* b : {ui->Button1, ui->Button2, ui->Button3})
        b->move(b->x(), 71 + extra);
    setFixedSize(width(), kWindowHeight + extra);
}

void TForm6::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TForm6::FormShow()
{
    for (QLabel* p : {ui->Image1_Informacion, ui->Image2_Question, ui->Image3_Busqueda, ui->Image4_Bomba,
                      ui->Image5_Brujula})
        p->move(8, 8);
}

void TForm6::keyPressEvent(QKeyEvent* event)
{
    // Escape leaves the box open: only its buttons (or the window's close button) end it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm6::Button1Click() { accept(); }

void TForm6::Button2Click()
{
    Respuesta = true;
    answer_ = true;
    accept();
}

void TForm6::Button3Click()
{
    Respuesta = false;
    answer_ = false;
    reject();
}

void TForm6::FormClose()
{
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Image1_Informacion, ui->Image2_Question,
                                                      ui->Image3_Busqueda, ui->Image4_Bomba, ui->Image5_Brujula,
                                                      ui->Button1, ui->Button2, ui->Button3})
        w->hide();
}
