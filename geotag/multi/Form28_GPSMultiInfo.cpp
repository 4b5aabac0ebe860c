#include "geotag/multi/Form28_GPSMultiInfo.h"

#include "geotag/common/CGPX.h"
#include "geotag/maps/MapPages.h"
#include "geotag/maps/MapSettings.h"
#include "geotag/maps/MapSetup.h"
#include "geotag/maps/MapView.h"
#include "geotag/multi/Form29_GPSMultiInfoFotoFlotante.h"
#include "platform/dialogs.h"
#include "platform/metadata/gps.h"
#include "platform/opengl_window.h"
#include "services/CommandNames.h"
#include "services/CommandRegistry.h"
#include "services/ProcesosImagen.h"
#include "services/SQLiteTraductor.h"
#include "services/ToolHost.h"
#include "services/msgbox/ProgramMessage.h"
#include "ui_Form28_GPSMultiInfo.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

TForm28* Form28 = nullptr;

namespace {
constexpr int kSliceMs = 10;
QString Texto(int form, const QString& key) { return SQLiteTraductor::SQLiteTraductor_GetText(form, key); }
} // namespace

TForm28::TForm28(ToolHost& host, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TForm28>())
    , host_(host)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    Timer1.setInterval(1);
    Timer2.setInterval(1);
    connect(&Timer1, &QTimer::timeout, this, &TForm28::Timer1Timer);
    connect(&Timer2, &QTimer::timeout, this, &TForm28::Timer2Timer);
    connect(ui->ImageEnFolderMView1, &QListWidget::itemClicked, this, [this] { ImageEnFolderMView1Click(); });
    ui->Image1->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(48, 48));
    ui->Panel2->raise();

    const auto informacion = [this] { InformacionGps(); };
    host_.commands().add(cmd::kGpsInfoEntry, informacion);
    host_.commands().add(cmd::kGpsInfoButton, informacion);
    // The map (a browser, drawn through OpenGL) is made once the window is on
    // screen; ready for it from the start, the window keeps its native window
    // and with it its modality and the windows tied to it.
    plat::prepareForOpenGlWidgets(this);
}

TForm28::~TForm28() = default;


QPlainTextEdit* TForm28::HTML_FINAL() const { return ui->HTML_FINAL; }

QString TForm28::NombreMapa() const { return host_.mapPageName(); }

maps::MapView* TForm28::Mapa()
{
    if (!mapa_) {
        auto* layout = new QVBoxLayout(ui->WebBrowser1);
        layout->setContentsMargins(0, 0, 0, 0);
        mapa_ = new maps::MapView(ui->WebBrowser1);
        mapa_->setObjectName(QStringLiteral("MapaMulti"));
        layout->addWidget(mapa_);
        connect(mapa_, &maps::MapView::inputsChanged, this,
                [this](const QString&, const QString&, const QString& idx) { WebBrowser1CommandStateChange(idx); });
    }
    return mapa_;
}

// ---------------------------------------------------------------- the command

void TForm28::InformacionGps()
{
    QWidget* owner = host_.mainWindow();
    // Offline the maps need no connection.
    if (!maps::MapSettings::read(host_.settings()).offline && !ProcesosImagen::CheckeaConexion()) {
        showProgramMessage(owner, QStringLiteral("Error"), Texto(3, QStringLiteral("MsgBox3")), 3);
        return;
    }
    const QStringList selected = host_.selectedPaths();
    if (selected.isEmpty())
        return;
    if (selected.size() == 1) {
        host_.commands().run(cmd::kReviewShowGps);
        return;
    }
    Muestra(selected);
}

void TForm28::Muestra(QStringList photos)
{
    // The selection as it is now: changing it meanwhile changes nothing here.
    seleccion_ = std::move(photos);
    setProperty(plat::kDialogTextProperty, ui->Panel2_Caption->text());
    plat::dialogs().execModal(this);
}

// ---------------------------------------------------------------- the scan

void TForm28::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm28::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    ui->Panel2->setGeometry(rect());
}

void TForm28::FormShow()
{
    ui->ImageEnFolderMView1->clear();
    ui->HTML_FINAL->clear();
    paginaInicio_.clear();
    paginaMarcas_.clear();
    paginaFin_.clear();
    fotos_.clear();
    scan_ = gpsmulti::MultiPhotoScan(seleccion_);
    ui->Panel2->setGeometry(rect());
    ui->Panel2->setVisible(true);
    ui->Panel2->raise();
    ui->ProgressBar1->setMinimum(0);
    ui->ProgressBar1->setMaximum(scan_.count());
    ui->ProgressBar1->setValue(0);
    ui->ProgressBar1->setVisible(true);
    Timer1.start();
}

void TForm28::AddPhotoItem(const gpsmulti::PhotoPosition& photo)
{
    const QFileInfo info(photo.path);
    QDateTime created = info.birthTime();
    if (!created.isValid())
        created = info.lastModified();
    auto* item = new QListWidgetItem(info.fileName() + QLatin1Char('\n')
                                     + QLocale().toString(created, QLocale::ShortFormat));
    item->setToolTip(photo.path);
    const QImage thumb = host_.thumbnail(photo.path);
    if (!thumb.isNull())
        item->setIcon(QIcon(QPixmap::fromImage(thumb.scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation))));
    ui->ImageEnFolderMView1->addItem(item);
}

void TForm28::Timer1Timer()
{
    if (enPaso_)
        return;
    QScopedValueRollback<bool> inTick(enPaso_, true);
    const QDeadlineTimer deadline(kSliceMs);
    while (!scan_.finished() && !deadline.hasExpired()) {
        scan_.step();
        while (fotos_.size() < scan_.found().size()) {
            const gpsmulti::PhotoPosition& photo = scan_.found().at(fotos_.size());
            fotos_.append(photo);
            AddPhotoItem(photo);
            paginaMarcas_ += maps::multiMarkerEntry(int(fotos_.size()) - 1, photo.lat, photo.lon,
                                                    QFileInfo(photo.path).fileName());
        }
        ui->ProgressBar1->setValue(scan_.position());
    }
    if (scan_.finished())
        TerminaEscaneo();
}

void TForm28::TerminaEscaneo()
{
    ui->ProgressBar1->setValue(0);
    ui->ProgressBar1->setVisible(false);
    Timer1.stop();
    ui->Panel2->setVisible(false);
    if (fotos_.isEmpty()) {
        ui->Panel2->setVisible(true);
        showProgramMessage(this, QStringLiteral("Info"), Texto(28, QStringLiteral("MsgBox1")), 0);
        reject();
        return;
    }
    paginaInicio_ = maps::multiMarkerPageStart(fotos_.first().lat, fotos_.first().lon);
    paginaFin_ = maps::multiMarkerPageEnd();
    maps::applySettings(host_);
    if (!CGPX::EscribePaginaMapa(*ui->HTML_FINAL, {paginaInicio_, paginaMarcas_, paginaFin_}, NombreMapa(), *Mapa()))
        host_.log(QStringLiteral("GPS: the map page could not be written: ") + NombreMapa());
    ui->ProgressBar2->setValue(int(fotos_.size()));
}

// ---------------------------------------------------------------- clicks

void TForm28::WebBrowser1CommandStateChange(const QString& idxImagen)
{
    if (idxImagen.isEmpty() || idxImagen == ui->Edit1->text())
        return;
    ui->Edit1->setText(idxImagen);
    bool ok = false;
    const int index = idxImagen.toInt(&ok);
    if (!ok || index < 0 || index >= fotos_.size())
        return;
    AbrePrevia(index);
}

void TForm28::AbrePrevia(int index)
{
    if (!Form29)
        return;
    Form29->Llena(fotos_.at(index).path);
    {
        const QSignalBlocker quiet(ui->ImageEnFolderMView1);
        ui->ImageEnFolderMView1->setCurrentRow(index);
    }
    Form29->Muestra(this);
}

void TForm28::ImageEnFolderMView1Click()
{
    const int index = ui->ImageEnFolderMView1->currentRow();
    if (index < 0 || index >= fotos_.size())
        return;
    const auto gps = meta::readGps(fotos_.at(index).path);
    if (!gps) {
        showProgramMessage(this, QStringLiteral("Error"), Texto(4, QStringLiteral("MsgBox1")), 3);
        return;
    }
    CGPX::GPS_Multi_GotoLatLng(meta::coordinateText(gps->latitude), meta::coordinateText(gps->longitude));
    AbrePrevia(index);
}

void TForm28::Button1Click()
{
    i_timer2_ = 0;
    Timer2.start();
}

void TForm28::Timer2Timer()
{
    if (i_timer2_ >= fotos_.size()) {
        Timer2.stop();
        i_timer2_ = 0;
        return;
    }
    const auto gps = meta::readGps(fotos_.at(i_timer2_++).path);
    if (gps)
        CGPX::GPS_Multi_AddMarker(meta::coordinateText(gps->latitude), meta::coordinateText(gps->longitude));
}

// ---------------------------------------------------------------- closing

void TForm28::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TForm28::FormClose()
{
    ui->Panel2->setVisible(true);
    Timer1.stop();
    Timer2.stop();
    i_timer2_ = 0;
    scan_ = gpsmulti::MultiPhotoScan();
    ui->ImageEnFolderMView1->clear();
    if (Form29)
        Form29->close();
}
