#include "qxcam/Unit2.h"

#include "platform/dialogs.h"
#include "platform/window_placement.h"
#include "qxcam/Canonsdkcontrol.h"
#include "qxcam/Qxdebug.h"
#include "qxcam/ShotNames.h"
#include "qxcam/camera/CameraChoice.h"
#include "ui_Unit2.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

TForm2* Form2 = nullptr;

namespace {

const char* const kStorageComputerOnly = "PC_Solo";
const char* const kStorageBoth = "Camara_PC";

} // namespace

TForm2::TForm2(const QStringList& arguments, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TForm2>())
    , arguments_(arguments)
{
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/qxcam/qxcam_icono.png")));
    ui->Image_PC_Solo->setPixmap(QPixmap(QStringLiteral(":/qxcam/qxcam_pc_solo.png")));
    ui->Image_Camara_PC->setPixmap(QPixmap(QStringLiteral(":/qxcam/qxcam_camara_pc.png")));
    ui->Image1->setPixmap(QPixmap(QStringLiteral(":/qxcam/qxcam_disparador.png")));
    ui->Image3->setPixmap(QPixmap(QStringLiteral(":/qxcam/qxcam_bateria.png")));
    ui->Button2->setIcon(QIcon(QStringLiteral(":/qxcam/qxcam_config.png")));
    ui->Button3->setIcon(QIcon(QStringLiteral(":/qxcam/qxcam_sincronizar.png")));
    auto* folder = new QLabel(ui->StatusBar1);
    folder->setObjectName(QStringLiteral("StatusText"));
    ui->StatusBar1->addWidget(folder, 1);
    ui->ComboBox1->setCurrentIndex(0);

    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(kReconnectPollMs);
    Timer_Reloj.setObjectName(QStringLiteral("Timer_Reloj"));
    Timer_Reloj.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TForm2::Timer1Timer);
    connect(&Timer_Reloj, &QTimer::timeout, this, &TForm2::Timer_RelojTimer);
    connect(ui->TrackBar1, &QSlider::valueChanged, this, &TForm2::TrackBar1Change);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(ui->Button2, &QToolButton::clicked, this, &TForm2::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm2::Button3Click);
    connect(ui->ComboBox1, &QComboBox::currentIndexChanged, this, &TForm2::ComboBox1Change);
    ui->Image1->installEventFilter(this);
    Timer_Reloj.start();

    JvTrayIcon1.activate(windowIcon(), QStringLiteral("QX Camera Control"));
    FormCreate();
}

TForm2::~TForm2()
{
    if (Form2 == this)
        Form2 = nullptr;
}

QString TForm2::ParamStr(int n) const { return n >= 1 && n <= arguments_.size() ? arguments_.at(n - 1) : QString(); }

QString TForm2::statusText() const
{
    const auto* label = ui->StatusBar1->findChild<QLabel*>(QStringLiteral("StatusText"));
    return label ? label->text() : QString();
}

void TForm2::setWidth(int width)
{
    setFixedSize(width, 388);
    // The download bar and the status bar run across the whole window.
    ui->ProgressBar1->setGeometry(0, 364, width, 4);
    ui->StatusBar1->setGeometry(0, 368, width, 20);
}

void TForm2::FormCreate()
{
    // A tool window that stays above the photo program while shooting.
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    setWidth(kNarrowWidth);
    plat::centreWindow(this);
}

void TForm2::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    // After the window is on screen: probing may ask questions.
    QMetaObject::invokeMethod(this, &TForm2::FormShow, Qt::QueuedConnection);
}

void TForm2::FormShow()
{
    setWidth(kNarrowWidth);
    auto* folder = ui->StatusBar1->findChild<QLabel*>(QStringLiteral("StatusText"));
    folder->setText(ParamStr(1));
    folder->setToolTip(ParamStr(1));
    ui->StatusBar1->setToolTip(ParamStr(1));

    const QString storage = ParamStr(2);
    if (storage == QLatin1String(kStorageComputerOnly)) {
        ui->Image_PC_Solo->show();
        ui->Image_Camara_PC->hide();
    } else if (storage == QLatin1String(kStorageBoth)) {
        ui->Image_Camara_PC->show();
        ui->Image_PC_Solo->hide();
    } else {
        Mensaje(QStringLiteral("El segundo argumento \"%1\" no es válido: debe ser \"%2\" (guardar solo en el "
                                         "ordenador) o \"%3\" (guardar en el ordenador y en la tarjeta de la cámara). "
                                         "Las fotos se guardarán en ambos sitios.")
                              .arg(storage, QLatin1String(kStorageComputerOnly), QLatin1String(kStorageBoth)));
    }
    (void)cam::sdk(); // chosen now, so that a wrong QXCAM_CAMERA shows in the log
    if (!cam::choiceProblem().isEmpty())
        DebugLog::Line(ui->Memo1, cam::choiceProblem());

    cam::DeviceInfo info;
    if (CanonSDKControl::DetectCamera(&info) == 0) {
        ui->Label1->setText(QStringLiteral("Cámara"));
        ui->Label7->setText(QStringLiteral("Desconectada"));
        CameraConnected = false;
        Timer1.start();
    } else {
        Conecta(QString::fromUtf8(info.description));
    }
}

void TForm2::Conecta(const QString& description)
{
    ui->Label1->setText(description);
    CanonSDKControl::InitSDK();
    if (CameraConnected) {
        ui->Label7->setText(QStringLiteral("Conectada"));
        return;
    }
    // The camera was seen but could not be opened (switched off meanwhile,
    // held by another program): say so and keep looking.
    ui->Label7->setText(QStringLiteral("Desconectada"));
    Timer1.start();
}

void TForm2::Timer1Timer()
{
    if (!CameraConnected) {
        DebugLog::Line(ui->Memo1, QStringLiteral("Camara desconectada, finalizando SDK..."));
        CanonSDKControl::CloseSDK();
    }
    cam::DeviceInfo info;
    if (CanonSDKControl::DetectCamera(&info) == 0)
        return;
    Timer1.stop();
    ui->Label1->setText(QString::fromUtf8(info.description));
    Globo(QStringLiteral("ATENCIÓN"), QStringLiteral("Cámara conectada"), TrayIcon::Kind::Information);
    Conecta(QString::fromUtf8(info.description));
}

QString TForm2::FechaHoraSistema(const QDateTime& now) { return now.toString(QStringLiteral("d/M/yyyy H:m:s")); }

void TForm2::Timer_RelojTimer()
{
    ui->Edit1->setText(FechaHoraSistema(QDateTime::currentDateTime()));
    ui->Edit2->setText(CanonSDKControl::GetCameraDateTimeText(QLatin1String(nombres::kModoPantalla)));
}

void TForm2::Image1MouseEnter()
{
    ui->Label2->setText(QStringLiteral("Enfocando ..."));
    const bool ok = CanonSDKControl::ShutterHalfway() == cam::kOk;
    DebugLog::Line(ui->Memo1, ok ? QStringLiteral("OK enfocando foto remota.") : QStringLiteral("ERROR efocando foto remota."));
    ui->Label2->setText(ok ? QStringLiteral("Foco") : QStringLiteral("Falló enfoque"));
}

void TForm2::Image1MouseLeave()
{
    ui->Label2->setText(QStringLiteral("Enfocando ..."));
    const bool ok = CanonSDKControl::ShutterRelease() == cam::kOk;
    DebugLog::Line(ui->Memo1, ok ? QStringLiteral("OK liberando disparador.") : QStringLiteral("ERROR liberando disparador"));
    ui->Label2->setText(ok ? QStringLiteral("Libre") : QStringLiteral("Falló"));
}

void TForm2::Image1Click()
{
    const bool ok = CanonSDKControl::TakePicture() == cam::kOk;
    DebugLog::Line(ui->Memo1, ok ? QStringLiteral("OK sacando foto remota.") : QStringLiteral("ERROR sacando foto remota."));
    ui->Label2->setText(ok ? QStringLiteral("Disparo Ok") : QStringLiteral("Falló"));
}

void TForm2::TrackBar1Change() { DebugLog::Line(ui->Memo1, QStringLiteral("TRACKBAR CHANGE")); }

void TForm2::TrackBar_Posicion_Exposicion()
{
    static const QHash<QString, int> positions = {
        {QStringLiteral("0"), 0},       {QStringLiteral("-1/3"), -1},   {QStringLiteral("-2/3"), -2},
        {QStringLiteral("-1"), -3},     {QStringLiteral("-1 1/3"), -4}, {QStringLiteral("-1 2/3"), -5},
        {QStringLiteral("-2"), -6},     {QStringLiteral("+1/3"), 1},    {QStringLiteral("+2/3"), 2},
        {QStringLiteral("+1"), 3},      {QStringLiteral("+1 1/3"), 4},  {QStringLiteral("+1 2/3"), 5},
        {QStringLiteral("+2"), 6},
    };
    const auto it = positions.constFind(ui->Label9->text());
    if (it != positions.cend())
        ui->TrackBar1->setValue(*it);
}

void TForm2::Button1Click()
{
    setWidth(kNarrowWidth);
    ui->Button2->show();
}

void TForm2::Button2Click()
{
    setWidth(kWideWidth);
    ui->Button2->hide();
}

void TForm2::Button3Click()
{
    cam::CameraTime clock = cam::cameraTimeOf(QDateTime::currentDateTime());
    clock.milliseconds = 0;
    if (CanonSDKControl::SetCameraDateTime(clock) != cam::kOk)
        Mensaje(QStringLiteral("Ha ocurrido un error sincronizando fecha y hora"));
}

void TForm2::ComboBox1Change()
{
    // The window keeps its texts whatever is chosen here.
}

void TForm2::FormClose()
{
    CanonSDKControl::CloseSDK();
    Timer1.stop();
}

void TForm2::closeEvent(QCloseEvent* event)
{
    if (!closed_) {
        closed_ = true;
        FormClose();
    }
    event->accept();
}

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->Image1) {
        switch (event->type()) {
        case QEvent::Enter:
            Image1MouseEnter();
            break;
        case QEvent::Leave:
            Image1MouseLeave();
            break;
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && ui->Image1->rect().contains(mouse->position().toPoint()))
                Image1Click();
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm2::AnotaLog(const QString& line) { DebugLog::Line(ui->Memo1, line); }

void TForm2::AnotaSeparador() { DebugLog::Separator(ui->Memo1); }

void TForm2::ProgresoDescarga(int percent)
{
    ui->ProgressBar1->setValue(percent);
    ui->ProgressBar1->repaint(); // the download holds the event loop
}

void TForm2::VaciaProgresoDescarga() { ui->ProgressBar1->setValue(0); }

void TForm2::PropiedadesCambiadas()
{
    ui->Label3->setText(CanonSDKControl::GetAvText());
    ui->Label4->setText(CanonSDKControl::GetTvText());
    ui->Label5->setText(CanonSDKControl::GetIsoText());
    ui->Label6->setText(CanonSDKControl::GetWhiteBalanceText());
    ui->Label9->setText(CanonSDKControl::GetExposureCompensationText());
    TrackBar_Posicion_Exposicion();

    const QString battery = CanonSDKControl::GetBatteryText();
    if (battery == QLatin1String("A/C Power"))
        ui->ProgressBar3->setValue(100);
    else if (!battery.isEmpty()) // a failed read leaves the bar as it was
        ui->ProgressBar3->setValue(battery.toInt());
    ui->Label15->setText(QString::number(ui->ProgressBar3->value()) + QLatin1Char('%'));

    const QString kelvin = ui->Label6->text() == QLatin1String("Color temperature")
                               ? CanonSDKControl::GetColorTemperatureText()
                               : QString();
    ui->Label8->setText(kelvin.isEmpty() ? QStringLiteral("n.a") : kelvin + QStringLiteral(" K."));
}

void TForm2::CamaraApagada()
{
    ui->Label7->setText(QStringLiteral("Desconectada"));
    for (QLabel* label : {ui->Label4, ui->Label3, ui->Label5, ui->Label8, ui->Label6, ui->Label9})
        label->setText(QStringLiteral("n.a"));
    ui->ProgressBar3->setValue(0);
    ui->Label15->setText(QStringLiteral("0%"));
    ui->TrackBar1->setValue(0);
    Globo(QStringLiteral("ATENCIÓN"), QStringLiteral("Cámara desconectada"), TrayIcon::Kind::Warning);
    CameraConnected = false;
    Timer1.start();
}

void TForm2::Globo(const QString& title, const QString& text, TrayIcon::Kind kind)
{
    if (!JvTrayIcon1.BalloonHint(title, text, kind, 5000))
        ui->StatusBar1->showMessage(text, 5000);
}

void TForm2::Mensaje(const QString& text)
{
    plat::dialogs().messageBox(this, plat::applicationTitle(), text, plat::MessageIcon::None, QMessageBox::Ok);
}

void TForm2::Aviso(const QString& text)
{
    DebugLog::Line(ui->Memo1, text);
    if (!JvTrayIcon1.BalloonHint(QStringLiteral("ATENCIÓN"), text, TrayIcon::Kind::Warning, 5000)) {
        ui->StatusBar1->showMessage(text, 10000);
        // Not waiting for OK: the shots after this one keep arriving meanwhile.
        plat::dialogs().notice(this, plat::applicationTitle(), text, plat::MessageIcon::Warning);
    }
}
