#include "geotag/deletegps/Form35_BorrarGPS.h"

#include "geotag/common/CGPX.h"
#include "platform/dialogs.h"
#include "services/CommandNames.h"
#include "services/CommandRegistry.h"
#include "services/SQLiteTraductor.h"
#include "services/ToolHost.h"
#include "services/msgbox/ProgramMessage.h"
#include "ui_Form35_BorrarGPS.h"

#include <QDeadlineTimer>
#include <QScopedValueRollback>
#include <QStyle>

TForm35* Form35 = nullptr;

namespace {
constexpr int kSliceMs = 10;
QString Texto(int form, const QString& key) { return SQLiteTraductor::SQLiteTraductor_GetText(form, key); }
} // namespace

TForm35::TForm35(ToolHost& host, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TForm35>())
    , host_(host)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The deletion has no stop button: Button1 only shows the picture.
    ui->Button1->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    Timer1.setInterval(1);
    connect(&Timer1, &QTimer::timeout, this, &TForm35::Timer1Timer);
    host_.commands().add(cmd::kDeleteGpsEntry, [this] { BorrarinformacinGPS1Click(); });
}

TForm35::~TForm35() = default;


void TForm35::BorrarinformacinGPS1Click()
{
    const QStringList selected = host_.selectedPaths();
    if (selected.isEmpty())
        return;
    QWidget* owner = host_.mainWindow();
    if (!showProgramMessage(owner, QStringLiteral("Orvinta"), Texto(0, QStringLiteral("QuestionBox4")), 1))
        return;
    if (selected.size() > 1) {
        Borrar(selected);
        return;
    }
    if (!CGPX::GPX_Delete_GPS_Coords(host_, selected.first(), owner))
        showProgramMessage(owner, QStringLiteral("Error"), Texto(26, QStringLiteral("MsgBox4")), 3);
}

void TForm35::Borrar(QStringList paths)
{
    // The selection as it is now: changing it meanwhile changes nothing here.
    paths_ = std::move(paths);
    run_.reset();
    setProperty(plat::kDialogTextProperty, ui->Label1->text());
    plat::dialogs().execModal(this);
}

void TForm35::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TForm35::FormShow()
{
    run_.emplace(paths_, [this](const QString& path) { return CGPX::BorraGps(host_, path, this); });
    ui->ProgressBar1->setMinimum(0);
    ui->ProgressBar1->setMaximum(run_->count());
    ui->ProgressBar1->setValue(0);
    Timer1.start();
}

void TForm35::Timer1Timer()
{
    if (enPaso_ || !run_)
        return;
    QScopedValueRollback<bool> inTick(enPaso_, true);
    const QDeadlineTimer deadline(kSliceMs);
    do {
        const auto outcome = run_->step();
        if (outcome == gpx::GpsDeleteRun::Outcome::Finished) {
            Timer1.stop();
            run_.reset();
            accept();
            return;
        }
        if (outcome == gpx::GpsDeleteRun::Outcome::Failed) {
            // The photos before this one have lost their GPS data, the rest
            // are untouched; the window stays open to show where it stopped.
            Timer1.stop();
            run_.reset();
            showProgramMessage(this, QStringLiteral("Error"), Texto(26, QStringLiteral("MsgBox4")), 3);
            return;
        }
        ui->ProgressBar1->setValue(run_->position());
    } while (!deadline.hasExpired());
}

void TForm35::done(int result)
{
    // Closing stops the deletion where it is.
    Timer1.stop();
    run_.reset();
    QDialog::done(result);
}
