#include "geotag/Form34_AplicarGPX.h"

#include "geotag/CGPX.h"
#include "platform/dialogs.h"
#include "services/ProcesosImagen.h"
#include "services/SQLiteTraductor.h"
#include "services/ToolHost.h"
#include "ui_Form34_AplicarGPX.h"

#include <QDeadlineTimer>
#include <QScopedValueRollback>
#include <QStyle>

TForm34* Form34 = nullptr;

namespace {
constexpr int kSliceMs = 10;
}

TForm34::TForm34(ToolHost& host, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TForm34>())
    , host_(host)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui->Button1->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    Timer1.setInterval(1);
    connect(&Timer1, &QTimer::timeout, this, &TForm34::Timer1Timer);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm34::Button1Click);
    Traduce();
}

TForm34::~TForm34() = default;

void TForm34::Traduce() { ui->Label1->setText(SQLiteTraductor::SQLiteTraductor_GetText(34, QStringLiteral("Label1"))); }

void TForm34::Aplicar(QList<gpx::GpsWrite> results, std::function<void(int)> written)
{
    written_ = std::move(written);
    run_.emplace(
        std::move(results),
        [this](const QString& path, double latitude, double longitude) {
            return CGPX::GPX_Save_GPS_Coords(host_, path, latitude, longitude, this);
        },
        [](const QString& path) { return ProcesosImagen::IsOpened(path); });
    setProperty(plat::kDialogTextProperty, ui->Label1->text());
    plat::dialogs().execModal(this);
}

void TForm34::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TForm34::FormShow()
{
    ui->ProgressBar1->setMinimum(0);
    ui->ProgressBar1->setMaximum(run_ ? run_->count() : 0);
    ui->ProgressBar1->setValue(0);
    Timer1.start();
}

void TForm34::Timer1Timer()
{
    if (enPaso_)
        return; // a message of this tick is on screen
    QScopedValueRollback<bool> inTick(enPaso_, true);
    if (!run_ || run_->finished()) {
        Timer1.stop();
        accept();
        return;
    }
    const QDeadlineTimer deadline(kSliceMs);
    do {
        const int index = run_->position();
        const auto outcome = run_->step();
        ui->ProgressBar1->setValue(run_->position());
        if (outcome == gpx::GpsApplyRun::Outcome::Written) {
            if (written_)
                written_(index);
        } else if (outcome == gpx::GpsApplyRun::Outcome::Failed) {
            plat::ShowMessage(QStringLiteral("ERROR"));
            return; // the next photo at the next tick
        } else if (outcome == gpx::GpsApplyRun::Outcome::NoPosition) {
            host_.log(QStringLiteral("GPX: sin posición que escribir: ") + run_->item(index).path);
        }
    } while (!run_->finished() && !deadline.hasExpired());
}

void TForm34::Button1Click()
{
    // Photos already written stay written.
    close();
}

void TForm34::FormClose()
{
    Timer1.stop();
    run_.reset();
}

void TForm34::done(int result)
{
    FormClose();
    QDialog::done(result);
}
