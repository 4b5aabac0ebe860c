// The message box as a real window (offscreen): shown, worked with keys and
// buttons, and sized to its text.
#include "tests/services/msgbox/msgbox_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {

// Runs the box for real; `work` runs inside its modal loop while it is on screen.
void pushRealRun(std::function<void(TForm6*)> work)
{
    testing_support::ScriptedDialogs::instance().pushModal([work](QDialog* d) {
        QTimer::singleShot(0, d, [d, work] { work(static_cast<TForm6*>(d)); });
        return d->exec();
    });
}

void pressKey(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

TEST_F(MsgBoxTest, RealQuestionAnsweredWithItsYesButton)
{
    bool visible = false, pictureVisible = false, yesFocused = false;
    QPoint picturePos;
    pushRealRun([&](TForm6* d) {
        visible = d->isVisible();
        pictureVisible = d->ui->Image2_Question->isVisible();
        picturePos = d->ui->Image2_Question->pos();
        yesFocused = d->focusWidget() == d->ui->Button2;
        pressKey(d, Qt::Key_Escape); // does not close the box
        if (d->isVisible())
            d->ui->Button2->click();
    });
    Form6->MsgBox(QStringLiteral("Orvinta"), QStringLiteral("¿Guardar los cambios?"), 1);
    EXPECT_TRUE(visible);
    EXPECT_TRUE(pictureVisible);
    EXPECT_EQ(picturePos, QPoint(8, 8));
    EXPECT_TRUE(yesFocused) << "Enter presses Yes";
    EXPECT_TRUE(Form6->Respuesta);
    EXPECT_FALSE(Form6->isVisible());
    EXPECT_TRUE(Form6->ui->Image2_Question->isHidden()) << "the next call starts from a bare window";
    EXPECT_TRUE(Form6->ui->Button2->isHidden());
}

TEST_F(MsgBoxTest, RealQuestionClosedByItsWindowAnswersNo)
{
    Form6->Respuesta = true;
    pushRealRun([](TForm6* d) { d->close(); });
    Form6->MsgBox(QStringLiteral("Orvinta"), QStringLiteral("¿Borrar?"), 1);
    EXPECT_FALSE(Form6->Respuesta);
}

TEST_F(MsgBoxTest, RealInformationClosedWithEnter)
{
    bool closedByEnter = false;
    pushRealRun([&](TForm6* d) {
        pressKey(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Return);
        closedByEnter = !d->isVisible();
        if (!closedByEnter)
            d->ui->Button1->click();
    });
    Form6->MsgBox(QStringLiteral("Info"), QStringLiteral("Hecho"), 0);
    EXPECT_TRUE(closedByEnter);
}

struct Fit {
    QSize window;
    int textArea = 0;
    int textNeeded = 0;
    int buttonTop = 0;
    int textBottom = 0;
    bool scrolls = false;
    bool labelNarrowerThanItsWords = false;
};

Fit showAndMeasure(const QString& text)
{
    Fit fit;
    pushRealRun([&fit](TForm6* d) {
        QScrollArea* area = d->ui->Label1Area;
        fit.window = d->size();
        fit.textArea = area->height();
        fit.textNeeded = d->ui->Label1->heightForWidth(d->ui->Label1->width());
        fit.buttonTop = d->ui->Button1->y();
        fit.textBottom = area->geometry().bottom();
        fit.scrolls = area->verticalScrollBar()->maximum() > 0;
        fit.labelNarrowerThanItsWords = d->ui->Label1->width() < d->ui->Label1->minimumSizeHint().width();
        d->ui->Button1->click();
    });
    Form6->MsgBox(QStringLiteral("Info"), text, 0);
    return fit;
}

TEST_F(MsgBoxTest, ShortTextKeepsTheLayoutSize)
{
    const Fit fit = showAndMeasure(QStringLiteral("Miniaturas actualizadas."));
    EXPECT_EQ(fit.window, QSize(427, 114));
    EXPECT_EQ(fit.textArea, 33);
    EXPECT_EQ(fit.buttonTop, 71);
}

TEST_F(MsgBoxTest, LongTextGrowsTheBoxUntilItAllShows)
{
    QStringList lines;
    for (int i = 1; i <= 8; ++i)
        lines << QStringLiteral("Línea %1 de un mensaje largo que no cabe en tres líneas.").arg(i);
    const Fit fit = showAndMeasure(lines.join(QLatin1Char('\n')));
    EXPECT_GE(fit.textArea, fit.textNeeded) << "no line is cut off";
    EXPECT_GT(fit.window.height(), 114);
    EXPECT_GT(fit.buttonTop, fit.textBottom) << "the buttons stay below the text";
    EXPECT_FALSE(fit.scrolls);

    // The next short message brings the box back to its size.
    EXPECT_EQ(showAndMeasure(QStringLiteral("Corto")).window, QSize(427, 114));
}

// A path is one long word; it wraps within the text area like any other text.
TEST_F(MsgBoxTest, LongPathShowsInFull)
{
    const QString path = QStringLiteral("/home/fotografa/Fotos/2024/Boda_Marta_y_Luis/Seleccion_final/"
                                        "DSC_0001_editada_definitiva.jpg");
    const Fit fit = showAndMeasure(QStringLiteral("No se ha podido copiar ") + path);
    EXPECT_FALSE(fit.labelNarrowerThanItsWords) << "part of the path could not be reached";
    EXPECT_GE(fit.textArea, fit.textNeeded);
    EXPECT_FALSE(fit.scrolls);
    EXPECT_GT(fit.buttonTop, fit.textBottom);
}

TEST_F(MsgBoxTest, HugeTextScrollsInsideABoxThatFitsTheScreen)
{
    const QString text = QStringLiteral("Una línea más del informe.\n").repeated(400);
    const Fit fit = showAndMeasure(text);
    EXPECT_TRUE(fit.scrolls);
    EXPECT_LE(fit.window.height(), QApplication::primaryScreen()->availableGeometry().height());
    EXPECT_GT(fit.buttonTop, fit.textBottom);
}

} // namespace
