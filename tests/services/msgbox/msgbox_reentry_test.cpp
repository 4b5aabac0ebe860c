// A message asked for while a box is open (a timer firing under the modal loop)
// waits until that box is closed, then shows on its own: boxes never stack.
#include "tests/services/msgbox/msgbox_fixture.h"

#include <QApplication>
#include <QTimer>

namespace {

// Clicks a button of the given box from the event loop, as the user would.
void clickLater(QDialog* d, QPushButton* Ui::TForm6::*button)
{
    QTimer::singleShot(0, d, [d, button] { (static_cast<TForm6*>(d)->ui.get()->*button)->click(); });
}

TEST_F(MsgBoxTest, MessageUnderAnOpenBoxWaitsForItToClose)
{
    QDialog* first = nullptr;
    bool firstClosedBeforeSecond = false;
    dialogs().pushModal([&](QDialog* d) {
        first = d;
        clickLater(d, &Ui::TForm6::Button1);
        // A timer of the caller fires while the box is open.
        Form6->MsgBox(QStringLiteral("Error"), QStringLiteral("segundo"), 3);
        return d->result();
    });
    dialogs().pushModal([&](QDialog* d) {
        firstClosedBeforeSecond = first->result() == QDialog::Accepted && d != first;
        EXPECT_EQ(d->objectName(), QStringLiteral("Form6"));
        EXPECT_FALSE(static_cast<TForm6*>(d)->ui->Image4_Bomba->isHidden());
        return 0;
    });
    Form6->MsgBox(QStringLiteral("Info"), QStringLiteral("primero"), 0);
    EXPECT_TRUE(firstClosedBeforeSecond);
    EXPECT_EQ(dialogs().texts(), (QStringList{QStringLiteral("primero"), QStringLiteral("segundo")}));
    EXPECT_EQ(played(), (QStringList{QStringLiteral(":/sounds/200.wav"), QStringLiteral(":/sounds/100.wav")}));
    EXPECT_TRUE(dialogs().scriptEmpty());
}

TEST_F(MsgBoxTest, QuestionUnderAnOpenQuestionKeepsEachAnswer)
{
    bool innerAnswer = true;
    dialogs().pushModal([&](QDialog* d) {
        clickLater(d, &Ui::TForm6::Button2); // the outer question: Yes
        Form6->MsgBox(QStringLiteral("Orvinta"), QStringLiteral("interior"), 1);
        innerAnswer = Form6->Respuesta;
        return d->result();
    });
    pushClick(&Ui::TForm6::Button3); // the inner question: No
    Form6->MsgBox(QStringLiteral("Orvinta"), QStringLiteral("exterior"), 1);
    EXPECT_FALSE(innerAnswer);
    EXPECT_TRUE(Form6->Respuesta) << "the outer caller reads its own answer";
}

TEST_F(MsgBoxTest, InformationUnderAnAnsweredQuestionLeavesItsAnswer)
{
    dialogs().pushModal([&](QDialog* d) {
        clickLater(d, &Ui::TForm6::Button2);
        Form6->MsgBox(QStringLiteral("Info"), QStringLiteral("aviso"), 0);
        return d->result();
    });
    pushClick(&Ui::TForm6::Button1);
    Form6->MsgBox(QStringLiteral("Orvinta"), QStringLiteral("¿Seguir?"), 1);
    EXPECT_TRUE(Form6->Respuesta);
}

TEST_F(MsgBoxTest, RealBoxAndATimerMessageNeverShowTogether)
{
    int boxesVisibleAtSecond = -1;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Someone closes the first box while the timer's message waits.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<TForm6*>(w); b && b->isVisible())
                clickLater(b, &Ui::TForm6::Button1);
        Form6->MsgBox(QStringLiteral("Error"), QStringLiteral("desde el temporizador"), 3);
    });
    dialogs().pushModal([&](QDialog* d) {
        timer.start();
        return d->exec();
    });
    dialogs().pushModal([&](QDialog*) {
        boxesVisibleAtSecond = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TForm6*>(w) && w->isVisible())
                ++boxesVisibleAtSecond;
        return 0;
    });
    Form6->MsgBox(QStringLiteral("Info"), QStringLiteral("primero"), 0);
    EXPECT_EQ(boxesVisibleAtSecond, 0);
    EXPECT_EQ(dialogs().texts(),
              (QStringList{QStringLiteral("primero"), QStringLiteral("desde el temporizador")}));
}

} // namespace
