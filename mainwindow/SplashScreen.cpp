#include "mainwindow/SplashScreen.h"

#include "mainwindow/Unit1.h"
#include "ui_SplashScreen.h"

TForm33* Form33 = nullptr;

namespace {
int i_timer_alpha = 255;
}

TForm33::TForm33(QWidget* owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint)
    , ui(std::make_unique<Ui::TForm33>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground, false);
    Timer1.setInterval(1);
    connect(&Timer1, &QTimer::timeout, this, &TForm33::Timer1Timer);
}

TForm33::~TForm33() = default;

void TForm33::EmpiezaCarga(int ultimoPaso)
{
    Paso_Carga = 1;
    ui->ProgressBar1->setMinimum(1);
    ui->ProgressBar1->setMaximum(ultimoPaso);
}

void TForm33::Contador()
{
    // Painted now: start-up holds the event loop while it creates the windows.
    ++Paso_Carga;
    ui->ProgressBar1->setValue(Paso_Carga);
    ui->ProgressBar1->repaint();
    if (Paso_Carga == 2 && Form1) {
        const QString v = Form1->Version_Programa;
        QString text = QStringLiteral("Ver ");
        for (int i = 0; i < 3; ++i) {
            if (i)
                text += QLatin1Char('.');
            if (i < v.size())
                text += v.at(i);
        }
        ui->Label1->setText(text);
        ui->Label1->repaint();
    }
}

void TForm33::FormShow() {}

void TForm33::Timer1Timer()
{
    if (i_timer_alpha > 0) {
        setWindowOpacity(i_timer_alpha / 255.0);
        --i_timer_alpha;
    } else {
        i_timer_alpha = 0;
        setWindowOpacity(0.0);
    }
}
