#include "geotag/gpx/Form34_AplicarGPX.h"

#include "geotag/common/CGPX.h"
#include "platform/dialogs.h"
#include "platform/metadata/gps.h"
#include "platform/thread_pools.h"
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
}

TForm34::~TForm34() = default;


gpx::GpsApplySummary TForm34::Aplicar(QList<gpx::GpsWrite> results, std::function<void(int)> written)
{
    written_ = std::move(written);
    resumen_ = {};
    QStringList paths;
    for (const gpx::GpsWrite& r : std::as_const(results))
        paths << r.path;
    ownWrites_ = host_.ignoreOwnWrites(paths);
    run_.emplace(
        std::move(results),
        [](const QString& path, double latitude, double longitude) { return meta::writeGps(path, {latitude, longitude}); },
        [](const QString& path) { return ProcesosImagen::IsOpened(path); }, plat::writePool().maxThreadCount());
    setProperty(plat::kDialogTextProperty, ui->Label1->text());
    plat::dialogs().execModal(this);
    Termina();
    return std::exchange(resumen_, {});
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

bool TForm34::Informa(const gpx::GpsApplyRun::Result& result, bool quiet)
{
    const QString& path = run_->item(result.index).path;
    (result.outcome == gpx::GpsApplyRun::Outcome::Written ? resumen_.written : resumen_.notWritten).append(path);
    switch (result.outcome) {
    case gpx::GpsApplyRun::Outcome::Written:
        host_.photosChanged({path});
        if (written_)
            written_(result.index);
        return true;
    case gpx::GpsApplyRun::Outcome::Failed:
        if (quiet) {
            host_.log(QStringLiteral("GPS %1: %2").arg(meta::statusName(result.write.status), path));
            return true;
        }
        CGPX::InformaFalloGps(host_, path, result.write, this);
        plat::ShowMessage(QStringLiteral("ERROR"));
        return false;
    case gpx::GpsApplyRun::Outcome::NoPosition:
        host_.log(QStringLiteral("GPX: sin posición que escribir: ") + path);
        return true;
    case gpx::GpsApplyRun::Outcome::InUse:
        return true;
    }
    return true;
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
    while (!deadline.hasExpired()) {
        const auto result = run_->next(false);
        if (!result)
            return; // the next photo is still being written
        const bool goOn = Informa(*result, false);
        ui->ProgressBar1->setValue(run_->position());
        if (!goOn)
            return; // the next photo at the next tick
    }
}

void TForm34::Button1Click()
{
    // Photos already written stay written.
    close();
}

void TForm34::Termina()
{
    // Writes under way finish; their photos are read again like the others.
    if (run_) {
        run_->stop();
        while (!run_->finished())
            if (const auto result = run_->next(true))
                Informa(*result, true);
        // Stopped: the photos never reached are not written either.
        for (int i = run_->position(); i < run_->count(); ++i)
            resumen_.notWritten.append(run_->item(i).path);
    }
    run_.reset();
    ownWrites_ = ScopeGuard();
}

void TForm34::FormClose()
{
    Timer1.stop();
    Termina();
}

void TForm34::done(int result)
{
    FormClose();
    QDialog::done(result);
}
